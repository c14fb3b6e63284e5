#pragma once

// Where the browser meets the drive's viewer, transfer queue and side
// windows: one transfer queue per browser, one picture viewer in its right
// pane, and the sidebar windows opened once and raised afterwards.

#include "controller/storage/ustgconst.h"
#include "controller/storage/viewer/cpicviewer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QBoxLayout;
class QWidget;
class StgDownloadedWindow;
class StgRecycleWindow;
class StgStarredWindow;
class StgTransferQueue;

class StgDrivePort final : public QObject {
    Q_OBJECT
public:
    explicit StgDrivePort(QWidget *browser);
    ~StgDrivePort() override;

    // The pictures (ids and sizes, in display order) at the position, in the
    // right pane: the viewer is made on first use and kept; a new id list
    // empties its store.
    void showPictures(QWidget *pane, QBoxLayout *layout, const QStringList &ids, const QList<qint64> &sizes, int pos);
    // The pages of a document in the same viewer.
    void showDocument(QWidget *pane, QBoxLayout *layout, const QString &fileId);
    [[nodiscard]] CPicViewer *viewer() const { return m_viewer; }

    void upload(const QString &folderId, const QStringList &localPaths);
    void download(const std::vector<StgEntry> &entries);
    void showDetails(const StgEntry &entry);
    void showTransfers();
    void showRecycle();
    void showStarred();
    void showDownloaded();
    [[nodiscard]] StgTransferQueue *queue() const { return m_queue; }
    // Cancels transfers and waits for their worker.
    void shutdown();

Q_SIGNALS:
    // A batch of uploads into the folder ended.
    void uploadsFinished(const QString &folderId);
    // Items came back from the recycle bin.
    void restored();

private:
    CPicViewer *ensureViewer(QWidget *pane, QBoxLayout *layout);

    QWidget *m_browser;
    StgTransferQueue *m_queue;
    QPointer<CPicViewer> m_viewer;
    QPointer<StgRecycleWindow> m_recycle;
    QPointer<StgStarredWindow> m_starred;
    QPointer<StgDownloadedWindow> m_downloaded;
};
