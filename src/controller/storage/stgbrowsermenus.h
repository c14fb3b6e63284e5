#pragma once

// The drive browser's menus: the context menu of the current entry (chosen by
// the entry and the kind of the shown folder) and the tool bar's sidebar and
// add menus. They read the browser model and report the user's choice as an
// action; the form carries it out.

#include <QObject>
#include <QPointer>

class QMenu;
class QPushButton;
class QVCommonUIMenu00;
class QWidget;
class StgBrowserModel;

class StgBrowserMenus final : public QObject
{
    Q_OBJECT
public:
    enum class Action {
        // context menus
        Open,
        Download,
        Share,
        Copy,
        Cut,
        Paste,
        MoveTo,
        Delete,
        Rename,
        Details,
        Star,
        ExitShare,
        Resend,
        DepartmentDelete,
        DepartmentRestore,
        DepartmentPurge,
        // sidebar menu
        Starred,
        Downloaded,
        Transfers,
        Recycle,
        // add menu
        Upload,
        NewFolder,
    };
    Q_ENUM(Action)

    StgBrowserMenus(const StgBrowserModel *model, QWidget *owner);

    // Opens the menu for the model's current entry at the mouse cursor; a
    // shared folder or a root of meetings or enterprises has none.
    void showContextMenu();
    [[nodiscard]] QMenu *shownMenu() const;

    // The sidebar and add menus, placed by their buttons.
    void buildToolMenus(QPushButton *sidebarButton, QPushButton *addButton);
    void showSidebarMenu();
    void showAddMenu();
    [[nodiscard]] QVCommonUIMenu00 *sidebarMenu() const { return m_sidebar; }
    [[nodiscard]] QVCommonUIMenu00 *addMenu() const { return m_add; }

Q_SIGNALS:
    void triggered(StgBrowserMenus::Action action);

private:
    QMenu *makeMenu(const char *name, const QList<QPair<QString, Action>> &entries);
    void show(QMenu *menu);

    const StgBrowserModel *m_model;
    QWidget *m_owner;
    QMenu *m_departmentFiles;
    QMenu *m_departmentRecycleFiles;
    QMenu *m_meetingFolders;
    QMenu *m_meetingFiles;
    QMenu *m_shareReadFiles;
    QMenu *m_shareWriteFiles;
    QPointer<QMenu> m_general;
    QPointer<QMenu> m_shown;
    QVCommonUIMenu00 *m_sidebar = nullptr;
    QVCommonUIMenu00 *m_add = nullptr;
};
