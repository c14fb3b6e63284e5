/*
 * Shows one folder of an online drive at a time and opens its entries. Listing requests go through
 * listFolder, which queries on a worker; only the newest answer reaches showListing, which
 * replaces the folder id, entries and fields, queues the listing for the cache and redraws the
 * view in use. Back, forward and opening a folder pass listFolder a callback, so the history moves
 * just before the listing is shown. Files go to the port's viewers or to a file pane, which take
 * turns on the right side. Closing and the destructor both end in shutdown.
 */
#include "cstgmodelbase.h"

#include "controller/storage/cstgviewer.h"
#include "controller/storage/interface/cfolders.h"
#include "controller/storage/stgdriveport.h"
#include "controller/storage/stgfilepane.h"
#include "controller/storage/viewer/cpicviewer.h"
#include "lib/serviceconv.h"
#include "model/storage/stgcache.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QToolButton>

CStgModelBase::CStgModelBase(QWidget *parent)
    : QWidget(parent), m_headers{QStringLiteral("全部文件"), QStringLiteral("上传时间"), QStringLiteral("大小")},
      m_tasks(new StgTaskRunner(this, 2)), m_cache(std::make_unique<StgCacheWriter>()),
      m_port(std::make_unique<StgDrivePort>(this))
{
    // The window shows when it waits for the service.
    connect(m_tasks, &StgTaskRunner::busyChanged, this, [this](bool busy) {
        if (busy)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    });
    // An upload can end long after the user has moved on, so its folder is listed again only if it
    // is still the one shown.
    connect(m_port.get(), &StgDrivePort::uploadsFinished, this, [this](const QString &folderId) {
        if (folderId == str_current_folderid)
            refresh_data();
    });
    connect(m_port.get(), &StgDrivePort::restored, this, &CStgModelBase::refresh_data);
    buildMenus();
}

CStgModelBase::~CStgModelBase() { shutdown(); }

void CStgModelBase::closeEvent(QCloseEvent *event)
{
    shutdown();
    QWidget::closeEvent(event);
}

// Does its work once, whether closing or the destructor gets here first. The port is stopped
// first, then the workers are waited for, and the cache writer goes last. From then on m_cache is
// null, which is why showListing and waitForCache test it.
void CStgModelBase::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_port->shutdown();
    m_tasks->waitForDone();
    m_cache.reset(); // writes what is queued, then its thread ends
}

void CStgModelBase::waitForCache()
{
    if (m_cache)
        m_cache->waitIdle();
}

// A non-zero kind in the listing wins. With 0 or no such field the answer is m_cachedKind, which
// showListing saved when the listing arrived.
int CStgModelBase::currentFolderKind() const
{
    const qint64 listed = stgNumber(dic_current_folder, "system", 0);
    return listed != 0 ? int(listed) : m_cachedKind;
}

void CStgModelBase::showFailure(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"), text, QMessageBox::Ok, this);
    // File names and service answers end up in this text. Qt's automatic format detection would
    // render a name that looks like HTML instead of showing it as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // exec returns only when the box is closed, so listeners hear of the failure after the user
    // has seen it.
    Q_EMIT failed(text);
}

// ------------------------------------------------------------------ listing

void CStgModelBase::listFolder(const QString &folderId, std::function<void()> arrived)
{
    // Each request takes a new number, and its answer counts only while that number is the latest.
    // If A is asked for as 5 and then B as 6, A's answer finds 6 and is dropped even when it
    // arrives last, together with its error message and its history step.
    const quint64 serial = ++m_listSerial;
    m_tasks->run(
        QStringLiteral("列出文件夹 %1").arg(folderId.isEmpty() ? QStringLiteral("(根)") : folderId),
        [folderId] { return CFolders::query(folderId, QStringLiteral("name")); },
        [this, serial, folderId, arrived](StgJobResult &r) {
            if (serial != m_listSerial)
                return; // a newer listing was asked for
            if (!r.ok) {
                showFailure(QStringLiteral("无法打开文件夹：%1").arg(r.error));
                return;
            }
            // Has to run before showListing, which sets the back and forward buttons from the
            // history position that this callback changes.
            if (arrived)
                arrived();
            showListing(folderId, std::move(r.value));
        });
}

void CStgModelBase::showListing(const QString &folderId, Json listing)
{
    // A listing without the folder's kind: the cache's, read now, before this
    // very listing replaces the cached row with its kind of 0.
    m_cachedKind = 0;
    if (stgNumber(listing, "system", 0) == 0) {
        const auto row = guarded([&folderId] { return get_folder(folderId); });
        m_cachedKind = row && *row ? int((*row)->system) : 0;
    }
    str_current_folderid = folderId;
    // The entries and the folder's fields are taken out before the listing is moved to the cache
    // writer; after that move it must not be read.
    lst_current_ff = stgEntriesOf(listing);
    // The folder's own fields are kept; its entries live on in
    // lst_current_ff, and the listing itself goes to the cache writer.
    dic_current_folder = Json::object();
    for (auto it = listing.begin(); it != listing.end(); ++it) {
        if (it.key() != "folders" && it.key() != "files")
            dic_current_folder[it.key()] = it.value();
    }
    if (m_cache)
        m_cache->enqueue(std::move(listing));
    refresh_view();
    updateHistoryButtons();
    Q_EMIT listed(folderId);
}

void CStgModelBase::refresh_data() { listFolder(str_current_folderid); }

void CStgModelBase::refresh_view()
{
    if (current_view)
        current_view->refresh_view();
}

// ------------------------------------------------------------------ history

void CStgModelBase::add_folder_history(const QString &str_id)
{
    // Drops the forward steps, then appends. With the history root, A, B and position 1 (A),
    // opening C removes B and leaves root, A, C at position 2.
    while (lst_folder_history.size() > int_folder_history_pos + 1)
        lst_folder_history.removeLast();
    lst_folder_history.append(str_id);
    int_folder_history_pos = lst_folder_history.size() - 1;
}

void CStgModelBase::updateHistoryButtons()
{
    if (m_back)
        m_back->setEnabled(int_folder_history_pos > 0);
    if (m_forward)
        m_forward->setEnabled(int_folder_history_pos < lst_folder_history.size() - 1);
}

void CStgModelBase::navigat_back()
{
    if (int_folder_history_pos <= 0)
        return;
    // The position itself moves only when the listing arrives, so after a failed or dropped
    // request it still matches the folder on screen. At position 2 the target is 1.
    const int target = int_folder_history_pos - 1;
    listFolder(lst_folder_history.at(target), [this, target] { int_folder_history_pos = target; });
}

void CStgModelBase::navigat_forward()
{
    if (int_folder_history_pos >= lst_folder_history.size() - 1)
        return;
    const int target = int_folder_history_pos + 1;
    listFolder(lst_folder_history.at(target), [this, target] { int_folder_history_pos = target; });
}

// -------------------------------------------------------------------- views

void CStgModelBase::change_view_list()
{
    if (m_thumArea)
        m_thumArea->hide();
    // The table is built on first use and then kept. Both views sit in the same layout cell, so
    // the other one is hidden first.
    if (stg_fStgMain_data_view) {
        current_view = stg_fStgMain_data_view;
        stg_fStgMain_data_view->show();
        stg_fStgMain_data_view->refresh_view();
    } else {
        stg_fStgMain_data_view = new CTableViewer(this, this);
        stg_fStgMain_data_view->setObjectName(QStringLiteral("stg_fStgMain_data_view"));
        if (m_leftLayout)
            m_leftLayout->addWidget(stg_fStgMain_data_view, 2, 0);
        current_view = stg_fStgMain_data_view;
    }
}

void CStgModelBase::change_view_thum()
{
    if (stg_fStgMain_data_view)
        stg_fStgMain_data_view->hide();
    if (stg_fStgMain_thum_view) {
        current_view = stg_fStgMain_thum_view;
        m_thumArea->show();
        stg_fStgMain_thum_view->refresh_view();
    } else {
        m_thumArea = new QScrollArea(this);
        m_thumArea->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
        m_thumArea->setWidgetResizable(true);
        stg_fStgMain_thum_view = new CThumViewer(this);
        stg_fStgMain_thum_view->setObjectName(QStringLiteral("stg_fStgMain_thum_view"));
        // The scroll area takes ownership of the view, so it is the area that is hidden, shown and
        // put into the layout.
        m_thumArea->setWidget(stg_fStgMain_thum_view);
        stg_fStgMain_thum_view->setScrollArea(m_thumArea);
        if (m_leftLayout)
            m_leftLayout->addWidget(m_thumArea, 2, 0);
        current_view = stg_fStgMain_thum_view;
    }
}

// ------------------------------------------------------------------ opening

std::optional<StgEntry> CStgModelBase::currentEntry() const
{
    return current_view ? current_view->dic_current_opt_obj : std::nullopt;
}

std::vector<StgEntry> CStgModelBase::selection() const
{
    return current_view ? current_view->get_selected_obj() : std::vector<StgEntry>();
}

void CStgModelBase::openDoubleClicked()
{
    if (evt_double_clicked)
        evt_double_clicked();
}

void CStgModelBase::open_folder_file()
{
    const std::optional<StgEntry> entry = currentEntry();
    if (!entry)
        return;
    if (entry->isFolder()) {
        const QString id = entry->id;
        // The history and the buttons change once the listing is there.
        listFolder(id, [this, id] { add_folder_history(id); });
        return;
    }
    hidePlaceholder();
    const QString &ext = entry->ext;
    // The extension picks the way to open: pictures, then office and PDF documents, then archives,
    // which are downloaded at once. Any other file just gets the pane.
    if (LST_PIC_EXT.contains(ext)) {
        view_pic(entry->id);
    } else if (LST_WORD_EXT.contains(ext) || LST_PDF_EXT.contains(ext) || LST_EXCEL_EXT.contains(ext)
               || LST_PPT_EXT.contains(ext)) {
        view_file(entry->id);
    } else if (LST_ZIP_EXT.contains(ext)) {
        // The archive that was opened, not whatever rows happen to be checked;
        // the right pane shows what is being downloaded.
        showFilePane(*entry);
        downloadEntries({*entry});
    } else {
        showFilePane(*entry);
    }
}

void CStgModelBase::hidePlaceholder()
{
    if (m_placeholder)
        m_placeholder->hide();
}

void CStgModelBase::showFilePane(const StgEntry &entry)
{
    ++m_openSerial;
    // Built on first use and then reused. It shares the right side with the port's viewer, so
    // showing one hides the other.
    if (!m_filePane) {
        m_filePane = new StgFilePane(m_rightPane ? m_rightPane : this);
        connect(m_filePane, &StgFilePane::downloadRequested, this,
                [this](const StgEntry &e) { downloadEntries({e}); });
        if (m_rightLayout)
            m_rightLayout->addWidget(m_filePane);
    }
    if (CPicViewer *viewer = m_port->viewer())
        viewer->hide();
    m_filePane->showEntry(entry);
    m_filePane->show();
}

std::vector<StgEntry> CStgModelBase::get_file_list_by_type(const QStringList &lst_file_type) const
{
    std::vector<StgEntry> out;
    for (const StgEntry &e : lst_current_ff) {
        if (!e.isFolder() && lst_file_type.contains(e.ext))
            out.push_back(e);
    }
    return out;
}

void CStgModelBase::view_pic(const QString &str_pic_file_id)
{
    ++m_openSerial;
    QStringList ids;
    QList<qint64> sizes;
    // Both lists are filled together, so the same index in ids and sizes describes the same
    // picture.
    for (const StgEntry &e : get_file_list_by_type(LST_PIC_EXT)) {
        ids << e.id;
        sizes << e.bytes;
    }
    // indexOf gives -1 for a picture that is not among the shown entries, and qMax turns that into
    // 0, the first one. With pictures a, b, c, opening c gives 2.
    const int pos = qMax(0, ids.indexOf(str_pic_file_id));
    if (m_filePane)
        m_filePane->hide();
    m_port->showPictures(m_rightPane ? m_rightPane : this, m_rightLayout, ids, sizes, pos);
}

void CStgModelBase::view_file(const QString &str_file_id)
{
    ++m_openSerial;
    if (m_filePane)
        m_filePane->hide();
    // The viewer asks for the pages itself and shows a notice when there are none.
    m_port->showDocument(m_rightPane ? m_rightPane : this, m_rightLayout, str_file_id);
}

// ------------------------------------------------------ tool-bar menus, modes

void CStgModelBase::change_mode_to_starfile() { m_port->showStarred(); }
void CStgModelBase::change_mode_to_downloaded() { m_port->showDownloaded(); }
void CStgModelBase::change_mode_to_transport() { m_port->showTransfers(); }
void CStgModelBase::change_mode_to_recycle() { m_port->showRecycle(); }
