#pragma once

#include <QListWidget>
#include <QStringList>

class QLineEdit;

// The editable list of the friend window (telephone numbers, labels): rows of
// a line edit with a minus button (all but the first row) and a plus button
// (the last row only). Always at least one row.
class ListEditor final : public QListWidget {
    Q_OBJECT
public:
    explicit ListEditor(const QStringList &texts, QWidget *parent = nullptr);

    [[nodiscard]] int rows() const { return count(); }
    [[nodiscard]] QLineEdit *edit(int row) const;
    // The texts of the rows, blank ones included.
    [[nodiscard]] QStringList texts() const;
    // The row that row now shows came from the given entry (-1: a new row).
    [[nodiscard]] int origin(int row) const;

    void appendRow(const QString &text = QString(), int origin = -1);
    void removeRow(int row);

private:
    void relayout();
};
