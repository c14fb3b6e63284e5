// The browser's context menus and the operations behind them and behind the
// add menu. Each service call runs on a worker; every answer is examined and
// a refusal is reported naming the item.

#include "controller/storage/cstgmodelbase.h"

#include "controller/storage/cstgviewer.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "controller/storage/interface/cmarks.h"
#include "controller/storage/interface/crecycles.h"
#include "controller/storage/interface/cshares.h"
#include "controller/storage/stgdriveport.h"
#include "view/qvcommonuimenu.h"
#include "view/qvdialogs.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>

namespace
{

using Json = nlohmann::ordered_json;

// What a worker hands back: the texts of what failed, and how many entries went through.
Json outcome(const QStringList &failures, int done = 0)
{
    // The form runOperation reads: an empty "failed" array means success, and each text in it
    // becomes one line of the message. The texts are stored as UTF-8, the encoding the JSON
    // library expects of its strings.
    Json list = Json::array();
    for (const QString &f : failures)
        list.push_back(f.toStdString());
    return Json{{"failed", list}, {"done", done}};
}

// Builds the request body shared by the ordinary and the department recycle calls, one object with
// id and type per entry. It is built before the worker starts, so the job needs nothing from the
// window.
Json recycleList(const std::vector<StgEntry> &entries)
{
    Json list = Json::array();
    for (const StgEntry &e : entries)
        list.push_back(Json{{"recycleid", e.id.toStdString()}, {"recycletype", e.typeText().toStdString()}});
    return list;
}

// Quotes and joins the names for messages: entries a and b become “a”、“b”.
QString names(const std::vector<StgEntry> &entries)
{
    QStringList out;
    for (const StgEntry &e : entries)
        out << QStringLiteral("“%1”").arg(e.name);
    return out.join(QStringLiteral("、"));
}

} // namespace

// ------------------------------------------------------------------- menus

void CStgModelBase::buildMenus()
{
    // Builds one menu from pairs of text and handler. The window is the parent, so menus that are
    // kept go away with it. The lambda is copied into m_makeGeneralMenu below, because that
    // function is called long after buildMenus has returned.
    const auto make = [this](const char *name, const QList<QPair<QString, void (CStgModelBase::*)()>> &entries) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const auto &[text, handler] : entries) {
            QAction *a = menu->addAction(text);
            connect(a, &QAction::triggered, this, handler);
            // Shown, without behaviour of their own yet.
            if (handler == &CStgModelBase::share_folder_file || handler == &CStgModelBase::moveto_folder_file ||
                handler == &CStgModelBase::resend_file)
                a->setEnabled(false);
        }
        return menu;
    };
    using B = CStgModelBase;
    mnu_department_files = make("mnu_department_files", {{QStringLiteral("删除"), &B::delete_department_file}});
    mnu_department_recycle_files = make("mnu_department_recycle_files",
                                        {{QStringLiteral("还原"), &B::reduction_department_recycle_file},
                                         {QStringLiteral("文件详情"), &B::attribute_folder_file},
                                         {QStringLiteral("永久删除"), &B::delete_forever_department_recycle_file}});
    mnu_meetting_folders = make("mnu_meetting_folders", {{QStringLiteral("加星"), &B::star_folder_file},
                                                         {QStringLiteral("删除"), &B::delete_folder_file}});
    mnu_meetting_files = make("mnu_meetting_files", {{QStringLiteral("转发"), &B::resend_file},
                                                     {QStringLiteral("复制"), &B::copy_folder_file},
                                                     {QStringLiteral("加星"), &B::star_folder_file},
                                                     {QStringLiteral("重命名"), &B::rename_folder_file},
                                                     {QStringLiteral("移动到"), &B::moveto_folder_file},
                                                     {QStringLiteral("文件详情"), &B::attribute_folder_file},
                                                     {QStringLiteral("删除"), &B::delete_folder_file}});
    mnu_share_read_files = make("mnu_share_read_files", {{QStringLiteral("加星"), &B::star_folder_file},
                                                         {QStringLiteral("文件详情"), &B::attribute_folder_file},
                                                         {QStringLiteral("退出共享"), &B::exit_share}});
    mnu_share_write_files = make("mnu_share_write_files", {{QStringLiteral("复制"), &B::copy_folder_file},
                                                           {QStringLiteral("加星"), &B::star_folder_file},
                                                           {QStringLiteral("文件详情"), &B::attribute_folder_file},
                                                           {QStringLiteral("退出共享"), &B::exit_share}});
    // The general menu is made anew each time (its paste entry follows the clipboard).
    m_makeGeneralMenu = [this, make] {
        QMenu *menu = make("mnu_general", {{QStringLiteral("打开"), &B::open_folder_file},
                                           {QStringLiteral("下载"), &B::download_folder_file},
                                           {QStringLiteral("共享"), &B::share_folder_file},
                                           {QStringLiteral("复制"), &B::copy_folder_file},
                                           {QStringLiteral("剪切"), &B::cut_folder_file},
                                           {QStringLiteral("粘贴"), &B::paste_folder_file},
                                           {QStringLiteral("移动到"), &B::moveto_folder_file},
                                           {QStringLiteral("删除"), &B::delete_folder_file},
                                           {QStringLiteral("重命名"), &B::rename_folder_file},
                                           {QStringLiteral("属性"), &B::attribute_folder_file}});
        // Index 5 is the paste entry, counting from 0: open, download, share, copy, cut, paste.
        // Adding or moving an entry above it means changing this number too.
        menu->actions().at(5)->setEnabled(!lst_copy_cut_buffer.isEmpty());
        // Closing the menu deletes it; m_generalMenu and m_shownMenu are QPointers and turn null
        // by themselves when that happens.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        return menu;
    };
}

// popup returns at once, unlike exec, so the chosen handler runs later from the event loop. The
// menu is recorded first, and a null menu just clears the record.
void CStgModelBase::showMenu(QMenu *menu)
{
    m_shownMenu = menu;
    if (menu)
        menu->popup(QCursor::pos());
}

void CStgModelBase::show_context_menu(const QPoint &pos)
{
    Q_UNUSED(pos) // every menu opens at the mouse cursor
    const std::optional<StgEntry> entry = currentEntry();
    if (!entry)
        return;
    const int kind = currentFolderKind();
    if (entry->isFolder()) {
        // These folders get no menu at all. The record of the last menu is cleared so that
        // shownMenu does not report an earlier one for this click.
        if (entry->system == FT_SHARE || entry->system == FT_ROOT_MEETING || entry->system == FT_ROOT_ENTERPRISE) {
            m_shownMenu = nullptr;
            return;
        }
        // Other folders get a special menu only inside the meeting root; everywhere else they fall
        // through to the general menu.
        if (kind == FT_ROOT_MEETING) {
            showMenu(mnu_meetting_folders);
            return;
        }
    } else {
        // For a file it is the kind of the containing folder that decides, not the file's own.
        // Kinds not listed here use the general menu.
        switch (kind) {
        case FT_DEPARTMENT:
            showMenu(mnu_department_files);
            return;
        case FT_DEPARTMENT_RECYCLE:
            showMenu(mnu_department_recycle_files);
            return;
        case FT_MEETING:
            showMenu(mnu_meetting_files);
            return;
        case FT_SHARE:
            showMenu(mnu_share_read_files);
            return;
        default:
            break;
        }
    }
    // A general menu that is still alive is replaced. deleteLater waits for the event loop, so a
    // menu whose handler is still running is not destroyed under it.
    if (m_generalMenu)
        m_generalMenu->deleteLater();
    m_generalMenu = m_makeGeneralMenu();
    showMenu(m_generalMenu);
}

void CStgModelBase::show_sidebar_menu()
{
    if (m_sidebarMenu) {
        m_sidebarMenu->move(QCursor::pos());
        m_sidebarMenu->show();
    }
}

void CStgModelBase::show_add_menu()
{
    if (m_addMenu) {
        m_addMenu->move(QCursor::pos());
        m_addMenu->show();
    }
}

namespace {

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
    // The rule is appended, because setStyleSheet replaces the whole sheet and would otherwise
    // lose the menu's own styling.
    menu->setStyleSheet(menu->styleSheet() + QStringLiteral("\n#Menu00{background-color:#E5E5EA;}"));
}

} // namespace

// The form must have filled m_sidebarButton and m_addButton before this, since both are handed to
// the menus here. Texts and actions are listed in the same order, so a new entry belongs at the
// same place in both lists.
void CStgModelBase::buildToolMenus()
{
    m_sidebarMenu = new QVCommonUIMenu00(
        80, 160, 0, 0, m_sidebarButton,
        QStringList{QStringLiteral("星标文件"), QStringLiteral("已下载"), QStringLiteral("文件传输"),
                    QStringLiteral("回收站")},
        QList<QVCommonUIMenu00::Action>{[this] { change_mode_to_starfile(); }, [this] { change_mode_to_downloaded(); },
                                        [this] { change_mode_to_transport(); }, [this] { change_mode_to_recycle(); }});
    fillToolMenu(m_sidebarMenu);
    m_sidebarMenu->hide();
    m_addMenu = new QVCommonUIMenu00(
        80, 80, 0, 0, m_addButton, QStringList{QStringLiteral("上传"), QStringLiteral("新建文件夹")},
        QList<QVCommonUIMenu00::Action>{[this] { upload_file(); }, [this] { create_new_folders(); }});
    fillToolMenu(m_addMenu);
    m_addMenu->hide();
}

// -------------------------------------------------------------- operations

void CStgModelBase::runOperation(const QString &name, std::function<Json()> work, bool relist)
{
    // Remembered so that the answer can tell whether the user is still in the folder where the
    // operation began.
    const QString folderAtStart = str_current_folderid;
    m_tasks->run(name, std::move(work), [this, name, relist, folderAtStart](const StgJobResult &r) {
        QStringList failures;
        // Two kinds of failure meet here: the job itself broke down, which gives one line with the
        // runner's error, or it finished and names the refusals in "failed". A result without that
        // array counts as success.
        if (!r.ok) {
            failures << QStringLiteral("%1失败：%2").arg(name, r.error);
        } else {
            const auto found = r.value.find("failed");
            if (found != r.value.end() && found->is_array()) {
                // Every element has to be a string; get throws on any other type. outcome
                // guarantees this for the jobs in this file.
                for (const auto &f : *found)
                    failures << QString::fromStdString(f.get<std::string>());
            }
        }
        // Sent before the message box, which blocks until the user closes it; listeners would
        // otherwise wait for that click.
        Q_EMIT operationDone(name);
        if (!failures.isEmpty())
            showFailure(failures.join(QLatin1Char('\n')));
        // Compared after the box has closed, because listings can still arrive while it is open.
        // If another folder is shown by then, listing again would be pointless. After a failure
        // the folder is listed too, since part of the work may have gone through.
        if (relist && folderAtStart == str_current_folderid)
            refresh_data();
    });
}

void CStgModelBase::copy_folder_file()
{
    const std::vector<StgEntry> chosen = selection();
    // With nothing selected the earlier clipboard stays as it was; otherwise a copy replaces it
    // completely.
    if (chosen.empty())
        return;
    lst_copy_cut_buffer.clear();
    for (const StgEntry &e : chosen)
        lst_copy_cut_buffer.append({e.id, e.typeText(), QStringLiteral("copy"), e.name});
}

void CStgModelBase::cut_folder_file()
{
    // Cut entries are added behind what is already there, so the clipboard can hold copies and
    // cuts together. That is why every entry carries its own operation and paste decides item by
    // item.
    const std::vector<StgEntry> chosen = selection();
    for (const StgEntry &e : chosen)
        lst_copy_cut_buffer.append({e.id, e.typeText(), QStringLiteral("cut"), e.name});
}

void CStgModelBase::paste_folder_file()
{
    if (lst_copy_cut_buffer.isEmpty())
        return;
    // The worker gets its own copies of the clipboard and the target, so it never touches the
    // window's members from another thread, and moving to another folder does not redirect the
    // paste.
    const QList<StgClipEntry> items = lst_copy_cut_buffer;
    const QString target = str_current_folderid;
    const QString folderAtStart = str_current_folderid;
    m_tasks->run(
        QStringLiteral("粘贴到文件夹 %1").arg(target),
        [items, target] {
            // Goes through the clipboard in order and stops at the first refusal.
            Json skipped = Json::array();
            int done = 0;
            for (const StgClipEntry &c : items) {
                const bool folder = c.type == QLatin1String("folder");
                const bool cut = c.operation == QLatin1String("cut");
                // A folder can be moved but not copied here. It still counts as done, so it leaves
                // the clipboard and is reported once instead of blocking the items behind it.
                if (folder && !cut) {
                    skipped.push_back(c.name.toStdString());
                    ++done;
                    continue;
                }
                Json answer;
                // Caught here rather than left to the runner, because the count would be lost with
                // the exception. If the third of five items throws, done stays 2; without the
                // catch it would be read as 0, and the two finished items would return to the
                // clipboard.
                try {
                    answer = folder ? CFolders::move(c.id, target, false)
                                    : (cut ? CFiles::move(c.id, target, false) : CFiles::copy(c.id, target, false));
                } catch (const std::exception &error) {
                    return Json{{"done", done}, {"skipped", skipped}, {"error", error.what()}};
                }
                // The refused item is not counted, so done is also its index in the list.
                if (!CStgBase::succeeded(answer))
                    return Json{{"done", done}, {"skipped", skipped}, {"refused", stgRefusalText(answer).toStdString()}};
                ++done;
            }
            return Json{{"done", done}, {"skipped", skipped}};
        },
        [this, items, folderAtStart](const StgJobResult &r) {
            // With five items and a refusal at the third, done is 2 and mid(2) keeps the last
            // three. When all went through, mid gives an empty list. A job that broke down gives 0
            // and keeps everything.
            const int done = r.ok ? int(stgNumber(r.value, "done")) : 0;
            // What was not done stays on the clipboard.
            lst_copy_cut_buffer = items.mid(done);
            QStringList messages;
            if (r.ok) {
                for (const auto &s : r.value.value("skipped", Json::array()))
                    messages << QStringLiteral("文件夹“%1”不能复制").arg(QString::fromStdString(s.get<std::string>()));
            }
            if (!r.ok || r.value.contains("refused") || r.value.contains("error")) {
                // done is the index of the item that stopped the paste; with done at 2 that is the
                // third one. qMin keeps the index inside the list in every case, and the list is
                // not empty because paste returns early otherwise.
                const StgClipEntry &stuck = items.at(qMin(done, items.size() - 1));
                // Three sources, in this order: the runner's error, the service's own refusal
                // text, or a general wording when a call threw. The text of the exception itself
                // is not shown to the user.
                const QString why = !r.ok                         ? r.error
                                    : r.value.contains("refused") ? stgText(r.value, "refused")
                                                                  : QStringLiteral("网络或服务错误");
                messages << QStringLiteral("粘贴“%1”失败：%2").arg(stuck.name, why);
            }
            Q_EMIT operationDone(QStringLiteral("粘贴"));
            if (!messages.isEmpty())
                showFailure(messages.join(QLatin1Char('\n')));
            if (folderAtStart == str_current_folderid)
                refresh_data();
        });
}

void CStgModelBase::delete_folder_file()
{
    const std::vector<StgEntry> chosen = selection();
    if (chosen.empty())
        return;
    // Emptied before the request goes out, so that no later paste refers to an entry deleted here.
    // It stays empty even if the service refuses.
    lst_copy_cut_buffer.clear();
    const Json list = recycleList(chosen);
    const QString what = names(chosen);
    runOperation(QStringLiteral("删除"), [list, what] {
        // The answer is optional: only one that is present and not successful counts as a failure.
        const std::optional<Json> answer = CRecycles::create(list);
        if (answer && !CStgBase::succeeded(*answer))
            return outcome({QStringLiteral("删除%1失败：%2").arg(what, stgRefusalText(*answer))});
        return outcome({});
    });
}

// Common path of the three department operations: which is 0 for deleting into the recycle bin, 1
// for restoring and anything else for deleting for good. The whole selection goes out as one
// request, so a refusal names all the chosen entries together.
void CStgModelBase::runRecycle(const QString &name, int which)
{
    const std::vector<StgEntry> chosen = selection();
    if (chosen.empty())
        return;
    const Json list = recycleList(chosen);
    const QString what = names(chosen);
    runOperation(name, [list, what, name, which] {
        const Json answer = which == 0   ? CDepartmentRecycles::create(list)
                            : which == 1 ? CDepartmentRecycles::update(list)
                                         : CDepartmentRecycles::delete_(list);
        // One arg call with all three texts fills the places in a single pass. Chained calls would
        // also replace a %1 or %2 that happens to occur in a file name.
        if (!CStgBase::succeeded(answer))
            return outcome({QStringLiteral("%1%2失败：%3").arg(name, what, stgRefusalText(answer))});
        return outcome({});
    });
}

void CStgModelBase::delete_department_file()
{
    runRecycle(QStringLiteral("删除"), 0);
}

void CStgModelBase::reduction_department_recycle_file()
{
    runRecycle(QStringLiteral("还原"), 1);
}

void CStgModelBase::delete_forever_department_recycle_file()
{
    const std::vector<StgEntry> chosen = selection();
    if (chosen.empty())
        return;
    // Asks first because this cannot be undone; every answer but OK leaves without a request. The
    // other recycle operations run without a question.
    if (qvdialogs::askOkCancel(this, QStringLiteral("永久删除"),
                               QStringLiteral("永久删除%1后不能恢复，确定删除吗？").arg(names(chosen))) !=
        QMessageBox::Ok)
        return;
    runRecycle(QStringLiteral("永久删除"), 2);
}

void CStgModelBase::star_folder_file()
{
    const std::vector<StgEntry> chosen = selection();
    if (chosen.empty())
        return;
    runOperation(QStringLiteral("加星"), [chosen] {
        QStringList failures;
        // One request per entry, and a refusal does not stop the loop: with three entries and the
        // second refused, the first and third are still starred and one line is reported.
        // exit_share works the same way.
        for (const StgEntry &e : chosen) {
            const Json answer = CFavourites::add(e.id, e.typeText());
            if (!CStgBase::succeeded(answer))
                failures << QStringLiteral("加星“%1”失败：%2").arg(e.name, stgRefusalText(answer));
        }
        return outcome(failures);
    });
}

void CStgModelBase::exit_share()
{
    const std::vector<StgEntry> chosen = selection();
    if (chosen.empty())
        return;
    runOperation(QStringLiteral("退出共享"), [chosen] {
        QStringList failures;
        for (const StgEntry &e : chosen) {
            const Json answer = CShares::delete_(e.id, e.typeText());
            if (!CStgBase::succeeded(answer))
                failures << QStringLiteral("退出共享“%1”失败：%2").arg(e.name, stgRefusalText(answer));
        }
        return outcome(failures);
    });
}

// ------------------------------------------------------------ names, rename

QString CStgModelBase::renameExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Greater than 0 rather than 0 or more, so a leading dot is not taken for an extension:
    // a.tar.gz gives .gz, while .profile and README give an empty string.
    return dot > 0 ? name.mid(dot) : QString();
}

QString CStgModelBase::nameProblem(const QString &name, const QString &subject)
{
    // Trimming serves only this test, so a name of blanks is refused. Blanks around a valid name
    // are kept, as the callers go on with the text as typed.
    if (name.trimmed().isEmpty())
        return QStringLiteral("%1的名称不可为空！").arg(subject);
    for (const QChar c : name) {
        // Both slashes are refused because they separate folders in paths; the control category
        // covers characters such as tab and line break.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QStringLiteral("%1的名称不可包含“/”、“\\”或控制字符！").arg(subject);
    }
    return QString();
}

// Asks for a name and passes it on only when the user confirmed and nameProblem found nothing.
// accepted runs before this returns; after a cancel or a bad name it is not called at all.
void CStgModelBase::askName(const QString &title, const QString &label, const QString &prefill, const QString &subject,
                            std::function<void(const QString &)> accepted)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, prefill, &ok);
    if (!ok)
        return;
    if (const QString problem = nameProblem(text, subject); !problem.isEmpty()) {
        showFailure(problem);
        return;
    }
    accepted(text);
}

void CStgModelBase::rename_folder_file()
{
    const std::optional<StgEntry> entry = currentEntry();
    if (!entry)
        return;
    const StgEntry e = *entry;
    // The extension is kept out of the dialog and put back afterwards, so a rename cannot change
    // the file type by accident. For report.v2.docx the user edits report.v2, and typing summary
    // gives summary.docx. A folder has no extension, so a folder v1.2 is edited whole.
    const QString ext = e.isFolder() ? QString() : renameExtension(e.name);
    const QString stem = e.name.left(e.name.size() - ext.size());
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("重命名"), QStringLiteral("请输入新的名称:"),
                                               QLineEdit::Normal, stem, &ok);
    // An unchanged name ends here without a request, just like a cancel.
    if (!ok || text == stem)
        return;
    if (const QString problem = nameProblem(text, QStringLiteral("新")); !problem.isEmpty()) {
        showFailure(problem);
        return;
    }
    const QString newName = text + ext;
    runOperation(QStringLiteral("重命名"), [e, newName] {
        const Json answer = e.isFolder() ? CFolders::rename(e.id, newName) : CFiles::rename(e.id, newName);
        if (!CStgBase::succeeded(answer))
            return outcome({QStringLiteral("重命名“%1”失败：%2").arg(e.name, stgRefusalText(answer))});
        return outcome({});
    });
}

void CStgModelBase::create_new_folders()
{
    // Taken before the dialog opens, since a listing that arrives meanwhile can change the shown
    // folder. The new folder is made where the user asked for it.
    const QString parent = str_current_folderid;
    askName(QStringLiteral("新建文件夹"), QStringLiteral("请输入新建文件夹的名称:"), QStringLiteral("新建文件夹"),
            QStringLiteral("新建文件夹"), [this, parent](const QString &name) {
                runOperation(QStringLiteral("新建文件夹"), [parent, name] {
                    const Json answer = CFolders::create(parent, name);
                    if (!CStgBase::succeeded(answer))
                        return outcome({QStringLiteral("新建文件夹“%1”失败：%2").arg(name, stgRefusalText(answer))});
                    return outcome({});
                });
            });
}

// -------------------------------------------------------- transfers, details

void CStgModelBase::upload_file()
{
    // The folder shown when the files were chosen receives them.
    const QString folder = str_current_folderid;
    // The dialog starts where the user last chose files, else in his home
    // folder: never in the installation folder the client runs in.
    static QString lastFolder;
    // The remembered folder may have been removed or unmounted since, so it is checked each time.
    // Being static, it is shared by all browser windows and lasts until the program ends.
    const QString start = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : QDir::homePath();
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("上传文件"), start);
    // An empty list means the dialog was cancelled; the remembered folder then stays as it was.
    if (files.isEmpty())
        return;
    lastFolder = QFileInfo(files.first()).absolutePath();
    // Returns nothing to wait for: when the port reports uploadsFinished for this folder, the
    // connection made in the constructor lists it again if it is still shown.
    m_port->upload(folder, files);
}

void CStgModelBase::download_folder_file()
{
    const std::vector<StgEntry> chosen = selection();
    if (chosen.empty())
        return;
    downloadEntries(chosen);
}

void CStgModelBase::downloadEntries(const std::vector<StgEntry> &entries)
{
    m_port->download(entries);
}

// Details are for one entry, so this takes the current entry, as open and rename do, and not the
// whole selection that copy, delete and download work on.
void CStgModelBase::attribute_folder_file()
{
    if (const std::optional<StgEntry> entry = currentEntry())
        m_port->showDetails(*entry);
}
