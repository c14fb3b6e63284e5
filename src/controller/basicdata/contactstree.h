#pragma once

#include <QString>
#include <QVariantList>

class QTreeWidget;
class QTreeWidgetItem;

// The items of the contacts tree, made from the local tables. Row items keep
// everything their row shows (see rowrole); their widgets come later, while
// they are in view. Parts that are filled on first expansion get an expansion
// indicator and "Filled" false.
namespace contactstree {

inline constexpr int kRowHeight = 50;
inline constexpr const char *kExternalId = "99999999";

struct Row {
    QString id;
    QString name;
    QString avatar;
    QString kind;
    QString mark;
    QString userId;
};

[[nodiscard]] QTreeWidgetItem *rowItem(const Row &row);
// A plain item with a text (an initial, a section heading).
[[nodiscard]] QTreeWidgetItem *textItem(const QString &text);
// A top-level item with its count in the second column.
[[nodiscard]] QTreeWidgetItem *topItem(const QString &text, qint64 count);
// Marks an item to be filled when first expanded.
void fillLater(QTreeWidgetItem *item);

// The top-level items in their order; friendsMode picks "好友" or "群组" last.
void build(QTreeWidget *tree, bool friendsMode);

// Fills an item marked by fillLater; true when it was one (and is now filled).
bool fill(QTreeWidgetItem *item);

// Rows of people grouped by initial ({groupname, groupvalue}) under initial items.
void addGrouped(QTreeWidgetItem *parent, const QVariantList &groups, const char *kind, const char *nameKey,
                const QString &mark, bool expanded);

} // namespace contactstree
