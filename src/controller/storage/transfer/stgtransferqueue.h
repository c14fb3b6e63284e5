#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class StgTransferWorker;
class StgTaskRunner;

// One drive entry to download. An empty name is looked up (`info` of CFiles)
// before the file is fetched.
struct StgTransferEntry {
    QString fileId;
    QString name;
    qint64 size = 0;
    bool isFolder = false;
};

// What became of one file of a batch.
struct StgTransferOutcome {
    enum Kind { Done, Failed, Cancelled, Skipped, Refused, Folder };
    QString name;
    QString localPath; // downloads: where it went (or would have gone)
    Kind kind = Done;
    QString detail; // why it failed

    [[nodiscard]] QString text() const;
};

// A finished download of this run.
struct StgDownloadRecord {
    QString name;
    QString localPath;
    QDateTime finishedAt;
};

// Where a batch stands, as the window shows it.
struct StgBatchState {
    int id = 0;
    bool uploads = true;
    QString folderId;    // uploads: the target folder; downloads: the local folder
    QString currentFile; // empty between files
    enum Phase { Waiting, Digest, Transfer, Finished } phase = Waiting;
    qint64 fileDone = 0;
    qint64 fileTotal = 0;
    qint64 batchDone = 0; // bytes of the batch's finished files plus the current one's
    qint64 batchTotal = 0;
    int filesDone = 0;
    int filesTotal = 0;
    bool cancelled = false;
    QList<StgTransferOutcome> outcomes;
};

// The transfers of one browser: one worker thread, one file at a time,
// batches in the order given. Progress and outcomes come back on the GUI
// thread; the window "文件传输" shows them (StgTransferWindow::attachTo).
class StgTransferQueue final : public QObject
{
    Q_OBJECT
public:
    explicit StgTransferQueue(QObject *parent = nullptr);
    // Cancels every transfer and waits for the worker.
    ~StgTransferQueue() override;

    // Uploads the files, in order, into the folder (empty: the root).
    void uploadFiles(const QString &folderId, const QStringList &localPaths);
    // Asks the target folder ("选择保存文件夹"), then downloads the files of
    // `entries` there; folders are skipped and named in the outcome.
    void downloadEntries(const QList<StgTransferEntry> &entries, QWidget *dialogParent);
    // The same into a folder already chosen. Names the service gives become
    // local names through safeLocalPath(); a refused name is reported and
    // skipped. When a target exists the user is asked once per batch,
    // "替换" (the default) or "跳过", with a box to apply it to the rest.
    void downloadEntriesTo(const QList<StgTransferEntry> &entries, const QString &folder, QWidget *dialogParent);

    // The folder dialog of downloads: starts in the last folder chosen, else
    // the user's download folder. Empty when cancelled.
    [[nodiscard]] QString chooseTargetFolder(QWidget *dialogParent);
    // Replaces the folder dialog (tests): gets the parent and the start folder.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    void setFolderChooser(FolderChooser chooser);
    [[nodiscard]] QString lastFolder() const { return m_lastFolder; }

    // Stops the file in progress and every batch waiting.
    void cancelAll();
    // Stops the file in progress and the rest of that batch.
    void cancelBatch(int batchId);
    // Blocks until the worker has done the files given and ended (after
    // cancelAll(): until the file in progress has stopped).
    void waitForWorkers();

    [[nodiscard]] QList<StgBatchState> batches() const { return m_batches; }
    [[nodiscard]] QList<StgDownloadRecord> finishedDownloads() const { return m_downloads; }
    [[nodiscard]] bool isBusy() const;

Q_SIGNALS:
    void batchFinished(const QString &folderId, bool uploads);
    void fileDownloaded(const QString &localPath);
    // A batch was added or moved on (the window redraws it).
    void batchChanged(int batchId);
    // Files were queued: the user wants to see them go.
    void transfersAdded();

private:
    friend class StgTransferWorker;
    struct Job;
    int addBatch(bool uploads, const QString &folderId, QList<std::shared_ptr<Job>> jobs,
                 const QList<StgTransferOutcome> &presetOutcomes, qint64 batchTotal);
    void onProgress(int batchId, int phase, const QString &file, qint64 done, qint64 total);
    void onFileEnded(int batchId, const StgTransferOutcome &outcome, qint64 size);
    void onBatchEnded(int batchId);
    StgBatchState *batch(int batchId);
    void startDownloads(const QList<StgTransferEntry> &entries, const QString &folder, QWidget *dialogParent);

    QList<StgBatchState> m_batches;
    QList<StgDownloadRecord> m_downloads;
    QString m_lastFolder;
    FolderChooser m_chooser;
    std::unique_ptr<StgTransferWorker> m_worker;
    StgTaskRunner *m_names = nullptr; // looks up names the caller did not know
    int m_nextBatch = 1;
};
