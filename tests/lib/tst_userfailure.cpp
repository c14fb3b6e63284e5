// What a box or a toast says for a failed request, for failures raised where
// they really happen: the transport, the answer's form, the service's status
// and result code, the storage resources' own messages, and the client's own
// refusals. The console text (what()) stays the developer's.

#include "base/globalconst.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "devserver.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "lib/userfailure.h"
#include "signin.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <functional>

using Failing = std::function<void(DevServer &)>;
// QtTest stores table columns in a QVariant, so the function type has to be known as a metatype
// before addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(Failing)

namespace
{

// These are compared with the shown text in full, so a change of wording in userFailureText() has
// to be made here as well.
const QString kNetwork = QStringLiteral("网络连接失败，请检查网络后重试");
const QString kInvalid = QStringLiteral("服务应答无效，请稍后重试");
const QString kTryAgain = QStringLiteral("操作失败，请重试");

} // namespace

// One development server lives for all tests. Each row carries a function that prepares the server
// and then makes the failing call, and init() undoes what the row before it changed.
class TestUserFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void textOfEachFailure_data();
    void textOfEachFailure();
    void textsOfAnswersThatArrived();

private:
    DevServer m_server;
};

void TestUserFailure::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestUserFailure::init()
{
    // The row "service down" points QV_DEV_SERVER at a closed port, and nothing else in this class
    // sets the address again, so the rows after it depend on this call.
    signInAs(m_server);
    // Takes back the 200 ms limit of the row "time limit", which could make slower calls of later
    // rows fail.
    CQvHttp::setLimits(QvHttpLimits());
    QVERIFY(m_server.clearFaults());
}

void TestUserFailure::cleanupTestCase()
{
    CQvHttp::setLimits(QvHttpLimits());
}

void TestUserFailure::textOfEachFailure_data()
{
    QTest::addColumn<Failing>("failing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("console"); // a part of what()

    // Returns a step to be run later inside the row. The path is kept as a bare pointer, so it
    // must be a string literal. A failing QVERIFY leaves only this inner function, not the row.
    const auto fault = [](const char *path, DevServerFault f) {
        return [path, f](DevServer &server) { QVERIFY(server.setFault(QString::fromLatin1(path), f)); };
    };
    const auto folders = [](DevServer &) { (void)CFolders::query(QString()); };

    QTest::newRow("service down") << Failing([](DevServer &) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The port has to be read while the probe still listens. After close() nothing answers
        // there, so the connection is refused at once.
        const quint16 closed = probe.serverPort();
        probe.close();
        globalconst().set(QStringLiteral("QV_DEV_SERVER"), QStringLiteral("http://127.0.0.1:%1/").arg(closed));
        (void)CQvHttp::get_json(QStringLiteral("grp/v1/friends"));
    }) << kNetwork << "GET http://127.0.0.1:";
    QTest::newRow("time limit") << Failing([fault](DevServer &server) {
        // The server holds its answer back far longer than the 200 ms allowed below, so the client
        // gives up first.
        fault("/grp/v1/friends", DevServerFault{3000, 0, {}, false, {}, 1})(server);
        QvHttpLimits limits;
        limits.total = std::chrono::milliseconds(200);
        CQvHttp::setLimits(limits);
        (void)CQvHttp::get_json(QStringLiteral("grp/v1/friends"));
    }) << kNetwork << "timed out";
    QTest::newRow("dropped connection") << Failing([fault](DevServer &server) {
        fault("/grp/v1/friends", DevServerFault{0, 0, {}, true, {}, 0})(server);
        (void)CQvHttp::post_json(QStringLiteral("grp/v1/friends"), nlohmann::ordered_json::object());
    }) << kNetwork << "POST http://127.0.0.1:";
    QTest::newRow("not JSON") << Failing([fault](DevServer &server) {
        fault("/grp/v1/friends", DevServerFault{0, 0, "<html>hello</html>", false, {}, 0})(server);
        (void)CQvHttp::get_json(QStringLiteral("grp/v1/friends"));
    }) << kInvalid << "the answer is not JSON";
    QTest::newRow("error page with its status") << Failing([fault](DevServer &server) {
        // The same kind of page as above, now with status 500. The status decides what the user
        // reads, while the console still says that the answer is not JSON.
        fault("/grp/v1/friends", DevServerFault{0, 500, "<html>oops</html>", false, {}, 0})(server);
        (void)CQvHttp::get_json(QStringLiteral("grp/v1/friends"));
    }) << QStringLiteral("服务出错（500），请稍后重试")
                                                << "the answer is not JSON";
    // Needs no server: an envelope built here without "result" is handed straight to the reader,
    // which throws.
    QTest::newRow("envelope without result") << Failing([](DevServer &) {
        (void)resultCode(nlohmann::ordered_json{{"data", nlohmann::ordered_json::array()}});
    }) << kInvalid << "\"result\"";

    // The storage resources' own messages keep the answer for the console.
    QTest::newRow("drive listing refused") << Failing([fault, folders](DevServer &server) {
        // A well-formed envelope with a refusing code: the user sees the number, and the console
        // keeps the envelope itself.
        fault("/stg/v1/folders", DevServerFault{0, 0, {}, false, 335001, 0})(server);
        folders(server);
    }) << QStringLiteral("服务拒绝了请求（结果码 335001）")
                                           << "CFolders_query_error:{\"result\": 335001";
    QTest::newRow("drive listing answered with 500") << Failing([fault, folders](DevServer &server) {
        fault("/stg/v1/folders", DevServerFault{0, 500, "Internal Server Error", false, {}, 0})(server);
        folders(server);
    }) << QStringLiteral("服务出错（500），请稍后重试")
                                                     << "GET http://127.0.0.1:";
    QTest::newRow("drive move answered with text") << Failing([fault](DevServer &server) {
        // Differs from the listing above: the status 502 is not shown, and the text is the one for
        // an unusable answer. The console holds the body as a JSON text, hence the inner quotation
        // marks.
        fault("/stg/v1/folders", DevServerFault{0, 502, "bad gateway", false, {}, 0})(server);
        (void)CFolders::move(QStringLiteral("f1"), QStringLiteral("f2"));
    }) << kInvalid << "CFolders_move_folder_error:\"bad gateway\"";
    QTest::newRow("download answered with 404") << Failing([fault](DevServer &server) {
        // The fault is set on "/", which covers whatever path the download asks for.
        fault("/", DevServerFault{0, 404, "not here", false, {}, 0})(server);
        QTemporaryDir dir;
        CFiles::download_to_file(QStringLiteral("no-such-file"), dir.filePath(QStringLiteral("x")));
    }) << QStringLiteral("服务出错（404），请稍后重试")
                                                << "CFiles_download_error:HTTP 404";
    // No answer is involved here. The resource rejects the sort name itself, and its internal
    // message is replaced by the general text.
    QTest::newRow("sort the resource does not know")
        << Failing([](DevServer &) { (void)CFolders::query(QString(), QStringLiteral("time")); }) << kTryAgain
        << "str_sort_type_error";

    QTest::newRow("value the query cannot carry") << Failing([](DevServer &) {
        (void)withQuery(QStringLiteral("stg/v1/find"), {{QStringLiteral("name"), QStringLiteral("a&filter=x")}});
    }) << kTryAgain << "the request was not sent";
    QTest::newRow("cancelled download") << Failing([](DevServer &) {
        QBuffer sink;
        QVERIFY(sink.open(QIODevice::WriteOnly));
        // Cancelled before the call starts, so the outcome does not depend on timing.
        std::atomic_bool cancel{true};
        HttpTransferControl control;
        control.cancel = &cancel;
        (void)CQvHttp::get_to_device(QStringLiteral("stg/v1/avatars/10001/?type=1&card=0"), sink, {}, control);
    }) << QStringLiteral("已取消") << "cancelled";
    // An exception of no known kind must not show its own words, only the general text.
    QTest::newRow("anything else") << Failing([](DevServer &) { throw std::runtime_error("std::bad_alloc at 0x1234"); })
                                   << kTryAgain << "bad_alloc";
}

void TestUserFailure::textOfEachFailure()
{
    QFETCH(Failing, failing);
    QFETCH(QString, shown);
    QFETCH(QString, console);
    try {
        failing(m_server);
        // A QVERIFY that failed inside the row's function has only left that function. Returning
        // here keeps the real cause from being followed by a misleading "nothing failed".
        if (QTest::currentTestFailed())
            return;
        QFAIL("nothing failed");
    } catch (const std::exception &error) {
        const QString text = userFailureText(error);
        QCOMPARE(text, shown);
        // No address, method or library text ever reaches the user.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
        // what() is read as UTF-8, since it may quote Chinese text. Only a part is compared,
        // because ports and other details vary.
        QVERIFY2(QString::fromUtf8(error.what()).contains(console), error.what());
    }
}

void TestUserFailure::textsOfAnswersThatArrived()
{
    // These two build the text from a bare status or result code, without an exception to start
    // from. They must match what the rows above get through userFailureText().
    QCOMPARE(userStatusText(503), QStringLiteral("服务出错（503），请稍后重试"));
    QCOMPARE(userRefusalText(QStringLiteral("702504")), QStringLiteral("服务拒绝了请求（结果码 702504）"));
}

QTEST_GUILESS_MAIN(TestUserFailure)
#include "tst_userfailure.moc"
