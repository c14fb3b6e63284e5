#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ContactAvatars;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
#include "view/qvcommonuimenu.h"
class ViewportRows;
#include "uselect.h"

// The label editor: creates a label for friends and groups, or renames one
// and changes who carries it. A failed write shows its toast and the editor
// stays open.
class FriendLabel final : public QWidget {
    Q_OBJECT
public:
    explicit FriendLabel(const std::optional<QString> &label, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *nameEdit() const { return m_name; }
    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }
    [[nodiscard]] QTreeWidgetItem *friendsItem() const { return m_friendsItem; }
    [[nodiscard]] QTreeWidgetItem *groupsItem() const { return m_groupsItem; }
    [[nodiscard]] QStringList friends() const { return m_friends; }
    [[nodiscard]] QStringList groups() const { return m_groups; }
    [[nodiscard]] uSelect *picker() const { return m_picker; }
    [[nodiscard]] QVCommonUIMenu00 *lastMenu() const { return m_menu; }

    // The picker for friends (true) or groups, as the plus buttons open it.
    uSelect *pick(bool friendsSection);
    // Adds what a picker of that section reported.
    void addPicked(bool friendsSection, const QStringList &ids);
    // Removes the first listed entry with that id.
    void removeListed(bool friendsSection, const QString &id);
    // "完成", as the button does; true when written (the editor closes).
    bool submit();

Q_SIGNALS:
    // "完成" ended: empty on success, otherwise the toast shown.
    void submitted(const QString &failure);

private:
    void addRow(bool friendsSection, const QString &id, const QString &name, const QString &avatar);

    std::optional<QString> m_label;
    QLineEdit *m_name;
    QTreeWidget *m_tree;
    QTreeWidgetItem *m_friendsItem = nullptr;
    QTreeWidgetItem *m_groupsItem = nullptr;
    ContactAvatars *m_avatars;
    ViewportRows *m_rows = nullptr;
    QStringList m_friends;
    QStringList m_groups;
    QStringList m_carriedFriends;
    QStringList m_carriedGroups;
    QPointer<uSelect> m_picker;
    QPointer<QVCommonUIMenu00> m_menu;
};
