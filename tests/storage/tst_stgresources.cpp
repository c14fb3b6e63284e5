// The drive's other resources against a real development service: the
// requests and bodies that arrive, the messages of the client's own checks,
// and the service's rules behind them.

#include "controller/storage/interface/cavatars.h"
#include "controller/storage/interface/ccomments.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfind.h"
#include "controller/storage/interface/cfolders.h"
#include "controller/storage/interface/cidentcode.h"
#include "controller/storage/interface/cimfiles.h"
#include "controller/storage/interface/cmarks.h"
#include "controller/storage/interface/cmeetingfiles.h"
#include "controller/storage/interface/crecycles.h"
#include "controller/storage/interface/cshares.h"
#include "controller/storage/interface/cusernotepics.h"
#include "lib/qvhttp.h"
#include "lib/timeutil.h"
#include "signin.h"
#include "stgtestenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// The result is 3008 bytes: the eight-byte PNG signature and then a pattern with no real image
// chunks, so it serves byte comparisons and not decoding. The seed shifts the whole pattern; seed
// 1 starts 1, 32, 63, and seed 2 starts 2, 33, 64, which gives pictures of equal size and
// different content.
QByteArray pictureBytes(int seed)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 3000; ++i)
        bytes += char((i * 31 + seed) & 0xff);
    return bytes;
}

// The folder of that name among the listing's sub-folders ("" when none).
QString subfolder(const Json &listing, const QString &name)
{
    // A listing without "folders" throws here, while a missing name gives the empty string. The
    // first match wins when names repeat.
    for (const Json &f : listing.at("folders"))
        if (text(f, "foldername") == name)
            return text(f, "folderid");
    return QString();
}

// An empty folder id means the root listing.
QStringList fileNames(const QString &folder)
{
    QStringList names;
    // The loop may run over this call chain directly because value() returns a copy that lives as
    // long as the loop. A listing without "files" counts as an empty folder.
    for (const Json &f : CFolders::query(folder).value("files", Json::array()))
        names << text(f, "filename");
    return names;
}

} // namespace

// The tests share one service and one temporary directory, and what a test uploads or creates on
// the drive is not removed by the shown setup. Checks therefore look up their own ids and names,
// and a test that counts entries has to undo its own additions. Result checks choose the default
// that fails: -1 where success (0) is expected, 0 where a refusal is expected, so an answer
// without "result" passes neither.
class TestStgResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; a failed check here stops the whole class, since nothing works
    // without the service and the directory.
    void initTestCase();
    // Runs before every test function and again before each data row.
    void init();

    void notePictureGoesUpAndComesBack();
    void notePictureFriendIdStaysOneSegment();
    void notePictureUnreadableFileSendsNothing();
    void recycleBinsCheckAndRestore();
    void departmentBinRestoresToTheDepartment();
    void avatarsGoUpAndComeBack();
    void commentsKeepTheLengthRule();
    void queryValuesThatWouldSplitAreRefused_data();
    void queryValuesThatWouldSplitAreRefused();
    void drawingsStarsAndRecentFiles();
    void sharesGrantLeaveAndBatch();
    void findBuildsItsPath_data();
    void findBuildsItsPath();
    void faceToFaceCodeWindow();
    void chatFilesGoUpOneByOneAndInABatch();
    void meetingFilesWhiteboardsAndEnterprisePictures();

private:
    DevServer m_server;
    // Holds the files to upload and is deleted with the test object. The name missing.png must
    // stay unused here, because one test relies on that file not existing.
    QTemporaryDir m_dir;
};

void TestStgResources::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
}

void TestStgResources::init()
{
    // Signing in comes before the clearing, so that whatever it sends is gone from the log when a
    // test asserts that no request went out. It also brings back the default user after a test
    // that ended as somebody else.
    signInAs(m_server);
    QVERIFY(m_server.clearLog());
    QVERIFY(m_server.clearUploads());
}

void TestStgResources::notePictureGoesUpAndComesBack()
{
    const QByteArray bytes = pictureBytes(1);
    const QString path = writeFile(m_dir, "便签.png", bytes);
    QVERIFY(!path.isEmpty());

    const auto answer = CUserNotePics::create("10002", path);
    QCOMPARE(answer.value("result", -1), 0);
    const QString fileid = QString::fromStdString(answer.value("fileid", std::string()));
    QVERIFY(!fileid.isEmpty());

    // Uploads are recorded apart from the request log, with the form already split into text
    // fields and file parts.
    const QJsonArray uploads = m_server.uploads("/stg/v1/usernotepic/");
    QCOMPARE(uploads.size(), 1);
    const QJsonObject upload = uploads.first().toObject();
    QCOMPARE(upload.value("path").toString(), QStringLiteral("/stg/v1/usernotepic/10002"));
    // The expected fields stand in alphabetical order, and the size is that of the raw file, 3008
    // here. The file name serves as both name and description.
    QCOMPARE(fieldList(upload), (QStringList{"description=便签.png", "md5=" + md5(bytes), "name=便签.png",
                                             "size=" + QString::number(bytes.size())}));
    const QJsonArray parts = upload.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().toObject().value("name").toString(), QStringLiteral("files"));
    QCOMPARE(parts.first().toObject().value("filename").toString(), QStringLiteral("便签.png"));

    // Served back by its id; another picture gets another id.
    QCOMPARE(CUserNotePics::query(fileid), bytes);
    // Same friend, different content: the second upload must neither reuse the first id nor
    // replace the first picture.
    const auto second = CUserNotePics::create("10002", writeFile(m_dir, "b.png", pictureBytes(2)));
    QVERIFY(QString::fromStdString(second.value("fileid", std::string())) != fileid);
    QCOMPARE(CUserNotePics::query(fileid), bytes);

    // Attaching it to a friend is a JSON PUT with both ids.
    QCOMPARE(CUserNotePics::update("10003", fileid).value("result", -1), 0);
    // The log already holds the two creates and the reads from above, so the PUT is its last
    // entry.
    const auto puts = m_server.requestLog("/stg/v1/usernotepic");
    const QJsonObject body = puts.last().jsonBody();
    QCOMPARE(puts.last().method, QByteArray("PUT"));
    QCOMPARE(body.value("friendid").toString(), QStringLiteral("10003"));
    QCOMPARE(body.value("fileid").toString(), fileid);
}

void TestStgResources::notePictureFriendIdStaysOneSegment()
{
    // The id contains a slash, a parent step and a question mark. Sent raw, it would address
    // another path and open a query string; encoded, it stays one segment, with %2F for the slash
    // and %3F for the question mark. The answer is ignored because only the request target
    // matters.
    const QString path = writeFile(m_dir, "c.png", pictureBytes(3));
    CUserNotePics::create("10002/../x?y", path);
    const auto log = m_server.requestLog("/stg/v1/usernotepic/");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().target, QByteArray("/stg/v1/usernotepic/10002%2F..%2Fx%3Fy"));

    // An unknown id is no picture: the service answers 404.
    const HttpResponse missing = CQvHttp::get("stg/v1/usernotepic/nosuch");
    QCOMPARE(missing.status, 404L);
}

void TestStgResources::notePictureUnreadableFileSendsNothing()
{
    // The client has to fail while reading the file, before it contacts the service; the empty log
    // proves that order.
    QVERIFY_EXCEPTION_THROWN(CUserNotePics::create("10002", m_dir.filePath("missing.png")), StgError);
    QVERIFY(m_server.requestLog("/stg/v1/").isEmpty());
}

void TestStgResources::recycleBinsCheckAndRestore()
{
    // An empty list is no error: create returns an empty result, and the log check below shows
    // that nothing was sent.
    QVERIFY(!CRecycles::create(Json::array()));
    try {
        // The first entry is valid and the second is not, so this also shows that one bad entry
        // holds back the whole list.
        CRecycles::create(Json::array({Json{{"recycleid", "x"}, {"recycletype", "file"}},
                                       Json{{"recycleid", "y"}, {"recycletype", "dir"}}}));
        QFAIL("an entry of another kind went out");
    } catch (const StgError &e) {
        QCOMPARE(QString(e.what()), QStringLiteral("CRecycles_create_str_recycletype_error"));
    }
    // Restoring checks entries as well: this one has no recycletype at all.
    QVERIFY_EXCEPTION_THROWN(CRecycles::update(Json::array({Json{{"recycleid", "x"}}})), StgError);
    QVERIFY(m_server.requestLog().isEmpty());

    const QString folder = text(CFolders::create(QString(), "待删"), "folderid");
    const QString path = writeFile(m_dir, "回收.txt", "bin");
    const QString file = text(CFiles::upload(folder, path), "fileid");
    QVERIFY(!file.isEmpty());
    // Json::array makes it explicit that the value is a list, even with a single entry. The same
    // value is used to bin the file and later to restore it.
    const Json fileEntry = Json::array({Json{{"recycleid", file.toStdString()}, {"recycletype", "file"}}});
    QCOMPARE(CRecycles::create(fileEntry)->value("result", -1), 0);
    QCOMPARE(m_server.requestLog("/stg/v1/recycles/").last().jsonBody().value("recyclelist").toArray().size(), 1);
    QVERIFY(fileNames(folder).isEmpty());
    bool listed = false;
    // The answer is kept in a variable because at() returns a reference into it; looping over
    // query().at("data") directly would leave that reference pointing into a destroyed temporary.
    const Json bin = CRecycles::query();
    for (const Json &entry : bin.at("data"))
        listed = listed || text(entry, "recycleid") == file;
    QVERIFY(listed);

    // Its folder goes into the bin too: the file comes back to the root.
    CRecycles::create(Json::array({Json{{"recycleid", folder.toStdString()}, {"recycletype", "folder"}}}));
    // The order matters: the file is restored while its folder is still in the bin, so it cannot
    // return there and lands in the root.
    QCOMPARE(CRecycles::update(fileEntry)->value("result", -1), 0);
    QVERIFY(fileNames(QString()).contains("回收.txt"));
    // Restoring the folder puts it back where it was; deleting for good removes it.
    CRecycles::update(Json::array({Json{{"recycleid", folder.toStdString()}, {"recycletype", "folder"}}}));
    QVERIFY(!subfolder(CFolders::query(), "待删").isEmpty());
    // The folder was restored just before, so this deletes a live folder; it does not have to be
    // in the bin first.
    CRecycles::delete_(Json::array({Json{{"recycleid", folder.toStdString()}, {"recycletype", "folder"}}}));
    QVERIFY(subfolder(CFolders::query(), "待删").isEmpty());
}

void TestStgResources::departmentBinRestoresToTheDepartment()
{
    // The lookup walks two levels of seeded folders. If the first name is missing, the id is empty
    // and the second lookup searches the root instead, which the check on department then catches.
    const QString enterprise = subfolder(CFolders::query(), "企业网盘");
    const QString department = subfolder(CFolders::query(enterprise), "研发部");
    QVERIFY(!department.isEmpty());
    QCOMPARE(CFolders::query(department).value("system", -1), 6);
    const QString team = text(CFolders::create(department, "小组"), "folderid");
    const QString file = text(CFiles::upload(team, writeFile(m_dir, "部门.txt", "dept")), "fileid");
    // The file comes first and its folder second; the restore below picks the file by that
    // position.
    const Json entries = Json::array({Json{{"recycleid", file.toStdString()}, {"recycletype", "file"}},
                                      Json{{"recycleid", team.toStdString()}, {"recycletype", "folder"}}});
    QCOMPARE(CDepartmentRecycles::create(entries).value("result", -1), 0);
    // Only the file is restored. Its folder stays in the bin, so the file appears directly in the
    // department, not in the user's own root.
    QCOMPARE(CDepartmentRecycles::update(Json::array({entries.at(0)})).value("result", -1), 0);
    QVERIFY(fileNames(department).contains("部门.txt"));
    QCOMPARE(m_server.requestLog("/stg/v1/departmentrecycle/").last().method, QByteArray("PUT"));
}

void TestStgResources::avatarsGoUpAndComeBack()
{
    const QByteArray bytes = pictureBytes(7);
    const QString path = writeFile(m_dir, "头像.png", bytes);
    QCOMPARE(CAvatars::upload("10001", path, 0, 0).value("result", -1), 0);
    const QJsonObject sent = m_server.uploads("/stg/v1/avatars/").first().toObject();
    // A user's avatar carries no text fields: the user id is in the path and the two numbers are
    // in the query. The external avatar below sends four fields instead.
    QVERIFY(sent.value("fields").toArray().isEmpty());
    QCOMPARE(sent.value("parts").toArray().first().toObject().value("filename").toString(), QStringLiteral("头像.png"));
    // Checked before the download, so that the last entry is still the upload.
    QCOMPARE(m_server.requestLog("/stg/v1/avatars/").last().target, QByteArray("/stg/v1/avatars/10001/?card=0&type=0"));
    QCOMPARE(CAvatars::download("10001"), bytes);
    QVERIFY_EXCEPTION_THROWN(CAvatars::upload("10001", QString()), StgError);

    // An external avatar belongs to no user id; the service returns an id of its own, and the
    // download uses that.
    const Json external = CExternalAvatars::create(path);
    QCOMPARE(external.value("result", -1), 0);
    QCOMPARE(CExternalAvatars::download(text(external, "id")), bytes);
    QCOMPARE(fieldList(m_server.uploads("/stg/v1/externalavatars").first().toObject()).size(), 4);
}

void TestStgResources::commentsKeepTheLengthRule()
{
    const QString file = text(CFiles::upload(QString(), writeFile(m_dir, "评论.txt", "c")), "fileid");
    // The upload above is logged too, so the log is cleared again before the check that refused
    // comments send nothing.
    QVERIFY(m_server.clearLog());
    const struct {
        QString content;
        const char *message;
    } refused[] = {{QString(), "CComments_add_str_content_cant_null"},
                   {QString(257, QChar(0x8bc4)), "CComments_add_str_content_too_long"}};
    for (const auto &c : refused) {
        try {
            CComments::add(file, c.content);
            // QFAIL returns from the test function and does not throw a StgError, so the handler
            // below cannot swallow it.
            QFAIL("sent");
        } catch (const StgError &e) {
            QCOMPARE(QString(e.what()), QString::fromLatin1(c.message));
        }
    }
    QVERIFY(m_server.requestLog().isEmpty());

    // Exactly 256 characters pass. The limit counts characters and not bytes: this one takes three
    // bytes in UTF-8, so the text is 768 bytes long when sent.
    const Json added = CComments::add(file, QString(256, QChar(0x8bc4)));
    QCOMPARE(added.value("result", -1), 0);
    const QString comment = text(added.at("data").at(0), "id");
    // Editing follows the same limit as adding.
    QVERIFY_EXCEPTION_THROWN(CComments::update(comment, file, QString(257, 'x')), StgError);
    QCOMPARE(CComments::update(comment, file, "改过").value("result", -1), 0);
    QCOMPARE(m_server.requestLog("/stg/v1/comments/").last().target,
             "/stg/v1/comments/" + comment.toUtf8() + "/?fileid=" + file.toUtf8());
    QCOMPARE(text(CComments::query(file).at("data").at(0), "content"), QStringLiteral("改过"));

    // Replies are sent as given; the service holds them to the same rule.
    QVERIFY(CReplys::create(file, comment, QString(257, 'r'), "10002").value("result", 0) != 0);
    const Json reply = CReplys::create(file, comment, "回复", "10002");
    QCOMPARE(reply.value("result", -1), 0);
    QCOMPARE(m_server.requestLog("/stg/v1/replys/").last().target,
             "/stg/v1/replys/?fileid=" + file.toUtf8() + "&commentid=" + comment.toUtf8());
    QCOMPARE(int(CReplys::query(file, comment).at("data").size()), 1);
    QCOMPARE(CReplys::delete_(text(reply.at("data").at(0), "id"), file, comment).value("result", -1), 0);
    QCOMPARE(CComments::delete_(comment, file).value("result", -1), 0);
    QVERIFY(CComments::query(file).at("data").empty());
}

void TestStgResources::queryValuesThatWouldSplitAreRefused_data()
{
    // Each row is a character that would end or split a query value if it were sent as it is.
    QTest::addColumn<QString>("value");
    QTest::newRow("ampersand") << "a&b";
    QTest::newRow("equals") << "a=b";
    QTest::newRow("question mark") << "a?b";
    QTest::newRow("hash") << "a#b";
    QTest::newRow("line break") << "a\nb";
}

void TestStgResources::queryValuesThatWouldSplitAreRefused()
{
    QFETCH(QString, value);
    // The value goes in as a different argument each time: file id, comment id, search name, group
    // id and code. The exception is QvHttpError, not StgError, so the refusal comes from the HTTP
    // layer. A path segment is encoded instead, as the friend id test shows.
    QVERIFY_EXCEPTION_THROWN(CComments::query(value), QvHttpError);
    QVERIFY_EXCEPTION_THROWN(CReplys::query("f1", value), QvHttpError);
    QVERIFY_EXCEPTION_THROWN(CFind::query(QString(), value), QvHttpError);
    QVERIFY_EXCEPTION_THROWN(CImFiles::delete_(value, "f1"), QvHttpError);
    QVERIFY_EXCEPTION_THROWN(CIdentCode::query(value), QvHttpError);
    // All five calls must have thrown before sending anything.
    QVERIFY(m_server.requestLog().isEmpty());
}

void TestStgResources::drawingsStarsAndRecentFiles()
{
    const QString file = text(CFiles::upload(QString(), writeFile(m_dir, "画.txt", "d")), "fileid");
    const Json items = Json::array({Json{{"path", "M0 0 L1 1"}}, Json{{"path", "M2 2"}}});
    CSvgs::add(file, items, "2", "m1");
    CSvgs::update(file, items, "2", "m1");
    // Removes one of the two drawings by its content. Update sends the same two again, so the
    // single one left at the end also shows that update did not append duplicates.
    CSvgs::delete_(file, Json::array({items.at(1)}), "2", "m1");
    const auto svgs = m_server.requestLog("/stg/v1/svgs/");
    // Entry 0 is the add and entry 1 the update; the log is read before the query below.
    QCOMPARE(svgs.at(1).body, svgs.at(0).body);
    QCOMPARE(svgs.at(0).jsonBody().value("meetingid").toString(), QStringLiteral("m1"));
    const Json drawn = CSvgs::query(file).at("data");
    QCOMPARE(int(drawn.at(0).at("data").size()), 1);

    QCOMPARE(CFavourites::add(file).value("result", -1), 0);
    // The trailing slash differs between the two calls: adding a star has none, removing it has
    // one. Both forms are pinned here.
    QCOMPARE(m_server.requestLog("/stg/v1/favourites/").last().target, "/stg/v1/favourites/" + file.toUtf8());
    bool starred = false;
    const Json stars = CFavourites::query();
    for (const Json &m : stars.at("data"))
        starred = starred || text(m, "markid") == file;
    QVERIFY(starred);
    CFavourites::delete_(file);
    QCOMPARE(m_server.requestLog("/stg/v1/favourites/").last().target, "/stg/v1/favourites/" + file.toUtf8() + "/");
    // A mark made through CMarks shows up among the favourites, so both work on the same list. The
    // star from above had to be removed first for the count to come to 3.
    CMarks::create(Json::array({Json{{"type", "file"}, {"markid", file.toStdString()}}}));
    QCOMPARE(int(CFavourites::query().at("data").size()), 3); // the seeded two and this one
    CMarks::delete_(Json::array({Json{{"type", "file"}, {"markid", file.toStdString()}}}));
    QCOMPARE(int(CFavourites::query().at("data").size()), 2);

    QCOMPARE(CRecentFiles::create(file).value("result", -1), 0);
    // The body is the JSON literal null, four characters, and not an empty body.
    QCOMPARE(m_server.requestLog("/stg/v1/recentfile/").last().body, QByteArray("null"));
    QCOMPARE(text(CRecentFiles::query().at("data").at(0), "fileid"), file);
}

void TestStgResources::sharesGrantLeaveAndBatch()
{
    const QString file = text(CFiles::upload(QString(), writeFile(m_dir, "共享.txt", "s")), "fileid");
    // The grant names the user only by id; the name checked below is filled in by the service.
    const Json grant = Json::array({Json{{"userid", "10003"}, {"right", "read"}, {"type", 0}}});
    QCOMPARE(CShares::add(file, grant).value("result", -1), 0);
    QCOMPARE(CFiles::info(file, "10001").at("share").at(0).value("username", std::string()), std::string("李明"));

    // Without a second argument the body holds nothing but sharetype. The grant to 10003 outlasts
    // this call, since the last line of the test still depends on it.
    CShares::delete_(file);
    QCOMPARE(m_server.requestLog("/stg/v1/shares/").last().jsonBody().keys(), QStringList{"sharetype"});
    // An empty file list is left out of the body altogether, not sent as an empty array.
    CShares::batch_share(grant, {}, {"d1"});
    const QJsonObject batch = m_server.requestLog("/stg/v1/batchshare").last().jsonBody();
    QVERIFY(!batch.contains("filelist"));
    QCOMPARE(batch.value("folderlist").toArray().size(), 1);

    // The demo user leaves the folder 王芳 shares with them.
    const QString shared = subfolder(CFolders::query(), "王芳的共享");
    QVERIFY(!shared.isEmpty());
    // Asks the service afresh on each call, so it can be compared before and after leaving. Both
    // ids must match, because the same folder may be shared with other users too.
    const auto sharedWithMe = [&shared] {
        const Json shares = CShares::query();
        for (const Json &s : shares.at("data"))
            if (text(s, "shareid") == shared && text(s, "userid") == "10001")
                return true;
        return false;
    };
    QVERIFY(sharedWithMe());
    QCOMPARE(CShares::delete_(shared, "folder").value("result", -1), 0);
    QVERIFY(!sharedWithMe());

    // Another user reaches neither the folder nor the file, unless granted.
    signInAs(m_server, "10003", "李明", "8001000003", "13800000002");
    QVERIFY_EXCEPTION_THROWN(CFolders::query(shared), StgError);
    QCOMPARE(CFiles::download(file), QByteArray("s")); // shared with 10003 by the grant
}

void TestStgResources::findBuildsItsPath_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("target");
    // With a type alone a slash stands before the question mark; with a name as well it is gone.
    // The name is percent-encoded as UTF-8, three bytes per character here, and sort=name is
    // present in each row.
    QTest::newRow("type only") << "txt" << "" << QByteArray("/stg/v1/find/txt/?sort=name");
    QTest::newRow("type and name") << "txt" << "说明"
                                   << QByteArray("/stg/v1/find/txt?findname=%E8%AF%B4%E6%98%8E&sort=name");
    QTest::newRow("neither") << "" << "" << QByteArray("/stg/v1/find/?sort=name");
}

void TestStgResources::findBuildsItsPath()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, target);
    const Json found = CFind::query(type, name);
    QCOMPARE(found.value("result", -1), 0);
    QCOMPARE(m_server.requestLog("/stg/v1/find").last().target, target);
    // Only the row with a name has a predictable first hit. The search text 说明 finds 说明.txt, so a
    // part of the file name is enough.
    if (!name.isEmpty())
        QCOMPARE(text(found.at("data").at(0), "filename"), QStringLiteral("说明.txt"));
}

void TestStgResources::faceToFaceCodeWindow()
{
    const QString code = text(CIdentCode::create(), "code");
    QCOMPARE(code.size(), 6);
    const QString path = writeFile(m_dir, "面对面.txt", "face to face");
    const QString fileid = text(CFiles::upload_transfer_file(code, path), "fileid");
    QVERIFY(!fileid.isEmpty());
    // The code travels as a form field next to the usual ones.
    QCOMPARE(fieldList(m_server.uploads("/stg/v1/uploadtransferfile").first().toObject()).first(), "code=" + code);

    // Not activated: nobody may use it.
    signInAs(m_server, "10002", "王芳", "8001000002", "13800000001");
    QVERIFY(CIdentCode::query(code).value("result", 0) != 0);
    signInAs(m_server);
    // The creator has to be signed in again to activate the code; the upload alone does not open
    // it to others.
    QCOMPARE(CIdentCode::update(code).value("result", -1), 0);

    signInAs(m_server, "10002", "王芳", "8001000002", "13800000001");
    // This query does more than list the file: it makes 10002 an earlier querier, which keeps the
    // code usable for them after the window closes.
    const Json listed = CIdentCode::query(code);
    QCOMPARE(listed.value("result", -1), 0);
    QCOMPARE(text(listed.at("data").at(0), "fileid"), fileid);
    QCOMPARE(CFiles::download_transfer_file(code, fileid), QByteArray("face to face"));

    // Ten minutes on: only an earlier querier still may.
    QVERIFY(m_server.hook("PUT", "_dev/drive/clock", R"({"advance_seconds": 601})"));
    QCOMPARE(CIdentCode::query(code).value("result", -1), 0);
    // 10004 asks for the first time after the window, so the same code that still works for 10002
    // is refused here.
    signInAs(m_server, "10004", "赵强", "8001000004", "13800000003");
    QVERIFY(CIdentCode::query(code).value("result", 0) != 0);
    // Only the content is compared, so an empty or an error answer both count as refused.
    QVERIFY(CFiles::download_transfer_file(code, fileid) != QByteArray("face to face"));
}

void TestStgResources::chatFilesGoUpOneByOneAndInABatch()
{
    try {
        // Both arguments are empty, and the message names the group, so the group is checked
        // before the file.
        CImFiles::create(QString(), QString());
        QFAIL("sent");
    } catch (const StgError &e) {
        QCOMPARE(QString(e.what()), QStringLiteral("CImFiles_create_str_groupid_cant_none."));
    }
    QVERIFY_EXCEPTION_THROWN(CImFiles::create("g1", QString()), StgError);

    const QString one = writeFile(m_dir, "一.txt", "first");
    const QString two = writeFile(m_dir, "二.txt", "second!");
    const Json single = CImFiles::create("g1", one);
    // A single chat file carries the group in the query; the batch below sends it as a form field.
    QCOMPARE(m_server.requestLog("/zuul/stg/v1/imfiles/").last().target, QByteArray("/zuul/stg/v1/imfiles/?groupid=g1"));
    QCOMPARE(CImFiles::download(text(single, "fileid")), QByteArray("first"));

    const Json batch = CImFiles::batch_upload("g1", {one, two});
    QCOMPARE(batch.value("result", -1), 0);
    QCOMPARE(int(batch.at("data").size()), 2);
    // The answer lists the files in the order they were given, so index 1 is the second file.
    QCOMPARE(text(batch.at("data").at(1), "md5"), md5("second!"));
    const QJsonObject sent = m_server.uploads("/stg/v1/userbatchimfiles").first().toObject();
    // Each file adds its own description, md5, name and size, while the group is sent once for the
    // whole batch. The sizes are the byte counts of "first" (5) and "second!" (7).
    QCOMPARE(fieldList(sent), (QStringList{"description=一.txt", "description=二.txt", "groupid=g1",
                                           "md5=" + md5("first"), "md5=" + md5("second!"), "name=一.txt",
                                           "name=二.txt", "size=5", "size=7"}));
    QCOMPARE(CImFiles::download(text(batch.at("data").at(1), "fileid")), QByteArray("second!"));

    // Chat files into the drive and back.
    const QString folder = text(CFolders::create(QString(), "聊天文件"), "folderid");
    QCOMPARE(CImFiles::im_download_to_storage(folder, {text(single, "fileid")}).value("result", -1), 0);
    QCOMPARE(fileNames(folder), QStringList{"一.txt"});
    // The chat file can still be deleted after being saved to the drive, so saving copies it and
    // does not move it.
    QCOMPARE(CImFiles::delete_("g1", text(single, "fileid")).value("result", -1), 0);
}

void TestStgResources::meetingFilesWhiteboardsAndEnterprisePictures()
{
    // An ordinary drive folder serves as the meeting folder; its id is what the meeting and
    // whiteboard calls take.
    const QString meeting = text(CFolders::create(QString(), "会议夹"), "folderid");
    const QString file = text(CFiles::upload(QString(), writeFile(m_dir, "议程.txt", "agenda")), "fileid");
    QCOMPARE(CMeetingFiles::transfer_from_storage(meeting, {file}).value("result", -1), 0);
    QCOMPARE(fileNames(meeting), QStringList{"议程.txt"});

    const Json board = CWhiteBoards::create(meeting);
    // The folder also holds 议程.txt, yet the count is 1: the query returns whiteboards only.
    QCOMPARE(int(CWhiteBoards::query(meeting).at("data").size()), 1);
    CWhiteBoards::delete_(text(board.at("data").at(0), "fileid"));
    QVERIFY(CWhiteBoards::query(meeting).at("data").empty());

    const QString picture = writeFile(m_dir, "执照.png", pictureBytes(9));
    // The picture is uploaded from a local path here, whereas the meeting transfer above takes the
    // ids of files already on the drive.
    QCOMPARE(CEnterpriseConfirmFiles::transfer_from_storage("e1", picture, "2").value("result", -1), 0);
    QCOMPARE(m_server.uploads("/stg/v1/enterpriseconfirm/").first().toObject().value("path").toString(),
             QStringLiteral("/stg/v1/enterpriseconfirm/e1/"));
    QCOMPARE(text(CEnterpriseConfirmFiles::query("e1", "2").at("data").at(0), "filename"), QStringLiteral("执照.png"));
}

// Runs on QCoreApplication, so no display is needed. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStgResources)
#include "tst_stgresources.moc"
