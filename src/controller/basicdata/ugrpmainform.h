#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ContactAvatars;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QVCommonUIMainWindow;
#include "view/qvcommonuimenu.h"
class ViewportRows;
class addFriend;
class quitGroup;
class FriendLabel;
class uSelect;

// The contacts module of the main window: one tree of everything the user
// knows on the left, the detail pane of the row last clicked on the right.
//
// The tree is read from the local tables once per build. Rows keep their id,
// name, avatar, kind and mark in their items; only rows in view carry row
// widgets, and the labels, the enterprises and their departments are filled
// when first expanded, so the tab opens at once with thousands of contacts.
class UGrpMainForm final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Friends, Groups };

    explicit UGrpMainForm(QWidget *parent = nullptr);
    ~UGrpMainForm() override;

    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }
    [[nodiscard]] Mode mode() const { return m_mode; }
    [[nodiscard]] QWidget *rightContent() const { return m_rightContent; }
    [[nodiscard]] ViewportRows *rows() const { return m_rows; }
    [[nodiscard]] ContactAvatars *avatars() const { return m_avatars; }
    [[nodiscard]] QVCommonUIMenu00 *lastMenu() const { return m_menu; }

    // The row's menu, as its function button opens it (nothing for a friend
    // that is not stored, or a row without entries).
    void openRowMenu(QTreeWidgetItem *item, QWidget *button);
    // The row's detail pane, as a click on the row shows it.
    void showRow(QTreeWidgetItem *item);

private:
    void buildTopBar(QVBoxLayout *left);
    void buildTree(Mode mode);
    // Puts `content` in the right pane in place of what was there.
    void showRight(QWidget *content);
    void fillOnExpand(QTreeWidgetItem *item);
    void openAddFriend();
    void openLabelEditor(const QString &label);
    void deleteLabel(const QString &label);
    void quitGroupOf(const QString &groupId);
    void createGroup();
    void showMenu(QWidget *button, int dx, int dy, const QStringList &names, const QList<std::function<void()>> &actions);
    [[nodiscard]] QWidget *makeRow(const QModelIndex &index);

    QVCommonUIMainWindow *m_common = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    QVBoxLayout *m_rightLayout = nullptr;
    QWidget *m_rightContent = nullptr;
    QTreeWidget *m_tree = nullptr;
    ViewportRows *m_rows = nullptr;
    ContactAvatars *m_avatars = nullptr;
    Mode m_mode = Mode::Friends;
    QPointer<QVCommonUIMenu00> m_menu;
    QPointer<addFriend> m_addFriend;
    QPointer<quitGroup> m_quitGroup;
    QPointer<FriendLabel> m_labelEditor;
    QPointer<uSelect> m_picker;
};
