// Transfers (queue, window, cancel, outcomes) and the sidebar windows against
// the development service.

#include "base/globalconst.h"
#include "boxanswerer.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cmarks.h"
#include "controller/storage/interface/crecycles.h"
#include "controller/storage/transfer/stgbatchpanel.h"
#include "controller/storage/transfer/stgsidewindows.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/transfer/stgtransferwindow.h"
#include "devserver.h"
#include "drivefixture.h"
#include "screenshot.h"
#include "signin.h"
#include "toplevelwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace
{

// A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so a fixture written twice holds just the later bytes. A short write counts
// as failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Keeps the order in which the outcomes were recorded. The tests compare whole lists, so a change
// of that order fails them as well as a wrong kind.
QList<StgTransferOutcome::Kind> kinds(const StgBatchState &state)
{
    QList<StgTransferOutcome::Kind> out;
    for (const auto &o : state.outcomes)
        out << o.kind;
    return out;
}

// Builds the expected list for a batch whose files all end the same way, for comparison with
// kinds().
QList<StgTransferOutcome::Kind> repeated(int n, StgTransferOutcome::Kind kind)
{
    QList<StgTransferOutcome::Kind> out;
    for (int i = 0; i < n; ++i)
        out << kind;
    return out;
}

// Lists the folder anew on each call, so uploads are judged by what the service holds and not by
// what the queue reports. A listing without "files" gives an empty list, which is what the cancel
// tests expect.
QStringList fileNames(const QString &folderId)
{
    QStringList names;
    for (const auto &f : CFolders::query(folderId).value("files", Json::array()))
        names << memberTextOr(f, "filename");
    return names;
}

} // namespace

// The tests share one development service and one temporary folder for the whole run, so what one
// test uploads is still there for the next. They keep apart through m_seed, which goes into the
// names they create, and through init(), which resets faults and the request log.
class TestStgTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void uploadsShowPhasesProgressAndOutcomes();
    void panelSaysWhenServiceStillToConfirm_data();
    void panelSaysWhenServiceStillToConfirm();
    void cancelStopsFileAndRestOfBatch();
    void downloadsNameEveryOutcome();
    void folderDialogStartsInLastFolder();
    void existingTargetsAskOncePerBatch();
    void failedDownloadKeepsTarget();
    void closingCancelsAndWaits();
    void recycleWindowRestoresAndPurges();
    void starredAndDownloadedWindows();

private:
    QString uploadFixture(const QString &folder, const QString &name, const QByteArray &bytes);
    QString newFolder(const QString &name);

    DevServer m_server;
    QTemporaryDir m_dir;
    // Raised by init() before each test function and each data row, so the first test sees 1 and
    // four data rows use up four values. Tests must not rely on a particular value, since running
    // a single function changes it.
    int m_seed = 0;
    QString m_demoNotes; // 说明.txt in the root
    QString m_demoZip;   // 资料包.zip in the root
};

// Looks up the two demo files once, in the root, which is addressed by an empty folder id. A
// missing file fails here, and QtTest then runs none of the test functions, instead of letting
// them fail later on empty ids.
void TestStgTransfer::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
    signInAs(m_server);
    m_demoNotes = fileNamed(QString(), QStringLiteral("说明.txt"));
    m_demoZip = fileNamed(QString(), QStringLiteral("资料包.zip"));
    QVERIFY(!m_demoNotes.isEmpty() && !m_demoZip.isEmpty());
}

// Runs before each test function and each data row. The log is cleared after signing in, so a test
// that expects no requests at all does not see those of the sign-in.
void TestStgTransfer::init()
{
    signInAs(m_server);
    // Small limits: files of a few kilobytes go up in parts.
    globalconst().set("MAX_FILE_SIZE", qint64(1000));
    // With these limits a file of 3000 bytes is above 1000 and goes up in eight parts (3000 / 400
    // = 7.5, rounded up), one of 4000 bytes in ten, while 500 bytes stay below the limit.
    globalconst().set("FILE_SEGMENT_SIZE", qint64(400));
    // Tests leave their faults set when they end, so a slow or failing path would otherwise carry
    // over into the next one.
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
    ++m_seed;
}

// QtTest calls this after a failed test too, so windows left open by an early return do not reach
// the next test's window lookups.
void TestStgTransfer::cleanup()
{
    closeTopLevelWindows();
}

// Creates the folder in the root and appends the seed, so that two tests using the same base name
// do not meet in one folder.
QString TestStgTransfer::newFolder(const QString &name)
{
    return memberTextOr(CFolders::create(QString(), name + QString::number(m_seed)), "folderid");
}

// Writes the bytes to the shared temporary folder and uploads them directly through CFiles,
// without the transfer queue. The local name becomes the name on the drive. A failed local write
// gives a null id, which the callers check for.
QString TestStgTransfer::uploadFixture(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    if (!writeAll(path, bytes))
        return QString();
    return memberTextOr(CFiles::upload(folder, path), "fileid");
}

// Records what the queue signals while two files go up, then compares three things with it: the
// order of phases and byte counts, the final batch state, and the widgets of the batch's panel.
void TestStgTransfer::uploadsShowPhasesProgressAndOutcomes()
{
    const QString folder = newFolder(QStringLiteral("上传"));
    QVERIFY(!folder.isEmpty());
    const QString big = m_dir.filePath(QStringLiteral("big%1.bin").arg(m_seed));
    const QString small = m_dir.filePath(QStringLiteral("small%1.txt").arg(m_seed));
    // The two files get different fill bytes, 'a' + seed and 'b' + seed, so their digests differ
    // from each other.
    QVERIFY(writeAll(big, QByteArray(3000, char('a' + m_seed))));
    QVERIFY(writeAll(small, QByteArray(500, char('b' + m_seed))));
    // Every part waits a little: the transfer lasts, the window must not.
    DevServerFault slow;
    // Eight parts at 250 ms add up to about two seconds when sent in turn, long enough for the 20
    // ms timer below to show whether the event loop is running.
    slow.delayMs = 250;
    QVERIFY(m_server.setFault(QStringLiteral("/zuul/stg/v1/bigfileupload/"), slow));

    StgTransferQueue queue;
    // The window has to be attached before files are queued, because queuing is what brings it up;
    // its visibility is checked right after uploadFiles().
    StgTransferWindow::attachTo(&queue);
    QSignalSpy finished(&queue, &StgTransferQueue::batchFinished);
    QStringList phases; // "file:phase" as the window saw them, without repeats
    QList<qint64> batchDone;
    connect(&queue, &StgTransferQueue::batchChanged, this, [&](int id) {
        for (const auto &b : queue.batches()) {
            // Skips other batches and the states in which no file has been started, which would
            // add steps without a file name.
            if (b.id != id || b.currentFile.isEmpty())
                continue;
            // Only a change of file or phase adds a step. Many progress signals within one phase
            // collapse into one entry, so the list can be compared by index.
            const QString step = b.currentFile + ":" + QString::number(b.phase);
            if (phases.isEmpty() || phases.last() != step)
                phases << step;
            // Recorded for every signal, repeats included. The later check therefore asks for a
            // sorted list, which allows equal neighbours, and not for strictly growing values.
            batchDone << b.batchDone;
        }
    });
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();

    queue.uploadFiles(folder, {big, small});
    QVERIFY(StgTransferWindow::of(&queue)->isVisible());
    // uploadFiles() returns while the batch is still running; wait() runs the event loop, which
    // also lets the timer and the handler above do their work.
    QVERIFY(finished.wait(30000));
    timer.stop();
    QCOMPARE(finished.size(), 1);
    // The first argument is the folder the batch went to. The second is true here and false for
    // the download batch in downloadsNameEveryOutcome().
    QCOMPARE(finished.first().at(0).toString(), folder);
    QCOMPARE(finished.first().at(1).toBool(), true);

    // The GUI thread kept running while eight slow parts went up.
    QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));

    // The state carries bare file names, while the queue was given full paths.
    const QString bigName = QFileInfo(big).fileName();
    const QString smallName = QFileInfo(small).fileName();
    // The digest first, then the upload, for each file in turn.
    QCOMPARE(phases.mid(0, 2), (QStringList{bigName + ":" + QString::number(StgBatchState::Digest),
                                            bigName + ":" + QString::number(StgBatchState::Transfer)}));
    QVERIFY(phases.contains(smallName + ":" + QString::number(StgBatchState::Digest)));
    // Entries 0 and 1 are the big file's digest and transfer. An index above 1 means the small
    // file was not digested ahead, before the big one had begun to go up.
    QVERIFY(phases.indexOf(smallName + ":" + QString::number(StgBatchState::Digest)) > 1);
    // The batch's bytes only grow, and progress came in between.
    QVERIFY(std::is_sorted(batchDone.begin(), batchDone.end()));
    // A value strictly between 0 and 3000 can only come from within the big file, so progress is
    // reported per part and not just at the end of a file.
    QVERIFY(std::any_of(batchDone.begin(), batchDone.end(), [](qint64 v) { return v > 0 && v < 3000; }));

    const StgBatchState state = queue.batches().first();
    QCOMPARE(kinds(state), (QList<StgTransferOutcome::Kind>{StgTransferOutcome::Done, StgTransferOutcome::Done}));
    // 3000 + 500 bytes; the total counts both files, and the finished batch has to reach it
    // exactly.
    QCOMPARE(state.batchDone, qint64(3500));
    QCOMPARE(state.batchTotal, qint64(3500));
    QCOMPARE(fileNames(folder).size(), 2);

    // Panels are found by batch id, so one window can hold the panels of several batches.
    StgBatchPanel *panel = StgTransferWindow::of(&queue)->panel(state.id);
    QVERIFY(panel);
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("StgTransfer_lb_phase"))->text(), QStringLiteral("已结束"));
    // 3500 bytes are about 3.4 times 1024, and the label shows the whole number without a
    // fraction.
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("StgTransfer_lb_batch_bytes"))->text(),
             QStringLiteral("3K / 3K"));
    QCOMPARE(panel->findChild<QListWidget *>(QStringLiteral("StgTransfer_lw_outcomes"))->count(), 2);
    QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("StgTransfer_pb_cancel"))->isEnabled());
    // The window must not block the rest of the program while files are moving.
    QCOMPARE(StgTransferWindow::of(&queue)->windowModality(), Qt::NonModal);
    grabIfAsked(StgTransferWindow::of(&queue), QStringLiteral("transfer-window"));
}

// Each row is one moment of a single 500-byte file. "full" tells whether the progress bar may
// stand at its maximum, which is allowed in the finished phase alone.
void TestStgTransfer::panelSaysWhenServiceStillToConfirm_data()
{
    QTest::addColumn<bool>("uploads");
    QTest::addColumn<int>("phase");
    QTest::addColumn<qint64>("fileDone");
    QTest::addColumn<QString>("phaseText");
    QTest::addColumn<bool>("full");
    // Bytes all sent, no answer yet: not 100 %, and the phase says what is awaited.
    QTest::newRow("upload sent, unanswered")
        << true << int(StgBatchState::Transfer) << qint64(500) << QStringLiteral("等待服务确认") << false;
    // 200 of 500 bytes: some are still to be sent, so the ordinary uploading text stays.
    QTest::newRow("upload under way") << true << int(StgBatchState::Transfer) << qint64(200) << QStringLiteral("上传中")
                                      << false;
    // All bytes are here, as in the first row, but a download has no confirmation to wait for and
    // keeps its own text. The bar still stays below its maximum until the batch has finished.
    QTest::newRow("download received") << false << int(StgBatchState::Transfer) << qint64(500)
                                       << QStringLiteral("下载中") << false;
    QTest::newRow("ended") << true << int(StgBatchState::Finished) << qint64(500) << QStringLiteral("已结束") << true;
}

// Hands a state built by hand to the panel, without queue or service, because the moment between
// the last byte and the answer is too short to catch reliably in a real transfer.
void TestStgTransfer::panelSaysWhenServiceStillToConfirm()
{
    QFETCH(bool, uploads);
    QFETCH(int, phase);
    QFETCH(qint64, fileDone);
    QFETCH(QString, phaseText);
    QFETCH(bool, full);
    StgBatchState state;
    state.uploads = uploads;
    state.phase = StgBatchState::Phase(phase);
    // Long enough not to fit a panel 480 pixels wide, so that the label has to cut it.
    state.currentFile = QStringLiteral("一份名字很长很长很长很长很长很长很长很长很长很长很长很长很长的报告.txt");
    state.fileDone = fileDone;
    state.fileTotal = 500;
    state.batchDone = fileDone;
    state.batchTotal = 500;
    state.filesTotal = 1;
    // The file counts as done only in the finished phase, even when fileDone has already reached
    // fileTotal.
    state.filesDone = state.phase == StgBatchState::Finished ? 1 : 0;
    StgBatchPanel panel(1);
    panel.resize(480, 260);
    panel.show();
    panel.showState(state);
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("StgTransfer_lb_phase"))->text(), phaseText);
    auto *bar = panel.findChild<QProgressBar *>(QStringLiteral("StgTransfer_pb_progress"));
    // Compares with the bar's own maximum, so the check holds whatever range the panel gives the
    // bar.
    QCOMPARE(bar->value() == bar->maximum(), full);
    // The file label is checked just for the rows in which the transfer is still running.
    if (!full) {
        // The name does not widen the panel: cut with "…", whole in the tooltip.
        auto *file = panel.findChild<QLabel *>(QStringLiteral("StgTransfer_lb_file"));
        QVERIFY(file->text().endsWith(QChar(0x2026)));
        QCOMPARE(file->toolTip(), state.currentFile);
        QVERIFY(panel.width() <= 480);
    }
}

// Cancels while the first of three files is going up. All three must end as cancelled, nothing may
// show up in the folder, and the same queue must still accept the same files afterwards.
void TestStgTransfer::cancelStopsFileAndRestOfBatch()
{
    const QString folder = newFolder(QStringLiteral("取消"));
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << m_dir.filePath(QStringLiteral("c%1-%2.bin").arg(m_seed).arg(i));
        // 4000 bytes make ten parts, so at two seconds a part the first file alone would need some
        // twenty seconds if it were not stopped. Each file has its own fill byte.
        QVERIFY(writeAll(paths.last(), QByteArray(4000, char('k' + i + m_seed))));
    }
    DevServerFault slow;
    slow.delayMs = 2000;
    QVERIFY(m_server.setFault(QStringLiteral("/zuul/stg/v1/bigfileupload/"), slow));

    StgTransferQueue queue;
    StgTransferWindow::attachTo(&queue);
    QSignalSpy finished(&queue, &StgTransferQueue::batchFinished);
    queue.uploadFiles(folder, paths);
    const int id = queue.batches().first().id;
    // Waits until the digest phase is over. A cancel during the digest would find no part in
    // flight, and giving up a running request is what is timed here.
    QTRY_VERIFY_WITH_TIMEOUT(queue.batches().first().phase == StgBatchState::Transfer, 20000);
    grabIfAsked(StgTransferWindow::of(&queue), QStringLiteral("transfer-window-running"));
    QElapsedTimer clock;
    clock.start();
    // Clicks the panel's real button instead of calling the queue, so the connection between the
    // two is tested as well.
    QTest::mouseClick(StgTransferWindow::of(&queue)->panel(id)->findChild<QPushButton *>(QStringLiteral("StgTransfer_pb_cancel")),
                      Qt::LeftButton);
    QVERIFY(finished.wait(30000));
    // The part in flight was given up, not waited for (parts take 2 s each).
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    const StgBatchState state = queue.batches().first();
    // The two files that had not started get an outcome too: a batch reports one for each file it
    // was given.
    QCOMPARE(kinds(state), repeated(3, StgTransferOutcome::Cancelled));
    QVERIFY(state.cancelled);
    // The parts sent before the cancel must not leave a partial file in the listing.
    QCOMPARE(fileNames(folder), QStringList());

    // A second try goes through.
    QVERIFY(m_server.clearFaults());
    // Cancelling belongs to the batch and not to the queue. The new batch is appended after the
    // cancelled one, which is why last() is read below where first() was read above.
    queue.uploadFiles(folder, paths);
    QVERIFY(finished.wait(30000));
    QCOMPARE(kinds(queue.batches().last()), repeated(3, StgTransferOutcome::Done));
    QCOMPARE(fileNames(folder).size(), 3);
}

// One batch mixes two good files with a folder and an unusable name. The two that cannot be
// downloaded get outcomes of their own and do not stop the others.
void TestStgTransfer::downloadsNameEveryOutcome()
{
    QTemporaryDir target;
    StgTransferQueue queue;
    // Stands in for the folder dialog, which would otherwise wait for a user. It returns the
    // temporary folder whatever start folder it is offered.
    queue.setFolderChooser([&](QWidget *, const QString &) { return target.path(); });
    QSignalSpy finished(&queue, &StgTransferQueue::batchFinished);
    QSignalSpy downloaded(&queue, &StgTransferQueue::fileDownloaded);
    // The sizes are those a listing would give and are not held against the bytes received: the
    // archive is entered with 0 and still has to end as done.
    const QList<StgTransferEntry> entries{
        {m_demoNotes, QStringLiteral("说明.txt"), 24, false},
        {QStringLiteral("f1"), QStringLiteral("照片"), 0, true},
        // A name that cannot be a local file name is refused, never resolved.
        {m_demoNotes, QStringLiteral(".."), 24, false},
        {m_demoZip, QStringLiteral("资料包.zip"), 0, false},
    };
    queue.downloadEntries(entries, nullptr);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    const StgBatchState state = queue.batches().first();
    // The folder and the refused name come first although they are second and third in the
    // request. They are settled before any transfer starts, so outcomes do not follow the order of
    // the entries.
    QCOMPARE(kinds(state), (QList<StgTransferOutcome::Kind>{StgTransferOutcome::Folder, StgTransferOutcome::Refused,
                                                            StgTransferOutcome::Done, StgTransferOutcome::Done}));
    QVERIFY(state.outcomes.at(0).text().contains(QStringLiteral("照片")));
    QCOMPARE(readAll(target.filePath(QStringLiteral("说明.txt"))), QStringLiteral("这是演示网盘。\n").toUtf8());
    QVERIFY(readAll(target.filePath(QStringLiteral("资料包.zip"))).startsWith("PK"));
    // Two entries for four requests: neither the folder nor ".." left anything in the target.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    QCOMPARE(downloaded.size(), 2);
    QCOMPARE(queue.finishedDownloads().size(), 2);
    // Finished downloads are kept in the order they ended, each with its full local path.
    QCOMPARE(queue.finishedDownloads().first().localPath, target.filePath(QStringLiteral("说明.txt")));
    // Only the two files were asked for.
    QCOMPARE(requestsTo(m_server, "/stg/v1/filedownload/"), 2);
}

// Opens the folder dialog three times: cancelled, accepted, cancelled. The first start folder is
// the default and the third has to be the one accepted in between.
void TestStgTransfer::folderDialogStartsInLastFolder()
{
    StgTransferQueue queue;
    QStringList starts;
    QString answer;
    // "answer" is captured by reference, so changing it between calls changes what the next dialog
    // returns. An empty string stands for a cancelled dialog.
    queue.setFolderChooser([&](QWidget *, const QString &start) {
        starts << start;
        return answer;
    });
    QVERIFY(queue.chooseTargetFolder(nullptr).isEmpty()); // cancelled
    answer = m_dir.path();
    QCOMPARE(queue.chooseTargetFolder(nullptr), m_dir.path());
    // The download below is cancelled at its dialog, so everything can be checked at once without
    // waiting for a batch.
    answer.clear();
    queue.downloadEntries({{m_demoNotes, QStringLiteral("说明.txt"), 24, false}}, nullptr);
    QCOMPARE(starts.size(), 3);
    QVERIFY(QDir(starts.at(0)) != QDir(QDir::currentPath()));
    // The user's download folder, or his home folder when there is none to choose.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // writableLocation() may name a folder that does not exist, so the expected value falls back
    // to the home folder just as the queue has to.
    QCOMPARE(QDir(starts.at(0)), QDir(QFileInfo(downloads).isDir() ? downloads : QDir::homePath()));
    QVERIFY(QFileInfo(starts.at(0)).isDir());
    // The folder was remembered when it was accepted, even though no download followed.
    QCOMPARE(starts.at(2), m_dir.path());
    // The cancelled dialog of the download sent nothing.
    QCOMPARE(m_server.requestLog().size(), 0);
    // A cancelled dialog leaves no empty batch behind.
    QVERIFY(queue.batches().isEmpty());
}

// Runs one two-file download per combination of answer and "apply to the rest", counting the
// questions, then handles a name that occurs twice within one batch.
void TestStgTransfer::existingTargetsAskOncePerBatch()
{
    QTemporaryDir target;
    const QString notes = target.filePath(QStringLiteral("说明.txt"));
    const QString zip = target.filePath(QStringLiteral("资料包.zip"));
    const QList<StgTransferEntry> both{{m_demoNotes, QStringLiteral("说明.txt"), 24, false},
                                       {m_demoZip, QStringLiteral("资料包.zip"), 0, false}};
    StgTransferQueue queue;
    QSignalSpy finished(&queue, &StgTransferQueue::batchFinished);

    // "questions" is the number of boxes expected for the two files: two when each is asked about,
    // one when the first answer covers the rest. "kind" is the outcome expected for both.
    struct Case {
        const char *what;
        QMessageBox::StandardButton answer;
        bool applyToRest;
        int questions;
        StgTransferOutcome::Kind kind;
    };
    const QList<Case> cases{
        {"skip each", QMessageBox::No, false, 2, StgTransferOutcome::Skipped},
        {"skip the rest", QMessageBox::No, true, 1, StgTransferOutcome::Skipped},
        {"replace each", QMessageBox::Yes, false, 2, StgTransferOutcome::Done},
        {"replace the rest", QMessageBox::Yes, true, 1, StgTransferOutcome::Done},
    };
    for (const Case &c : cases) {
        // Both targets go back to "old" for every case. After a replacing case they would
        // otherwise hold the downloaded bytes, and the comparison below would prove nothing.
        QVERIFY(writeAll(notes, "old") && writeAll(zip, "old"));
        finished.clear();
        // Has to exist before the download begins, because a question without an answer would hold
        // up the batch.
        BoxAnswerer box(c.answer, c.applyToRest);
        queue.downloadEntriesTo(both, target.path(), nullptr);
        QVERIFY2(finished.wait(30000), c.what);
        QVERIFY2(box.count() == c.questions, c.what);
        // Replacing is the default button in every case, including those answered with "No".
        QCOMPARE(box.seen().defaultButton, QMessageBox::Yes); // "替换"
        QCOMPARE(kinds(queue.batches().last()), repeated(2, c.kind));
        const bool replaced = c.kind == StgTransferOutcome::Done;
        // The content is "old" exactly when the file was not replaced. The != between the two
        // booleans fails both for a skipped file that was overwritten and for a replaced one that
        // was not.
        QVERIFY2((readAll(notes) == "old") != replaced, c.what);
        QVERIFY2((readAll(zip) == "old") != replaced, c.what);
    }

    // The same name twice in one batch: the second counts as existing.
    QVERIFY(QFile::remove(notes));
    BoxAnswerer skip(QMessageBox::No);
    // The first copy finds no file and is downloaded; the second meets the name already taken by
    // the first and is asked about. The skip is recorded ahead of the download, hence Skipped
    // before Done below.
    queue.downloadEntriesTo({both.first(), both.first()}, target.path(), nullptr);
    QVERIFY(finished.wait(30000));
    QCOMPARE(skip.count(), 1);
    QCOMPARE(kinds(queue.batches().last()),
             (QList<StgTransferOutcome::Kind>{StgTransferOutcome::Skipped, StgTransferOutcome::Done}));
}

// The user agrees to replace the file and the download then fails. The old content must survive,
// so the target may be touched only once the whole answer has arrived.
void TestStgTransfer::failedDownloadKeepsTarget()
{
    QTemporaryDir target;
    const QString notes = target.filePath(QStringLiteral("说明.txt"));
    StgTransferQueue queue;
    QSignalSpy finished(&queue, &StgTransferQueue::batchFinished);
    const QList<StgTransferEntry> one{{m_demoNotes, QStringLiteral("说明.txt"), 24, false}};

    // Two ways to fail: the answer breaks off after 5 bytes, so some data has come in, or the
    // service answers with status 500 and sends no file at all.
    DevServerFault cut;
    cut.cutAfter = 5;
    DevServerFault refused;
    refused.httpStatus = 500;
    for (const DevServerFault &fault : {cut, refused}) {
        QVERIFY(writeAll(notes, "old"));
        QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/filedownload/"), fault));
        BoxAnswerer replace(QMessageBox::Yes);
        queue.downloadEntriesTo(one, target.path(), nullptr);
        QVERIFY(finished.wait(30000));
        QCOMPARE(kinds(queue.batches().last()), QList<StgTransferOutcome::Kind>{StgTransferOutcome::Failed});
        // Checked after the replacement was allowed: that answer alone must not delete or empty
        // the old file.
        QCOMPARE(readAll(notes), QByteArray("old"));
        // No half-written file is left beside it.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("说明.txt")});
    }
    // Failed downloads are not listed as finished, so the window of downloaded files would not
    // offer them.
    QVERIFY(queue.finishedDownloads().isEmpty());
}

// Deletes the queue in the middle of an upload. Its destructor has to stop the running part, drop
// the waiting file, take the window along and return soon.
void TestStgTransfer::closingCancelsAndWaits()
{
    const QString folder = newFolder(QStringLiteral("关闭"));
    const QString path = m_dir.filePath(QStringLiteral("close%1.bin").arg(m_seed));
    QVERIFY(writeAll(path, QByteArray(4000, 'z')));
    DevServerFault slow;
    slow.delayMs = 3000;
    QVERIFY(m_server.setFault(QStringLiteral("/zuul/stg/v1/bigfileupload/"), slow));

    // Created on the heap so that its destruction can be placed and timed below.
    auto *queue = new StgTransferQueue;
    StgTransferWindow::attachTo(queue);
    // The same file twice: one is going up, and the other is still waiting when the queue is
    // deleted.
    queue->uploadFiles(folder, {path, path});
    QTRY_VERIFY_WITH_TIMEOUT(queue->batches().first().phase == StgBatchState::Transfer, 20000);
    // Queuing the files showed the queue's window.
    QPointer<StgTransferWindow> window = StgTransferWindow::of(queue);
    QVERIFY(window && window->isVisible());
    QElapsedTimer clock;
    clock.start();
    delete queue; // as the browser does when the main window closes
    // Ten parts of three seconds each would take half a minute; six seconds leave room for ending
    // one part but not for sending the rest.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    // The QPointer turns null when the window is destroyed, which shows that the window does not
    // outlive its queue.
    QVERIFY(window.isNull());
    QCOMPARE(fileNames(folder), QStringList());
}

// Sends one file to the recycle bin twice: the first time the window restores it, the second time
// it purges it. Both rounds use the same entry, so the file has to keep its id when restored.
void TestStgTransfer::recycleWindowRestoresAndPurges()
{
    const QString folder = newFolder(QStringLiteral("回收"));
    const QString name = QStringLiteral("旧稿%1.txt").arg(m_seed);
    const QString id = uploadFixture(folder, name, "draft");
    QVERIFY(!id.isEmpty());
    // Json::array() makes this a list holding one object; the inner braces are that object's key
    // and value pairs.
    const Json entry = Json::array({{{"recycleid", id.toStdString()}, {"recycletype", "file"}}});
    QVERIFY(CRecycles::create(entry).has_value());
    QCOMPARE(fileNames(folder), QStringList());

    // Waits for the window's listing and ticks the row with the file's name. Returns false when no
    // listing came within 20 seconds or the file is not in it. The row stays ticked for the button
    // clicked afterwards.
    const auto openAndCheck = [&](StgRecycleWindow &window) -> bool {
        QSignalSpy listed(&window, &StgRecycleWindow::listed);
        // The spy is created after the window, so the listing must arrive through the event loop
        // and not already in the constructor.
        if (listed.isEmpty() && !listed.wait(20000))
            return false;
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("StgRecycle_tw_items"));
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == name) {
                table->item(r, 0)->setCheckState(Qt::Checked);
                return true;
            }
        }
        return false;
    };

    StgTransferQueue queue;
    {
        // This window lives in a block of its own and is gone before the second one is opened,
        // which then reads the bin afresh.
        StgRecycleWindow window(&queue);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("回收站"));
        QVERIFY(window.isWindow());
        QVERIFY(openAndCheck(window));
        // The type and time columns hold their texts and titles with room to spare.
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("StgRecycle_tw_items"));
        for (int c : {1, 2}) {
            // The titles and the cells may use different fonts, so each is measured with its own
            // metrics and the wider one counts.
            int widest = table->horizontalHeader()->fontMetrics().horizontalAdvance(table->horizontalHeaderItem(c)->text());
            for (int r = 0; r < table->rowCount(); ++r)
                widest = qMax(widest, table->fontMetrics().horizontalAdvance(table->item(r, c)->text()));
            QVERIFY2(table->columnWidth(c) >= widest + 16, qPrintable(QString::number(c)));
        }
        grabIfAsked(&window, QStringLiteral("recycle-window"));
        QSignalSpy restored(&window, &StgRecycleWindow::restored);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("StgRecycle_pb_restore")), Qt::LeftButton);
        // The restore is answered later, so the folder is listed only after the signal has come.
        QVERIFY(restored.wait(20000));
        QCOMPARE(fileNames(folder), QStringList{name});
    }

    QVERIFY(CRecycles::create(entry).has_value());
    // Never shown: the listing does not depend on the window being visible.
    StgRecycleWindow window(&queue);
    QVERIFY(openAndCheck(window));
    auto *purge = window.findChild<QPushButton *>(QStringLiteral("StgRecycle_pb_purge"));
    {
        // Asked first; "No" sends nothing.
        QVERIFY(m_server.clearLog());
        // The log was cleared just before, because opening the window already sent a listing
        // request to the same path. The answerer ends with this block, so it does not answer the
        // second question too.
        BoxAnswerer no(QMessageBox::No);
        QTest::mouseClick(purge, Qt::LeftButton);
        QCOMPARE(no.count(), 1);
        QCOMPARE(m_server.requestLog("/stg/v1/recycles").size(), 0);
    }
    BoxAnswerer yes(QMessageBox::Yes);
    // Created before the click so that the refresh following the purge is not missed. Once it
    // arrives the delete request has been logged and the table refilled.
    QSignalSpy listed(&window, &StgRecycleWindow::listed);
    QTest::mouseClick(purge, Qt::LeftButton);
    QVERIFY(listed.wait(20000));
    const auto log = m_server.requestLog("/stg/v1/recycles");
    // The log also holds the new listing request, so one DELETE among the entries is enough.
    QVERIFY(std::any_of(log.begin(), log.end(), [](const RequestLogEntry &e) { return e.method == "DELETE"; }));
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("StgRecycle_tw_items"));
    // Other items may remain in the bin; only the purged one has to be gone.
    for (int r = 0; r < table->rowCount(); ++r)
        QVERIFY(table->item(r, 0)->text() != name);
}

// Stars an uploaded file, downloads it from the window of starred files, then follows it into the
// window of finished downloads, which shares the same queue.
void TestStgTransfer::starredAndDownloadedWindows()
{
    const QString name = QStringLiteral("星标%1.txt").arg(m_seed);
    const QString id = uploadFixture(QString(), name, "starred");
    QVERIFY(!id.isEmpty());
    QVERIFY(isSuccess(CFavourites::add(id, QStringLiteral("file"))));

    QTemporaryDir target;
    StgTransferQueue queue;
    queue.setFolderChooser([&](QWidget *, const QString &) { return target.path(); });
    StgStarredWindow starred(&queue);
    QSignalSpy listed(&starred, &StgStarredWindow::listed);
    QVERIFY(listed.wait(20000));
    QCOMPARE(starred.windowTitle(), QStringLiteral("星标文件"));
    auto *table = starred.findChild<QTableWidget *>(QStringLiteral("StgStarred_tw_items"));
    // Stays -1 if the file is not listed. The row has to be searched for, because other starred
    // files may come before it.
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0)->text() == name)
            row = r;
    }
    QVERIFY(row >= 0);
    table->item(row, 0)->setCheckState(Qt::Checked);
    QSignalSpy finished(&queue, &StgTransferQueue::batchFinished);
    QTest::mouseClick(starred.findChild<QPushButton *>(QStringLiteral("StgStarred_pb_download")), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(readAll(target.filePath(name)), QByteArray("starred"));

    // Built after the download has ended, so its row must come from what the queue remembers. No
    // waiting is needed before the rows are counted.
    StgDownloadedWindow downloaded(&queue);
    QCOMPARE(downloaded.windowTitle(), QStringLiteral("已下载"));
    auto *rows = downloaded.findChild<QTableWidget *>(QStringLiteral("StgDownloaded_tw_items"));
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->item(0, 1)->text(), QDir::toNativeSeparators(target.filePath(name)));
    // Comparing as QDir ignores differences in how the path is written. The test selects no row
    // itself.
    QCOMPARE(QDir(downloaded.selectedFolder()), QDir(target.path()));
    QVERIFY(downloaded.findChild<QPushButton *>(QStringLiteral("StgDownloaded_pb_open_folder")));

    // A download finished while the window is open appears at once.
    QVERIFY(QFile::remove(target.filePath(name)));
    // The row is still ticked from the first download. The local copy was removed before, since an
    // existing target would bring up a question that nothing here answers.
    QTest::mouseClick(starred.findChild<QPushButton *>(QStringLiteral("StgStarred_pb_download")), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    // The same file downloaded again adds a second row and does not replace the first.
    QCOMPARE(rows->rowCount(), 2);
    grabIfAsked(&downloaded, QStringLiteral("downloaded-window"));
}

QTEST_MAIN(TestStgTransfer)
#include "tst_stgtransfer.moc"
