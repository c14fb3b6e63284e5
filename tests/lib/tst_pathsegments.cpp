// An id made only of dots names one resource like any other id: it arrives as
// one encoded path segment, never as a step up or the collection itself, in
// every client that puts an id into a path.

#include "controller/basicdata/interface/cuserinterface.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/message/interface/cexpression.h"
#include "controller/storage/interface/cavatars.h"
#include "controller/storage/interface/cbigfileupload.h"
#include "controller/storage/interface/ccomments.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfind.h"
#include "controller/storage/interface/cfolders.h"
#include "controller/storage/interface/cimfiles.h"
#include "controller/storage/interface/cmarks.h"
#include "controller/storage/interface/cmeetingfiles.h"
#include "controller/storage/interface/cshares.h"
#include "controller/storage/interface/cusernotepics.h"
#include "devserver.h"
#include "lib/serviceconv.h"
#include "signin.h"

#include <QtTest>

#include <functional>

using IdCall = std::function<void(const QString &id)>;
// QTest::addColumn and QFETCH pass cells through Qt's meta-type system, which does not know a
// std::function. Without this declaration the "call" column would not compile.
Q_DECLARE_METATYPE(IdCall)

class TestPathSegments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void dotIdsArriveAsOneSegment_data();
    void dotIdsArriveAsOneSegment();

private:
    // One service serves the whole run. Each data row reads its request log, so init() has to
    // empty that log before every row.
    DevServer m_server;
    // Holds a.txt, the file that the note picture row uploads. The directory goes away with the
    // test object, after the last row has run.
    QTemporaryDir m_dir;
};

void TestPathSegments::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
}

void TestPathSegments::init()
{
    // Signing in comes before the log is cleared. Anything the sign-in itself sends is then wiped,
    // and the counts of 0 and 1 in the test concern the client call alone.
    signInAs(m_server);
    QVERIFY(m_server.clearLog());
}

void TestPathSegments::dotIdsArriveAsOneSegment_data()
{
    QTest::addColumn<IdCall>("call");
    // The path up to the id; empty when the client refuses such an id and
    // sends nothing (ids that must be numbers).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("id");

    // Called from inside the upload row's own lambda, so a.txt is written when that row runs and
    // not while the table is built. The row keeps a copy of this lambda, and the captured test
    // object outlives all rows.
    const auto file = [this] {
        QFile f(m_dir.filePath(QStringLiteral("a.txt")));
        if (f.open(QIODevice::WriteOnly))
            f.write("abc");
        // The QFile is a local, so its destructor flushes and closes the file before the caller
        // can use the returned name. The name is returned even when opening failed.
        return f.fileName();
    };
    // Each entry gives a row name, a call that puts the id under test into a path, and the path
    // expected in front of it. That prefix ends in a slash because the encoded id is appended to
    // it directly. The other arguments, such as "n" or "f1", contain no dots, so a dot segment in
    // the path can come only from the tested id. In "chat file delete" the tested id is the second
    // argument.
    const QList<std::tuple<const char *, IdCall, const char *>> calls{
        {"folder listing", [](const QString &id) { (void)CFolders::query(id); }, "/stg/v1/folders/"},
        {"folder rename", [](const QString &id) { (void)CFolders::rename(id, "n"); }, "/stg/v1/foldersname/"},
        {"folder move", [](const QString &id) { (void)CFolders::move(id, "f"); }, "/stg/v1/folders/"},
        {"file download", [](const QString &id) { (void)CFiles::download(id); }, "/stg/v1/filedownload/"},
        {"file rename", [](const QString &id) { (void)CFiles::rename(id, "n"); }, "/stg/v1/filesname/"},
        {"file move", [](const QString &id) { (void)CFiles::move(id, "f"); }, "/stg/v1/files/"},
        {"file pages", [](const QString &id) { (void)CFiles::list(id); }, "/stg/v1/files/"},
        {"transfer download", [](const QString &id) { (void)CFiles::download_transfer_file(id, "1"); },
         "/stg/v1/transferfiledownload/"},
        {"part upload query", [](const QString &id) { (void)CBigFileUpload::query(id); },
         "/zuul/stg/v1/bigfileupload/"},
        {"avatar", [](const QString &id) { (void)CAvatars::download(id); }, "/stg/v1/avatars/"},
        {"external avatar", [](const QString &id) { (void)CExternalAvatars::download(id); },
         "/stg/v1/externalavatars/"},
        {"comment delete", [](const QString &id) { (void)CComments::delete_(id, "f1"); }, "/stg/v1/comments/"},
        {"reply update", [](const QString &id) { (void)CReplys::update(id, "f1", "c1", "x"); }, "/stg/v1/replys/"},
        {"chat file delete", [](const QString &id) { (void)CImFiles::delete_("g1", id); }, "/stg/v1/imfiles/"},
        {"chat file query", [](const QString &id) { (void)CImFiles::query(id); }, "/stg/v1/imfiles/"},
        {"share", [](const QString &id) { (void)CShares::delete_(id); }, "/stg/v1/shares/"},
        {"find by type", [](const QString &id) { (void)CFind::query(id); }, "/stg/v1/find/"},
        {"recent file", [](const QString &id) { (void)CRecentFiles::create(id); }, "/stg/v1/recentfile/"},
        {"favourite", [](const QString &id) { (void)CFavourites::delete_(id); }, "/stg/v1/favourites/"},
        {"whiteboards", [](const QString &id) { (void)CWhiteBoards::query(id); }, "/stg/v1/serverwhiteboards/"},
        {"enterprise confirmation", [](const QString &id) { (void)CEnterpriseConfirmFiles::query(id); },
         "/stg/v1/enterpriseconfirm/"},
        {"note picture upload", [file](const QString &id) { (void)CUserNotePics::create(id, file()); },
         "/stg/v1/usernotepic/"},
        {"note picture", [](const QString &id) { (void)CUserNotePics::query(id); }, "/stg/v1/usernotepic/"},
        {"reservation delete", [](const QString &id) { (void)CMTC::delyuyuehuiyi(id); }, "/mtc/v1/reservations/"},
        {"reservation start", [](const QString &id) { (void)CMTC::startyuehuiyi(id); }, "/mtc/v1/reservationlaunchs/"},
        {"enterprise account name", [](const QString &id) { (void)CMTC::getorgs(id); }, "/grp/v1/orgs/"},
        {"personal account name", [](const QString &id) { (void)CMTC::getusers(id); }, "/sso/v1/users/"},
        // Ids these clients only send as numbers, or as safe file names.
        {"contact user", [](const QString &id) { (void)CUserInterface::get_online_userByID(id); }, ""},
        {"expression animation", [](const QString &id) { (void)CExpression::fetch_animation(id); }, ""},
    };
    for (const auto &[name, call, before] : calls) {
        // Every call gets two rows, for example "folder listing ." and "folder listing ..". A
        // single dot would stand for the collection itself and two dots for its parent: an
        // unencoded "/stg/v1/folders/.." resolves to "/stg/v1/".
        for (const char *id : {".", ".."})
            QTest::addRow("%s %s", name, id) << call << QString::fromLatin1(before) << QString::fromLatin1(id);
    }
}

void TestPathSegments::dotIdsArriveAsOneSegment()
{
    QFETCH(IdCall, call);
    QFETCH(QString, before);
    QFETCH(QString, id);
    // The calls return different types and may throw after the request has gone out, so the
    // verdict rests on the server's log and not on the outcome of the call.
    try {
        call(id);
    } catch (const std::exception &) {
        // Refusals and failed answers are fine: what was sent is the point.
    }
    const auto log = m_server.requestLog();
    // An empty prefix marks the clients that must refuse the id. Nothing at all may then have
    // reached the server.
    if (before.isEmpty()) {
        QCOMPARE(log.size(), 0);
        return;
    }
    // Exactly one request is required, so first() below is the request under test and an
    // additional one would fail the row.
    QCOMPARE(log.size(), 1);
    const QByteArray path = log.first().path();
    // Each dot must arrive as %2E, so ".." gives "%2E%2E". The comparison uses the path in its
    // encoded form.
    const QByteArray encoded = id == QLatin1String(".") ? "%2E" : "%2E%2E";
    const QByteArray expected = before.toUtf8() + encoded;
    // The id has to be a whole segment, either the last one or followed by a slash.
    // "/stg/v1/folders/%2E" and "/stg/v1/folders/%2E/x" pass for ".", while
    // "/stg/v1/folders/%2E%2E" does not.
    QVERIFY2(path == expected || path.startsWith(expected + '/'), path.constData());
}

QTEST_GUILESS_MAIN(TestPathSegments)
#include "tst_pathsegments.moc"
