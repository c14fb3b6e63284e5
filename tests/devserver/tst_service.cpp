// The running development service as a raw HTTP client sees it: sign-in,
// sessions, meetings, booking rules, the request log and injected faults.

#include "devserver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QtTest>

#include <curl/curl.h>

namespace {

// The outcome of one HTTP exchange. The defaults stand when nothing came back: a dropped or
// timed-out request keeps status 0 and an empty body, and only `code` tells what went wrong.
struct Reply
{
    CURLcode code = CURLE_OK;
    long status = 0;
    QByteArray body;
    QByteArray contentType;

    // A body that is not JSON, or whose top level is not an object, gives an empty object, so the
    // helpers below can be chained without checks.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Gives -1 when there is no numeric result, so comparing with 0 also fails on an empty or
    // non-JSON answer.
    int result() const { return json().value(QLatin1String("result")).toInt(-1); }
    // An answer without data gives an empty object here, and its fields then read as empty
    // strings.
    QJsonObject first() const { return json().value(QLatin1String("data")).toArray().at(0).toObject(); }
};

// libcurl's write callback. It may run several times for one response, so it appends. Returning
// anything but the number of bytes offered would make libcurl abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, static_cast<int>(size * count));
    return size * count;
}

// Makes one blocking request on a fresh curl handle, so no connection, cookie or header carries
// over from an earlier call. Transport failures are reported in `code` and HTTP errors in
// `status`; neither stops the test by itself.
Reply send(const QString &url, const char *method, const QList<QByteArray> &headers = {},
           const QByteArray &body = QByteArray(), long timeoutMs = 15000, const QString &caFile = QString())
{
    Reply r;
    CURL *curl = curl_easy_init();
    const QByteArray u = url.toUtf8();
    const QByteArray ca = caFile.toUtf8();
    curl_slist *list = nullptr;
    for (const QByteArray &h : headers)
        list = curl_slist_append(list, h.constData());
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    // This replaces only the verb on the request line. Whether a body is sent depends on
    // CURLOPT_POSTFIELDS below.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // libcurl keeps the pointer to this list, so the list may be freed only after the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // The limit covers the whole transfer, connecting included; running over it ends in
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    // Without a CA file libcurl uses its default trust store, which is what the second half of the
    // https test depends on.
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!body.isEmpty()) {
        // libcurl does not copy this data, so `body` has to stay alive until curl_easy_perform
        // returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        // With an explicit size the body is sent byte for byte; otherwise libcurl would measure it
        // up to the first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    r.code = curl_easy_perform(curl);
    // Stays 0 when no response arrived, which the fault rows for dropped and slow answers check.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    char *type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the curl handle, so it is copied before the cleanup below. A response
    // without a content type leaves a null pointer, which becomes an empty array.
    r.contentType = type;
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return r;
}

// Lower-case hex digest, the form in which sign-in requests carry the password.
QByteArray md5(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Sent with each JSON body, because libcurl would otherwise label the data as a submitted form.
const QByteArray kJsonType = "Content-Type: application/json;charset=UTF-8";

// A billing account each seeded user owns.
QString accountOf(const QString &userid)
{
    if (userid == QLatin1String("10002"))
        return QStringLiteral("1000000001");
    if (userid == QLatin1String("10003"))
        return QStringLiteral("1000000002");
    // Users without an entry above book on their own id: 10004 sends accid 10004.
    return userid;
}

} // namespace

// Qt Test runs these slots in the order they are declared, and most of them share m_server. State
// left by one test is seen by the next, so tests delete their reservations, release their meetings
// and clear their faults before they end.
class TestService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Qt Test pairs a slot with the `_data` slot of the same name and runs it once per row; QFETCH
    // then reads the row's columns by name.
    void login_data();
    void login();
    void codeSignIn();
    void refreshBySessionCookie();
    void versionCheckQuery();

    void reservationWindow_data();
    void reservationWindow();
    void reservationSpacing_data();
    void reservationSpacing();
    void reservationChange();

    void conferenceRefusedWhileOpen();
    void meetingsEndWithoutTheirHostsClient();
    void joinByNumber_data();
    void joinByNumber();

    void requestLogKeepsRequestsAsSent();
    void faults_data();
    void faults();
    void faultPrefixesAndCounts();
    void nestedBodyIsRefused();

    void avatarsArePictures();
    void driveListingAnswersWhatItHolds_data();
    void driveListingAnswersWhatItHolds();
    void https();

private:
    // Sends a request to the shared server on behalf of a user, named by a header instead of a
    // session.
    Reply as(const char *userid, const char *method, const QString &path, const QByteArray &body = QByteArray());
    Reply signIn(const QJsonObject &body);
    QString bookAs(const char *userid, qint64 start, int *result);

    DevServer m_server;
};

// The plain `userid` header stands in for a session, so tests of meetings and reservations need no
// sign-in first. `path` has no leading slash because the base URL already ends in one.
Reply TestService::as(const char *userid, const char *method, const QString &path, const QByteArray &body)
{
    QList<QByteArray> headers{QByteArray("userid: ") + userid};
    if (!body.isEmpty())
        headers << kJsonType;
    return send(m_server.baseUrl() + path, method, headers, body);
}

// Sends the body just as given, so a test can leave fields out or set them to null. No session is
// remembered: a caller that needs it reads `sessionid` from the reply and sends it as a cookie
// itself.
Reply TestService::signIn(const QJsonObject &body)
{
    return send(m_server.baseUrl() + "sso/v1/users/login", "PUT", {kJsonType}, json(body));
}

// Books a reservation for `userid` starting at `start`; returns its seqid.
QString TestService::bookAs(const char *userid, qint64 start, int *result)
{
    // `start` is in seconds since the epoch and travels as text. The user appears both in the body
    // and in the header that as() adds.
    const QJsonObject body{{"theme", "测试会议"},      {"timestamp", QString::number(start)},
                           {"duration", "30"},         {"conftype", "1"},
                           {"confid", "8001000002"},   {"accid", accountOf(userid)},
                           {"accname", "会议帐户"},     {"userid", userid},
                           {"password", ""},           {"memlist", QJsonArray()}};
    const Reply r = as(userid, "POST", "mtc/v1/reservations", json(body));
    *result = r.result();
    // When the answer holds no reservation this is an empty string, which reservationSpacing uses
    // to skip the delete.
    return r.first().value("seqid").toString();
}

void TestService::initTestCase()
{
    DevServer::Options options;
    // The login rows are built around this minimum: 1.2.0 is accepted and 1.1.9 refused. Other
    // sign-ins on this server send 1.2.0 for the same reason.
    options.minCversion = QStringLiteral("1.2.0");
    // A failure here makes Qt Test skip the remaining tests, so none of them runs against a server
    // that did not start.
    QVERIFY2(m_server.start(options), qPrintable(m_server.errorString()));
}

void TestService::login_data()
{
    QTest::addColumn<QString>("utel");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("cversion");
    QTest::addColumn<int>("result");

    QTest::newRow("demo account") << "13800000000" << "demo1234" << "1.2.0" << 0;
    // Compared as text, 1.10.0 would sort before 1.2.0 and be refused; compared part by part, 10
    // is greater than 2 and it passes.
    QTest::newRow("newer version by number, not by text") << "13800000000" << "demo1234" << "1.10.0" << 0;
    QTest::newRow("version below the minimum") << "13800000000" << "demo1234" << "1.1.9" << 702510;
    // Both the version and the user are wrong in this row, so the expected code shows which check
    // comes first.
    QTest::newRow("version checked before the user") << "19900000000" << "x" << "0.1" << 702510;
    QTest::newRow("unknown user") << "19900000000" << "demo1234" << "1.2.0" << 702504;
    QTest::newRow("wrong password") << "13800000000" << "demo12345" << "1.2.0" << 702505;
    // The empty password is sent as null, and the expected code is the same as for a wrong one.
    QTest::newRow("no password and no code") << "13800000000" << "" << "1.2.0" << 702505;
}

void TestService::login()
{
    QFETCH(QString, utel);
    QFETCH(QString, password);
    QFETCH(QString, cversion);
    QFETCH(int, result);

    // An empty password column becomes JSON null instead of the digest of an empty text, which
    // would look like any other digest. The null randomcode leaves the password as the only proof
    // of identity.
    const QJsonObject body{{"randomcode", QJsonValue::Null},
                           {"utel", utel},
                           {"password", password.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                           : QJsonValue(QString::fromLatin1(md5(password.toUtf8())))},
                           {"machineid", "0123456789ABCDEF0123456789ABCDEF"},
                           {"cversion", cversion},
                           {"costype", "32"},
                           {"expireat", QDateTime::currentDateTime().addDays(7).toString("yyyy-MM-dd HH:mm:ss")},
                           {"apptoken", ""}};
    const Reply r = signIn(body);
    QCOMPARE(r.code, CURLE_OK);
    QCOMPARE(r.result(), result);
    // A refusal must carry no user data, and the checks further down only make sense for a
    // successful sign-in.
    if (result != 0) {
        QVERIFY(r.json().value("data").toArray().isEmpty());
        return;
    }
    const QJsonObject user = r.first();
    // Going through a variant accepts the id as a number or as text, so this pins the value but
    // not its JSON type.
    QCOMPARE(user.value("id").toVariant().toLongLong(), 10001);
    QCOMPARE(user.value("utel").toString(), utel);
    QCOMPARE(user.value("username").toString(), QStringLiteral("张伟"));
    QCOMPARE(user.value("meetingid").toString(), QStringLiteral("8001000001"));
    QCOMPARE(user.value("sessionid").toString().size(), 32);
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(user.value("expireat").toString()).hasMatch());
    // Some text comes back as password, but never the digest that signs in.
    QVERIFY(!user.value("password").toString().isEmpty());
    QVERIFY(user.value("password").toString() != QString::fromLatin1(md5(password.toUtf8())));
}

// Follows one code through its life: asked for, refused when mistyped, accepted once, then refused
// when sent again.
void TestService::codeSignIn()
{
    const auto ask = [this](const char *utel) {
        return send(m_server.baseUrl() + "sso/v1/randomcodes", "POST", {kJsonType},
                    json({{"utel", utel}, {"sendtype", "message"}}));
    };
    const auto withCode = [this](const char *code) {
        // A null password next to a code selects the sign-in by code.
        return signIn({{"randomcode", code}, {"utel", "13800000001"}, {"password", QJsonValue::Null},
                       {"cversion", "1.2.0"}});
    };
    // Asking for a code already fails for an unknown number, with the same result as a password
    // sign-in by an unknown user.
    QCOMPARE(ask("19900000000").result(), 702504);
    QCOMPARE(ask("13800000001").result(), 0);
    // A wrong code does not use up the one that was issued: the next call still signs in with it.
    QCOMPARE(withCode("000000").result(), 702506);
    const Reply ok = withCode(DevServer::kRandomCode);
    QCOMPARE(ok.result(), 0);
    QCOMPARE(ok.first().value("id").toInt(), 10002);
    QCOMPARE(withCode(DevServer::kRandomCode).result(), 702506); // used up
}

// A refresh trades one session for another. The test follows both ids and checks that the old one
// stops working for further refreshes as well as for ordinary requests.
void TestService::refreshBySessionCookie()
{
    const Reply login = signIn({{"utel", "13800000000"}, {"password", QString::fromLatin1(md5("demo1234"))},
                                {"cversion", "1.2.0"}});
    QCOMPARE(login.result(), 0);
    const QByteArray oldSession = login.first().value("sessionid").toString().toLatin1();

    const QByteArray body = json({{"machineid", "M"}, {"expireat", "2000-01-01 00:00:00"}, {"apptoken", ""}});
    const QString refreshUrl = m_server.baseUrl() + "sso/v1/sessions/refresh";
    // Only the cookie says whose session this is; the body names no user.
    const Reply refreshed = send(refreshUrl, "PUT", {"Cookie: sessionid=" + oldSession, kJsonType}, body);
    QCOMPARE(refreshed.result(), 0);
    const QJsonObject s = refreshed.first();
    QCOMPARE(s.value("userid").toInt(), 10001);
    QCOMPARE(s.value("utel").toString(), QStringLiteral("13800000000"));
    const QByteArray newSession = s.value("id").toString().toLatin1();
    QVERIFY(!newSession.isEmpty() && newSession != oldSession);
    // An expiry in the past is not granted: the session lasts the default week.
    const QDateTime expireAt = QDateTime::fromString(s.value("expireat").toString(), "yyyy-MM-dd HH:mm:ss");
    // Six days instead of seven leaves room for the time that passes between the server's clock
    // reading and this one.
    QVERIFY(expireAt > QDateTime::currentDateTime().addDays(6));

    // A replaced session, an unknown one and a missing cookie all get the same answer.
    QCOMPARE(send(refreshUrl, "PUT", {"Cookie: sessionid=" + oldSession, kJsonType}, body).result(), 702502);
    QCOMPARE(send(refreshUrl, "PUT", {"Cookie: sessionid=unknown", kJsonType}, body).result(), 702502);
    QCOMPARE(send(refreshUrl, "PUT", {kJsonType}, body).result(), 702502);

    // User 10001 reads the record of 10002, so the session need not belong to the user asked
    // about.
    const QString userUrl = m_server.baseUrl() + "sso/v1/users/10002?fields=username";
    const Reply user = send(userUrl, "GET", {"Cookie: sessionid=" + newSession});
    QCOMPARE(user.result(), 0);
    QCOMPARE(user.json().value("totalelements").toInt(), 1);
    // Comparing the whole serialized object proves that `fields=username` leaves every other field
    // out.
    QCOMPARE(QJsonDocument(user.first()).toJson(QJsonDocument::Compact), QByteArray("{\"username\":\"王芳\"}"));
    QCOMPARE(send(userUrl, "GET", {"Cookie: sessionid=" + oldSession}).result(), 702502);
    QCOMPARE(send(userUrl, "GET").result(), 702502);
    QCOMPARE(send(userUrl, "GET", {"userid: 10001"}).result(), 0); // the development shortcut
    // A user that does not exist is an empty result, not an error.
    const Reply nobody = send(m_server.baseUrl() + "sso/v1/users/999?fields=username", "GET", {"userid: 10001"});
    QCOMPARE(nobody.result(), 0);
    QCOMPARE(nobody.json().value("totalelements").toInt(), 0);
}

void TestService::versionCheckQuery()
{
    // Decoded, the filter is {"and":[{"costype": "32"}]}, with the plus sign standing for a space.
    // The minus in the sort key asks for the newest record first.
    const QString url = m_server.baseUrl()
                        + "sso/v1/cversions?filter=%7B%22and%22%3A%5B%7B%22costype%22%3A+%2232%22%7D%5D%7D"
                          "&sort=-createdat&nopage=Y";
    // The date in 2099 puts this record ahead of those already there. It stays on the shared
    // server afterwards, so later tests of this resource must not count on an exact list.
    QVERIFY(m_server.putRecord("cversions", {{"id", "99"}, {"costype", "32"}, {"cversion", "2.0.0"},
                                             {"forcesign", "Y"}, {"createdat", "2099-01-01 00:00:00"}}));
    const Reply r = send(url, "GET");
    QCOMPARE(r.result(), 0);
    const QJsonArray data = r.json().value("data").toArray();
    // The added record plus two that the server already held for this costype.
    QCOMPARE(data.size(), 3);
    for (const QJsonValue &v : data)
        QCOMPARE(v.toObject().value("costype").toString(), QStringLiteral("32"));
    QCOMPARE(data.at(0).toObject().value("cversion").toString(), QStringLiteral("2.0.0"));
    QCOMPARE(data.at(1).toObject().value("cversion").toString(), QStringLiteral("1.0.0"));
}

// Offsets are seconds from now to the start of the meeting. Accepted starts lie more than 10
// minutes and less than 15 days ahead.
void TestService::reservationWindow_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("result");
    QTest::newRow("in the past") << qint64(-3600) << 335326;
    QTest::newRow("9 minutes ahead") << qint64(9 * 60) << 335326;
    // The limit itself is refused, and a second lost on the way to the server only makes the start
    // earlier, so the row gives the same result on a slow machine.
    QTest::newRow("exactly 10 minutes ahead") << qint64(10 * 60) << 335326;
    QTest::newRow("11 minutes ahead") << qint64(11 * 60) << 0;
    // 15 days are 1296000 seconds. The two rows use 1295940 and 1296060, a minute to either side,
    // so the seconds a request takes cannot tip the result.
    QTest::newRow("a minute short of 15 days") << qint64(15 * 86400 - 60) << 0;
    QTest::newRow("a minute past 15 days") << qint64(15 * 86400 + 60) << 335326;
}

void TestService::reservationWindow()
{
    QFETCH(qint64, offset);
    QFETCH(int, result);
    int got = -1;
    const QString seqid = bookAs("10002", QDateTime::currentSecsSinceEpoch() + offset, &got);
    QCOMPARE(got, result);
    if (result != 0)
        return;
    // Looks in the server's own store instead of asking the reservation resource, so the booking
    // is confirmed independently of the listing code.
    const QJsonArray stored = m_server.records("reservations");
    const auto it = std::find_if(stored.begin(), stored.end(),
                                 [&](const QJsonValue &v) { return v.toObject().value("seqid") == seqid; });
    QVERIFY(it != stored.end());
    QCOMPARE(it->toObject().value("userid").toString(), QStringLiteral("10002"));
    // Removing the booking keeps it from clashing with later ones of the same user. The second
    // delete shows that an id no longer held is refused.
    QCOMPARE(as("10002", "DELETE", "mtc/v1/reservations/" + seqid).result(), 0);
    QCOMPARE(as("10002", "DELETE", "mtc/v1/reservations/" + seqid).result(), 335327);
}

// The gap is the second start minus the first, in seconds. Less than 30 minutes either way is a
// conflict: 1740 is refused and 1800 accepted.
void TestService::reservationSpacing_data()
{
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<int>("result");
    QTest::newRow("same start") << qint64(0) << 335325;
    QTest::newRow("29 minutes later") << qint64(29 * 60) << 335325;
    QTest::newRow("29 minutes earlier") << qint64(-29 * 60) << 335325;
    QTest::newRow("30 minutes later") << qint64(30 * 60) << 0;
    QTest::newRow("30 minutes earlier") << qint64(-30 * 60) << 0;
}

void TestService::reservationSpacing()
{
    QFETCH(qint64, gap);
    QFETCH(int, result);
    // Two days ahead keeps both starts well inside the window that reservationWindow tests, so
    // only the spacing rule can refuse them.
    const qint64 first = QDateTime::currentSecsSinceEpoch() + 2 * 86400;
    int got = -1;
    const QString a = bookAs("10003", first, &got);
    QCOMPARE(got, 0);
    // In the conflict rows nothing is stored and `b` is empty.
    const QString b = bookAs("10003", first + gap, &got);
    QCOMPARE(got, result);
    // Another user's reservation at the same time is no conflict.
    const QString other = bookAs("10002", first + gap, &got);
    QCOMPARE(got, 0);

    // Each booking is deleted by the user who made it, and all of them must go because the next
    // row uses the same users at nearly the same time.
    for (const auto &[user, seqid] : {std::pair{"10003", a}, std::pair{"10003", b}, std::pair{"10002", other}}) {
        if (!seqid.isEmpty())
            QCOMPARE(as(user, "DELETE", "mtc/v1/reservations/" + seqid).result(), 0);
    }
}

void TestService::reservationChange()
{
    // User 10004 books in no other test, so the list below holds exactly these two reservations.
    const qint64 start = QDateTime::currentSecsSinceEpoch() + 3 * 86400;
    int got = -1;
    const QString a = bookAs("10004", start, &got);
    QCOMPARE(got, 0);
    const QString b = bookAs("10004", start + 3600, &got);
    QCOMPARE(got, 0);

    // The client sends the record back with its own display keys in it.
    const QString filter = "mtc/v1/reservations?filter=%7B%22and%22%3A+%5B%7B%22userid%22%3A+%2210004%22%2C"
                           "%22dataset%22%3A%22list%22%7D%5D%7D";
    const Reply list = as("10004", "GET", filter);
    QCOMPARE(list.result(), 0);
    QCOMPARE(list.json().value("totalelements").toInt(), 2);
    // The list runs by start time, so the later booking is second. The check on its seqid makes
    // sure the right record is edited.
    QJsonObject record = list.json().value("data").toArray().at(1).toObject();
    QCOMPARE(record.value("seqid").toString(), b);
    record.insert("startdate", "2000-01-01");
    record.insert("theme", "改过的主题");

    // 600 seconds puts the second booking 10 minutes after the first, inside the 30 minutes that
    // must separate them.
    record.insert("timestamp", QString::number(start + 600));
    QCOMPARE(as("10004", "PUT", "mtc/v1/reservations", json(record)).result(), 335325);
    // This is the time the record already has. Accepting it shows that a change is compared with
    // the user's other reservations but not with the record itself.
    record.insert("timestamp", QString::number(start + 3600));
    QCOMPARE(as("10004", "PUT", "mtc/v1/reservations", json(record)).result(), 0);
    QCOMPARE(as("10003", "PUT", "mtc/v1/reservations", json(record)).result(), 335327); // not theirs

    const QJsonObject saved = as("10004", "GET", filter).json().value("data").toArray().at(1).toObject();
    QCOMPARE(saved.value("theme").toString(), QStringLiteral("改过的主题"));
    QVERIFY(!saved.contains("startdate"));
    // The server writes start times in UTC+8 whatever the local zone, so the expected text is
    // built with that fixed offset.
    const QDateTime china = QDateTime::fromSecsSinceEpoch(start + 3600, Qt::OffsetFromUTC, 8 * 3600);
    QCOMPARE(saved.value("starttime").toString(), china.toString("yyyy-MM-dd HH:mm:ss"));

    QCOMPARE(as("10004", "DELETE", "mtc/v1/reservations/" + a).result(), 0);
    QCOMPARE(as("10004", "DELETE", "mtc/v1/reservations/" + b).result(), 0);
    QCOMPARE(as("10004", "GET", filter).json().value("totalelements").toInt(), 0);
}

void TestService::conferenceRefusedWhileOpen()
{
    // 8001000001 is the number that sign-in returns as the meetingid of user 10001, so this user
    // is opening their own meeting.
    QJsonObject meeting{{"confid", "8001000001"}, {"accid", "1000000001"}, {"accname", "澄汇科技有限公司"},
                        {"userid", "10001"},      {"theme", ""},          {"password", "1234"},
                        {"memlist", QJsonArray()}};
    const Reply opened = as("10001", "POST", "mtc/v1/conferences", json(meeting));
    QCOMPARE(opened.result(), 0);
    QCOMPARE(opened.first().value("confid").toString(), QStringLiteral("8001000001"));
    // Whoever opens the meeting receives an engine account, which is needed to start it there.
    QVERIFY(!opened.first().value("zoomuseremail").toString().isEmpty());
    QVERIFY(!opened.first().value("zoomuserpwd").toString().isEmpty());

    QCOMPARE(as("10001", "POST", "mtc/v1/conferences", json(meeting)).result(), 335305);

    // The host enters their own running meeting and must get the same engine password as at the
    // opening, not a new one.
    const Reply host = as("10001", "PUT", "mtc/v1/memberincomings",
                          json({{"confid", "8001000001"}, {"password", "1234"}, {"islisten", "0"}}));
    QCOMPARE(host.result(), 0);
    QCOMPARE(host.first().value("createuid").toVariant().toString(), QStringLiteral("10001"));
    QCOMPARE(host.first().value("zoomuserpwd"), opened.first().value("zoomuserpwd"));

    // A number that belongs to someone else and an account the user may not use each have a code
    // of their own. Both are tried while the first meeting is still open, so they must not be
    // answered with 335305.
    QJsonObject foreign = meeting;
    foreign.insert("confid", "8001000002");
    QCOMPARE(as("10001", "POST", "mtc/v1/conferences", json(foreign)).result(), 335301);
    QJsonObject foreignAccount = meeting;
    foreignAccount.insert("accid", "1000000002");
    QCOMPARE(as("10001", "POST", "mtc/v1/conferences", json(foreignAccount)).result(), 335303);

    // Another user cannot end the meeting; the host can, and may then open it again at once.
    QCOMPARE(as("10002", "PUT", "mtc/v1/zoomconfreleasednotifys", json({{"confid", "8001000001"}})).result(),
             335307);
    QCOMPARE(as("10001", "PUT", "mtc/v1/zoomconfreleasednotifys", json({{"confid", "8001000001"}})).result(), 0);
    const Reply again = as("10001", "POST", "mtc/v1/conferences", json(meeting));
    QCOMPARE(again.result(), 0);
    // Closing the second meeting gives it an end time for the history check and leaves the number
    // free for later tests.
    QCOMPARE(as("10001", "PUT", "mtc/v1/zoomconfreleasednotifys", json({{"confid", "8001000001"}})).result(), 0);

    // Both meetings are now history, grouped under today's date, newest first.
    const Reply history = as("10001", "GET",
                             "mtc/v1/conflogs?pageindex=1&rowcount=500&filter=%7B%22and%22%3A%5B%7B%22dataset%22"
                             "%3A%22list%22%2C%22userid%22%3A%2210001%22%2C%22details%22%3A%22create%22%7D%5D%7D");
    QCOMPARE(history.result(), 0);
    const QJsonObject today = history.json().value("data").toArray().at(0).toObject();
    QCOMPARE(today.value("date").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    const QJsonArray list = today.value("list").toArray();
    // At least two, since the history may hold other meetings of the same day. Only the two newest
    // are checked.
    QVERIFY(list.size() >= 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject r = list.at(i).toObject();
        QCOMPARE(r.value("confid").toString(), QStringLiteral("8001000001"));
        QVERIFY(!r.value("endtime").toString().isEmpty());
        QCOMPARE(r.value("createuid").toVariant().toString(), QStringLiteral("10001"));
    }
}

// Covers the two ways a meeting ends without its host's client: the server closes one that never
// started, and the engine reports the end of one that did.
void TestService::meetingsEndWithoutTheirHostsClient()
{
    // A server of its own, because such a short timeout could close meetings that other tests hold
    // open.
    DevServer server;
    DevServer::Options options;
    // Whole seconds on the service's clock: 2 is more than one second of ours.
    options.extraArguments = QStringList{QStringLiteral("--empty-meeting-timeout"), QStringLiteral("2")};
    QVERIFY2(server.start(options), qPrintable(server.errorString()));
    // With `signedIn` false the request names no user, which is how the engine's notices arrive.
    const auto call = [&](const char *method, const QString &path, const QJsonObject &body, bool signedIn = true) {
        QList<QByteArray> headers{kJsonType};
        if (signedIn)
            headers << "userid: 10001";
        return send(server.baseUrl() + path, method, headers, json(body));
    };
    const QJsonObject meeting{{"confid", "8001000001"}, {"accid", "1000000001"}, {"accname", "澄汇科技有限公司"},
                              {"userid", "10001"},      {"theme", ""},          {"memlist", QJsonArray()}};
    // Counts this meeting's entries that have an end time. Without a filter the log comes back as
    // a flat list of meetings, not grouped by date as in the test above.
    const auto endedMeetings = [&] {
        const Reply history = send(server.baseUrl() + "mtc/v1/conflogs", "GET", {"userid: 10001"});
        int ended = 0;
        for (const QJsonValue &r : history.json().value("data").toArray()) {
            if (r.toObject().value("confid") == QLatin1String("8001000001"))
                ended += !r.toObject().value("endtime").toString().isEmpty();
        }
        return ended;
    };
    // The history may not start empty, so the final count is compared with this one.
    const int endedBefore = endedMeetings();

    // Nobody entered it in the engine: closed after the service's timeout.
    QCOMPARE(call("POST", "mtc/v1/conferences", meeting).result(), 0);
    QCOMPARE(call("POST", "mtc/v1/conferences", meeting).result(), 335305);
    // Asked again until the service lets the host open another (each try that
    // succeeds opens one, so no retrying macro).
    Reply opened;
    const QDeadlineTimer deadline(10000);
    // The request comes before the deadline check, so it is made at least once and `opened` holds
    // the last answer, whether it succeeded or time ran out.
    while ((opened = call("POST", "mtc/v1/conferences", meeting)).result() != 0 && !deadline.hasExpired())
        QTest::qWait(100);
    QCOMPARE(opened.result(), 0);

    // Under way (the start notice): the timeout leaves it alone.
    QCOMPARE(call("PUT", "mtc/v1/zoomconfstartednotifys", {{"confid", "8001000001"}}).result(), 0);
    // Longer than the timeout of 2 seconds even when counted in whole seconds, so a meeting the
    // timeout still applied to would be closed by now.
    QTest::qWait(3100);
    QCOMPARE(call("POST", "mtc/v1/conferences", meeting).result(), 335305);

    // The engine's end notice has no session: it names the host's engine account.
    const QString email = opened.first().value("zoomuseremail").toString();
    const QString password = opened.first().value("zoomuserpwd").toString();
    const auto notice = [&](const QString &pwd) {
        return call("PUT", "mtc/v1/zoomconfreleasednotifys",
                    {{"confid", "8001000001"}, {"zoomuseremail", email}, {"zoomuserpwd", pwd}}, false)
            .result();
    };
    // Without a session the notice must carry the right engine account: none, a wrong password and
    // an empty one are all refused, and none of these tries ends the meeting.
    QCOMPARE(call("PUT", "mtc/v1/zoomconfreleasednotifys", {{"confid", "8001000001"}}, false).result(), 702502);
    QCOMPARE(notice(password + QLatin1Char('x')), 702502);
    QCOMPARE(notice(QString()), 702502);
    QCOMPARE(notice(password), 0);

    // Both in the history with their end times; the host may open another.
    QCOMPARE(endedMeetings(), endedBefore + 2);
    QCOMPARE(call("POST", "mtc/v1/conferences", meeting).result(), 0);
}

// The host column is read only for rows that succeed, so refusals leave it empty.
void TestService::joinByNumber_data()
{
    QTest::addColumn<QString>("confid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("host");
    QTest::newRow("with the right password") << "8001000002" << "246810" << 0 << "10002";
    QTest::newRow("with a wrong password") << "8001000002" << "246811" << 335304 << "";
    QTest::newRow("without the password") << "8001000002" << "" << 335304 << "";
    QTest::newRow("meeting without password") << "8001000003" << "" << 0 << "10003";
    QTest::newRow("no such meeting") << "8009999999" << "" << 335302 << "";
}

void TestService::joinByNumber()
{
    QFETCH(QString, confid);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(QString, host);

    // The lookup succeeds for any number, even one that does not exist, and for meetings of other
    // users. The refusals come only on entering.
    const Reply lookup = as("10001", "GET",
                            "mtc/v1/conferences?filter=%7B%22and%22%3A%5B%7B%22confid%22%3A%22" + confid
                                + "%22%7D%5D%7D&fields=password,accid");
    QCOMPARE(lookup.result(), 0);
    if (result != 335302) {
        // QJsonObject lists its keys in alphabetical order, so accid comes first although the
        // request names password first. Comparing the whole list also shows that no other field is
        // returned.
        QCOMPARE(lookup.first().keys(), (QStringList{"accid", "password"}));
        QCOMPARE(lookup.first().value("accid").toString().size(), 10); // an enterprise account
    }
    // Here memlist is a single object describing the person entering, whereas opening a meeting
    // sends an array.
    const QJsonObject body{{"confid", confid},
                           {"password", password},
                           {"islisten", 1},
                           {"isoffvideodevice", 0},
                           {"memlist", QJsonObject{{"userid", "10001"}, {"usertel", "13800000000"},
                                                   {"username", "张伟"}}}};
    const Reply entered = as("10001", "PUT", "mtc/v1/memberincomings", json(body));
    QCOMPARE(entered.result(), result);
    if (result == 0) {
        QCOMPARE(entered.first().value("createuid").toVariant().toString(), host);
        // This holds both for an empty value and for a missing key.
        QCOMPARE(entered.first().value("zoomuseremail").toString(), QString()); // guests get no engine account
    }
}

// The log has to keep what was on the wire: header order and spelling, repeated names, the encoded
// address and the exact body.
void TestService::requestLogKeepsRequestsAsSent()
{
    QVERIFY(m_server.clearLog());
    const QString target = "/mtc/v1/conferences?filter=%7B%22and%22%3A+%5B%7B%22confid%22%3A+%228001000002%22"
                           "%7D%5D%7D&fields=password,accid";
    // Two of these names differ only in case, `Sid` and `sid`. A log that stored headers in a map
    // would merge or reorder them.
    const QList<QByteArray> headers{"User-Agent: libcurl/7.88.1",   "Accept-Encoding: gzip, deflate",
                                    "Accept: */*",                  "Connection: keep-alive",
                                    "Cookie: sessionid=nosuchsession", "Sid: QV20240501120000123456",
                                    "userid: 10001",                "sid: 20240501120000654321",
                                    kJsonType};
    // The spaces and the escaped characters would change if the server parsed the body and wrote
    // it out again, so equality proves the raw bytes were kept.
    const QByteArray body = "{\"theme\": \"\\u4f1a\\u8bae\", \"n\": 1}";
    // The leading slash is dropped because the base URL ends in one.
    const Reply r = send(m_server.baseUrl() + target.mid(1), "PUT", headers, body);
    QCOMPARE(r.code, CURLE_OK);
    // The request is refused and must be logged all the same.
    QCOMPARE(r.status, 404L); // no PUT on this resource
    QVERIFY(m_server.requestLog().size() == 1); // reading the log is not logged
    QVERIFY(m_server.requestLog().size() == 1);

    const RequestLogEntry e = m_server.requestLog().at(0);
    QCOMPARE(e.method, QByteArray("PUT"));
    // The logged target keeps its query and percent-encoding; path() gives only the part before
    // the question mark.
    QCOMPARE(e.target, target.toUtf8());
    QCOMPARE(e.path(), QByteArray("/mtc/v1/conferences"));
    QCOMPARE(e.body, body);
    QList<QByteArray> sent;
    for (const auto &h : e.headers) {
        // libcurl adds these two by itself, so they are left out before comparing with the list
        // that was passed in.
        if (h.first != "Host" && h.first != "Content-Length")
            sent << h.first + ": " + h.second;
    }
    QCOMPARE(sent, headers);
    // Names are matched without regard to case, so both spellings count, and header() returns the
    // value of the first one sent.
    QCOMPARE(e.headerCount("SID"), 2);
    QCOMPARE(e.header("sid"), QByteArray("QV20240501120000123456"));
}

// The first five columns describe the fault to set, the last three what the client must then see.
// A fault status of 0 leaves the usual 200 in place.
void TestService::faults_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("result"); // -1: none
    QTest::addColumn<int>("curlCode");
    QTest::addColumn<long>("seenStatus");
    QTest::addColumn<int>("seenResult"); // -1: the answer is not JSON

    // The fault changes only the status line, so the normal answer with result 0 still comes with
    // the 503.
    QTest::newRow("HTTP status with a normal body") << 0 << 503 << QByteArray() << false << -1 << int(CURLE_OK)
                                                    << 503L << 0;
    QTest::newRow("body that is not JSON") << 0 << 0 << QByteArray("<html>维护中</html>") << false << -1
                                           << int(CURLE_OK) << 200L << -1;
    // The connection closes before a single byte of response, so curl reports an error and no
    // status is ever seen.
    QTest::newRow("dropped connection") << 0 << 0 << QByteArray() << true << -1 << int(CURLE_GOT_NOTHING) << 0L
                                        << -1;
    QTest::newRow("refusal result") << 0 << 0 << QByteArray() << false << 335999 << int(CURLE_OK) << 200L
                                    << 335999;
    // The 5000 ms delay is well above the 1000 ms that faults() lets the client wait.
    QTest::newRow("slower than the client waits") << 5000 << 0 << QByteArray() << false << -1
                                                  << int(CURLE_OPERATION_TIMEDOUT) << 0L << -1;
}

void TestService::faults()
{
    QFETCH(int, delayMs);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(int, result);
    QFETCH(int, curlCode);
    QFETCH(long, seenStatus);
    QFETCH(int, seenResult);

    DevServerFault fault;
    fault.delayMs = delayMs;
    fault.httpStatus = httpStatus;
    fault.body = body;
    fault.drop = drop;
    // The -1 of the other rows is never passed on; the fault then keeps its default and forces no
    // result.
    if (result >= 0)
        fault.result = result;
    // The prefix stops in the middle of a path segment and still has to match /sso/v1/cversions.
    QVERIFY(m_server.setFault("/sso/v1/cver", fault));
    const QString url = m_server.baseUrl() + "sso/v1/cversions?nopage=Y";
    const Reply r = send(url, "GET", {}, QByteArray(), 1000);
    QCOMPARE(int(r.code), curlCode);
    QCOMPARE(r.status, seenStatus);
    if (!body.isEmpty())
        QCOMPARE(r.body, body);
    // A normal answer must hold data and a refusal must hold none, so a fault that only swapped
    // the result number would be caught.
    if (seenResult >= 0) {
        QCOMPARE(r.result(), seenResult);
        if (seenResult != 0)
            QVERIFY(r.json().value("data").toArray().isEmpty());
        else
            QVERIFY(!r.json().value("data").toArray().isEmpty());
    } else if (r.code == CURLE_OK) {
        // Checked only when an answer arrived; after a drop or a timeout there is no body to
        // judge.
        QVERIFY(QJsonDocument::fromJson(r.body).isNull());
    }

    QVERIFY(m_server.clearFaults());
    // The same request works again, which shows that the fault is gone and that the server
    // survived the dropped and abandoned connections.
    const Reply normal = send(url, "GET");
    QCOMPARE(normal.status, 200L);
    QCOMPARE(normal.result(), 0);
}

// Two faults overlap on one path. The narrow one is good for a single request, while the broad one
// has no count set and keeps applying until it is cleared.
void TestService::faultPrefixesAndCounts()
{
    DevServerFault broad;
    broad.result = 1;
    DevServerFault narrow;
    narrow.result = 2;
    narrow.times = 1;
    QVERIFY(m_server.setFault("/sso", broad));
    QVERIFY(m_server.setFault("/sso/v1/cversions", narrow));
    QVERIFY(m_server.clearLog());

    const QString versions = m_server.baseUrl() + "sso/v1/cversions";
    QCOMPARE(send(versions, "GET").result(), 2); // longest prefix
    QCOMPARE(send(versions, "GET").result(), 1); // used up; the broad one applies
    // This request names no user and has no session, yet gets the fault's result instead of
    // 702502, so faults apply before the session is checked.
    QCOMPARE(send(m_server.baseUrl() + "sso/v1/users/10001", "GET").result(), 1);
    QCOMPARE(as("10001", "GET", "aaa/v2/authentications?uid=10001").result(), 0); // other paths untouched
    // Two version requests and one user request. The call to /aaa lies outside the prefix and is
    // not counted.
    QCOMPARE(m_server.requestLog("/sso").size(), 3); // faulted requests are logged too

    QVERIFY(m_server.clearFaults());
    QCOMPARE(send(versions, "GET").result(), 0);
}

// A request body nested far past any real one is a bad request, not the end
// of the service.
void TestService::nestedBodyIsRefused()
{
    const int depth = 100000;
    // The brackets balance, so this is well-formed JSON of about 200 kB, and only its depth gives
    // a reason to refuse it.
    const QByteArray nested = "{\"utel\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    const Reply r = send(m_server.baseUrl() + "sso/v1/users/login", "PUT", {kJsonType}, nested);
    QCOMPARE(r.code, CURLE_OK);
    // The refusal is an HTTP status here, unlike a failed sign-in, which is told by the result
    // number in the body.
    QCOMPARE(r.status, 400L);
    // The process is still there, and the request after it proves that it still answers.
    QVERIFY(m_server.isRunning());
    QCOMPARE(send(m_server.baseUrl() + "sso/v1/cversions", "GET").status, 200L);
}

// The pictures are fetched without a session or user header, so the server must hand them out to
// anyone who asks.
void TestService::avatarsArePictures()
{
    const Reply avatar = send(m_server.baseUrl() + "stg/v1/avatars/10001/?card=0&type=0", "GET");
    const Reply card = send(m_server.baseUrl() + "stg/v1/avatars/10001/?card=1&type=0", "GET");
    const Reply external = send(m_server.baseUrl() + "stg/v1/externalavatars/777", "GET");
    for (const Reply *r : {&avatar, &card, &external}) {
        QCOMPARE(r->status, 200L);
        QCOMPARE(r->contentType, QByteArray("image/png"));
        // These eight bytes open every PNG file, so the body is checked as well as the declared
        // type.
        QVERIFY(r->body.startsWith("\x89PNG\r\n\x1a\n"));
    }
    // The `card` parameter has to select a different picture of the same user.
    QVERIFY(avatar.body != card.body);
}

// A stored file record with a null name or a text size (left by an older
// service, or written by hand) is listed as it is, in either sort.
void TestService::driveListingAnswersWhatItHolds_data()
{
    QTest::addColumn<QString>("sort");
    QTest::newRow("by name") << "+name";
    QTest::newRow("by size") << "+size";
}

void TestService::driveListingAnswersWhatItHolds()
{
    QFETCH(QString, sort);
    // The plus sign is percent-encoded because a bare one in a query would be read as a space.
    const QString listing = QStringLiteral("stg/v1/folders/?sort=") + QUrl::toPercentEncoding(sort) + "&rowcount=100";
    // This first listing serves only to learn the id of the user's root folder, where the odd
    // records are then placed.
    const QString root = as("10001", "GET", listing).json().value("folderid").toString();
    QVERIFY(!root.isEmpty());
    const QJsonObject nameless{{"fileid", "odd-null-name"},
                               {"filename", QJsonValue::Null},
                               {"filesize", 5},
                               {"parentfolder", root},
                               {"filetype", "txt"}};
    const QJsonObject textSize{{"fileid", "odd-text-size"},
                               {"filename", "尺寸.txt"},
                               {"filesize", "12"},
                               {"parentfolder", root},
                               {"filetype", "txt"}};
    // The records are written straight into the store, since they have a shape that is meant to
    // reach the listing from outside the normal upload path.
    QVERIFY(m_server.putRecord("stgfiles", nameless, root, "odd-null-name"));
    QVERIFY(m_server.putRecord("stgfiles", textSize, root, "odd-text-size"));

    const Reply r = as("10001", "GET", listing);
    QCOMPARE(r.status, 200L);
    QCOMPARE(r.result(), 0);
    // Keyed by file id, so the checks do not depend on where either sort puts the odd records.
    QHash<QString, QJsonObject> listed;
    for (const QJsonValue f : r.json().value("files").toArray())
        listed.insert(f.toObject().value("fileid").toString(), f.toObject());
    QVERIFY(listed.contains("odd-null-name") && listed.contains("odd-text-size"));
    // True only for a stored null. If the listing dropped the field, the value would be undefined
    // and this would fail.
    QVERIFY(listed["odd-null-name"].value("filename").isNull());
    // The size must come back as text, not turned into the number 12.
    QCOMPARE(listed["odd-text-size"].value("filesize"), QJsonValue("12"));
}

// Uses a second server, because the shared one speaks plain HTTP. The same sign-in is sent once
// with the server's CA file and once without.
void TestService::https()
{
    DevServer secure;
    DevServer::Options options;
    options.https = true;
    QVERIFY2(secure.start(options), qPrintable(secure.errorString()));
    QVERIFY(secure.baseUrl().startsWith("https://127.0.0.1:"));

    // Version 1.0.0 is enough here, since this server is started without the minimum set for the
    // shared one.
    const QByteArray body = json({{"utel", "13800000000"}, {"password", QString::fromLatin1(md5("demo1234"))},
                                  {"cversion", "1.0.0"}});
    const QString url = secure.baseUrl() + "sso/v1/users/login";
    const Reply trusted = send(url, "PUT", {kJsonType, "Sid: 1"}, body, 15000, DevServer::caFile());
    QCOMPARE(trusted.code, CURLE_OK);
    QCOMPARE(trusted.result(), 0);

    // libcurl gives up while setting up TLS, before any HTTP is sent, so this attempt must not
    // show up in the log.
    const Reply untrusted = send(url, "PUT", {kJsonType}, body);
    QCOMPARE(untrusted.code, CURLE_PEER_FAILED_VERIFICATION);

    const QList<RequestLogEntry> log = secure.requestLog();
    // Only the first sign-in was ever received as a request, and its header and body were logged
    // as they were sent, just as over plain HTTP.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).header("Sid"), QByteArray("1"));
    QCOMPARE(log.at(0).body, body);
}

// Runs the tests with a core application only, so no display is needed. The generated moc file is
// included afterwards because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
