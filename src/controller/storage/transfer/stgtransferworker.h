#pragma once

#include "controller/storage/transfer/stgtransferqueue.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// One file to move. Downloads carry their target, already decided.
struct StgTransferQueue::Job {
    int batchId = 0;
    bool upload = true;
    QString folderId;  // uploads: the drive folder
    QString localPath; // uploads: the source; downloads: the target
    QString fileId;    // downloads
    QString name;
    qint64 size = 0;
    bool lastOfBatch = false;
};

// The queue's one worker thread: takes the files in order, one at a time,
// and reports back to the queue on the GUI thread.
class StgTransferWorker final : public QThread
{
public:
    explicit StgTransferWorker(StgTransferQueue *queue);
    ~StgTransferWorker() override;

    void add(const QList<std::shared_ptr<StgTransferQueue::Job>> &jobs);
    void cancelBatch(int batchId);
    void cancelAll();
    // Ends the thread once the files given are done; with `cancel` they are
    // cancelled first.
    void stop(bool cancel = true);

protected:
    void run() override;

private:
    void process(const StgTransferQueue::Job &job, const std::shared_ptr<std::atomic_bool> &cancel);
    std::shared_ptr<std::atomic_bool> flagOf(int batchId);
    void post(std::function<void()> call);

    StgTransferQueue *m_queue;
    std::mutex m_guard;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<StgTransferQueue::Job>> m_jobs;
    std::map<int, std::shared_ptr<std::atomic_bool>> m_cancel;
    bool m_stopping = false;
};
