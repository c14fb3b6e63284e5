/*
 * Ties the browser widget to the transfer queue, the viewer and the side windows. The queue is
 * made with the port and handed to the viewer and the windows created here, so they all share one
 * set of transfers. The viewer and the side windows are made when first asked for and reused while
 * they exist. Finished uploads and restored items travel the other way, as signals of the port.
 */
#include "stgdriveport.h"

#include "controller/storage/transfer/stgsidewindows.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/transfer/stgtransferwindow.h"
#include "controller/storage/viewer/cpicviewer.h"
#include "controller/storage/viewer/cstgfileinfo.h"
#include "view/windowplacement.h"

#include <QBoxLayout>
#include <QWidget>

StgDrivePort::StgDrivePort(QWidget *browser)
    : QObject(browser), m_browser(browser), m_queue(new StgTransferQueue(this))
{
    StgTransferWindow::attachTo(m_queue);
    connect(m_queue, &StgTransferQueue::batchFinished, this, [this](const QString &folderId, bool uploads) {
        // Download batches end here too, but they add nothing to a drive folder, so only uploads
        // are passed on.
        if (uploads)
            Q_EMIT uploadsFinished(folderId);
    });
}

// The queue is a child of this object and still alive here, because children are deleted later, in
// the QObject destructor.
StgDrivePort::~StgDrivePort() { shutdown(); }

CPicViewer *StgDrivePort::ensureViewer(QWidget *pane, QBoxLayout *layout)
{
    // Pane and layout count only when a viewer has to be made; later calls reuse the one held.
    if (!m_viewer) {
        m_viewer = new CPicViewer(QStringList(), 0, pane);
        m_viewer->set_transfer_queue(m_queue);
        if (layout)
            layout->addWidget(m_viewer);
    }
    m_viewer->setVisible(true);
    return m_viewer;
}

void StgDrivePort::showPictures(QWidget *pane, QBoxLayout *layout, const QStringList &ids, const QList<qint64> &sizes,
                                int pos)
{
    ensureViewer(pane, layout)->show_pictures(ids, sizes, pos);
}

void StgDrivePort::showDocument(QWidget *pane, QBoxLayout *layout, const QString &fileId)
{
    ensureViewer(pane, layout)->open_document(fileId);
}

void StgDrivePort::upload(const QString &folderId, const QStringList &localPaths)
{
    m_queue->uploadFiles(folderId, localPaths);
}

void StgDrivePort::download(const std::vector<StgEntry> &entries)
{
    QList<StgTransferEntry> list;
    // A negative size is passed on as 0: -1 becomes 0, 500 stays 500.
    for (const StgEntry &e : entries)
        list.append({e.id, e.name, qMax<qint64>(e.bytes, 0), e.isFolder()});
    m_queue->downloadEntries(list, m_browser);
}

void StgDrivePort::showDetails(const StgEntry &entry) { CStgFileInfo::show_details(entry.id, entry.isFolder(), m_browser); }

void StgDrivePort::showTransfers() { StgTransferWindow::showFor(m_queue); }

namespace {

template <typename W> void showOnce(QPointer<W> &window, const std::function<W *()> &make, const QWidget *opener)
{
    // Closing deletes the window and the QPointer turns null, so the next call builds a fresh one;
    // an open window is only brought forward.
    if (!window) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Opened over the browser, like the transfer window, not at the screen's corner.
    if (!window->isVisible())
        windowplacement::showCentredOn(window, opener);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void StgDrivePort::showRecycle()
{
    showOnce<StgRecycleWindow>(m_recycle, [this] {
        auto *w = new StgRecycleWindow(m_queue, m_browser);
        connect(w, &StgRecycleWindow::restored, this, &StgDrivePort::restored);
        return w;
    }, m_browser);
}

void StgDrivePort::showStarred()
{
    showOnce<StgStarredWindow>(m_starred, [this] { return new StgStarredWindow(m_queue, m_browser); }, m_browser);
}

void StgDrivePort::showDownloaded()
{
    showOnce<StgDownloadedWindow>(m_downloaded, [this] { return new StgDownloadedWindow(m_queue, m_browser); }, m_browser);
}

void StgDrivePort::shutdown()
{
    // Cancelling has to come first, or the wait would last until the running transfers ended by
    // themselves.
    m_queue->cancelAll();
    m_queue->waitForWorkers();
}
