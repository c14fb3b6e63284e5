/*
 * Builds the popup menus of the storage browser and turns a click on an entry into the triggered
 * signal with an Action. The context menus with fixed entries are made once in the constructor,
 * and showContextMenu picks one from the current entry and the kind of the shown folder, or builds
 * the general menu afresh. The two tool bar menus exist only after buildToolMenus has run. Nothing
 * here changes the model; it is read through a const pointer each time a context menu is asked
 * for.
 */
#include "controller/storage/stgbrowsermenus.h"

#include "controller/storage/stgbrowsermodel.h"
#include "view/qvcommonuimenu.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>

namespace
{

using A = StgBrowserMenus::Action;

// Shown, without behaviour of their own yet.
bool notYetAvailable(A action)
{
    return action == A::Share || action == A::MoveTo || action == A::Resend;
}

// The shared menu is see-through around its entries; where nothing blends
// windows (no compositor) that shows as black bands above, between and below
// them. The entries fill the size asked for, and the one-pixel margin is
// painted as a light frame matching the entries' side borders.
void fillToolMenu(QVCommonUIMenu00 *menu)
{
    for (QPushButton *entry : menu->entries())
        entry->setSizePolicy(entry->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    menu->setAttribute(Qt::WA_NoSystemBackground, false); // set by the see-through background
    menu->setAttribute(Qt::WA_StyledBackground);
    // Appended to the sheet the menu already has, because setStyleSheet replaces the whole text
    // and the menu's own rules would be lost.
    menu->setStyleSheet(menu->styleSheet() + QStringLiteral("\n#Menu00{background-color:#E5E5EA;}"));
}

} // namespace

// The owner is the parent of this object and of the context menus, so they are destroyed with it.
// The model is not owned and must live as long as a context menu can be asked for.
StgBrowserMenus::StgBrowserMenus(const StgBrowserModel *model, QWidget *owner)
    : QObject(owner), m_model(model), m_owner(owner)
{
    m_departmentFiles = makeMenu("mnu_department_files", {{QStringLiteral("删除"), A::DepartmentDelete}});
    m_departmentRecycleFiles =
        makeMenu("mnu_department_recycle_files", {{QStringLiteral("还原"), A::DepartmentRestore},
                                                  {QStringLiteral("文件详情"), A::Details},
                                                  {QStringLiteral("永久删除"), A::DepartmentPurge}});
    m_meetingFolders =
        makeMenu("mnu_meetting_folders", {{QStringLiteral("加星"), A::Star}, {QStringLiteral("删除"), A::Delete}});
    m_meetingFiles = makeMenu("mnu_meetting_files", {{QStringLiteral("转发"), A::Resend},
                                                     {QStringLiteral("复制"), A::Copy},
                                                     {QStringLiteral("加星"), A::Star},
                                                     {QStringLiteral("重命名"), A::Rename},
                                                     {QStringLiteral("移动到"), A::MoveTo},
                                                     {QStringLiteral("文件详情"), A::Details},
                                                     {QStringLiteral("删除"), A::Delete}});
    m_shareReadFiles = makeMenu("mnu_share_read_files", {{QStringLiteral("加星"), A::Star},
                                                         {QStringLiteral("文件详情"), A::Details},
                                                         {QStringLiteral("退出共享"), A::ExitShare}});
    m_shareWriteFiles = makeMenu("mnu_share_write_files", {{QStringLiteral("复制"), A::Copy},
                                                           {QStringLiteral("加星"), A::Star},
                                                           {QStringLiteral("文件详情"), A::Details},
                                                           {QStringLiteral("退出共享"), A::ExitShare}});
}

QMenu *StgBrowserMenus::makeMenu(const char *name, const QList<QPair<QString, Action>> &entries)
{
    // The menu belongs to the owner widget, not to this object, and callers keep plain pointers to
    // it.
    auto *menu = new QMenu(m_owner);
    menu->setObjectName(QString::fromLatin1(name));
    for (const auto &[text, action] : entries) {
        QAction *a = menu->addAction(text);
        // The action is captured by value, so each entry keeps its own after the list of entries
        // is gone. Using this object as context ends the connection when it is destroyed.
        connect(a, &QAction::triggered, this, [this, action = action] { Q_EMIT triggered(action); });
        // A disabled entry stays visible but cannot be clicked, so its action is not emitted from
        // here.
        a->setEnabled(!notYetAvailable(action));
    }
    return menu;
}

QMenu *StgBrowserMenus::shownMenu() const
{
    return m_shown;
}

void StgBrowserMenus::show(QMenu *menu)
{
    // Set before the popup opens, so shownMenu already answers for it. popup returns at once,
    // unlike exec, and the choice arrives later through triggered.
    m_shown = menu;
    if (menu)
        menu->popup(QCursor::pos());
}

void StgBrowserMenus::showContextMenu()
{
    const std::optional<StgEntry> &entry = m_model->currentEntry();
    if (!entry)
        return;
    // This is the kind of the folder being shown. For a file it alone decides the menu; for a
    // folder the entry's own kind is tested first.
    const int kind = m_model->currentFolderKind();
    if (entry->isFolder()) {
        if (entry->system == FT_SHARE || entry->system == FT_ROOT_MEETING || entry->system == FT_ROOT_ENTERPRISE) {
            // Without this, shownMenu would go on returning the menu of an earlier call.
            m_shown = nullptr;
            return;
        }
        // Only the meeting root has a menu of its own for folders. Folders shown anywhere else
        // fall through to the general menu.
        if (kind == FT_ROOT_MEETING) {
            show(m_meetingFolders);
            return;
        }
    } else {
        switch (kind) {
        case FT_DEPARTMENT:
            show(m_departmentFiles);
            return;
        case FT_DEPARTMENT_RECYCLE:
            show(m_departmentRecycleFiles);
            return;
        case FT_MEETING:
            show(m_meetingFiles);
            return;
        case FT_SHARE:
            show(m_shareReadFiles);
            return;
        // Files in other kinds of folder, including kind 0, leave the switch and get the general
        // menu.
        default:
            break;
        }
    }
    // The general menu is made anew each time: its paste entry follows the clipboard.
    if (m_general)
        m_general->deleteLater();
    // The previous menu went through deleteLater, so one still handling an event is not destroyed
    // in the middle of it. If closing has already deleted it, the QPointer reads null and there is
    // nothing to do.
    m_general = makeMenu("mnu_general", {{QStringLiteral("打开"), A::Open},
                                         {QStringLiteral("下载"), A::Download},
                                         {QStringLiteral("共享"), A::Share},
                                         {QStringLiteral("复制"), A::Copy},
                                         {QStringLiteral("剪切"), A::Cut},
                                         {QStringLiteral("粘贴"), A::Paste},
                                         {QStringLiteral("移动到"), A::MoveTo},
                                         {QStringLiteral("删除"), A::Delete},
                                         {QStringLiteral("重命名"), A::Rename},
                                         {QStringLiteral("属性"), A::Details}});
    // Paste is found by position, counted from 0: open 0, download 1, share 2, copy 3, cut 4,
    // paste 5. Whoever adds or moves an entry before it must change this number too.
    m_general->actions().at(5)->setEnabled(!m_model->clipboard().isEmpty());
    // The menu deletes itself on closing. m_general and m_shown are QPointers and then become null
    // instead of dangling.
    m_general->setAttribute(Qt::WA_DeleteOnClose);
    show(m_general);
}

void StgBrowserMenus::buildToolMenus(QPushButton *sidebarButton, QPushButton *addButton)
{
    // Makes one callback per action. The texts and callbacks below are parallel lists, so an entry
    // added to one needs its partner at the same position in the other.
    const auto emitter = [this](Action action) { return [this, action] { Q_EMIT triggered(action); }; };
    m_sidebar = new QVCommonUIMenu00(80, 160, 0, 0, sidebarButton,
                                     QStringList{QStringLiteral("星标文件"), QStringLiteral("已下载"),
                                                 QStringLiteral("文件传输"), QStringLiteral("回收站")},
                                     QList<QVCommonUIMenu00::Action>{emitter(A::Starred), emitter(A::Downloaded),
                                                                     emitter(A::Transfers), emitter(A::Recycle)});
    fillToolMenu(m_sidebar);
    // Stays hidden until showSidebarMenu places it at the mouse.
    m_sidebar->hide();
    m_add =
        new QVCommonUIMenu00(80, 80, 0, 0, addButton, QStringList{QStringLiteral("上传"), QStringLiteral("新建文件夹")},
                             QList<QVCommonUIMenu00::Action>{emitter(A::Upload), emitter(A::NewFolder)});
    fillToolMenu(m_add);
    m_add->hide();
}

void StgBrowserMenus::showSidebarMenu()
{
    // Null until buildToolMenus has run, so an earlier call does nothing.
    if (m_sidebar) {
        m_sidebar->move(QCursor::pos());
        m_sidebar->show();
    }
}

void StgBrowserMenus::showAddMenu()
{
    if (m_add) {
        // Moved before it is shown, so that it does not first appear at its former place.
        m_add->move(QCursor::pos());
        m_add->show();
    }
}
