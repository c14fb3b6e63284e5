// Folders and files against a real development service: each way a file
// goes up (whole, by digest, in parts, resumed), checked against what the
// service stored and what it received; refused parts, cancel, downloads into
// a file, and the service's rules for names and moves.

#include "controller/storage/interface/cbigfileupload.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "base/globalconst.h"
#include "lib/file/filehelp.h"
#include "lib/timeutil.h"
#include "signin.h"
#include "stgtestenv.h"

#include <QDir>
#include <QtTest>

#include <atomic>

using Json = nlohmann::ordered_json;

// All tests share one development service, started in initTestCase(), and its folders and files
// stay from test to test. init() clears only logs, faults and sign-in state, so tests keep apart
// by putting m_seed into their folder names and contents.
class TestStgFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void foldersListCreateRenameMove();
    void wholeUploadKeepsContentAndNames();
    void partsCarryTheirRanges_data();
    void partsCarryTheirRanges();
    void heldContentGoesUpByDigest();
    void partUploadReadsTheFileForItsDigestOnce();
    void uploadResumesAfterADroppedPart();
    void refusedPartStopsTheUpload_data();
    void refusedPartStopsTheUpload();
    void heldSizeOutsideTheFileFailsBeforeParts_data();
    void heldSizeOutsideTheFileFailsBeforeParts();
    void uploadSettingsMustBePositive_data();
    void uploadSettingsMustBePositive();
    void cancelStopsEachPhase();
    void downloadIntoFileReplacesOnlyWhenWhole_data();
    void downloadIntoFileReplacesOnlyWhenWhole();
    void pagesAndScaledPictures();
    void fileMovesFollowTheForceRule();
    void serviceNamesBecomeSafeLocalNames_data();
    void serviceNamesBecomeSafeLocalNames();

private:
    QString newFolder(const QString &name, const QString &parent = {});
    Json filesOf(const QString &folder);
    QString upload(const QString &folder, const QString &name, const QByteArray &bytes);

    DevServer m_server;
    QTemporaryDir m_dir;
    // Raised before each test and each data row. Fresh contents matter most for uploads: bytes the
    // service already holds would go up by digest, and no parts would be sent.
    int m_seed = 0;
};

// Gives an empty id when the answer has no folderid text, so callers check for that. A null parent
// creates the folder in the root.
QString TestStgFiles::newFolder(const QString &name, const QString &parent)
{
    const Json answer = CFolders::create(parent, name);
    return text(answer, "folderid");
}

Json TestStgFiles::filesOf(const QString &folder)
{
    return CFolders::query(folder).value("files", Json::array());
}

// The local file's name becomes the name on the service. The result is empty when the answer
// carries no fileid.
QString TestStgFiles::upload(const QString &folder, const QString &name, const QByteArray &bytes)
{
    return text(CFiles::upload(folder, writeFile(m_dir, name, bytes)), "fileid");
}

void TestStgFiles::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
}

void TestStgFiles::init()
{
    // Signing in comes before the logs are cleared, so its requests are not counted by tests that
    // expect an empty log.
    signInAs(m_server);
    // Small limits keep the part arithmetic visible with small files.
    globalconst().set("MAX_FILE_SIZE", qint64(1000));
    globalconst().set("FILE_SEGMENT_SIZE", qint64(400));
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
    QVERIFY(m_server.clearUploads());
    ++m_seed;
}

void TestStgFiles::foldersListCreateRenameMove()
{
    const QString a = newFolder("甲" + QString::number(m_seed));
    const QString b = newFolder("乙" + QString::number(m_seed));
    QVERIFY(!a.isEmpty() && !b.isEmpty());

    const Json root = CFolders::query();
    QVERIFY(root.at("parentfolderid").is_null());
    QCOMPARE(root.value("system", -1), 1);
    QVERIFY(!text(root, "folderid").isEmpty());
    QStringList names;
    for (const Json &f : root.at("folders"))
        names << text(f, "foldername");
    QVERIFY(names.contains("甲" + QString::number(m_seed)));
    // The plus sign of "+name" has to travel as %2B, because a bare plus in a query is commonly
    // read as a space.
    QCOMPARE(m_server.requestLog("/stg/v1/folders/").last().target,
             QByteArray("/stg/v1/folders/?sort=%2Bname&rowcount=9999999"));

    QVERIFY(m_server.clearLog());
    // The unknown sort order and the empty folder id must be refused locally: the log, cleared
    // just before, has to stay empty.
    QVERIFY_EXCEPTION_THROWN(CFolders::query(a, "time"), StgError);
    QVERIFY_EXCEPTION_THROWN(CFolders::move(QString(), b), StgError);
    QVERIFY(m_server.requestLog().isEmpty());

    QCOMPARE(CFolders::rename(a, "丙").value("result", -1), 0);
    QCOMPARE(text(CFolders::query(a), "foldername"), QStringLiteral("丙"));

    // b into a; a into b (below itself) is refused with the envelope.
    CFolders::move(b, a);
    QCOMPARE(text(CFolders::query(b), "parentfolderid"), a);
    // Written out instead of using the exception macro because the message is checked too: it has
    // to be the error's name followed by the service's JSON answer.
    try {
        CFolders::move(a, b);
        QFAIL("a folder went below itself");
    } catch (const StgError &e) {
        QVERIFY2(QString(e.what()).startsWith("CFolders_move_folder_error:{"), e.what());
    }

    // A same-named destination: refused without force, numbered with it.
    const QString x1 = newFolder("同名", a);
    const QString x2 = newFolder("同名");
    QVERIFY(!x1.isEmpty());
    QVERIFY_EXCEPTION_THROWN(CFolders::move(x2, a, false), StgError);
    CFolders::move(x2, a, true);
    QCOMPARE(text(CFolders::query(x2), "foldername"), QStringLiteral("同名(1)"));
    // The query above also logged a request for this folder, so the loop keeps the last PUT, which
    // is the forced move.
    QJsonObject lastMove;
    for (const RequestLogEntry &entry : m_server.requestLog("/stg/v1/folders/" + x2.toUtf8()))
        if (entry.method == "PUT")
            lastMove = entry.jsonBody();
    QCOMPARE(lastMove.value("force").toBool(), true);
    QCOMPARE(lastMove.value("newparentid").toString(), a);

    const Json detail = CFolders::info(x2, "10001");
    QCOMPARE(text(detail, "parentname"), QStringLiteral("丙"));
    QCOMPARE(text(detail, "ownername"), QStringLiteral("张伟"));
    QVERIFY(detail.at("share").is_array());
}

void TestStgFiles::wholeUploadKeepsContentAndNames()
{
    const QString folder = newFolder("整传" + QString::number(m_seed));
    const QByteArray bytes = patternBytes(1000, m_seed); // exactly MAX_FILE_SIZE: still whole
    const QString id = upload(folder, "报告.bin", bytes);
    QVERIFY(!id.isEmpty());
    const QJsonArray uploads = m_server.uploads();
    QCOMPARE(uploads.size(), 1);
    const QJsonObject sent = uploads.first().toObject();
    QCOMPARE(sent.value("path").toString(), QStringLiteral("/zuul/stg/v1/files/"));
    // Names are in alphabetical order, as fieldList() returns them, not in the order of sending.
    QCOMPARE(fieldList(sent), (QStringList{"description=报告.bin", "folderid=" + folder, "md5=" + md5(bytes),
                                           "name=报告.bin", "size=1000"}));
    QCOMPARE(sent.value("parts").toArray().first().toObject().value("md5").toString(), md5(bytes));

    // Stored as sent, in that folder, under that name; a second one is numbered.
    QCOMPARE(CFiles::download(id), bytes);
    QVERIFY(!upload(folder, "报告.bin", patternBytes(10, m_seed)).isEmpty());
    QStringList names;
    for (const Json &f : filesOf(folder))
        names << text(f, "filename");
    // The second upload got the number. It is listed first because '(' sorts before '.'.
    QCOMPARE(names, (QStringList{"报告(1).bin", "报告.bin"}));
    const Json info = CFiles::info(id, "10001");
    QCOMPARE(info.value("filesize", qint64(-1)), qint64(1000));
    QCOMPARE(text(info, "parentfoldername"), "整传" + QString::number(m_seed));

    // The root: no folderid field. An empty file: no file part.
    QVERIFY(m_server.clearUploads());
    const QString empty = upload(QString(), "空" + QString::number(m_seed) + ".txt", QByteArray());
    QVERIFY(!empty.isEmpty());
    const QJsonObject rootSent = m_server.uploads().first().toObject();
    QVERIFY(!fieldList(rootSent).join(",").contains("folderid"));
    QVERIFY(rootSent.value("parts").toArray().isEmpty());
    QCOMPARE(CFiles::download(empty), QByteArray());
}

void TestStgFiles::partsCarryTheirRanges_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("ranges");
    // A range's end is its start plus the segment size, not cut to the file: the third part says
    // 800-1200 but holds only 1001 - 800 = 201 bytes.
    QTest::newRow("one byte past the limit")
        << 1001 << QStringList{"bytes 0-400/1001 #400", "bytes 400-800/1001 #400", "bytes 800-1200/1001 #201"};
    // A part shorter than a segment ends the upload. 1200 is exactly 3 * 400, so no part with data
    // is short and an empty fourth one has to follow.
    QTest::newRow("whole segments end with an empty part")
        << 1200
        << QStringList{"bytes 0-400/1200 #400", "bytes 400-800/1200 #400", "bytes 800-1200/1200 #400",
                       "bytes 1200-1600/1200 #0"};
}

void TestStgFiles::partsCarryTheirRanges()
{
    QFETCH(int, size);
    QFETCH(QStringList, ranges);
    const QByteArray bytes = patternBytes(size, m_seed);
    const QString id = upload(QString(), "分段" + QString::number(m_seed) + ".bin", bytes);
    QVERIFY(!id.isEmpty());

    // The fast upload was tried first and refused.
    const auto fast = m_server.requestLog("/zuul/stg/v1/fastuploadfile/");
    // The content is new to the service, so the attempt by digest fails. It must be made once for
    // the file, not once for each part.
    QCOMPARE(fast.size(), 1);
    QCOMPARE(fast.first().jsonBody().value("filemd5").toString(), md5(bytes));
    QCOMPARE(partRanges(m_server), ranges);
    // Every part names the file; folderid is sent even for the root.
    for (const QJsonValue entry : m_server.uploads("/zuul/stg/v1/bigfileupload")) {
        QCOMPARE(fieldList(entry.toObject()),
                 (QStringList{"description=分段" + QString::number(m_seed) + ".bin", "folderid=", "md5=" + md5(bytes),
                              "name=分段" + QString::number(m_seed) + ".bin", "size=" + QString::number(size)}));
    }
    QCOMPARE(CFiles::download(id), bytes);
}

void TestStgFiles::heldContentGoesUpByDigest()
{
    // 1500 bytes is over the whole-file limit, so the second upload tries the digest first, and
    // the service already holds that content from the first.
    const QByteArray bytes = patternBytes(1500, m_seed);
    const QString first = newFolder("秒传一" + QString::number(m_seed));
    const QString second = newFolder("秒传二" + QString::number(m_seed));
    QVERIFY(!upload(first, "a.bin", bytes).isEmpty());
    QVERIFY(m_server.clearUploads());

    const QString id = upload(second, "b.bin", bytes);
    QVERIFY(!id.isEmpty());
    // No form reached the service, so the file below can only have come from the digest, under the
    // name of the second upload.
    QVERIFY(m_server.uploads().isEmpty());
    QCOMPARE(text(filesOf(second).at(0), "filename"), QStringLiteral("b.bin"));
    QCOMPARE(CFiles::download(id), bytes);
}

// Bytes this process has read through read() and its kin so far.
static qint64 bytesReadByThisProcess()
{
    // The rchar counter includes reads answered from the page cache, so a repeated pass over the
    // same file is counted even when the disk is not touched. It covers the whole process; -1
    // means that it could not be read.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

void TestStgFiles::partUploadReadsTheFileForItsDigestOnce()
{
    // The digest worked out before the fast upload is handed on to the part
    // loop: the file is read once for it and once to send it, not a third time.
    const int size = 8 * 1024 * 1024;
    // Only the segment size is raised. The whole-file limit stays at 1000 bytes, so the 8 MiB
    // still go up in parts.
    globalconst().set("FILE_SEGMENT_SIZE", qint64(2 * 1024 * 1024));
    const QByteArray bytes = patternBytes(size, m_seed);
    const QString path = writeFile(m_dir, "一次摘要" + QString::number(m_seed) + ".bin", bytes);
    QVERIFY(!path.isEmpty());

    const qint64 before = bytesReadByThisProcess();
    QVERIFY(before >= 0);
    const QString id = text(CFiles::upload(QString(), path), "fileid");
    // Taken before the download below, whose bytes would be counted as well. Generating and
    // writing the file happened before the first reading.
    const qint64 read = bytesReadByThisProcess() - before;

    QVERIFY(!id.isEmpty());
    QCOMPARE(partRanges(m_server).size(), 5); // four of 2 MiB and the closing empty one
    // Two passes and the service's small answers; a second digest pass would add `size`.
    QVERIFY2(read >= 2 * qint64(size) && read < 2 * qint64(size) + size / 4, qPrintable(QString::number(read)));
    QCOMPARE(CFiles::download(id), bytes);
}

void TestStgFiles::uploadResumesAfterADroppedPart()
{
    const QByteArray bytes = patternBytes(1200, m_seed);
    const QString path = writeFile(m_dir, "续传.bin", bytes);
    // The held-size query passes; the second part's connection is dropped.
    DevServerFault none;
    // The fault set below covers everything under bigfileupload/, the held-size query included.
    // This empty one on the query's own path exempts it, so only parts are hit.
    QVERIFY(m_server.setFault("/zuul/stg/v1/bigfileupload/" + md5(bytes), none));
    DevServerFault drop;
    drop.drop = true;
    // Lets one part through and drops the next.
    drop.after = 1;
    QVERIFY(m_server.setFault("/zuul/stg/v1/bigfileupload/", drop));
    QVERIFY_EXCEPTION_THROWN(CFiles::upload(QString(), path), QvHttpError);
    // The dropped part is in the record because it arrived, but the query below shows that only
    // the first 400 bytes are held.
    QCOMPARE(partRanges(m_server), (QStringList{"bytes 0-400/1200 #400", "bytes 400-800/1200 #400"}));
    QCOMPARE(CBigFileUpload::query(md5(bytes)).value("size", qint64(-1)), qint64(400));

    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearUploads());
    const QString id = text(CFiles::upload(QString(), path), "fileid");
    // The upload starts at the held size, 400, instead of 0. The empty closing part is still
    // needed, since the file is a multiple of the segment.
    QCOMPARE(partRanges(m_server), (QStringList{"bytes 400-800/1200 #400", "bytes 800-1200/1200 #400",
                                                "bytes 1200-1600/1200 #0"}));
    QCOMPARE(CFiles::download(id), bytes);
}

void TestStgFiles::refusedPartStopsTheUpload_data()
{
    // A status of 0, an empty body and a result of -1 each mean that this side of the answer is
    // left as it is, so each row spoils one thing.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::newRow("HTTP 500") << 500 << QByteArray() << -1;
    QTest::newRow("not JSON") << 0 << QByteArray("<html>busy</html>") << -1;
    QTest::newRow("result not 0") << 0 << QByteArray() << 9;
}

void TestStgFiles::refusedPartStopsTheUpload()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    const QByteArray bytes = patternBytes(1200, m_seed);
    DevServerFault none;
    QVERIFY(m_server.setFault("/zuul/stg/v1/bigfileupload/" + md5(bytes), none));
    DevServerFault refusal;
    refusal.httpStatus = status;
    refusal.body = body;
    if (result >= 0)
        refusal.result = result;
    // Only the first part is refused. A client that repeated it or carried on would get a second
    // one recorded, and the count of 1 at the end would fail.
    refusal.times = 1;
    QVERIFY(m_server.setFault("/zuul/stg/v1/bigfileupload/", refusal));
    try {
        CFiles::upload(QString(), writeFile(m_dir, "拒收.bin", bytes));
        QFAIL("a refused part was taken for success");
    } catch (const StgError &e) {
        QVERIFY2(QString(e.what()).startsWith("CBigFileUpload_upload_part_error:"), e.what());
    }
    QCOMPARE(partRanges(m_server).size(), 1);
}

void TestStgFiles::heldSizeOutsideTheFileFailsBeforeParts_data()
{
    // The size tells the upload where to go on in a file of 1200 bytes, so it has to be a whole
    // number within the file. A missing size is an error too, not a 0.
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("beyond the file") << QByteArray(R"({"result": 0, "size": 5000})");
    QTest::newRow("negative") << QByteArray(R"({"result": 0, "size": -1})");
    QTest::newRow("not a number") << QByteArray(R"({"result": 0, "size": "12ab"})");
    QTest::newRow("a fraction") << QByteArray(R"({"result": 0, "size": 12.5})");
    QTest::newRow("missing") << QByteArray(R"({"result": 0})");
}

void TestStgFiles::heldSizeOutsideTheFileFailsBeforeParts()
{
    QFETCH(QByteArray, answer);
    const QByteArray bytes = patternBytes(1200, m_seed);
    DevServerFault fake;
    fake.body = answer;
    QVERIFY(m_server.setFault("/zuul/stg/v1/bigfileupload/" + md5(bytes), fake));
    QVERIFY_EXCEPTION_THROWN(CFiles::upload(QString(), writeFile(m_dir, "坏尺寸.bin", bytes)), StgError);
    // The answer must be judged before it is used as an offset: no part may have gone out.
    QVERIFY(partRanges(m_server).isEmpty());
}

void TestStgFiles::uploadSettingsMustBePositive_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("segment 0") << "FILE_SEGMENT_SIZE" << QVariant(qint64(0));
    QTest::newRow("segment negative") << "FILE_SEGMENT_SIZE" << QVariant(qint64(-400));
    // The type counts as well as the value: "400" as text is refused, not converted, and the
    // 1000.5 below is not rounded.
    QTest::newRow("segment as text") << "FILE_SEGMENT_SIZE" << QVariant(QStringLiteral("400"));
    QTest::newRow("limit 0") << "MAX_FILE_SIZE" << QVariant(qint64(0));
    QTest::newRow("limit a fraction") << "MAX_FILE_SIZE" << QVariant(1000.5);
}

void TestStgFiles::uploadSettingsMustBePositive()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    globalconst().set(key, value);
    try {
        CFiles::upload(QString(), writeFile(m_dir, "设置.bin", patternBytes(1200, m_seed)));
        QFAIL("the upload went ahead");
    } catch (const StgError &e) {
        QCOMPARE(QString(e.what()), key + "_must_be_a_positive_whole_number");
    }
    // The settings are checked before the first request, so neither the digest attempt nor the
    // size query has been sent.
    QVERIFY(m_server.requestLog().isEmpty());
}

void TestStgFiles::cancelStopsEachPhase()
{
    const QByteArray bytes = patternBytes(1200, m_seed);
    const QString path = writeFile(m_dir, "取消.bin", bytes);
    // Set from the start, so the upload stops at its first look at the flag.
    std::atomic_bool cancel{true};
    HttpTransferControl control;
    control.cancel = &cancel;

    // During the digest: nothing is sent.
    QVERIFY_EXCEPTION_THROWN(CFiles::upload(QString(), path, control), QvHttpCancelled);
    QVERIFY(m_server.requestLog().isEmpty());

    // During a part: the one in flight is the last one sent.
    cancel = false;
    // Trips the flag once 400 bytes, one segment, are reported. A second part may already be under
    // way by then, so up to two are accepted below.
    control.progress = [&cancel](qint64 done, qint64) {
        if (done >= 400)
            cancel = true;
    };
    QVERIFY_EXCEPTION_THROWN(CFiles::upload(QString(), path, control), QvHttpCancelled);
    QVERIFY(partRanges(m_server).size() <= 2);

    // During a download: the target keeps what it had.
    cancel = false;
    // This helper passes no control, so the upload itself cannot be cancelled. At 900 bytes the
    // file goes up whole.
    const QString id = upload(QString(), "取消下载" + QString::number(m_seed) + ".bin", patternBytes(900, m_seed));
    const QString target = writeFile(m_dir, "下载目标.bin", "old");
    // Cancels as soon as the first bytes arrive, when the download has begun but cannot yet have
    // been accepted as finished.
    control.progress = [&cancel](qint64 done, qint64) {
        if (done > 0)
            cancel = true;
    };
    QVERIFY_EXCEPTION_THROWN(CFiles::download_to_file(id, target, control), QvHttpCancelled);
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
}

void TestStgFiles::downloadIntoFileReplacesOnlyWhenWhole_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replaced");
    // Each of the five endings runs once over an existing file and once with no file there,
    // because a failure must leave the old content in one case and nothing at all in the other.
    for (const bool existing : {true, false}) {
        const char *target = existing ? "over a file, " : "new file, ";
        QTest::newRow(QByteArray(target).append("whole")) << "" << existing << true;
        QTest::newRow(QByteArray(target).append("cut short")) << "cut" << existing << false;
        QTest::newRow(QByteArray(target).append("HTTP 500")) << "status" << existing << false;
        QTest::newRow(QByteArray(target).append("dropped")) << "drop" << existing << false;
        QTest::newRow(QByteArray(target).append("unknown id")) << "unknown" << existing << false;
    }
}

void TestStgFiles::downloadIntoFileReplacesOnlyWhenWhole()
{
    QFETCH(QString, fault);
    QFETCH(bool, existing);
    QFETCH(bool, replaced);
    // With the small limits of init() this goes up as 300000 / 400 + 1 = 751 parts, so a larger
    // size slows each row noticeably.
    const QByteArray bytes = patternBytes(300000, m_seed);
    QString id = upload(newFolder("下载" + QString::number(m_seed)), "内容.bin", bytes);
    DevServerFault f;
    // Values for the other rows mean no fault: -1 does not cut and 0 leaves the status alone. The
    // unknown row needs no fault, as a wrong id is enough.
    f.cutAfter = fault == "cut" ? 1000 : -1;
    f.httpStatus = fault == "status" ? 500 : 0;
    f.drop = fault == "drop";
    if (fault == "unknown")
        id = "nosuch";
    QVERIFY(m_server.setFault("/stg/v1/filedownload/", f));

    QTemporaryDir folder;
    // A file made here shows what a new file's permissions are (the umask);
    // a replaced file keeps its own, here narrower ones.
    const QFile::Permissions fresh = QFileInfo(writeFile(folder, "参照.bin", "")).permissions();
    // The reference file must go, or it would appear in the directory listing checked at the end.
    QVERIFY(QFile::remove(folder.filePath("参照.bin")));
    // On Unix, Qt reports the owner's rights a second time as those of the current user, so both
    // sets are needed for the comparison to match.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const QString target = folder.filePath("目标.bin");
    if (existing) {
        writeFile(folder, "目标.bin", "earlier");
        QVERIFY(QFile::setPermissions(target, ownerOnly));
    }
    qint64 lastDone = 0;
    HttpTransferControl control;
    control.progress = [&lastDone](qint64 done, qint64) { lastDone = done; };
    bool failed = false;
    try {
        CFiles::download_to_file(id, target, control);
    } catch (const QvHttpCancelled &) {
        QFAIL("not cancelled");
    } catch (const std::runtime_error &) {
        failed = true;
    }
    QCOMPARE(failed, !replaced);
    // No temporary file is left behind.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    if (!replaced && !existing) {
        QCOMPARE(left, QStringList());
        return;
    }
    QCOMPARE(left, QStringList{"目标.bin"});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), replaced ? bytes : QByteArray("earlier"));
    // Replacing the file must not widen its rights: an existing target stays owner-only, while a
    // new one gets what the umask gives.
    QCOMPARE(file.permissions(), existing ? ownerOnly : fresh);
    // The last progress report must equal the full size, so a progress display reaches its end.
    if (replaced)
        QCOMPARE(lastDone, qint64(bytes.size()));
}

void TestStgFiles::pagesAndScaledPictures()
{
    const QString folder = newFolder("页" + QString::number(m_seed));
    QByteArray answer;
    const QByteArray hook = QJsonDocument(QJsonObject{{"folderid", folder}, {"filename", "说明.docx"},
                                                      {"content", "doc"}, {"pages", "3"}})
                                .toJson(QJsonDocument::Compact);
    // The document is made through the service's development hook, which lets the test set its
    // page count directly.
    QVERIFY(m_server.hook("PUT", "_dev/drive/files", hook, &answer));
    const QString doc = QJsonDocument::fromJson(answer).object().value("data").toArray().first().toObject()
                            .value("fileid").toString();
    const Json pages = CFiles::list(doc);
    QCOMPARE(int(pages.size()), 3);
    QCOMPARE(text(pages.at(2), "srcurl"), doc);
    // A page's picture is fetched like a file.
    QVERIFY(CFiles::download(text(pages.at(1), "middleurl")).startsWith("\x89PNG"));
    // Page and size become part of the id, as "ID - 2 - s", and the blanks travel as %20. The
    // answer must start with the PNG signature.
    QVERIFY(CFiles::download(doc, 2, "s").startsWith("\x89PNG"));
    QCOMPARE(m_server.requestLog("/stg/v1/filedownload/").last().target,
             "/stg/v1/filedownload/" + doc.toUtf8() + "%20-%202%20-%20s");
    QVERIFY_EXCEPTION_THROWN(CFiles::download(doc, 0, "x"), StgError);
    QVERIFY_EXCEPTION_THROWN(CFiles::list(QString()), StgError);

    // Any other file: one entry naming itself.
    const QString bin = upload(folder, "x.bin", "abc");
    const Json own = CFiles::list(bin);
    QCOMPARE(int(own.size()), 1);
    QCOMPARE(text(own.at(0), "middleurl"), bin);
}

void TestStgFiles::fileMovesFollowTheForceRule()
{
    const QString from = newFolder("源" + QString::number(m_seed));
    const QString to = newFolder("目的" + QString::number(m_seed));
    const QString a = upload(from, "同.txt", "one");
    upload(to, "同.txt", "two");

    QVERIFY_EXCEPTION_THROWN(CFiles::move(a, to, false), StgError);
    QVERIFY_EXCEPTION_THROWN(CFiles::move(QString(), to), StgError);
    CFiles::move(a, to, true);
    QCOMPARE(m_server.requestLog("/stg/v1/files/").last().jsonBody().value("dstfolderid").toString(), to);
    QStringList names;
    for (const Json &f : filesOf(to))
        names << text(f, "filename");
    QCOMPARE(names, (QStringList{"同(1).txt", "同.txt"}));

    // Copy keeps the original; a batch keeps both where names meet.
    QCOMPARE(CFiles::copy(a, from, false).value("result", -1), 0);
    QCOMPARE(int(filesOf(from).size()), 1);
    // The same file again: the batch call keeps both instead of refusing, which makes two.
    QCOMPARE(CFiles::batch_copy_files_to_folder(from, {a}).value("result", -1), 0);
    QCOMPARE(int(filesOf(from).size()), 2);
    // The name is taken by the other file in that folder. Rename reports this through the result
    // and does not throw; the default of 0 makes an answer without a result fail the check.
    QVERIFY(CFiles::rename(a, "同.txt").value("result", 0) != 0);
    QCOMPARE(CFiles::rename(a, "新名.txt").value("result", -1), 0);
    QCOMPARE(CFiles::batch_move_files_to_folder(from, {a}).value("result", -1), 0);
    QCOMPARE(int(filesOf(to).size()), 1);

    // Ids travel as one path segment.
    CFiles::rename("a/b?c", "x");
    // The slash becomes %2F and the question mark %3F; unescaped, they would add a path segment
    // and start a query. The id does not exist, so the answer is ignored.
    QCOMPARE(m_server.requestLog("/stg/v1/filesname/").last().target, QByteArray("/stg/v1/filesname/a%2Fb%3Fc/"));
}

void TestStgFiles::serviceNamesBecomeSafeLocalNames_data()
{
    // An empty local name stands for a refusal. Folder parts are dropped first and the rest is
    // judged after that, so "../../etc/passwd" becomes "passwd" while "a/.." leaves ".." and is
    // refused.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("local");
    QTest::newRow("plain") << "报告.pdf" << "报告.pdf";
    QTest::newRow("path parts dropped") << "../../etc/passwd" << "passwd";
    QTest::newRow("backslashes") << "..\\..\\x.txt" << "x.txt";
    QTest::newRow("dot dot") << "a/.." << "";
    QTest::newRow("dot") << "." << "";
    QTest::newRow("empty after slash") << "dir/" << "";
    QTest::newRow("control character") << "a\nb.txt" << "";
    QTest::newRow("colon") << "c:x.txt" << "";
    // The limit lies between these two rows: 255 bytes, the longest name common Linux file systems
    // take, passes unchanged, and one more is refused, not cut.
    QTest::newRow("256 bytes") << QString(256, 'a') << "";
    QTest::newRow("255 bytes") << QString(255, 'a') << QString(255, 'a');
}

void TestStgFiles::serviceNamesBecomeSafeLocalNames()
{
    QFETCH(QString, name);
    QFETCH(QString, local);
    const auto path = safeLocalPath(m_dir.path(), name);
    if (local.isEmpty()) {
        QVERIFY(!path);
        return;
    }
    QVERIFY(path);
    QCOMPARE(*path, QDir(m_dir.path()).absoluteFilePath(local));
    // The result must lie directly in the folder, neither above it nor in a subfolder.
    QCOMPARE(QFileInfo(*path).absolutePath(), QDir(m_dir.path()).absolutePath());
}

QTEST_GUILESS_MAIN(TestStgFiles)
#include "tst_stgfiles.moc"
