/*
 * Moves files one after another on a background thread and reports progress and outcomes to the
 * queue. Jobs are added under a mutex and wake the loop, which takes one at a time, runs it
 * outside the lock and posts the results as queued calls. Each batch has one shared atomic flag
 * that the running transfer also sees, so a cancel reaches the file in progress as well as those
 * waiting. Stopping doesn't discard jobs: the loop works through what is left, cancelled or not,
 * before the thread ends.
 */
#include "controller/storage/transfer/stgtransferworker.h"

#include "controller/storage/interface/cfiles.h"
#include "controller/storage/stgtaskrunner.h"
#include "lib/serviceconv.h"
#include "lib/userfailure.h"

#include <QElapsedTimer>
#include <QMetaObject>

StgTransferWorker::StgTransferWorker(StgTransferQueue *queue) : m_queue(queue)
{
    setObjectName(QStringLiteral("stg-transfers"));
}

StgTransferWorker::~StgTransferWorker()
{
    // A QThread must not be destroyed while it runs, so this cancels what is left and waits for
    // run() to return.
    stop();
}

void StgTransferWorker::add(const QList<std::shared_ptr<StgTransferQueue::Job>> &jobs)
{
    {
        std::lock_guard<std::mutex> lock(m_guard);
        for (const auto &job : jobs)
            m_jobs.push_back(job);
    }
    m_wake.notify_all();
}

std::shared_ptr<std::atomic_bool> StgTransferWorker::flagOf(int batchId)
{
    // The caller must hold m_guard, since this may insert into the map. The flag is shared so that
    // a running job keeps it even after its map entry is erased.
    auto &flag = m_cancel[batchId];
    if (!flag)
        flag = std::make_shared<std::atomic_bool>(false);
    return flag;
}

void StgTransferWorker::cancelBatch(int batchId)
{
    std::lock_guard<std::mutex> lock(m_guard);
    // Makes the flag if the batch has none yet, so a batch cancelled before its first file starts
    // is still skipped.
    flagOf(batchId)->store(true);
}

void StgTransferWorker::cancelAll()
{
    std::lock_guard<std::mutex> lock(m_guard);
    // Waiting jobs may belong to batches that have no flag yet. The second loop also reaches the
    // batch in progress, whose last job may already have left m_jobs.
    for (const auto &job : m_jobs)
        flagOf(job->batchId)->store(true);
    for (auto &entry : m_cancel)
        entry.second->store(true);
}

void StgTransferWorker::stop(bool cancel)
{
    if (cancel)
        cancelAll();
    {
        // Set under the lock, so that run() can't miss it between testing its condition and
        // falling asleep.
        std::lock_guard<std::mutex> lock(m_guard);
        m_stopping = true;
    }
    m_wake.notify_all();
    wait();
}

void StgTransferWorker::post(std::function<void()> call)
{
    // The call runs in the thread of the queue object, after the worker has moved on, so lambdas
    // given here must capture values and not references to locals.
    QMetaObject::invokeMethod(m_queue, std::move(call), Qt::QueuedConnection);
}

void StgTransferWorker::run()
{
    for (;;) {
        std::shared_ptr<StgTransferQueue::Job> job;
        std::shared_ptr<std::atomic_bool> cancel;
        {
            std::unique_lock<std::mutex> lock(m_guard);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, nothing left
            job = m_jobs.front();
            m_jobs.pop_front();
            cancel = flagOf(job->batchId);
        }
        process(*job, cancel);
        if (job->lastOfBatch) {
            const int id = job->batchId;
            // Posted after the last file's outcome, so the queue handles that outcome first.
            post([queue = m_queue, id] { queue->onBatchEnded(id); });
            std::lock_guard<std::mutex> lock(m_guard);
            m_cancel.erase(id);
        }
    }
}

void StgTransferWorker::process(const StgTransferQueue::Job &job, const std::shared_ptr<std::atomic_bool> &cancel)
{
    StgTransferOutcome outcome;
    outcome.name = job.name;
    if (!job.upload)
        outcome.localPath = job.localPath; // where the download went
    StgTransferQueue *queue = m_queue;
    const int batchId = job.batchId;
    const QString name = job.name;
    // A job cancelled while it waited makes no request and passes 0 as its size; a job that was
    // tried passes its full size, whatever the outcome.
    if (cancel->load()) {
        outcome.kind = StgTransferOutcome::Cancelled;
        post([queue, batchId, outcome] { queue->onFileEnded(batchId, outcome, 0); });
        return;
    }

    // Progress goes to the GUI at most every 100 ms; the phase change and the
    // end always go.
    QElapsedTimer clock;
    clock.start();
    // Far enough back for the first report to pass the interval test: 0 - (-1000) is over 100.
    qint64 lastPost = -1000;
    int phase = job.upload ? StgBatchState::Digest : StgBatchState::Transfer;
    // done -1: the file starts; its size was counted when the batch was made.
    post([queue, batchId, phase, name, size = job.size] { queue->onProgress(batchId, phase, name, -1, size); });

    HttpTransferControl control;
    // A plain pointer is enough here, because run() holds the shared flag until process() returns.
    control.cancel = cancel.get();
    control.progress = [&](qint64 done, qint64 total) {
        // The digest reports nothing: the first report is the transfer's.
        const bool changed = phase != StgBatchState::Transfer;
        phase = StgBatchState::Transfer;
        // A whole upload reports the bytes of its request, form fields
        // included: shown as bytes of the file.
        if (job.size > 0 && total > 0 && total != job.size) {
            // With a file of 1000 bytes in a request of 1250, 625 bytes sent become 500 of 1000.
            // The product is taken in double because it could overflow 64 bits.
            done = qint64(double(done) * double(job.size) / double(total));
            total = job.size;
        }
        if (total <= 0)
            total = job.size;
        if (!changed && done < total && clock.elapsed() - lastPost < 100)
            return;
        lastPost = clock.elapsed();
        post([queue, batchId, name, done, total] {
            queue->onProgress(batchId, StgBatchState::Transfer, name, done, total);
        });
    };

    try {
        if (job.upload) {
            const CStgBase::Json answer = CFiles::upload(job.folderId, job.localPath, control);
            // A refusal arrives as a normal answer and not as an exception, so it needs its own
            // test.
            if (!CStgBase::succeeded(answer)) {
                outcome.kind = StgTransferOutcome::Failed;
                outcome.detail = stgRefusalText(answer);
            }
        } else {
            CFiles::download_to_file(job.fileId, job.localPath, control);
        }
    } catch (const QvHttpCancelled &) {
        // Handled apart from failures: a cancel carries no detail text and isn't reported to the
        // console.
        outcome.kind = StgTransferOutcome::Cancelled;
    } catch (const std::exception &error) {
        outcome.kind = StgTransferOutcome::Failed;
        // The window says what the user can do; the console keeps the request and the library's words.
        outcome.detail = userFailureText(error);
        reportServiceFailure((job.upload ? QStringLiteral("upload into folder %1: ").arg(job.folderId)
                                         : QStringLiteral("download of file %1: ").arg(job.fileId)) +
                             QString::fromUtf8(error.what()));
    }
    post([queue, batchId, outcome, size = job.size] { queue->onFileEnded(batchId, outcome, size); });
}
