/*
 * Turns lists of uploads and downloads into batches of jobs for one worker thread and keeps the
 * state the transfer window shows. Uploads go straight to addBatch(); downloads first pass the
 * folder choice, a name lookup where needed, and the questions about existing targets. addBatch()
 * records the batch before handing over its jobs, and the worker is created with the first batch
 * that has any. Results come back through onProgress(), onFileEnded() and onBatchEnded(), which
 * find the batch by its id and ignore an id they do not know.
 */
#include "controller/storage/transfer/stgtransferqueue.h"

#include "base/globalconst.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/transfer/stgtransferworker.h"
#include "lib/file/filehelp.h"
#include "lib/serviceconv.h"
#include "view/windowplacement.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>

namespace
{

// Gives the start folder of the first download dialog. The home folder stands in when the platform
// names no download folder, when that folder is missing, or when it is the current directory.
QString defaultDownloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Never the installation folder the client runs in.
    // Nor a folder that does not exist (a dialog could not choose it).
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || QDir(folder) == QDir(QDir::currentPath()))
        folder = QDir::homePath();
    return folder;
}

void showFailure(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"), text, QMessageBox::Ok, parent);
    // The text can carry a message from the service, so it is shown literally instead of being
    // read as rich text.
    box.setTextFormat(Qt::PlainText);
    windowplacement::execCentredOn(&box, parent);
}

} // namespace

QString StgTransferOutcome::text() const
{
    switch (kind) {
    case Done:
        // The two-argument arg() fills both places in one pass, so a file name that itself
        // contains "%2" stays as it is. Chained arg() calls would replace it.
        return localPath.isEmpty() ? QStringLiteral("%1：完成").arg(name)
                                   : QStringLiteral("%1：完成（%2）").arg(name, QDir::toNativeSeparators(localPath));
    case Failed:
        return QStringLiteral("%1：失败（%2）").arg(name, detail);
    case Cancelled:
        return QStringLiteral("%1：已取消").arg(name);
    case Skipped:
        return QStringLiteral("%1：已跳过，目标已存在").arg(name);
    case Refused:
        return QStringLiteral("%1：已跳过，名称不能用作本地文件名").arg(name);
    case Folder:
        return QStringLiteral("%1：已跳过，文件夹不能下载").arg(name);
    }
    return name;
}

StgTransferQueue::StgTransferQueue(QObject *parent) : QObject(parent), m_names(new StgTaskRunner(this)) {}

StgTransferQueue::~StgTransferQueue()
{
    // Here stop() takes its default argument, which cancels; waitForWorkers() passes false so that
    // the jobs already given are finished.
    if (m_worker)
        m_worker->stop();
    m_names->waitForDone();
}

// Returns a pointer into m_batches, or null for an unknown id. Appending a batch can move the
// elements, so the pointer must not be kept across a signal whose slot may queue another transfer.
StgBatchState *StgTransferQueue::batch(int batchId)
{
    for (auto &b : m_batches) {
        if (b.id == batchId)
            return &b;
    }
    return nullptr;
}

// A batch counts as busy from addBatch() until onBatchEnded() marks it finished, so even one
// without jobs is busy until the event loop runs its queued end.
bool StgTransferQueue::isBusy() const
{
    for (const auto &b : m_batches) {
        if (b.phase != StgBatchState::Finished)
            return true;
    }
    return false;
}

// Outcomes settled before any transfer count as done from the start: two jobs and one skipped file
// give filesTotal 3 and filesDone 1. The jobs must be complete before they reach the worker, since
// its thread reads them from then on.
int StgTransferQueue::addBatch(bool uploads, const QString &folderId, QList<std::shared_ptr<Job>> jobs,
                               const QList<StgTransferOutcome> &presetOutcomes, qint64 batchTotal)
{
    StgBatchState state;
    state.id = m_nextBatch++;
    state.uploads = uploads;
    state.folderId = folderId;
    state.batchTotal = batchTotal;
    state.filesTotal = int(jobs.size() + presetOutcomes.size());
    state.filesDone = int(presetOutcomes.size());
    state.outcomes = presetOutcomes;
    m_batches.append(state);
    for (const auto &job : jobs)
        job->batchId = state.id;
    if (jobs.isEmpty()) {
        // Nothing to move: the batch ends at once, reported like any other
        // from the event loop rather than inside the caller's call.
        Q_EMIT batchChanged(state.id);
        const int id = state.id;
        // With this object as context, the queued call is dropped if the queue is destroyed first.
        // The id is captured rather than a pointer into m_batches, which may have moved by then.
        QMetaObject::invokeMethod(
            this, [this, id] { onBatchEnded(id); }, Qt::QueuedConnection);
        return state.id;
    }
    // Only the final job carries the mark that closes the batch, so the order of the list matters
    // and an empty list has to be ended separately above.
    jobs.last()->lastOfBatch = true;
    if (!m_worker) {
        m_worker = std::make_unique<StgTransferWorker>(this);
        m_worker->start();
    }
    m_worker->add(jobs);
    Q_EMIT batchChanged(state.id);
    return state.id;
}

void StgTransferQueue::uploadFiles(const QString &folderId, const QStringList &localPaths)
{
    QList<std::shared_ptr<Job>> jobs;
    qint64 total = 0;
    for (const QString &path : localPaths) {
        auto job = std::make_shared<Job>();
        job->upload = true;
        job->folderId = folderId;
        job->localPath = path;
        job->name = QFileInfo(path).fileName();
        // A path that does not exist gives size 0 here and is still queued.
        job->size = QFileInfo(path).size();
        total += job->size;
        jobs.append(job);
    }
    addBatch(true, folderId, jobs, {}, total);
    Q_EMIT transfersAdded();
}

void StgTransferQueue::setFolderChooser(FolderChooser chooser)
{
    m_chooser = std::move(chooser);
}

QString StgTransferQueue::chooseTargetFolder(QWidget *dialogParent)
{
    // The last folder is checked again each time, because it may have been removed since it was
    // chosen.
    const QString start =
        !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir() ? m_lastFolder : defaultDownloadFolder();
    const QString chosen =
        m_chooser ? m_chooser(dialogParent, start)
                  : QFileDialog::getExistingDirectory(dialogParent, QStringLiteral("选择保存文件夹"), start,
                                                      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog leaves the remembered folder unchanged.
    if (!chosen.isEmpty())
        m_lastFolder = chosen;
    return chosen;
}

void StgTransferQueue::downloadEntries(const QList<StgTransferEntry> &entries, QWidget *dialogParent)
{
    if (entries.isEmpty())
        return;
    const QString folder = chooseTargetFolder(dialogParent);
    if (folder.isEmpty())
        return;
    downloadEntriesTo(entries, folder, dialogParent);
}

void StgTransferQueue::downloadEntriesTo(const QList<StgTransferEntry> &entries, const QString &folder,
                                         QWidget *dialogParent)
{
    bool unnamed = false;
    // Folders do not count as unnamed: they are never fetched, so their names are not worth a
    // request.
    for (const auto &entry : entries)
        unnamed = unnamed || (!entry.isFolder && entry.name.isEmpty());
    if (!unnamed) {
        startDownloads(entries, folder, dialogParent);
        return;
    }
    // Names the caller did not know (the viewer's items) are looked up first,
    // off the GUI thread; the question about existing targets needs them.
    const QString userId = globalconst().textOr(QStringLiteral("CURRENT_USER_USERID"));
    // The parent window may be closed while the lookup runs; the guarded pointer then turns null
    // instead of dangling.
    QPointer<QWidget> parent(dialogParent);
    m_names->run<QList<StgTransferEntry>>(
        [entries, userId]() {
            QList<StgTransferEntry> named = entries;
            for (auto &entry : named) {
                if (entry.isFolder || !entry.name.isEmpty())
                    continue;
                const CStgBase::Json info = CFiles::info(entry.fileId, userId);
                entry.name = memberTextOr(info, "filename");
                // Text that is not a number becomes 0, and onProgress() corrects the batch's total
                // once the real size is known.
                entry.size = memberTextOr(info, "filesize").toLongLong();
            }
            return named;
        },
        [this, folder, parent](QList<StgTransferEntry> named) { startDownloads(named, folder, parent); },
        [parent](const QString &error) { showFailure(parent, QStringLiteral("无法获取文件信息，未下载：") + error); },
        QStringLiteral("names of the files to download"));
}

// Sorts the entries into jobs and outcomes already settled (folder, refused name, skipped target),
// then queues both as one batch. Even if no job is left, the batch is added so that its outcomes
// are shown.
void StgTransferQueue::startDownloads(const QList<StgTransferEntry> &entries, const QString &folder,
                                      QWidget *dialogParent)
{
    QList<StgTransferOutcome> preset;
    QList<std::shared_ptr<Job>> jobs;
    QSet<QString> planned;
    qint64 total = 0;
    // Starts as Ask for each batch and changes only when the box is ticked; until then each
    // further conflict asks again.
    enum { Ask, ReplaceAll, SkipAll } rule = Ask;
    for (const auto &entry : entries) {
        StgTransferOutcome outcome;
        outcome.name = entry.name;
        if (entry.isFolder) {
            outcome.kind = StgTransferOutcome::Folder;
            preset.append(outcome);
            continue;
        }
        const std::optional<QString> target = safeLocalPath(folder, entry.name);
        if (!target) {
            outcome.kind = StgTransferOutcome::Refused;
            preset.append(outcome);
            continue;
        }
        outcome.localPath = *target;
        // A name twice in one batch counts as an existing target too.
        if (QFileInfo::exists(*target) || planned.contains(*target)) {
            bool replace = rule == ReplaceAll;
            if (rule == Ask) {
                QMessageBox box(QMessageBox::Question, QStringLiteral("提醒"),
                                QStringLiteral("“%1”已存在，是否替换？").arg(QFileInfo(*target).fileName()),
                                QMessageBox::Yes | QMessageBox::No, dialogParent);
                box.setTextFormat(Qt::PlainText);
                box.button(QMessageBox::Yes)->setText(QStringLiteral("替换"));
                box.button(QMessageBox::No)->setText(QStringLiteral("跳过"));
                box.setDefaultButton(QMessageBox::Yes);
                auto *rest = new QCheckBox(QStringLiteral("对其余文件执行相同操作"));
                rest->setObjectName(QStringLiteral("stg_transfer_apply_to_rest"));
                box.setCheckBox(rest);
                // Any answer other than the replace button counts as a skip.
                replace = windowplacement::execCentredOn(&box, dialogParent) == QMessageBox::Yes;
                // The message box owns the check box, so it is read here while the message box
                // still exists.
                if (rest->isChecked())
                    rule = replace ? ReplaceAll : SkipAll;
            }
            if (!replace) {
                outcome.kind = StgTransferOutcome::Skipped;
                preset.append(outcome);
                continue;
            }
        }
        // Remembered because the file is not on disk yet: of two entries named "a.txt", the second
        // would otherwise pass the check for existing targets and overwrite the first.
        planned.insert(*target);
        auto job = std::make_shared<Job>();
        job->upload = false;
        job->fileId = entry.fileId;
        job->name = entry.name;
        job->localPath = *target;
        // A negative size would lower the batch's total, so it counts as 0.
        job->size = std::max<qint64>(entry.size, 0);
        total += job->size;
        jobs.append(job);
    }
    addBatch(false, folder, jobs, preset, total);
    Q_EMIT transfersAdded();
}

void StgTransferQueue::onProgress(int batchId, int phase, const QString &file, qint64 done, qint64 total)
{
    StgBatchState *b = batch(batchId);
    if (!b)
        return;
    b->currentFile = file;
    b->phase = StgBatchState::Phase(phase);
    // A negative count marks the start of a step: it sets the file's expected size and adds
    // nothing to the batch.
    if (done < 0) {
        b->fileDone = 0;
        b->fileTotal = total;
        Q_EMIT batchChanged(batchId);
        return;
    }
    // `done` is the file's running count, so only the difference is added: reports of 30 and then
    // 50 add 30 and 20. If the file was expected to have 100 bytes and the report says 120, the
    // batch's total grows by 20.
    b->batchDone += done - b->fileDone;
    b->fileDone = done;
    if (total > 0) {
        // A size that was not known ahead (or changed) corrects the batch's.
        b->batchTotal += total - b->fileTotal;
        b->fileTotal = total;
    }
    Q_EMIT batchChanged(batchId);
}

void StgTransferQueue::onFileEnded(int batchId, const StgTransferOutcome &outcome, qint64 size)
{
    StgBatchState *b = batch(batchId);
    if (!b)
        return;
    // The batch counts the file's whole size once it is done, whatever
    // progress said; a file that did not finish counts what it moved.
    if (outcome.kind == StgTransferOutcome::Done) {
        // Tops the batch up to the full size: with a total of 120 and a last report of 90, the
        // missing 30 are added. The job's own size serves when no total was reported.
        const qint64 whole = b->fileTotal > 0 ? b->fileTotal : size;
        b->batchDone += whole - b->fileDone;
    }
    b->fileDone = 0;
    b->fileTotal = 0;
    b->currentFile.clear();
    b->filesDone += 1;
    b->outcomes.append(outcome);
    if (outcome.kind == StgTransferOutcome::Cancelled)
        b->cancelled = true;
    // From here on `b` is not used after a signal, as a slot may add a batch and move the list.
    if (!b->uploads && outcome.kind == StgTransferOutcome::Done) {
        m_downloads.append(StgDownloadRecord{outcome.name, outcome.localPath, QDateTime::currentDateTime()});
        Q_EMIT fileDownloaded(outcome.localPath);
    }
    Q_EMIT batchChanged(batchId);
}

void StgTransferQueue::onBatchEnded(int batchId)
{
    StgBatchState *b = batch(batchId);
    if (!b)
        return;
    b->phase = StgBatchState::Finished;
    // Copied before the first signal for the same reason: `b` may no longer be valid once slots
    // have run. The phase is set earlier still, so slots that ask isBusy() no longer count this
    // batch.
    const QString folderId = b->folderId;
    const bool uploads = b->uploads;
    Q_EMIT batchChanged(batchId);
    Q_EMIT batchFinished(folderId, uploads);
}

// Only tells the worker; the batches' states change later, when it reports the files and batches
// as ended.
void StgTransferQueue::cancelAll()
{
    if (m_worker)
        m_worker->cancelAll();
}

void StgTransferQueue::cancelBatch(int batchId)
{
    StgBatchState *b = batch(batchId);
    if (!b || b->phase == StgBatchState::Finished)
        return;
    if (m_worker)
        m_worker->cancelBatch(batchId);
}

void StgTransferQueue::waitForWorkers()
{
    if (m_worker) {
        m_worker->stop(false);
        // The stopped worker is dropped so that the next addBatch() starts a new one.
        m_worker.reset();
    }
    m_names->waitForDone();
}
