#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class ContactAvatars;
class QCheckBox;
class QLabel;
class QTableWidget;
class ViewportRows;
class deleteFriend;
class uFriendWindow;
class uSelect;

// The detail pane of a contacts row: a friend's card, or a group with the grid
// of its members. Made anew for every click; whatever arrives after the pane
// was replaced (a user record, an avatar, a dialog's outcome) skips it.
class UGrpRight final : public QWidget {
    Q_OBJECT
public:
    // avatars: the contacts form's pictures (a pane without one keeps its own).
    UGrpRight(const QString &id, const QString &kind, ContactAvatars *avatars = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] QString id() const { return m_id; }
    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] QCheckBox *starBox() const { return m_star; }
    [[nodiscard]] QTableWidget *table() const { return m_table; }
    [[nodiscard]] QTableWidget *grid() const { return m_grid; }
    [[nodiscard]] ViewportRows *gridRows() const { return m_gridRows; }
    // The user record has arrived (or failed) and was shown.
    [[nodiscard]] bool userRecordShown() const { return m_userShown; }

    // The star of the friend with that user id: 1 stars, 0 unstars; a toast tells.
    // Returns whether the write succeeded.
    static bool userStar(const QString &fuserid, int state, QWidget *anchor);
    static void addBlackList(const QString &fuserid, QWidget *anchor);
    static void removeBlackList(const QString &fuserid, QWidget *anchor);
    // The delete-friend window for the friendship id; its outcome as a toast.
    static deleteFriend *deleteFriendOf(const QString &friendshipId, QWidget *anchor);
    // The people picker for recommending the friend; the targets go to the console.
    static uSelect *recommondTo(const QString &fuserid, QWidget *anchor);
    // The friend window; its outcome as a toast.
    static uFriendWindow *updateFriendInfo(const QString &friendshipId, QWidget *anchor);

    // The window opened last from a member cell (own profile, friend card or member card).
    [[nodiscard]] QWidget *memberWindow() const { return m_memberWindow; }
    // Opens the member of the grid cell at that place, as a click on it does.
    void openMember(int row, int column);

private:
    void buildFriend();
    void buildGroup();
    void showUserRecord(const std::optional<QVariantMap> &record);
    void starToggled(bool checked);
    void setCell(int row, const QString &caption, const QString &value);
    [[nodiscard]] QWidget *makeCell(const QModelIndex &index);

    QString m_id;
    QString m_kind;
    QVariantMap m_friend;
    ContactAvatars *m_avatars;
    QCheckBox *m_star = nullptr;
    QTableWidget *m_table = nullptr;
    QTableWidget *m_grid = nullptr;
    ViewportRows *m_gridRows = nullptr;
    bool m_userShown = false;
    QPointer<QWidget> m_memberWindow;
    QPointer<QWidget> m_dialog;
};
