#pragma once

#include <QString>

class ElidedLabel;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// Parts shared by the small friend and group windows.
namespace dialogparts
{

// A label showing text as written (never as markup).
[[nodiscard]] QLabel *plain(const QString &text, QWidget *parent, const char *objectName = "");
// The same for a name or value that may not fit: shortened with "…", the
// whole text in its tooltip.
[[nodiscard]] ElidedLabel *elided(const QString &text, QWidget *parent, const char *objectName = "");
// Right-aligned "取消" (closes the window) and "确认"; returns "确认".
QPushButton *addButtons(QVBoxLayout *layout, QWidget *window);
// The avatar (33 pixels or the badge) and name row of the confirmations.
void addSubjectRow(QVBoxLayout *layout, const QString &name, const QString &avatar, QWidget *window);
// The caption/value table of the cards: columns of 55 and 200 pixels,
// read-only, without headers, grid or frame.
[[nodiscard]] QTableWidget *infoTable(int rows, QWidget *parent);
// Once its cells are set: the caption column widened to its widest caption
// where 55 pixels do not hold it, and the table exactly as large as its
// columns and rows (no empty background below the last row).
void fitTable(QTableWidget *table);
// Title, fixed size, style sheet, deleted on close.
void prepare(QWidget *window, const QString &title, int width, int height);

} // namespace dialogparts
