/*
 * Checks how CQvHttp prepares a request, without any service: encoding the query, completing a
 * relative address, building the header list, and refusing a target before anything is sent. A
 * last test opens libcurl at run time. The address, user and session all come from the
 * process-wide globalconst() table, so init() resets it before every test and data row, and each
 * test then sets only the values it is about. Expected header lists are compared in order, because
 * the order is part of what is promised.
 */
#include "base/globalconst.h"
#include "lib/curlcalls.h"
#include "lib/qvhttp.h"

#include <QtTest>

// Header lists print readably when a comparison fails.
namespace QTest {
// QCOMPARE calls this when two lists differ and later frees the result with delete[], hence
// qstrdup. A list holding A with value 1 prints as "A: 1 | ".
template <> char *toString(const HttpHeaders &headers)
{
    QByteArray text;
    for (const auto &[name, value] : headers)
        text += name.toUtf8() + ": " + value.toUtf8() + " | ";
    return qstrdup(text.constData());
}
} // namespace QTest

namespace {

// Keeps the order and the spelling of the names, so comparing the result checks both.
QStringList names(const HttpHeaders &headers)
{
    QStringList out;
    for (const auto &header : headers)
        out << header.first;
    return out;
}

// Gives the first match, whatever its letter case. A header that is absent and one with an empty
// value both come back as empty text, so tests that need presence look at names() instead.
QString valueOf(const HttpHeaders &headers, const QString &name)
{
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

} // namespace

class TestQvHttp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanupTestCase() { globalconst().resetToBuiltins(); }

    void reencodesQuery_data();
    void reencodesQuery();
    void refusesQueryPiecesWithoutOneEquals_data();
    void refusesQueryPiecesWithoutOneEquals();
    void completesUrls_data();
    void completesUrls();
    void defaultHeadersInOrder();
    void jsonAndCallerHeadersOverlayWithoutCase();
    void userIdHeaderRule_data();
    void userIdHeaderRule();
    void sessionGoesOnlyToServiceOrigin_data();
    void sessionGoesOnlyToServiceOrigin();
    void noRequestIdWithoutPlatformCode();
    void refusesUnsafeTargetsBeforeSending_data();
    void refusesUnsafeTargetsBeforeSending();
    void curlLibraryOpenedOrRefusedWithItsReason();
};

void TestQvHttp::init()
{
    // The reset comes first, as it also drops the DEV_ENV, session and user id that an earlier row
    // may have set. With DEV_ENV absent, relative addresses go to QV_SERVER; the development
    // address is set here but unused until a test turns it on.
    globalconst().resetToBuiltins();
    globalconst().set(QStringLiteral("PLATFORM_CODE"), QStringLiteral("QVPC"));
    globalconst().set(QStringLiteral("QV_SERVER"), QStringLiteral("https://svc.example/"));
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), QStringLiteral("http://127.0.0.1:8700/"));
}

void TestQvHttp::reencodesQuery_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("version check filter")
        << R"(sso/v1/cversions?filter={"and":[{"costype": "31"}]}&sort=-createdat&nopage=Y)"
        << "sso/v1/cversions?filter=%7B%22and%22%3A%5B%7B%22costype%22%3A+%2231%22%7D%5D%7D&sort=-createdat&nopage=Y";
    // A plus sign in the input is a literal plus and becomes %2B. In the output a plus stands for
    // a space, as the "utf-8 bytes and space" row shows.
    QTest::newRow("plus sign") << "p?sort=+name" << "p?sort=%2Bname";
    // The input counts as unencoded text, so the percent sign itself is encoded. A caller that
    // encodes a value first gets it encoded twice.
    QTest::newRow("percent is not decoded") << "p?v=%20" << "p?v=%2520";
    QTest::newRow("no query") << "https://svc.example/a/b" << "https://svc.example/a/b";
    // With nothing after the question mark, the mark is dropped as well.
    QTest::newRow("empty query") << "https://svc.example/a?" << "https://svc.example/a";
    QTest::newRow("repeated key keeps last value") << "p?a=1&a=2" << "p?a=2";
    // The query behaves like an ordered map: a=1, b=2, a=3 leaves a in first place with the value
    // 3.
    QTest::newRow("repeated key keeps first place") << "p?a=1&b=2&a=3" << "p?a=3&b=2";
    // Everything from the second question mark on is lost, including the "&c=3" that would have
    // been a valid piece.
    QTest::newRow("second question mark drops the rest") << "p?a=1?b=2&c=3" << "p?a=1";
    QTest::newRow("utf-8 bytes and space") << QString::fromUtf8(u8"p?name=张 三") << "p?name=%E5%BC%A0+%E4%B8%89";
    QTest::newRow("unreserved stay") << "p?k_1.x-y~=A-z_0.9~" << "p?k_1.x-y~=A-z_0.9~";
    QTest::newRow("keys encoded too") << "p?a b/c=1" << "p?a+b%2Fc=1";
    // An empty key or value is allowed as long as the piece has exactly one equals sign.
    QTest::newRow("empty value and key") << "p?a=&=b" << "p?a=&=b";
}

void TestQvHttp::reencodesQuery()
{
    QFETCH(QString, url);
    QFETCH(QString, encoded);
    QCOMPARE(CQvHttp::my_url_encode(url), encoded);
}

void TestQvHttp::refusesQueryPiecesWithoutOneEquals_data()
{
    QTest::addColumn<QString>("url");
    // Splitting at the ampersands gives "a=1", an empty piece and "b=2". The empty piece has no
    // equals sign, so the whole address is refused instead of being mended. A trailing ampersand
    // fails for the same reason.
    QTest::newRow("empty piece") << "p?a=1&&b=2";
    QTest::newRow("no equals") << "p?flag";
    QTest::newRow("trailing ampersand") << "p?a=1&";
    // The piece is split before any JSON is understood, so the equals sign inside the value is the
    // second one and the address is refused.
    QTest::newRow("equals inside a value") << R"(p?filter={"and":[{"name":"a=b"}]})";
}

void TestQvHttp::refusesQueryPiecesWithoutOneEquals()
{
    QFETCH(QString, url);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::my_url_encode(url), QvHttpError);
}

void TestQvHttp::completesUrls_data()
{
    QTest::addColumn<QString>("devEnv"); // null: absent
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("full");
    QTest::newRow("leading slash") << QString() << "/mtc/v1/conferences" << "https://svc.example/mtc/v1/conferences";
    QTest::newRow("no slash") << QString() << "mtc/v1/conferences" << "https://svc.example/mtc/v1/conferences";
    // All leading slashes are removed before the base address, which ends in one, is put in front.
    QTest::newRow("several slashes") << QString() << "//mtc/v1/x" << "https://svc.example/mtc/v1/x";
    QTest::newRow("full https unchanged") << QString() << "https://other.example/a?b=1" << "https://other.example/a?b=1";
    QTest::newRow("dev env true") << "true" << "/sso/v1/users" << "http://127.0.0.1:8700/sso/v1/users";
    // DEV_ENV counts by being set and not by what it says: even "no" selects the development
    // address.
    QTest::newRow("dev env any text") << "no" << "sso/v1/users" << "http://127.0.0.1:8700/sso/v1/users";
    QTest::newRow("dev env, full url unchanged") << "1" << "https://svc.example/a" << "https://svc.example/a";
}

void TestQvHttp::completesUrls()
{
    QFETCH(QString, devEnv);
    QFETCH(QString, url);
    QFETCH(QString, full);
    // A null string means the constant stays absent, which is not the same as setting it to some
    // text.
    if (!devEnv.isNull())
        globalconst().set(QStringLiteral("DEV_ENV"), devEnv);
    QCOMPARE(CQvHttp::completeUrl(url), full);
}

void TestQvHttp::defaultHeadersInOrder()
{
    const QString url = QStringLiteral("https://svc.example/sso/v1/users");
    HttpHeaders headers = CQvHttp::requestHeaders(url, false);
    QCOMPARE(names(headers), QStringList({"User-Agent", "Accept-Encoding", "Accept", "Connection", "Sid"}));
    QVERIFY(CQvHttp::userAgent().startsWith(QLatin1String("libcurl/")));
    QCOMPARE(valueOf(headers, "User-Agent"), CQvHttp::userAgent());
    QCOMPARE(valueOf(headers, "Accept-Encoding"), QStringLiteral("gzip, deflate"));
    QCOMPARE(valueOf(headers, "Accept"), QStringLiteral("*/*"));
    QCOMPARE(valueOf(headers, "Connection"), QStringLiteral("keep-alive"));
    // The request id is the platform code followed by twenty digits. They differ between requests,
    // so only the form is checked.
    QVERIFY(QRegularExpression(QStringLiteral("^QVPC\\d{20}$")).match(valueOf(headers, "Sid")).hasMatch());

    // With a session set, Cookie takes its place between Connection and Sid. The JSON flag changes
    // the Accept value where it stands and adds Content-Type at the end.
    globalconst().set(QStringLiteral("CURRENT_USER_SESSIONID"), QStringLiteral("s3cr3t"));
    headers = CQvHttp::requestHeaders(url, true);
    QCOMPARE(names(headers),
             QStringList({"User-Agent", "Accept-Encoding", "Accept", "Connection", "Cookie", "Sid", "Content-Type"}));
    QCOMPARE(valueOf(headers, "Cookie"), QStringLiteral("sessionid=s3cr3t"));
    QCOMPARE(valueOf(headers, "Accept"), QStringLiteral("application/json, application/*+json"));
    QCOMPARE(valueOf(headers, "Content-Type"), QStringLiteral("application/json;charset=UTF-8"));
}

void TestQvHttp::jsonAndCallerHeadersOverlayWithoutCase()
{
    const HttpHeaders caller{{"sid", "MEETING00000000000000001"}, {"ACCEPT", "text/plain"}, {"X-Extra", "1"},
                             {"content-type", "application/octet-stream"}};
    const HttpHeaders headers = CQvHttp::requestHeaders(QStringLiteral("https://svc.example/mtc/v1/x"), true, caller);
    // A caller's header replaces the default of the same name regardless of letter case, keeping
    // the default's position but the caller's spelling. X-Extra matches no default and goes last.
    QCOMPARE(headers, HttpHeaders({{"User-Agent", CQvHttp::userAgent()},
                                   {"Accept-Encoding", "gzip, deflate"},
                                   {"ACCEPT", "text/plain"},
                                   {"Connection", "keep-alive"},
                                   {"sid", "MEETING00000000000000001"},
                                   {"content-type", "application/octet-stream"},
                                   {"X-Extra", "1"}}));

    // "B" first replaces "b" with 3, "a" replaces "A" with 4, and the final "b" replaces "B" with
    // 5. The places of the original two entries are kept throughout.
    QCOMPARE(CQvHttp::overlayHeaders({{"A", "1"}, {"b", "2"}}, {{"B", "3"}, {"a", "4"}, {"b", "5"}}),
             HttpHeaders({{"a", "4"}, {"b", "5"}}));
}

void TestQvHttp::userIdHeaderRule_data()
{
    QTest::addColumn<QString>("devServer");
    QTest::addColumn<bool>("devEnv");
    QTest::addColumn<QString>("userId"); // null: absent
    QTest::addColumn<bool>("sent");
    // The built-in development address must not make the real service see it.
    QTest::newRow("loopback dev server, production requests") << "http://127.0.0.1:8700/" << false << "88" << false;
    QTest::newRow("loopback dev server in use") << "http://127.0.0.1:8700/" << true << "88" << true;
    QTest::newRow("no user yet") << "http://127.0.0.1:8700/" << true << QString() << false;
    // Here the user id is set but empty, unlike the row above where it is absent. Neither may
    // produce a header.
    QTest::newRow("empty user id") << "http://127.0.0.1:8700/" << true << "" << false;
    QTest::newRow("dev server elsewhere") << "https://dev.example/" << true << "88" << false;
    // The rule looks for the address 127.x in the URL, and the name localhost does not count even
    // though it usually leads there.
    QTest::newRow("localhost is not 127") << "http://localhost:8700/" << true << "88" << false;
}

void TestQvHttp::userIdHeaderRule()
{
    QFETCH(QString, devServer);
    QFETCH(bool, devEnv);
    QFETCH(QString, userId);
    QFETCH(bool, sent);
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), devServer);
    if (devEnv)
        globalconst().set(QStringLiteral("DEV_ENV"), true);
    if (!userId.isNull())
        globalconst().set(QStringLiteral("CURRENT_USER_USERID"), userId);
    // The address goes through completeUrl() first, so DEV_ENV decides which server the headers
    // are built for, just as in a real request.
    const HttpHeaders headers = CQvHttp::requestHeaders(CQvHttp::completeUrl(QStringLiteral("sso/v1/users")), false);
    QCOMPARE(names(headers).contains(QStringLiteral("userid")), sent);
    if (sent) {
        QCOMPARE(names(headers).last(), QStringLiteral("userid"));
        QCOMPARE(valueOf(headers, "userid"), userId);
    }
}

void TestQvHttp::sessionGoesOnlyToServiceOrigin_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ours");
    QTest::newRow("service path") << "sso/v1/users" << true;
    // 443 is the default port of https, so naming it leaves the origin unchanged. An origin is
    // scheme, host and port together, and the rows below change one of them at a time.
    QTest::newRow("same origin, explicit port") << "https://svc.example:443/x" << true;
    QTest::newRow("host letter case") << "https://SVC.example/x" << true;
    QTest::newRow("other host") << "https://cdn.example/x.png" << false;
    QTest::newRow("other port") << "https://svc.example:8443/x" << false;
    QTest::newRow("other scheme") << "http://svc.example/x" << false;
    QTest::newRow("look-alike host") << "https://svc.example.evil.example/x" << false;
    // Everything before the @ is user info, so the host of this address is evil.example. A check
    // on how the text begins would take it for the service.
    QTest::newRow("user info trick") << "https://svc.example@evil.example/x" << false;
}

void TestQvHttp::sessionGoesOnlyToServiceOrigin()
{
    QFETCH(QString, url);
    QFETCH(bool, ours);
    globalconst().set(QStringLiteral("CURRENT_USER_SESSIONID"), QStringLiteral("s3cr3t"));
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QStringLiteral("88"));
    // The caller brings its own identity headers, spelled in another letter case. They must be
    // held back from other origins just like the ones the client adds.
    const HttpHeaders caller{{"UserId", "99"}, {"cookie", "sessionid=other"}};
    const QString full = CQvHttp::completeUrl(url);
    QCOMPARE(CQvHttp::isServiceOrigin(full), ours);

    const QStringList sent = names(CQvHttp::requestHeaders(full, false));
    QCOMPARE(sent.contains(QStringLiteral("Cookie")), ours);
    QVERIFY(!sent.contains(QStringLiteral("userid"))); // the real service is in use
    const QStringList withCaller = names(CQvHttp::requestHeaders(full, false, caller));
    // contains() minds letter case, so finding "cookie" also shows that the caller's header took
    // the place of the generated "Cookie".
    QCOMPARE(withCaller.contains(QStringLiteral("cookie")), ours);
    QCOMPARE(withCaller.contains(QStringLiteral("UserId")), ours);
}

void TestQvHttp::noRequestIdWithoutPlatformCode()
{
    // The removal lasts only until the next init(). Header building then has no prefix for the Sid
    // and must fail instead of sending a request without one.
    globalconst().remove(QStringLiteral("PLATFORM_CODE"));
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::requestHeaders(QStringLiteral("https://svc.example/"), false),
                             ConstMissingError);
    QVERIFY_EXCEPTION_THROWN((void)CQvHttp::get(QStringLiteral("http://127.0.0.1:1/x")), std::runtime_error);
}

void TestQvHttp::refusesUnsafeTargetsBeforeSending_data()
{
    // None of these addresses could answer; the point is the reason given.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");
    // Names under .invalid never resolve, so the row cannot reach a host even if the refusal
    // failed to come.
    QTest::newRow("plain http elsewhere") << "http://example.invalid/x" << "plain http";
    QTest::newRow("other protocol") << "httpx://127.0.0.1/x" << "only http and https";
    QTest::newRow("bad query") << "http://127.0.0.1:1/x?a=1&&b=2" << "exactly one";
    // The address itself is acceptable here. The test adds the bad header when it sees the word
    // "header" in the row name, so renaming this row would change what it checks.
    QTest::newRow("line break in header") << "http://127.0.0.1:1/x" << "header";
}

void TestQvHttp::refusesUnsafeTargetsBeforeSending()
{
    QFETCH(QString, url);
    QFETCH(QString, reason);
    const HttpHeaders headers = QByteArray(QTest::currentDataTag()).contains("header")
        ? HttpHeaders{{"X-Note", "a\r\nInjected: 1"}}
        : HttpHeaders{};
    try {
        (void)CQvHttp::get(url, headers);
        // QFAIL records the failure and returns; it does not throw, so the handler below cannot
        // swallow it.
        QFAIL("the request was sent");
    } catch (const QvHttpError &e) {
        // A failed connection is a QvHttpError too. Only the reason in the text shows that the
        // request was turned down and did not merely go unanswered.
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        // The message may name the problem but must not repeat the header's value.
        QVERIFY2(!QString::fromUtf8(e.what()).contains(QLatin1String("Injected")), e.what());
    }
}

void TestQvHttp::curlLibraryOpenedOrRefusedWithItsReason()
{
    // libcurl is opened at run time: one that cannot be opened, or a library
    // that is not libcurl, is refused with a reason that names it.
    const auto reason = [](const char *soname) {
        try {
            (void)openCurlLibrary(soname);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // Only the beginning is compared, because the rest of the message can differ between systems.
    QVERIFY(reason("libqv-no-such-curl.so.4").startsWith(QStringLiteral("cannot open libqv-no-such-curl.so.4")));
    // The maths library does open, so this reaches the second stage, where a needed function is
    // looked up and not found.
    QCOMPARE(reason("libm.so.6"), QStringLiteral("libm.so.6 lacks curl_global_init"));
    // The library the client opens has every call it binds.
    const CurlCalls &calls = curlCalls();
    // The pointers are filled in at run time. These three stand as samples, and the next line goes
    // through one of them to show that it leads to a working function.
    QVERIFY(calls.easy_perform && calls.url_cleanup && calls.version_info);
    QVERIFY(QString::fromLatin1(calls.version_info(CURLVERSION_NOW)->version).contains(QLatin1Char('.')));
}

QTEST_GUILESS_MAIN(TestQvHttp)
#include "tst_qvhttp.moc"
