/*
 * Lays out the drive tab and turns clicks and menu choices into calls on the browser model or the
 * drive port. The model answers through signals: a listing redraws the view in use and the history
 * buttons, an opened file decides what the right pane shows, and a failure opens a warning box.
 * The port handles transfers, the viewer and the details, and its finished uploads or restored
 * entries can make the model list the folder again. Rename, upload and download copy what they
 * need before a dialog opens, since its event loop lets listings arrive meanwhile.
 */
#include "cstgmain2.h"

#include "controller/storage/cstgviewer.h"
#include "controller/storage/stgdriveport.h"
#include "controller/storage/stgfilepane.h"
#include "controller/storage/viewer/cpicviewer.h"
#include "view/iconbuttonname.h"
#include "view/messagebox.h"
#include "view/qvcommonuimainwindow.h"
#include "view/qvdialogs.h"
#include "view/storage/stgelided.h"
#include "view/windowplacement.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace
{

// An empty cell of the tool bar, as wide as given when there is room. The
// cells ask for more than the bar's 360 pixels, so the gaps share what the
// buttons leave in proportion to their widths instead of covering a button,
// and they stay below the buttons should they ever meet.
void addSpacer(QGridLayout *grid, QWidget *bar, int column, int width)
{
    auto *w = new QWidget(bar);
    w->setMaximumWidth(width);
    w->lower();
    grid->addWidget(w, 0, column);
    // The stretch equals the wanted width. In buildLeft the seven 30-pixel buttons leave 150 of
    // 360 pixels for gaps that ask for 230 in all, so the gap of 80 gets about 52.
    grid->setColumnStretch(column, width);
}

// Asks for a name in a dialog centred on the browser; nothing when cancelled.
std::optional<QString> askName(QWidget *browser, const QString &title, const QString &label, const QString &prefill)
{
    QInputDialog dialog(browser);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(prefill);
    // An accepted but empty field comes back as an empty string, not as nullopt, so callers can
    // tell it from a cancel and have to check the name themselves.
    if (windowplacement::execCentredOn(&dialog, browser) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

QString CStgMain2::toolButtonStyle(const QString &stem, bool withDisabled)
{
    const QString base = QString::fromLatin1(RESOURCE_PATH) + QStringLiteral("/icon/") + stem;
    const QString rule = QStringLiteral("QToolButton%1{border:none;background-repeat:no-repeat;"
                                        "background-image:url(%2%3);min-width:26px;min-height:20px;}");
    // Each rule fills in the button state, the path up to the stem, and the picture's ending: stem
    // "back" with ":hover" uses back-hover26_20.png. The plain rule has an empty state and applies
    // when no other does. A pressed button is usually hovered as well; both rules weigh the same,
    // so the later one, pressed, wins.
    QString out = rule.arg(QString(), base, QStringLiteral("-active26_20.png")) +
                  rule.arg(QStringLiteral(":hover"), base, QStringLiteral("-hover26_20.png")) +
                  rule.arg(QStringLiteral(":pressed"), base, QStringLiteral("-click26_20.png"));
    if (withDisabled)
        out += rule.arg(QStringLiteral(":disabled"), base, QStringLiteral("-unactive26_20.png"));
    return out;
}

CStgMain2::CStgMain2(QWidget *parent)
    : QWidget(parent), m_model(new StgBrowserModel(this)), m_menus(new StgBrowserMenus(m_model, this)),
      m_port(std::make_unique<StgDrivePort>(this))
{
    // The model is made before the menus, which receive it. Members are initialised in the order
    // the header declares them, so m_model has to stay ahead of m_menus there.
    setObjectName(QStringLiteral("CStgMain2"));
    setWindowTitle(QStringLiteral("存储主窗体"));
    auto *main = new QHBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    resize(MAIN_WIDTH, MAIN_HEIGHT);

    // The window shows when it waits for the service.
    connect(m_model, &StgBrowserModel::busyChanged, this, [this](bool busy) {
        if (busy)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    });
    // Connected before anyone else: whoever hears of a listing finds it drawn.
    connect(m_model, &StgBrowserModel::listed, this, &CStgMain2::showListed);
    connect(m_model, &StgBrowserModel::failed, this, &CStgMain2::showFailure);
    connect(m_model, &StgBrowserModel::fileOpened, this, &CStgMain2::showFile);
    connect(m_menus, &StgBrowserMenus::triggered, this, &CStgMain2::carryOut);
    connect(m_port.get(), &StgDrivePort::uploadsFinished, this, &CStgMain2::uploadsFinished);
    connect(m_port.get(), &StgDrivePort::restored, m_model, &StgBrowserModel::refresh);

    // The root is asked for at once; the views draw it when it arrives.
    m_model->refresh();
    // showListed copes with a missing view, but updateHistoryButtons uses the buttons unchecked,
    // so the first listing must arrive after buildLeft has made them.
    main->addWidget(buildLeft());
    main->addWidget(buildRight(), 1);
}

CStgMain2::~CStgMain2()
{
    // Runs while all members still exist. After this body m_port is destroyed first, and the model
    // and the menus, which are children of this widget, go later with the QWidget base.
    shutdown();
}

void CStgMain2::closeEvent(QCloseEvent *event)
{
    shutdown();
    QWidget::closeEvent(event);
}

void CStgMain2::shutdown()
{
    // The main window, closeEvent and the destructor may each call this; only the first call does
    // the work. The flag is set before the calls below, so a nested call returns at once too.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_port->shutdown();
    m_model->shutdown();
}

QWidget *CStgMain2::buildLeft()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("CStgMain_wg_left"));
    left->setFixedWidth(LEFT_WIDTH);
    // Row 0 holds the tool bar and row 2 the views. change_view_list adds its view to this layout,
    // so the layout must exist before that call at the end.
    m_leftLayout = new QGridLayout(left);
    m_leftLayout->setSpacing(0);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget(left);
    bar->setObjectName(QStringLiteral("CStgMain_wg_left_up"));
    bar->setFixedHeight(LEFT_TOP_HEIGHT);
    auto *grid = new QGridLayout(bar);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    // The named buttons take their look from the style sheet.
    QVCommonUIMainWindow catalogue;
    QPushButton *sidebar = catalogue.common_left_menu_btn();
    QPushButton *refresh = catalogue.common_refresh_btn();
    QPushButton *add = catalogue.common_add_btn();
    for (QPushButton *b : {sidebar, refresh, add}) {
        // The catalogue is a local object that is gone when this function returns; the buttons
        // belong to the bar from here on and live as long as it does.
        b->setParent(bar);
        b->setFixedWidth(30);
    }
    const auto pictureButton = [bar](const QString &stem, bool withDisabled) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("CStgMain_btn_") + stem);
        b->setFixedWidth(30);
        b->setStyleSheet(toolButtonStyle(stem, withDisabled));
        return b;
    };
    m_back = pictureButton(QStringLiteral("back"), true);
    m_forward = pictureButton(QStringLiteral("forward"), true);
    m_list = pictureButton(QStringLiteral("viewtypelist"), false);
    m_thum = pictureButton(QStringLiteral("viewtypepic"), false);
    // There is no history before the first listing; from then on updateHistoryButtons sets both
    // after each one.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    // The tool bar shows pictures only: each button says in words what it does.
    const QList<QPair<QAbstractButton *, QString>> names{
        {sidebar, QStringLiteral("更多")},        {m_back, QStringLiteral("后退")},
        {m_forward, QStringLiteral("前进")},      {m_list, QStringLiteral("列表显示")},
        {m_thum, QStringLiteral("缩略图显示")},   {refresh, QStringLiteral("刷新")},
        {add, QStringLiteral("上传或新建文件夹")}};
    for (const auto &[button, name] : names)
        nameIconButton(button, name);

    grid->addWidget(sidebar, 0, 0);
    addSpacer(grid, bar, 1, 30);
    grid->addWidget(m_back, 0, 2);
    grid->addWidget(m_forward, 0, 3);
    addSpacer(grid, bar, 4, 80);
    grid->addWidget(m_list, 0, 5);
    grid->addWidget(m_thum, 0, 6);
    addSpacer(grid, bar, 7, 100);
    grid->addWidget(refresh, 0, 8);
    addSpacer(grid, bar, 9, 20);
    grid->addWidget(add, 0, 10);

    connect(sidebar, &QPushButton::clicked, this, &CStgMain2::show_sidebar_menu);
    connect(m_back, &QToolButton::clicked, this, &CStgMain2::navigat_back);
    connect(m_forward, &QToolButton::clicked, this, &CStgMain2::navigat_forward);
    connect(m_list, &QToolButton::clicked, this, &CStgMain2::change_view_list);
    connect(m_thum, &QToolButton::clicked, this, &CStgMain2::change_view_thum);
    connect(refresh, &QPushButton::clicked, this, &CStgMain2::refresh_data);
    connect(add, &QPushButton::clicked, this, &CStgMain2::show_add_menu);

    m_leftLayout->addWidget(bar, 0, 0);
    // The list is the starting view. Calling this here sets m_currentView, so the first listing
    // has a view to be drawn in.
    change_view_list();
    m_menus->buildToolMenus(sidebar, add);
    return left;
}

QWidget *CStgMain2::buildRight()
{
    m_rightPane = new QWidget(this);
    m_rightPane->setObjectName(QStringLiteral("CStgMain_wg_right"));
    // The QWidget selector also matches the widgets inside the pane, so each child would get the
    // left border unless its own style sheet says otherwise, as the placeholder's does below.
    m_rightPane->setStyleSheet(QStringLiteral("QWidget{border-left:1px solid #dee3ed;}"));
    m_rightLayout = new QHBoxLayout(m_rightPane);
    // The viewer takes the whole pane (its content is exactly 640 wide).
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setAlignment(Qt::AlignCenter);

    QVCommonUIMainWindow catalogue;
    QGroupBox *empty = catalogue.rightdefault();
    // Taken over from the local catalogue in the same way as the tool-bar buttons.
    empty->setParent(m_rightPane);
    empty->setStyleSheet(QStringLiteral("QWidget{border:none;}"));
    if (QLabel *text = catalogue.rightdefaultText())
        text->setText(QStringLiteral("单击左侧面板中的文件查看文件内容"));
    m_placeholder = empty;
    m_rightLayout->addWidget(empty);
    return m_rightPane;
}

// -------------------------------------------------------------------- views

void CStgMain2::showListed()
{
    // Only the view in use is redrawn. The hidden one may be out of date until change_view_list or
    // change_view_thum shows it and refreshes it.
    if (m_currentView)
        m_currentView->refresh_view();
    updateHistoryButtons();
}

void CStgMain2::updateHistoryButtons()
{
    m_back->setEnabled(m_model->canGoBack());
    m_forward->setEnabled(m_model->canGoForward());
}

void CStgMain2::showFailure(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"), text, QMessageBox::Ok, this);
    // The text may contain file names or the service's words; as plain text, characters such as <
    // are shown as they are instead of being read as markup.
    box.setTextFormat(Qt::PlainText);
    windowplacement::execCentredOn(&box, this);
}

void CStgMain2::change_view_list()
{
    if (m_thumArea)
        m_thumArea->hide();
    // The view is made on first use and then kept, so switching back only shows and refreshes it.
    // Both views share cell (2, 0) of the left layout, which is why the other one is hidden first.
    if (m_listView) {
        m_currentView = m_listView;
        m_listView->show();
        m_listView->refresh_view();
        return;
    }
    m_listView = new CTableViewer(m_model, this);
    m_listView->setObjectName(QStringLiteral("stg_fStgMain_data_view"));
    connect(m_listView, &CTableViewer::contextMenuRequested, this, &CStgMain2::show_context_menu);
    connect(m_listView, &CTableViewer::activated, this, &CStgMain2::open_folder_file);
    m_leftLayout->addWidget(m_listView, 2, 0);
    m_currentView = m_listView;
}

void CStgMain2::change_view_thum()
{
    // The counterpart of change_view_list, except that the thumbnails sit in a scroll area: it is
    // the area that gets hidden and shown, not the view itself.
    if (m_listView)
        m_listView->hide();
    if (m_thumView) {
        m_currentView = m_thumView;
        m_thumArea->show();
        m_thumView->refresh_view();
        return;
    }
    m_thumArea = new QScrollArea(this);
    m_thumArea->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
    m_thumArea->setWidgetResizable(true);
    m_thumView = new CThumViewer(m_model);
    m_thumView->setObjectName(QStringLiteral("stg_fStgMain_thum_view"));
    connect(m_thumView, &CThumViewer::contextMenuRequested, this, &CStgMain2::show_context_menu);
    // The view was made without a parent; the scroll area takes ownership of it here.
    m_thumArea->setWidget(m_thumView);
    m_thumView->setScrollArea(m_thumArea);
    m_leftLayout->addWidget(m_thumArea, 2, 0);
    m_currentView = m_thumView;
}

void CStgMain2::uploadsFinished(const QString &folderId)
{
    // The user may have changed folders during the upload, so the batch's folder is compared with
    // the one shown now, not with the one shown at the start.
    if (folderId == m_model->currentFolderId()) {
        m_model->refresh();
        return;
    }
    // The user has moved on: a notice says where the files went, and the
    // folder shows them when it is opened again (every opening lists it anew).
    const QString name = m_model->cachedFolderName(folderId);
    // The name is only known if the model has it cached; otherwise the notice speaks of another
    // folder without naming it.
    const QString text =
        name.isEmpty() ? QStringLiteral("已上传到其他文件夹") : QStringLiteral("已上传到“%1”").arg(name);
    auto *toast = new MessageBox(text);
    toast->setObjectName(QStringLiteral("CStgMain_upload_notice"));
    // The notice is small: a long folder name is shortened to fit it.
    toast->layout()->activate();
    // The layout was activated just above because the notice is not shown yet: the label needs its
    // final width before the text can be shortened to it.
    if (auto *label = toast->findChild<QLabel *>())
        stgelided::setText(label, text);
    windowplacement::showCentredOn(toast, this);
}

// ------------------------------------------------------------------ opening

void CStgMain2::showFile(const StgEntry &entry)
{
    // Once a first file has been opened the placeholder stays hidden; nothing in this form shows
    // it again.
    m_placeholder->hide();
    const QString &ext = entry.ext;
    // The first matching list decides. An extension in none of them ends in the file pane, where
    // the user can still start a download.
    if (LST_PIC_EXT.contains(ext)) {
        showPictures(entry.id);
    } else if (LST_WORD_EXT.contains(ext) || LST_PDF_EXT.contains(ext) || LST_EXCEL_EXT.contains(ext) ||
               LST_PPT_EXT.contains(ext)) {
        showDocument(entry.id);
    } else if (LST_ZIP_EXT.contains(ext)) {
        // The archive that was opened, not whatever rows happen to be checked;
        // the right pane shows what is being downloaded.
        showFilePane(entry);
        downloadEntries({entry});
    } else {
        showFilePane(entry);
    }
}

void CStgMain2::showFilePane(const StgEntry &entry)
{
    // One pane serves all files: it is made at the first need, and showEntry later swaps its
    // content. Its download request carries its own entry, so it does not depend on the selection.
    if (!m_filePane) {
        m_filePane = new StgFilePane(m_rightPane);
        connect(m_filePane, &StgFilePane::downloadRequested, this, [this](const StgEntry &e) { downloadEntries({e}); });
        m_rightLayout->addWidget(m_filePane);
    }
    // The viewer and the file pane share the right layout, so each way of showing a file hides the
    // other. The port may have no viewer yet.
    if (CPicViewer *viewer = m_port->viewer())
        viewer->hide();
    m_filePane->showEntry(entry);
    m_filePane->show();
}

void CStgMain2::showPictures(const QString &fileId)
{
    QStringList ids;
    QList<qint64> sizes;
    // The two lists run in parallel: sizes[i] belongs to ids[i], so both must be filled in the
    // same pass. They hold all pictures the model returns, which lets the viewer step from one to
    // the next.
    for (const StgEntry &e : m_model->filesOfType(LST_PIC_EXT)) {
        ids << e.id;
        sizes << e.bytes;
    }
    // Opening the third picture gives position 2. If the file is not among the model's pictures,
    // indexOf returns -1 and the viewer starts at the first one, 0.
    const int pos = qMax(0, ids.indexOf(fileId));
    if (m_filePane)
        m_filePane->hide();
    m_port->showPictures(m_rightPane, m_rightLayout, ids, sizes, pos);
}

void CStgMain2::showDocument(const QString &fileId)
{
    if (m_filePane)
        m_filePane->hide();
    // The viewer asks for the pages itself and shows a notice when there are none.
    m_port->showDocument(m_rightPane, m_rightLayout, fileId);
}

// ---------------------------------------------------- menus and their dialogs

void CStgMain2::carryOut(StgBrowserMenus::Action action)
{
    using A = StgBrowserMenus::Action;
    // There is no default branch, so a compiler with switch warnings on can point out an action
    // that was added to the enum but not handled here.
    switch (action) {
    case A::Open:
        open_folder_file();
        break;
    case A::Download:
        download_folder_file();
        break;
    case A::Copy:
        copy_folder_file();
        break;
    case A::Cut:
        cut_folder_file();
        break;
    case A::Paste:
        paste_folder_file();
        break;
    case A::Delete:
        delete_folder_file();
        break;
    case A::Rename:
        rename_folder_file();
        break;
    case A::Details:
        attribute_folder_file();
        break;
    case A::Star:
        star_folder_file();
        break;
    case A::ExitShare:
        exit_share();
        break;
    case A::DepartmentDelete:
        delete_department_file();
        break;
    case A::DepartmentRestore:
        reduction_department_recycle_file();
        break;
    case A::DepartmentPurge:
        delete_forever_department_recycle_file();
        break;
    case A::Starred:
        change_mode_to_starfile();
        break;
    case A::Downloaded:
        change_mode_to_downloaded();
        break;
    case A::Transfers:
        change_mode_to_transport();
        break;
    case A::Recycle:
        change_mode_to_recycle();
        break;
    case A::Upload:
        upload_file();
        break;
    case A::NewFolder:
        create_new_folders();
        break;
    case A::Share:
    case A::MoveTo:
    case A::Resend:
        break; // offered, not yet available
    }
}

void CStgMain2::change_mode_to_starfile()
{
    m_port->showStarred();
}
void CStgMain2::change_mode_to_downloaded()
{
    m_port->showDownloaded();
}
void CStgMain2::change_mode_to_transport()
{
    m_port->showTransfers();
}
void CStgMain2::change_mode_to_recycle()
{
    m_port->showRecycle();
}

void CStgMain2::delete_forever_department_recycle_file()
{
    const std::vector<StgEntry> &chosen = m_model->selection();
    if (chosen.empty())
        return;
    // Purging cannot be undone, so this form asks first; delete and restore go straight to the
    // model. The names are put into the question before the dialog opens, so the user sees what
    // was selected at that moment.
    if (qvdialogs::askOkCancel(
            this, QStringLiteral("永久删除"),
            QStringLiteral("永久删除%1后不能恢复，确定删除吗？").arg(StgBrowserModel::quotedNames(chosen))) !=
        QMessageBox::Ok)
        return;
    m_model->recycleSelection(StgBrowserModel::Recycle::Purge);
}

void CStgMain2::rename_folder_file()
{
    // A copy, so the entry being renamed stays the same even if a listing changes the current one
    // while the dialog is open.
    const std::optional<StgEntry> entry = m_model->currentEntry();
    if (!entry)
        return;
    // The extension is kept out of the dialog and put back afterwards. If renameExtension gives
    // ".txt" for "report.txt", the user edits "report" (10 - 4 = 6 characters), and typing "final"
    // asks for "final.txt". A folder has no extension here, so its whole name is edited.
    const QString ext = entry->isFolder() ? QString() : StgBrowserModel::renameExtension(entry->name);
    const QString stem = entry->name.left(entry->name.size() - ext.size());
    const std::optional<QString> text =
        askName(this, QStringLiteral("重命名"), QStringLiteral("请输入新的名称:"), stem);
    // Cancelling or leaving the name as it was sends no request.
    if (!text || *text == stem)
        return;
    // An empty result means the name is acceptable. The check sees what the user typed, without
    // the extension.
    if (const QString problem = StgBrowserModel::nameProblem(*text, QStringLiteral("新")); !problem.isEmpty()) {
        showFailure(problem);
        return;
    }
    m_model->rename(*entry, *text + ext);
}

void CStgMain2::create_new_folders()
{
    // The suggested name is itself a valid answer: accepting it untouched passes it through the
    // same check and on to the model. An emptied field also gets as far as that check, since only
    // a cancel returns early.
    const std::optional<QString> name = askName(
        this, QStringLiteral("新建文件夹"), QStringLiteral("请输入新建文件夹的名称:"), QStringLiteral("新建文件夹"));
    if (!name)
        return;
    if (const QString problem = StgBrowserModel::nameProblem(*name, QStringLiteral("新建文件夹")); !problem.isEmpty()) {
        showFailure(problem);
        return;
    }
    m_model->createFolder(*name);
}

// -------------------------------------------------------- transfers, details

void CStgMain2::upload_file()
{
    // The folder shown when the files were chosen receives them.
    const QString folder = m_model->currentFolderId();
    // The dialog starts where the user last chose files, else in his home
    // folder: never in the installation folder the client runs in.
    static QString lastFolder;
    // The remembered folder is static, so it is shared by all instances and lasts until the client
    // ends. It may have been removed since, hence the isDir test before it is used again.
    const QString start = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : QDir::homePath();
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("上传文件"), start);
    // A cancelled dialog returns an empty list, which leaves the remembered folder as it was.
    if (files.isEmpty())
        return;
    lastFolder = QFileInfo(files.first()).absolutePath();
    m_port->upload(folder, files);
}

void CStgMain2::download_folder_file()
{
    // A copy: the folder chooser's loop may let a listing replace the selection.
    const std::vector<StgEntry> chosen = m_model->selection();
    if (!chosen.empty())
        downloadEntries(chosen);
}

// The one way into the port's download for all three sources: the selection, an opened archive and
// the file pane's button.
void CStgMain2::downloadEntries(const std::vector<StgEntry> &entries)
{
    m_port->download(entries);
}

void CStgMain2::attribute_folder_file()
{
    // Without a current entry nothing opens. The reference stays valid for the whole if statement
    // even when the model returns the optional by value.
    if (const std::optional<StgEntry> &entry = m_model->currentEntry())
        m_port->showDetails(*entry);
}
