// CQvHttp against a real development service: what arrives on the wire
// (from the service's request log), the picture cache, and the faults a
// caller must survive.

#include "base/globalconst.h"
#include "devserver.h"
#include "lib/picturecache.h"
#include "model/sys/sqlitepicturestore.h"
#include "sentrequests.h"
#include "lib/qvhttp.h"
#include "lib/qvhttpdeadline.h"
#include "lib/serviceconv.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>

using Json = nlohmann::ordered_json;

namespace {

QList<QByteArray> namesWithoutHost(const RequestLogEntry &entry)
{
    // Host is not among the headers that CQvHttp::requestHeaders() makes, so it is taken out
    // before the order of the others is compared.
    QList<QByteArray> names = entry.headerNames();
    names.removeAll("Host");
    return names;
}

// The connection each logged request came on, oldest first, optionally only
// requests whose path starts with `pathPrefix`.
QList<qint64> connectionsOfLog(DevServer &server, const QString &pathPrefix = QString())
{
    QByteArray answer;
    QList<qint64> numbers;
    // When the hook fails the list stays empty, so the size checks of the callers fail instead of
    // indexing into missing entries.
    if (!server.hook("GET", QStringLiteral("_dev/log"), QByteArray(), &answer))
        return numbers;
    for (const QJsonValue entry : QJsonDocument::fromJson(answer).object().value(QLatin1String("entries")).toArray()) {
        const QJsonObject o = entry.toObject();
        // The target includes the query, and the default empty prefix matches every entry. A
        // missing connection number reads as 0, which is why some tests first check that a number
        // is above 0.
        if (o.value(QLatin1String("target")).toString().startsWith(pathPrefix))
            numbers << o.value(QLatin1String("connection")).toVariant().toLongLong();
    }
    return numbers;
}

QString avatarUrl()
{
    // Written without a leading slash on purpose: pictureIsFetchedOnce() puts one in front and
    // expects the same cached picture.
    return QStringLiteral("stg/v1/avatars/10001/?type=1&card=0");
}

quint32 crc32(const QByteArray &data)
{
    // The CRC-32 that a gzip trailer needs, computed bit by bit. The register starts with all bits
    // set and is inverted at the end, so empty input gives 0.
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // The cast keeps a byte such as 0x89 from being sign-extended to 0xffffff89, which would
        // spoil the upper bits where char is signed.
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit and needs no branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A gzip member around the deflate stream that qCompress makes (its zlib
// wrapper: 4-byte length, 2-byte header, 4-byte checksum at the end).
QByteArray gzip(const QByteArray &plain)
{
    // The first 4 bytes are the length that Qt puts in front and are not part of the zlib stream.
    const QByteArray zlib = qCompress(plain).mid(4);
    // The header contains zero bytes, so its length of 10 has to be given.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Leaves out the 2 header bytes and the 4 checksum bytes of the zlib wrapper. Of a 50-byte
    // stream, 44 bytes from offset 2 remain.
    out += zlib.mid(2, zlib.size() - 6);
    // Appends the lowest byte first, as gzip requires: 0x01020304 becomes 04 03 02 01.
    const auto appendLe = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xff);
    };
    // The trailer holds the checksum and then the length, both of the plain data and not of the
    // packed bytes.
    appendLe(crc32(plain));
    appendLe(quint32(plain.size()));
    return out;
}

// Takes one request on a loopback port, keeps its bytes as they arrived and
// answers an empty JSON map: what a multipart body looks like on the wire,
// before any server has parsed it.
class RequestCapture final {
public:
    RequestCapture()
    {
        // The socket is bound and listening before the constructor returns, so a client may
        // connect at once. From then on one request has to come in: accept() has no time limit,
        // and both request() and the destructor wait for the thread.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port field is zero, so the system picks a free port and getsockname() reads it back.
        // If any step fails, no thread starts and port() stays 0, which the user of the class has
        // to check.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serveOne(); });
    }
    ~RequestCapture()
    {
        // The thread must be finished before the listening socket is closed, as it may still be
        // waiting in accept() on it.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    [[nodiscard]] quint16 port() const { return m_port; }
    // After the request was answered.
    [[nodiscard]] QByteArray request()
    {
        // Joining ensures that the request is complete and lets m_request be read without a lock.
        // A second call finds nothing to join and returns the same bytes.
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

private:
    void serveOne()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        // Limits each recv() to 5 seconds, so a client that stops in the middle of its body cannot
        // hold the thread for good.
        timeval limit{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        // -1 means that the full length is not known yet, and the loop reads on until the headers
        // have told it.
        qsizetype expected = -1;
        while (expected < 0 || m_request.size() < expected) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            // Zero is a closed connection, a negative value an error or the time limit. What
            // arrived so far is kept and still gets an answer.
            if (got <= 0)
                break;
            m_request.append(buffer, int(got));
            // The search runs over all bytes received so far, because the headers may be split
            // over several reads.
            const int headerEnd = m_request.indexOf("\r\n\r\n");
            const QRegularExpressionMatch length =
                QRegularExpression(QStringLiteral("(?i)content-length: *(\\d+)")).match(QString::fromLatin1(m_request));
            // The total is the offset of the blank line, its 4 bytes and the announced body.
            // Headers ending at offset 200 with a Content-Length of 300 make 504 bytes. It is set
            // once, after the end of the headers has been seen.
            if (expected < 0 && headerEnd >= 0 && length.hasMatch())
                expected = headerEnd + 4 + length.captured(1).toLongLong();
        }
        // sizeof answer counts the closing zero byte, so one less is sent. MSG_NOSIGNAL turns a
        // client that has already gone into an error return instead of a signal that would end the
        // process.
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\n{}";
        (void)::send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
        ::close(connection);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Filled by the thread alone and read by others only after the join in request().
    QByteArray m_request;
};

} // namespace

class TestQvHttpService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sendsDefaultHeadersInOrder();
    void sendsJsonHeadersInOrder();
    void callerSidReplacesGeneratedOne();
    void cookieOnlyAfterSignIn();
    void bodiesAreOurJsonText();
    void deleteJsonHasNoJsonContentType();
    void answersAreDecompressed_data();
    void answersAreDecompressed();
    void queryIsReencodedOnTheWire_data();
    void queryIsReencodedOnTheWire();
    void badQueryIsNeverSent();
    void uploadsMultipart();
    void multipartFileNamesStayInsideTheirQuotes();
    void plainHttpNeverGoesThroughAProxy();
    void pictureIsFetchedOnce();
    void concurrentPictureFetchesReachServerOnce();
    void errorPagesAreNotCached();
    void statusCodeIsNotLookedAt();

    void serviceDown();
    void slowAnswerPastTheLimit();
    void stalledFileTransfer();
    void nonJsonBody();
    void nestedAnswerFailsLikeNonJson();
    void droppedConnection();
    void httpsWithTestCa();

    void requestsInARowReuseOneConnection();
    void concurrentRequestsReuseConnections();
    void changeOnADroppedConnectionIsSentOnce_data();
    void changeOnADroppedConnectionIsSentOnce();
    void getOnADroppedKeptConnectionIsSentAgainOnce();
    void deadlineIsToldApartFromOtherFailures_data();
    void deadlineIsToldApartFromOtherFailures();

private:
    void pointAt(const DevServer &server);
    // Shared by most tests, so init() clears its faults and its log. Connections that the client
    // keeps open can live on from one test to the next; tests that count connections from the
    // first request on start a service of their own.
    DevServer m_server;
    // Every picture test opens its store in a subdirectory of its own, so no picture stored by one
    // can answer another.
    QTemporaryDir m_dir;
};

void TestQvHttpService::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
}

void TestQvHttpService::pointAt(const DevServer &server)
{
    // The reset removes any session, user id or CA file that an earlier test left, so it has to
    // come before the new values. DEV_ENV then sends relative addresses to the given server, while
    // QV_SERVER names a host that these tests do not contact.
    globalconst().resetToBuiltins();
    globalconst().set(QStringLiteral("PLATFORM_CODE"), QStringLiteral("QVPC"));
    globalconst().set(QStringLiteral("QV_SERVER"), QStringLiteral("https://svc.example/"));
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), server.baseUrl());
    globalconst().set(QStringLiteral("DEV_ENV"), true);
}

void TestQvHttpService::init()
{
    // Everything set here is process-wide and would leak from one test or row into the next. With
    // no cache installed, get_pic() goes to the service each time unless a test calls
    // init_cache().
    pointAt(m_server);
    CQvHttp::setLimits(QvHttpLimits());
    PictureCache::install(nullptr);
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
}

void TestQvHttpService::cleanupTestCase()
{
    // init() does not run after the last test, so the limits, the cache and the constants are put
    // back here.
    CQvHttp::setLimits(QvHttpLimits());
    PictureCache::install(nullptr);
    globalconst().resetToBuiltins();
}

void TestQvHttpService::sendsDefaultHeadersInOrder()
{
    (void)CQvHttp::get(QStringLiteral("/sso/v1/cversions"));
    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 1);
    const RequestLogEntry &entry = log.first();
    QCOMPARE(entry.method, QByteArray("GET"));
    QCOMPARE(entry.target, QByteArray("/sso/v1/cversions"));
    // Host stands first on the wire, followed by the client's own headers in the order that
    // requestHeaders() builds them.
    QCOMPARE(entry.headerNames(),
             QList<QByteArray>({"Host", "User-Agent", "Accept-Encoding", "Accept", "Connection", "Sid"}));
    QCOMPARE(entry.header("User-Agent"), CQvHttp::userAgent().toUtf8());
    QCOMPARE(entry.header("Accept-Encoding"), QByteArray("gzip, deflate"));
    QCOMPARE(entry.header("Accept"), QByteArray("*/*"));
    QCOMPARE(entry.header("Connection"), QByteArray("keep-alive"));
    QVERIFY(QRegularExpression(QStringLiteral("^QVPC\\d{20}$")).match(QString::fromUtf8(entry.header("Sid"))).hasMatch());
}

void TestQvHttpService::sendsJsonHeadersInOrder()
{
    // The service runs on a 127.x address with DEV_ENV set, the one case in which the client sends
    // the userid header.
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
    (void)CQvHttp::get_json(QStringLiteral("sso/v1/users/10001"));
    (void)CQvHttp::post_json(QStringLiteral("mtc/v1/reservations"), Json::object({{"a", 1}}));
    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 2);
    // A GET through get_json() carries the JSON Content-Type although it has no body. The POST
    // differs only by the Content-Length at the end.
    QCOMPARE(namesWithoutHost(log.at(0)),
             QList<QByteArray>({"User-Agent", "Accept-Encoding", "Accept", "Connection", "Sid", "userid", "Content-Type"}));
    QCOMPARE(namesWithoutHost(log.at(1)), QList<QByteArray>({"User-Agent", "Accept-Encoding", "Accept", "Connection",
                                                             "Sid", "userid", "Content-Type", "Content-Length"}));
    for (const RequestLogEntry &entry : log) {
        QCOMPARE(entry.header("Accept"), QByteArray("application/json, application/*+json"));
        QCOMPARE(entry.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
        QCOMPARE(entry.header("userid"), QByteArray(DevServer::kDemoUserId));
    }
}

void TestQvHttpService::callerSidReplacesGeneratedOne()
{
    (void)CQvHttp::get_json(QStringLiteral("mtc/v1/conferences"), {{"sid", "00000000000000000042"}});
    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 1);
    // The caller wrote "sid" and the count asks for "Sid". One match means that the generated id
    // was replaced and not sent next to the caller's.
    QCOMPARE(log.first().headerCount("Sid"), 1);
    QCOMPARE(log.first().header("sid"), QByteArray("00000000000000000042"));
    // The caller's header takes the place of the generated one.
    QCOMPARE(namesWithoutHost(log.first()).at(4), QByteArray("sid"));
}

void TestQvHttpService::cookieOnlyAfterSignIn()
{
    // The login sends the MD5 digest of the password as hex text, never the password itself.
    const QString password = QString::fromLatin1(
        QCryptographicHash::hash(DevServer::kDemoPassword, QCryptographicHash::Md5).toHex());
    const Json answer = CQvHttp::put_json(QStringLiteral("sso/v1/users/login"),
                                          Json::object({{"utel", DevServer::kDemoUtel},
                                                        {"password", password.toStdString()},
                                                        {"cversion", "1.0.0"},
                                                        {"machineid", "test-machine"}}));
    QCOMPARE(resultCode(answer), qint64(0));
    const QString session = memberText(firstRecord(answer), "sessionid");
    QVERIFY(!session.isEmpty());
    // In this test it is this line that makes the client signed in: cookies are built from the
    // constant, and the login request went out before it was set.
    globalconst().set(QStringLiteral("CURRENT_USER_SESSIONID"), session);

    // Signed in by the cookie alone: no user id is known to the client here.
    const Json me = CQvHttp::get_json(QStringLiteral("sso/v1/users/10001"));
    QCOMPARE(resultCode(me), qint64(0));
    QCOMPARE(recordId(firstRecord(me)), QStringLiteral("10001"));

    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 2);
    // A null value means that the header was absent, which an empty one would not show.
    QVERIFY(log.at(0).header("Cookie").isNull());
    // The second request carries the session exactly once, so the cookie is neither doubled nor
    // left out.
    QCOMPARE(log.at(1).headerCount("Cookie"), 1);
    QCOMPARE(log.at(1).header("Cookie"), QByteArray("sessionid=") + session.toUtf8());
    QCOMPARE(namesWithoutHost(log.at(1)).indexOf("Cookie"), 4); // after Connection, before Sid
}

void TestQvHttpService::bodiesAreOurJsonText()
{
    // The ordered JSON type keeps members in insertion order, so the body can be compared as exact
    // text below.
    Json body = Json::object();
    body["title"] = u8"周会";
    // Larger than 2 to the power 53, so passing through a double would change its last digits.
    body["id"] = 1311768467294899695LL;
    body["list"] = Json::array({nullptr, true});
    (void)CQvHttp::put_json(QStringLiteral("mtc/v1/reservations"), body);
    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().method, QByteArray("PUT"));
    QCOMPARE(log.first().body, QByteArray(R"({"title": "\u5468\u4f1a", "id": 1311768467294899695, "list": [null, true]})"));
}

void TestQvHttpService::deleteJsonHasNoJsonContentType()
{
    (void)CQvHttp::delete_json(QStringLiteral("mtc/v1/reservations/77"), Json::object({{"ids", {1, 2}}}));
    (void)CQvHttp::delete_json(QStringLiteral("mtc/v1/reservations/78"));
    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).method, QByteArray("DELETE"));
    // A DELETE may carry a JSON body, yet the checks below show that it goes out with the plain
    // default headers and not the JSON ones.
    QCOMPARE(log.at(0).body, QByteArray(R"({"ids": [1, 2]})"));
    QVERIFY(log.at(0).header("Content-Type").isNull());
    QCOMPARE(log.at(0).header("Accept"), QByteArray("*/*"));
    QVERIFY(log.at(1).body.isEmpty());
    // Without a body the length may be left out or be zero; both tell the service the same.
    QVERIFY(log.at(1).header("Content-Length").isNull() || log.at(1).header("Content-Length") == "0");
}

void TestQvHttpService::answersAreDecompressed_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("gzip") << QByteArray("gzip");
    QTest::newRow("deflate") << QByteArray("deflate");
}

// The development service answers uncompressed, so a one-shot local server
// answers here; the blocking call runs on a worker while this thread serves.
void TestQvHttpService::answersAreDecompressed()
{
    QFETCH(QByteArray, encoding);
    const QByteArray plain = R"({"result": 0, "data": [{"id": 1311768467294899695, "name": "x"}]})";
    // The "deflate" content coding is a zlib stream, which is what qCompress() produces once Qt's
    // 4-byte length is cut off. For gzip the same compressed data needs the other wrapper.
    const QByteArray packed = encoding == "gzip" ? gzip(plain) : qCompress(plain).mid(4);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    // The handlers run in this thread's event loop, which turns only while the wait further down
    // processes events.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        // The socket pointer is captured by value because it is local to the outer handler. The
        // other captures are locals of the test function and outlive both handlers.
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            request += socket->readAll();
            // A request may arrive in pieces, so the answer waits for the blank line that ends the
            // headers.
            if (!request.contains("\r\n\r\n"))
                return;
            // The announced length is that of the packed bytes, as these are what travels.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: " + encoding
                          + "\r\nContent-Length: " + QByteArray::number(packed.size())
                          + "\r\nConnection: close\r\n\r\n" + packed);
            socket->disconnectFromHost();
        });
    });

    std::atomic<bool> done{false};
    Json answer;
    // An exception leaving the thread would end the process, so it is dropped here. The answer
    // then stays null and the comparison below fails.
    std::thread worker([&] {
        try {
            answer = CQvHttp::get_json(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()));
        } catch (const std::exception &) {
        }
        // Set on both paths, after the answer is in place, so the wait ends early even when the
        // call failed.
        done = true;
    });
    // Joining straight away would hang: the worker waits for an answer that only this thread's
    // event loop can give.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
    worker.join();
    // The client has to announce both codings, since a server may compress only what it was
    // offered.
    QVERIFY(request.contains("\r\nAccept-Encoding: gzip, deflate\r\n"));
    QCOMPARE(answer, Json::parse(plain.toStdString()));
    // The id is too large for a double, so this also shows that it came through as an exact
    // integer.
    QCOMPARE(recordId(firstRecord(answer)), QStringLiteral("1311768467294899695"));
}

void TestQvHttpService::queryIsReencodedOnTheWire_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("target");
    // These rows repeat cases that are also checked on my_url_encode() alone and show that the
    // encoded text reaches the service unchanged, with libcurl encoding nothing a second time.
    QTest::newRow("version check")
        << R"(sso/v1/cversions?filter={"and":[{"costype": "31"}]}&sort=-createdat&nopage=Y)"
        << QByteArray("/sso/v1/cversions?filter=%7B%22and%22%3A%5B%7B%22costype%22%3A+%2231%22%7D%5D%7D"
                      "&sort=-createdat&nopage=Y");
    QTest::newRow("plus") << "grp/v1/friends?sort=+name" << QByteArray("/grp/v1/friends?sort=%2Bname");
    QTest::newRow("percent") << "grp/v1/friends?v=%20" << QByteArray("/grp/v1/friends?v=%2520");
    QTest::newRow("repeated key") << "grp/v1/friends?a=1&a=2" << QByteArray("/grp/v1/friends?a=2");
    QTest::newRow("trailing question mark") << "grp/v1/friends?" << QByteArray("/grp/v1/friends");
    // Three leading slashes shrink to one, and the space in the value becomes a plus.
    QTest::newRow("full url, many slashes") << "///grp/v1/friends?x=y z" << QByteArray("/grp/v1/friends?x=y+z");
}

void TestQvHttpService::queryIsReencodedOnTheWire()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, target);
    (void)CQvHttp::get(url);
    const auto log = m_server.requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().target, target);
}

void TestQvHttpService::badQueryIsNeverSent()
{
    // The three calls cover an empty piece, a second equals sign and a piece without one, over
    // three entry points. The empty log shows that the refusal came before sending.
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_json(QStringLiteral("grp/v1/friends?a=1&&b=2")), QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::post_json(QStringLiteral("grp/v1/friends?a=b=c"), Json::object()),
                             QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_pic(QStringLiteral("stg/v1/avatars/1/?card")), QvHttpError);
    QVERIFY(m_server.requestLog().isEmpty());
}

void TestQvHttpService::uploadsMultipart()
{
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
    // A real picture from another avatar, whose path does not match the prefix counted further
    // down.
    const QByteArray picture = CQvHttp::get_file(QStringLiteral("stg/v1/avatars/555/?type=1&card=0"));
    QVERIFY(picture.startsWith("\x89PNG"));
    // Adds a zero byte, a line break and two dashes, the bytes most likely to be cut off or taken
    // for a multipart boundary. The length of 20 is needed because of the zero.
    const QByteArray changed = picture + QByteArray("trailing bytes \0\r\n--", 20);

    // Mixes text, a number and a null among the fields, and gives the file a name with a quote and
    // a line break. The upload must still be accepted.
    const Json answer = CQvHttp::post_file(avatarUrl(), Json::object({{"note", "x"}, {"size", 12}, {"skip", nullptr}}),
                                           std::nullopt, {},
                                           {{QStringLiteral("files"), HttpFilePart{QStringLiteral("a\"b\r\nc.png"), changed}}});
    QCOMPARE(resultCode(answer), qint64(0));
    // Reading the avatar back shows that the uploaded bytes arrived unchanged, including those
    // after the zero.
    QCOMPARE(CQvHttp::get_file(avatarUrl()), changed);

    // The same with a bare byte stream.
    const Json again = CQvHttp::post_file(avatarUrl(), Json(), picture);
    QCOMPARE(resultCode(again), qint64(0));
    QCOMPARE(CQvHttp::get_file(avatarUrl()), picture);

    const auto uploads = m_server.requestLog("/stg/v1/avatars/10001");
    // Two uploads and two downloads of avatar 10001, in turn.
    QCOMPARE(uploads.size(), 4);
    QCOMPARE(uploads.at(0).method, QByteArray("POST"));
    QVERIFY(uploads.at(0).header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(uploads.at(0).header("userid"), QByteArray(DevServer::kDemoUserId));
}

void TestQvHttpService::multipartFileNamesStayInsideTheirQuotes()
{
    RequestCapture capture;
    // Port 0 means that the capture could not listen. Then there is no thread either, and
    // request() would have nothing to give.
    QVERIFY(capture.port() != 0);
    try {
        (void)CQvHttp::post_file(
            QStringLiteral("http://127.0.0.1:%1/upload").arg(capture.port()), Json(), std::nullopt, {},
            {{QStringLiteral("files"), HttpFilePart{QStringLiteral("back\\"), QByteArray("x")}},
             {QStringLiteral("more"), HttpFilePart{QStringLiteral("a\"b\r\nc\\\".png"), QByteArray("y")}}});
    } catch (const QvHttpError &error) {
        QFAIL(error.what());
    }
    // Returns the raw bytes, headers included, once the answer has gone out. A parsing server
    // would hide the quoting that is checked here.
    const QByteArray body = capture.request();
    // An unencoded backslash at the end could be read as escaping the closing quote, so that the
    // name ran on into the next header.
    QVERIFY2(body.contains("name=\"files\"; filename=\"back%5C\"\r\n"), body.constData());
    // The quote, the line break and the backslash become %22, %0D%0A and %5C. Left as they are,
    // the line break would begin a new header line inside the part.
    QVERIFY2(body.contains("name=\"more\"; filename=\"a%22b%0D%0Ac%5C%22.png\"\r\n"), body.constData());
}

void TestQvHttpService::plainHttpNeverGoesThroughAProxy()
{
    // A proxy that accepts connections and never answers.
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
    // libcurl reads these names, some of them in both letter cases. They are all cleared first, so
    // that a no_proxy from outside cannot exempt the loopback address and make the test pass for
    // the wrong reason.
    const QByteArray names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    // The optional tells a variable that was unset from one that was set but empty, so that each
    // goes back to exactly what it was.
    QList<QPair<QByteArray, std::optional<QByteArray>>> saved;
    for (const QByteArray &name : names)
        saved.append({name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                         : std::nullopt});
    const auto restoreEnvironment = [&] {
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    };
    // A failed check returns early from the function, and the guard then still restores the
    // environment for the tests that follow.
    auto restore = qScopeGuard(restoreEnvironment);
    for (const QByteArray &name : names)
        qunsetenv(name.constData());
    qputenv("http_proxy", proxyUrl);
    qputenv("all_proxy", proxyUrl);
    // Short limits, so that a request which did go to the silent proxy fails within seconds
    // instead of hanging.
    CQvHttp::setLimits(QvHttpLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(3000), std::chrono::seconds(3)});
    // With a session set, a request sent through the proxy would show it the cookie in plain text.
    globalconst().set(QStringLiteral("CURRENT_USER_SESSIONID"), QStringLiteral("s3cr3t"));

    const Json answer = CQvHttp::get_json(QStringLiteral("sso/v1/cversions"));
    QVERIFY(answer.is_object());
    // The test's own look at the log must not go to the proxy either.
    restore.dismiss();
    // The guard has been dismissed just before, so the variables are put back once, here, and not
    // again at the end.
    restoreEnvironment();
    QCOMPARE(m_server.requestLog("/sso/v1/cversions").size(), 1);
    // A wait of 0 only looks for a connection that has already arrived, and there must be none.
    QVERIFY(!proxy.waitForNewConnection(0));
}

void TestQvHttpService::pictureIsFetchedOnce()
{
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(m_dir.filePath(QStringLiteral("once/qvpic"))));
    // The first call goes to the service and fills the store; the later get_pic() calls must be
    // answered from there.
    const QByteArray first = CQvHttp::get_pic(avatarUrl());
    QVERIFY(first.startsWith("\x89PNG"));

    // The picture changes on the server; the cache keeps answering the first one.
    const QByteArray changed = first + "changed";
    QCOMPARE(resultCode(CQvHttp::post_file(avatarUrl(), Json(), changed)), qint64(0));
    QCOMPARE(CQvHttp::get_pic(avatarUrl()), first);
    // The key is the completed address, so the spelling with a leading slash finds the same entry.
    QCOMPARE(CQvHttp::get_pic(QLatin1Char('/') + avatarUrl()), first); // same full URL
    QCOMPARE(CQvHttp::get_file(avatarUrl()), changed);                    // no cache there

    const auto gets = m_server.requestLog("/stg/v1/avatars/10001");
    int fetched = 0;
    // The upload is logged under the same path, so only the GETs are counted.
    for (const auto &entry : gets)
        fetched += entry.method == "GET" ? 1 : 0;
    QCOMPARE(fetched, 2); // the first get_pic and the get_file

    // The store survives a new installation of the cache (a new run).
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(m_dir.filePath(QStringLiteral("once/qvpic"))));
    // With the log emptied after reinstalling the cache over the same file, any entry would mean
    // that the stored picture was not used.
    QVERIFY(m_server.clearLog());
    QCOMPARE(CQvHttp::get_pic(avatarUrl()), first);
    QVERIFY(m_server.requestLog().isEmpty());
}

void TestQvHttpService::concurrentPictureFetchesReachServerOnce()
{
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(m_dir.filePath(QStringLiteral("concurrent/qvpic"))));
    // Slow enough that every thread asks while the first fetch is under way.
    QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/avatars/777"), DevServerFault{300, 0, {}, false, {}, 0}));
    constexpr int kThreads = 4;
    // Sized before the threads start, so each one writes to a slot of its own and the vector never
    // moves its elements. No lock is needed.
    std::vector<QByteArray> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&results, i] {
            // An exception must not leave the thread. A failed fetch leaves an empty result, which
            // the PNG check below rejects.
            try {
                results[i] = CQvHttp::get_pic(QStringLiteral("stg/v1/avatars/777/?type=1&card=0"));
            } catch (const std::exception &) {
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (const QByteArray &result : results) {
        QVERIFY(result.startsWith("\x89PNG"));
        QCOMPARE(result, results.front());
    }
    // All four callers got the picture while the service saw one request, so the other three
    // waited for the first and then read the cache.
    QCOMPARE(m_server.requestLog("/stg/v1/avatars/777").size(), 1);
}

void TestQvHttpService::errorPagesAreNotCached()
{
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(m_dir.filePath(QStringLiteral("errors/qvpic"))));
    // The final 1 limits the fault to one request, so the second get_pic() below reaches the real
    // picture.
    QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/avatars/888"),
                              DevServerFault{0, 502, "<html>bad gateway</html>", false, {}, 1}));
    const QString url = QStringLiteral("stg/v1/avatars/888/?type=1&card=0");
    // The caller is handed the error page as it came. It only must not be stored, or every later
    // call would show it.
    QCOMPARE(CQvHttp::get_pic(url), QByteArray("<html>bad gateway</html>"));
    const QByteArray picture = CQvHttp::get_pic(url);
    QVERIFY(picture.startsWith("\x89PNG"));
    QCOMPARE(CQvHttp::get_pic(url), picture);
    // Two requests for three calls: the error page, the picture, and then a hit in the cache.
    QCOMPARE(m_server.requestLog("/stg/v1/avatars/888").size(), 2);
}

void TestQvHttpService::statusCodeIsNotLookedAt()
{
    const HttpResponse missing = CQvHttp::get(QStringLiteral("no/such/resource"));
    // An error status comes back as an ordinary response and does not throw. In the JSON calls the
    // failure shows only in the envelope, which callers have to test themselves.
    QCOMPARE(missing.status, 404L);
    const Json envelope = CQvHttp::get_json(QStringLiteral("no/such/resource"));
    QVERIFY(!isSuccess(envelope));
}

void TestQvHttpService::serviceDown()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read before close(), after which the probe no longer knows its port. Nothing listens there
    // afterwards, so connections are refused at once.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    // A plain query, a change and a file transfer all report the failed connection by the same
    // exception type.
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_json(QStringLiteral("sso/v1/users/1")), QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::post_json(QStringLiteral("sso/v1/users"), Json::object()), QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_file(QStringLiteral("stg/v1/files/1")), QvHttpError);
}

void TestQvHttpService::slowAnswerPastTheLimit()
{
    QvHttpLimits limits;
    // Far below the 3 seconds that the faulty answer takes, so the limit ends the call and not the
    // arrival of the answer.
    limits.total = std::chrono::milliseconds(300);
    CQvHttp::setLimits(limits);
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1/friends"), DevServerFault{3000, 0, {}, false, {}, 1}));
    try {
        (void)CQvHttp::get_json(QStringLiteral("grp/v1/friends"));
        QFAIL("a slow answer was waited for");
    } catch (const QvHttpError &e) {
        // The text has to say that time ran out, so that this failure can be told from a refused
        // or dropped connection.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("timed out")), e.what());
    }
    // The next call is unaffected.
    CQvHttp::setLimits(QvHttpLimits());
    // The fault was set for one request, so with the usual limits restored the same address
    // answers normally.
    QVERIFY(CQvHttp::get_json(QStringLiteral("grp/v1/friends")).is_object());
}

void TestQvHttpService::stalledFileTransfer()
{
    QvHttpLimits limits;
    limits.total = std::chrono::milliseconds(100); // not used by file transfers
    // File transfers are bound by how long they may go without moving, not by their total length.
    // The 4 seconds of silence below exceed this 1 second.
    limits.stall = std::chrono::seconds(1);
    CQvHttp::setLimits(limits);
    QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/avatars/1"), DevServerFault{4000, 0, {}, false, {}, 1}));
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_file(QStringLiteral("stg/v1/avatars/1/")), QvHttpError);
    // A file transfer that keeps moving is not cut by the total limit of ordinary calls.
    QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/avatars/2"), DevServerFault{400, 0, {}, false, {}, 1}));
    // The answer starts after 400 ms, beyond the total of 100 ms but within the stall limit of 1
    // second.
    QVERIFY(CQvHttp::get_file(QStringLiteral("stg/v1/avatars/2/")).startsWith("\x89PNG"));
}

void TestQvHttpService::nonJsonBody()
{
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1"), DevServerFault{0, 500, "<html>oops</html>", false, {}, 0}));
    // get_json() and post_file() themselves throw when the body is not JSON, unlike the calls in
    // the loop below.
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_json(QStringLiteral("grp/v1/friends")), QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::post_file(QStringLiteral("grp/v1/files"), Json(), QByteArray("x")),
                             QvHttpError);
    // These hand the text back; reading the envelope from it fails.
    for (const Json &answer : {CQvHttp::post_json(QStringLiteral("grp/v1/friends"), Json::object()),
                               CQvHttp::put_json(QStringLiteral("grp/v1/friends"), Json::object()),
                               CQvHttp::delete_json(QStringLiteral("grp/v1/friends/1"))}) {
        // The text comes back as a JSON string. A caller that never looks at the result code would
        // not notice the failure, whereas resultCode() throws because there is no envelope.
        QCOMPARE(answer, Json("<html>oops</html>"));
        QVERIFY_EXCEPTION_THROWN((void)resultCode(answer), ServiceAnswerError);
    }
    QCOMPARE(CQvHttp::post(QStringLiteral("grp/v1/friends"), QByteArray("a")), QStringLiteral("<html>oops</html>"));
}

// An answer nested far past any real one is refused before the parser sees it
// (parsing it used to end the process), whatever the call.
void TestQvHttpService::nestedAnswerFailsLikeNonJson()
{
    const int depth = 100000;
    // Every bracket is closed, so the text is valid JSON and only its depth can be the reason for
    // the refusal.
    const QByteArray nested = "{\"result\":0,\"data\":" + QByteArray(depth, '[') + QByteArray(depth, ']')
                              + ",\"totalelements\":1}";
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1"), DevServerFault{0, 0, nested, false, {}, 0}));
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_json(QStringLiteral("grp/v1/friends")), QvHttpError);
    const Json posted = CQvHttp::post_json(QStringLiteral("grp/v1/friends"), Json::object());
    // As with a body that is not JSON, post_json() hands the raw text back and leaves the failure
    // to the reading of the envelope.
    QVERIFY(posted.is_string());
    QVERIFY_EXCEPTION_THROWN((void)resultCode(posted), ServiceAnswerError);

    // Nesting up to the limit still parses.
    const QByteArray deepButFine = "{\"result\":0,\"data\":" + QByteArray(200, '[') + QByteArray(200, ']')
                                   + ",\"totalelements\":1}";
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1"), DevServerFault{0, 0, deepButFine, false, {}, 0}));
    QCOMPARE(resultCode(CQvHttp::get_json(QStringLiteral("grp/v1/friends"))), 0);
}

void TestQvHttpService::droppedConnection()
{
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(m_dir.filePath(QStringLiteral("dropped/qvpic"))));
    // The prefix "/" matches every path and the final 0 repeats the fault without end, so the
    // second try of a GET is dropped as well.
    QVERIFY(m_server.setFault(QStringLiteral("/"), DevServerFault{0, 0, {}, true, {}, 0}));
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_json(QStringLiteral("grp/v1/friends")), QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::put_json(QStringLiteral("sso/v1/users/login"), Json::object()),
                             QvHttpError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_pic(avatarUrl()), QvHttpError);
    QVERIFY(m_server.clearFaults());
    // A fetch that failed must leave nothing behind, or the next call would be answered with it.
    QCOMPARE(PictureCache::installed()->count(), qint64(0));
    // Shows that the failed fetch also gave up its claim on the address: otherwise this call for
    // the same picture would wait.
    QVERIFY(CQvHttp::get_pic(avatarUrl()).startsWith("\x89PNG"));
}

void TestQvHttpService::httpsWithTestCa()
{
    DevServer secure;
    DevServer::Options options;
    options.https = true;
    QVERIFY2(secure.start(options), qPrintable(secure.errorString()));
    QVERIFY(secure.baseUrl().startsWith(QLatin1String("https://127.0.0.1:")));
    // Moves the client to the https service. The reset inside also makes sure that no CA file is
    // configured for the first attempt.
    pointAt(secure);

    try {
        (void)CQvHttp::get_json(QStringLiteral("sso/v1/cversions"));
        QFAIL("an unknown certificate was accepted");
    } catch (const QvHttpError &e) {
        // The message has to speak of the certificate, because a service that cannot be reached
        // would throw the same type.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("certificate"), Qt::CaseInsensitive), e.what());
    }
    // The connection ended before any request was sent, so the service has logged nothing.
    QVERIFY(secure.requestLog().isEmpty());

    // The new CA file takes effect on the next request of the same process. The certificate check
    // itself stays on.
    globalconst().set(QStringLiteral("QV_CA_BUNDLE"), DevServer::caFile());
    globalconst().set(QStringLiteral("CURRENT_USER_SESSIONID"), QStringLiteral("not-a-session"));
    QVERIFY(CQvHttp::get_json(QStringLiteral("sso/v1/cversions")).contains("result"));
    const auto log = secure.requestLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().header("Cookie"), QByteArray("sessionid=not-a-session"));
}

// A service of its own: no connection of an earlier test is waiting for it.
void TestQvHttpService::requestsInARowReuseOneConnection()
{
    DevServer fresh;
    QVERIFY2(fresh.start(), qPrintable(fresh.errorString()));
    pointAt(fresh);
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
    // Receives the download into a device and later serves as the body of the upload.
    QBuffer sink;
    QVERIFY(sink.open(QIODevice::WriteOnly));
    // GETs of every kind, as start-up and synchronisation send them.
    (void)CQvHttp::get(QStringLiteral("sso/v1/cversions"));
    (void)CQvHttp::get_json(QStringLiteral("sso/v1/users/10001"));
    (void)CQvHttp::get_file(avatarUrl());
    (void)CQvHttp::get_pic(avatarUrl());
    // A download into a device goes on a connection of its own, and so does
    // every change; the GET after a change keeps using its connection.
    (void)CQvHttp::get_to_device(avatarUrl(), sink);
    (void)CQvHttp::get_json(QStringLiteral("sso/v1/cversions"));
    (void)CQvHttp::post(QStringLiteral("sso/v1/cversions"), QByteArray("{}"));
    (void)CQvHttp::get_json(QStringLiteral("sso/v1/cversions"));
    (void)CQvHttp::put_json(QStringLiteral("sso/v1/users/login"), Json::object());
    (void)CQvHttp::delete_json(QStringLiteral("mtc/v1/reservations/78"));
    (void)CQvHttp::post_file(avatarUrl(), Json(), sink.data());
    (void)CQvHttp::get_json(QStringLiteral("sso/v1/cversions"));

    // Positions follow the calls above: 0 to 3 are the first GETs, 4 the download into the device,
    // 5 a GET, 6 the POST, 7 a GET, 8 to 10 the PUT, DELETE and upload, and 11 the last GET.
    const QList<qint64> connections = connectionsOfLog(fresh);
    QCOMPARE(connections.size(), 12);
    QVERIFY(connections.first() > 0);
    // Position 5 comes after the device download and still uses the first connection, so the
    // download neither took it over nor closed it.
    for (const int kept : {1, 2, 3, 5})
        QCOMPARE(connections.at(kept), connections.first());
    // Each of these must differ from all connections before it, not just from the one directly
    // before.
    for (const int own : {4, 6, 8, 9, 10}) {
        for (int earlier = 0; earlier < own; ++earlier)
            QVERIFY2(connections.at(own) != connections.at(earlier), qPrintable(QString::number(own)));
    }
    // The GET after the POST continues on the POST's connection, and the last GET on that of the
    // upload.
    QCOMPARE(connections.at(7), connections.at(6));
    QCOMPARE(connections.at(11), connections.at(10));
    QVERIFY(sink.data().startsWith("\x89PNG"));
}

// Threads sending at once each get an answer of their own, and the
// connections are still reused: never more of them than threads.
void TestQvHttpService::concurrentRequestsReuseConnections()
{
    DevServer fresh;
    QVERIFY2(fresh.start(), qPrintable(fresh.errorString()));
    pointAt(fresh);
    // Without reuse, 4 threads with 10 requests each would open 40 connections.
    constexpr int kThreads = 4, kEach = 10;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < kEach; ++i) {
                try {
                    // Each asks for its own record, so that crossed answers show.
                    const QString id = QString::number(10001 + (t + i) % 4);
                    // The user id goes along as a caller's header. The constant is shared by the
                    // whole process and could not differ between threads.
                    const Json answer = CQvHttp::get_json(QStringLiteral("sso/v1/users/") + id,
                                                          {{QStringLiteral("userid"), id}});
                    if (memberText(firstRecord(answer), "id") != id)
                        ++wrong;
                } catch (const std::exception &) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
    const QList<qint64> connections = connectionsOfLog(fresh);
    // Every request was logged exactly once, so none was sent again unnoticed.
    QCOMPARE(connections.size(), kThreads * kEach);
    const QSet<qint64> distinct(connections.begin(), connections.end());
    // Fewer connections than threads are fine, since one that is free may serve another thread.
    // More would mean that kept connections were not picked up again.
    QVERIFY2(distinct.size() <= kThreads, qPrintable(QString::number(distinct.size())));
}

void TestQvHttpService::changeOnADroppedConnectionIsSentOnce_data()
{
    QTest::addColumn<QString>("call");
    // The row names are also the keys of the map in the test, where at() throws for a name that is
    // missing. A new call has to be added in both places.
    for (const char *call : {"post", "post_json", "put_json", "put", "delete_json", "delete", "post_file",
                             "post_file_range"})
        QTest::newRow(call) << QString::fromLatin1(call);
}

// libcurl would send a request again after a kept connection closed without
// an answer; a change must reach the service once and fail.
void TestQvHttpService::changeOnADroppedConnectionIsSentOnce()
{
    QFETCH(QString, call);
    QTemporaryFile part;
    QVERIFY(part.open());
    part.write("0123456789");
    // The upload opens the file by its name, so the bytes have to leave this object's buffer
    // first.
    part.flush();
    const QString url = QStringLiteral("grp/v1/friends/5");
    // A kept connection is waiting when the change goes.
    QVERIFY(CQvHttp::get_json(QStringLiteral("sso/v1/cversions")).is_object());
    // The final 0 drops every matching request, so a second try would also fail, but it would show
    // as a second entry in the log.
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1/friends"), DevServerFault{0, 0, {}, true, {}, 0}));
    const std::map<QString, std::function<void()>> calls = {
        {"post", [&] { (void)CQvHttp::post(url, QByteArray("{}")); }},
        {"post_json", [&] { (void)CQvHttp::post_json(url, Json::object()); }},
        {"put_json", [&] { (void)CQvHttp::put_json(url, Json::object()); }},
        {"put", [&] { (void)CQvHttp::put(url, QByteArray("{}")); }},
        {"delete_json", [&] { (void)CQvHttp::delete_json(url, Json::object()); }},
        {"delete", [&] { (void)CQvHttp::delete_(url); }},
        {"post_file", [&] { (void)CQvHttp::post_file(url, Json(), QByteArray("x")); }},
        {"post_file_range",
         [&] { (void)CQvHttp::post_file_range(url, Json(), HttpFileRange{part.fileName(), 2, 5}); }},
    };
    QVERIFY_EXCEPTION_THROWN(calls.at(call)(), QvHttpError);
    // Both lists are read from one log, parted by path: the GET that left a connection waiting,
    // and the change.
    const QList<qint64> kept = connectionsOfLog(m_server, QStringLiteral("/sso/v1/cversions"));
    const QList<qint64> sent = connectionsOfLog(m_server, QStringLiteral("/grp/v1/friends"));
    // The raw count of arrivals is what matters here, because requestsMade() can count two
    // arrivals as one, as the GET test below shows.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(requestsMade(m_server, "/grp/v1/friends"), 1);
    QCOMPARE(kept.size(), 1);
    // libcurl repeats a request only when it went out on a reused connection. Sending a change on
    // a new one is what keeps it from going twice.
    QVERIFY(sent.first() != kept.first());
}

void TestQvHttpService::getOnADroppedKeptConnectionIsSentAgainOnce()
{
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
    QVERIFY(CQvHttp::get_json(QStringLiteral("sso/v1/cversions")).is_object());
    // value(0) gives 0 for an empty log, which the next line rejects.
    const qint64 kept = connectionsOfLog(m_server).value(0);
    QVERIFY(kept > 0);

    // Dropped once: the second try, on a new connection, is answered.
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1/friends"), DevServerFault{0, 0, {}, true, {}, 1}));
    QVERIFY(isSuccess(CQvHttp::get_json(QStringLiteral("grp/v1/friends"))));
    QList<qint64> arrivals = connectionsOfLog(m_server, QStringLiteral("/grp/v1/friends"));
    // The service saw the GET twice, first on the kept connection and then on a new one, while the
    // caller noticed nothing.
    QCOMPARE(arrivals.size(), 2);
    QCOMPARE(arrivals.at(0), kept);
    QVERIFY(arrivals.at(1) != kept);
    // Tests that count requests count this as one; two calls stay two.
    QCOMPARE(requestsMade(m_server, "/grp/v1/friends"), 1);
    QVERIFY(isSuccess(CQvHttp::get_json(QStringLiteral("grp/v1/friends"))));
    QCOMPARE(requestsMade(m_server, "/grp/v1/friends"), 2);

    // Dropped every time: one more try, never a third, and the call fails.
    QVERIFY(m_server.clearLog());
    // Leaves a kept connection for the next GET, as the second try happens only when the first
    // went out on a reused one.
    QVERIFY(CQvHttp::get_json(QStringLiteral("sso/v1/cversions")).is_object());
    QVERIFY(m_server.setFault(QStringLiteral("/grp/v1/friends"), DevServerFault{0, 0, {}, true, {}, 0}));
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get_json(QStringLiteral("grp/v1/friends")), QvHttpError);
    arrivals = connectionsOfLog(m_server, QStringLiteral("/grp/v1/friends"));
    QCOMPARE(arrivals.size(), 2);
    // The log was cleared, so its oldest entry is the request just before the fault, and its
    // connection is the one the first try must have used.
    QCOMPARE(arrivals.at(0), connectionsOfLog(m_server).value(0));
    QCOMPARE(requestsMade(m_server, "/grp/v1/friends"), 1);
}

void TestQvHttpService::deadlineIsToldApartFromOtherFailures_data()
{
    QTest::addColumn<int>("deadlineMs"); // from now
    QTest::addColumn<int>("totalMs");    // the ordinary limit
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<bool>("file");      // a file transfer, bound by the deadline but not the total
    QTest::addColumn<bool>("drop");      // else the answer comes late
    QTest::addColumn<bool>("reached");
    QTest::newRow("deadline ends a slow answer") << 300 << 30000 << 10000 << false << false << true;
    // The connect limit of 200 ms is shorter than the deadline of 400 ms. Connecting to the local
    // service is quick, so the slow answer must run until the deadline and be reported as such.
    QTest::newRow("deadline beyond the connect limit") << 400 << 30000 << 200 << false << false << true;
    // The total of 100 ms would come first for an ordinary call. A file transfer ignores it, so
    // the deadline at 300 ms has to end this one.
    QTest::newRow("deadline ends a slow file") << 300 << 100 << 10000 << true << false << true;
    QTest::newRow("deadline already passed") << -1 << 30000 << 10000 << false << false << true;
    // The order is reversed here: the ordinary limit of 300 ms strikes long before the 20 seconds
    // of the deadline, so the deadline must not be blamed.
    QTest::newRow("own limit ends it first") << 20000 << 300 << 10000 << false << false << false;
    QTest::newRow("dropped before the deadline") << 20000 << 30000 << 10000 << false << true << false;
}

// An operation bounded by a deadline learns whether the deadline ended its
// request, even when the clock still reads a moment before it.
void TestQvHttpService::deadlineIsToldApartFromOtherFailures()
{
    QFETCH(int, deadlineMs);
    QFETCH(int, totalMs);
    QFETCH(int, connectMs);
    QFETCH(bool, file);
    QFETCH(bool, drop);
    QFETCH(bool, reached);
    QvHttpLimits limits;
    limits.total = std::chrono::milliseconds(totalMs);
    limits.connect = std::chrono::milliseconds(connectMs);
    CQvHttp::setLimits(limits);
    // The late answer takes 3 seconds, longer than every limit that is meant to strike first. With
    // drop set, the connection closes without any delay.
    QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/avatars/3"), DevServerFault{drop ? 0 : 3000, 0, {}, drop, {}, 0}));
    {
        // Deadlines nest by scope. This distant one is in force around the inner one and comes
        // back into view when the inner one is destroyed.
        const QvHttpDeadline outer(QvHttpDeadline::Clock::now() + std::chrono::minutes(1));
        {
            const QvHttpDeadline limit(QvHttpDeadline::Clock::now() + std::chrono::milliseconds(deadlineMs));
            // Before the request, a deadline in the future must not count as reached. For the row
            // that starts in the past either answer is accepted here.
            QVERIFY(!QvHttpDeadline::reached() || deadlineMs < 0);
            try {
                if (file)
                    (void)CQvHttp::get_file(QStringLiteral("stg/v1/avatars/3/"));
                else
                    (void)CQvHttp::get(QStringLiteral("stg/v1/avatars/3/"));
                QFAIL("the request did not fail");
            } catch (const QvHttpError &e) {
                // Comparing with the expected flag checks both directions: the message names the
                // operation's time limit when the deadline struck and must not do so otherwise.
                QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("time limit of the operation")) == reached, e.what());
            }
            // Asked while the inner deadline is still in scope, since afterwards the answer would
            // concern the outer one.
            QCOMPARE(QvHttpDeadline::reached(), reached);
        }
        // The outer deadline, a minute away, was not what ended it.
        QVERIFY(!QvHttpDeadline::reached());
    }
    // With no deadline left in scope the answer is false, so nothing lingers for later requests of
    // this thread.
    QVERIFY(!QvHttpDeadline::reached());
    // A deadline that has already passed has to stop the call before anything is sent.
    if (deadlineMs < 0)
        QVERIFY(m_server.requestLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestQvHttpService)
#include "tst_qvhttp_service.moc"
