// The meeting service client against a real development service: requests,
// headers and bodies as the service received them, the result forms of every
// operation, and every failure form (refusals, no answer, the service down,
// answers that are not JSON or lack a member).

#include "base/globalconst.h"
#include "controller/meeting/interface/cmtc.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/timeutil.h"

#include "consolecapture.h"
#include "devserver.h"
#include "signin.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <functional>

using Op = std::function<QString()>;
// Both types are used as table columns, and QtTest can only carry types that are known to the
// metatype system.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(DevServerFault)

namespace
{

QString yesNo(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Result forms as one line each, so that tables can state them.
QString show(const ConferenceLookup &l)
{
    // Only whether a password exists is shown, because that is all ConferenceLookup hands on.
    return QStringLiteral("status=%1 password=%2").arg(l.status).arg(yesNo(l.hasPassword));
}

QString show(const MeetingCredentials &c)
{
    // The two texts go into one arg() call, which fills both places in a single pass. With chained
    // calls, a "%3" inside the address would be taken for a place to fill.
    return QStringLiteral("status=%1 email=%2 pwd=%3").arg(c.status).arg(c.zoomuseremail, c.zoomuserpwd);
}

QString show(const MeetingEntry &e)
{
    return QStringLiteral("status=%1 email=%2 pwd=%3 host=%4")
        .arg(e.status)
        .arg(e.zoomuseremail, e.zoomuserpwd, yesNo(e.host));
}

QString show(const EnvelopeResult &r)
{
    // The tables only state whether an envelope was kept. A null envelope counts as none.
    return QStringLiteral("status=%1 envelope=%2").arg(r.status).arg(r.envelope.is_null() ? "none" : "some");
}

QString show(const std::optional<OrderConflogs> &o)
{
    // No value at all is kept apart from a value with a failing status: the first is a call that
    // broke down, the second an answer that refused.
    if (!o)
        return QStringLiteral("none");
    return QStringLiteral("status=%1 groups=%2 envelope=%3")
        .arg(o->status)
        .arg(o->groups.is_null() ? "none" : "some", o->envelope.is_null() ? "none" : "some");
}

QString show(const AccountName &n)
{
    return QStringLiteral("status=%1 name=%2").arg(n.status).arg(n.name);
}

QString show(const std::optional<ServiceJson> &j)
{
    // The result is read as text, so an answer without "result" shows as "result=" and not as
    // "none".
    return j ? QStringLiteral("result=%1").arg(memberText(*j, "result")) : QStringLiteral("none");
}

QString show(qint64 code)
{
    // For operations that return nothing but a code, so that they fit the same text column as the
    // others.
    return QString::number(code);
}

// Turns an exception into a word that a table can compare. It does not look at the kind of
// exception, only whether one came through.
QString threwOr(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &) {
        return QStringLiteral("threw");
    }
    return QStringLiteral("returned");
}

ServiceJson parse(const QByteArray &text)
{
    return ServiceJson::parse(text.toStdString());
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    // Returns 0 when no port could be opened; callers check for that. The number is read before
    // close(), because a closed server reports port 0.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

DevServerFault resultFault(int result)
{
    // Sets just the result code and leaves the rest of the fault at its defaults, so the client
    // gets a readable envelope that says no.
    DevServerFault f;
    f.result = result;
    return f;
}

DevServerFault bodyFault(const QByteArray &body)
{
    // Replaces the body of the answer, for pages that are not JSON and for envelopes that lack a
    // member.
    DevServerFault f;
    f.body = body;
    return f;
}

DevServerFault dropFault()
{
    // Closes the connection without an answer, which the client has to treat differently from a
    // refusal.
    DevServerFault f;
    f.drop = true;
    return f;
}

} // namespace

// One development service is started for the whole class and keeps its store between tests, so a
// test that opens or books something also ends it. Faults, request log and captured console are
// emptied before each row; the clock and the server address are put back after it. Most tests
// compare two views: what the client returned, and what the service logged or stored.
class TestCmtc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyRequestCarriesMeetingHeaders_data();
    void everyRequestCarriesMeetingHeaders();
    void lookUpMeetings_data();
    void lookUpMeetings();
    void instantMeetingOpensOnceAndLetsTheHostIn();
    void guestsEnterWithFlagsAsGiven_data();
    void guestsEnterWithFlagsAsGiven();
    void wrongMeetingPasswordGivesTheServiceCode();
    void reservationFromBookingToDeletion();
    void accountsAndTheirNames();
    void historyAndDialInCountries();
    void caughtFailuresBecomeCodes_data();
    void caughtFailuresBecomeCodes();
    void failuresReachTheCaller_data();
    void failuresReachTheCaller();
    void hostileQueryValuesAreNeverSent_data();
    void hostileQueryValuesAreNeverSent();
    void idsStayOnePathSegment_data();
    void idsStayOnePathSegment();

private:
    // For tests that must cause exactly one request. It gives the logged entry, or an empty one
    // when the number differs.
    [[nodiscard]] RequestLogEntry onlyRequest();
    // Reads the service's own store, so a test can see an effect without trusting the client's
    // answer.
    [[nodiscard]] QJsonArray storeRecords(const QString &resource) { return m_server.records(resource); }

    DevServer m_server;
    // Created only at the end of initTestCase(), so the capture starts after the server start and
    // the sign-in.
    std::unique_ptr<ConsoleCapture> m_console;
};

void TestCmtc::initTestCase()
{
    // The order matters: signing in needs the running server, and every test below needs the
    // signed-in user.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signInAs(m_server);
    // With limits set, a request that never gets its answer ends as a failure instead of holding
    // up the whole run.
    CQvHttp::setLimits({std::chrono::milliseconds(3000), std::chrono::milliseconds(10000), std::chrono::seconds(10)});
    m_console = std::make_unique<ConsoleCapture>();
}

void TestCmtc::init()
{
    // Every row starts without faults and with an empty log, so onlyRequest() and the counts see
    // just the requests of the row itself.
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
    m_console->clear();
}

void TestCmtc::cleanup()
{
    // The clock is fixed only by the header test. Later tests compute times around the real date,
    // so it has to run again, even when the row failed halfway.
    QvClock::setFixed(std::nullopt);
    // The rows marked "down" send the client to a closed port. This brings it back to the running
    // service.
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), m_server.baseUrl());
}

RequestLogEntry TestCmtc::onlyRequest()
{
    const QList<RequestLogEntry> log = m_server.requestLog();
    if (log.size() != 1) {
        // The empty entry makes the caller's comparisons fail, while the warning gives the real
        // reason. Calling first() on an empty list would crash instead.
        qWarning() << "expected one request, got" << log.size();
        return {};
    }
    return log.first();
}

// ---------------------------------------------------------------------------

void TestCmtc::everyRequestCarriesMeetingHeaders_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target"); // before the query is encoded
    // True for the lookups outside the meeting service (aaa, grp and sso), whose sid carries an
    // extra prefix.
    QTest::addColumn<bool>("accountLookup");
    // The user id expected in the header.
    QTest::addColumn<QString>("userid");

    // The defaults describe the common case: a meeting request sent for the signed-in user 10001.
    // Rows for calls that take a user id pass another one, which proves that the argument reaches
    // the header and not the signed-in user.
    const auto row = [](const char *name, Op op, const char *method, const QString &target, bool lookup = false,
                        const char *userid = "10001") {
        QTest::newRow(name) << op << QByteArray(method) << target << lookup << QString::fromLatin1(userid);
    };
    // The target is written out readably here. The test encodes it before comparing.
    row(
        "getconferences", [] { return show(CMTC::getconferences(QStringLiteral("8001000002"))); }, "GET",
        QStringLiteral(R"(/mtc/v1/conferences?filter={"and":[{"confid":"8001000002"}]}&fields=password,accid)"));
    row(
        "postconferences",
        [] {
            return show(CMTC::postconferences(QStringLiteral("8001000001"), "0", "0", "", "0", "0", "4", {},
                                              QStringLiteral("1000000001"), QStringLiteral("x")));
        },
        "POST", QStringLiteral("/mtc/v1/conferences"));
    row(
        "putmemberincomings",
        [] { return show(CMTC::putmemberincomings(QStringLiteral("8001000003"), QStringLiteral("x"), 0, "", 0)); },
        "PUT", QStringLiteral("/mtc/v1/memberincomings"));
    row(
        "PutZoomconfstartednotifys", [] { return show(CMTC::PutZoomconfstartednotifys(QStringLiteral("1"))); }, "PUT",
        QStringLiteral("/mtc/v1/zoomconfstartednotifys"));
    // This call lets its failures through as exceptions, so it is wrapped. The header test ignores
    // the text either way.
    row(
        "putjiesanhuiyi", [] { return threwOr([] { (void)CMTC::putjiesanhuiyi(QStringLiteral("1")); }); }, "PUT",
        QStringLiteral("/mtc/v1/zoomconfreleasednotifys"));
    // The history query is fixed inside the client: the first page of up to 500 entries, limited
    // to what user 10001 created.
    row(
        "getconflogs", [] { return show(CMTC::getconflogs()); }, "GET",
        QStringLiteral(
            R"(/mtc/v1/conflogs?pageindex=1&rowcount=500&filter={"and":[{"dataset":"list","userid":"10001","details":"create"}]})"));
    // The caller supplies both query pieces ready-made, and the client only joins them with "&".
    row(
        "getconflogs1 fields and filter",
        [] {
            return threwOr([] {
                (void)CMTC::getconflogs1(QStringLiteral("fields=theme"), QStringLiteral(R"(filter={"and":[]})"),
                                         QStringLiteral("10002"));
            });
        },
        "GET", QStringLiteral(R"(/mtc/v1/conflogs?fields=theme&filter={"and":[]})"), false, "10002");
    // With a single piece there must be no stray "&", neither behind the fields here nor before
    // the filter in the next row.
    row(
        "getconflogs1 fields only",
        [] { return threwOr([] { (void)CMTC::getconflogs1(QStringLiteral("fields=theme"), {}, "10002"); }); }, "GET",
        QStringLiteral("/mtc/v1/conflogs?fields=theme"), false, "10002");
    row(
        "getconflogs1 filter only",
        [] { return threwOr([] { (void)CMTC::getconflogs1({}, QStringLiteral("nopage=Y"), "10002"); }); }, "GET",
        QStringLiteral("/mtc/v1/conflogs?nopage=Y"), false, "10002");
    row(
        "getconflogs1 neither", [] { return threwOr([] { (void)CMTC::getconflogs1({}, {}, "10002"); }); }, "GET",
        QStringLiteral("/mtc/v1"), false, "10002");
    // The last part of the path comes from the caller, which is why "/reservations" is an
    // argument.
    row(
        "reservations",
        [] {
            return threwOr([] {
                (void)CMTC::reservations(parse(R"({"theme":"t"})"), QStringLiteral("/reservations"),
                                         QStringLiteral("10003"));
            });
        },
        "POST", QStringLiteral("/mtc/v1/reservations"), false, "10003");
    // The spacing of this filter is intended: a space after "and": and after the first name only,
    // as in ServiceFilter's FirstNameSpaced spelling. The target is compared character by
    // character.
    row(
        "getorderconflogs", [] { return show(CMTC::getorderconflogs(CMTC::ownReservationsQuery())); }, "GET",
        QStringLiteral(R"(/mtc/v1/reservations?filter={"and": [{"userid": "10001","dataset":"list"}]})"));
    row(
        "putorderconflogs", [] { return show(CMTC::putorderconflogs(parse(R"({"seqid":"5000001"})"))); }, "PUT",
        QStringLiteral("/mtc/v1/reservations"));
    // The id is a part of the path here and not in a body, so it has to be encoded as one segment;
    // idsStayOnePathSegment() covers the difficult ids.
    row(
        "delyuyuehuiyi", [] { return show(CMTC::delyuyuehuiyi(QStringLiteral("5000001"))); }, "DELETE",
        QStringLiteral("/mtc/v1/reservations/5000001"));
    row(
        "startyuehuiyi", [] { return show(CMTC::startyuehuiyi(QStringLiteral("5000001"))); }, "POST",
        QStringLiteral("/mtc/v1/reservationlaunchs/5000001"));
    // The query is built by one function and sent by another, so a value that cannot be carried
    // already fails while building.
    row(
        "getreservationmembers",
        [] { return threwOr([] { (void)CMTC::getreservationmembers(CMTC::reservationMembersQuery("5000001")); }); },
        "GET", QStringLiteral(R"(/mtc/v1/reservationmembers?filter={"and":[{"confseqid":"5000001"}]})"));
    row(
        "getauthentications", [] { return show(CMTC::getauthentications()); }, "GET",
        QStringLiteral("/aaa/v2/authentications?uid=10001"), true);
    row(
        "getorgs", [] { return show(CMTC::getorgs(QStringLiteral("1000000001"))); }, "GET",
        QStringLiteral("/grp/v1/orgs/1000000001"), true);
    row(
        "getusers", [] { return show(CMTC::getusers(QStringLiteral("10002"))); }, "GET",
        QStringLiteral("/sso/v1/users/10002?fields=username"), true);
    // The user id is used only for the header; the query does not change with it.
    row(
        "getspnumberinvitelist",
        [] { return threwOr([] { (void)CMTC::getspnumberinvitelist(QStringLiteral("10002")); }); }, "GET",
        QStringLiteral("/mtc/v1/spnumberinvitelist?fields=all"), false, "10002");

    using Control = ServiceJson (*)(const QString &, const QString &);
    // The ten controls share one signature and differ only in the resource they address, so a
    // table of function pointers covers them. Muting goes to conflistens, for example, and
    // unmuting to confcancellistens. A pair that was mixed up would show as a wrong target.
    const struct {
        const char *name;
        Control call;
        const char *resource;
    } controls[] = {
        {"PutStartConfMute", &CMTC::PutStartConfMute, "conflistens"},
        {"PutStopConfMute", &CMTC::PutStopConfMute, "confcancellistens"},
        {"PutStartConfLock", &CMTC::PutStartConfLock, "conflocks"},
        {"PutStopConfLock", &CMTC::PutStopConfLock, "confcancellocks"},
        {"PutStartConfRecord", &CMTC::PutStartConfRecord, "confrecords"},
        {"PutStopConfRecord", &CMTC::PutStopConfRecord, "confcancelrecords"},
        {"PutStartConfDraw", &CMTC::PutStartConfDraw, "confpermitpaints"},
        {"PutStopConfDraw", &CMTC::PutStopConfDraw, "confforbidpaints"},
        {"PutStartConfChat", &CMTC::PutStartConfChat, "confpermittextchats"},
        {"PutStopConfChat", &CMTC::PutStopConfChat, "confforbidtextchats"},
    };
    for (const auto &c : controls) {
        // Copied out of the loop because the operation runs long after this function has returned,
        // when the table and the reference c no longer exist.
        const Control call = c.call;
        row(
            c.name, [call] { return threwOr([call] { (void)call(QStringLiteral("10004"), "8001000004"); }); }, "PUT",
            QStringLiteral("/mtc/v1/") + QLatin1String(c.resource), false, "10004");
    }
}

void TestCmtc::everyRequestCarriesMeetingHeaders()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(bool, accountLookup);
    QFETCH(QString, userid);

    // Canned answers: the requests are what counts here, and nothing is stored.
    QVERIFY(m_server.setFault(QStringLiteral("/"), resultFault(0)));
    // The sid starts with the current time, so a fixed clock makes that part predictable.
    QvClock::setFixed(localMoment(2030, 1, 2, 3, 4, 5));
    (void)op();

    const RequestLogEntry request = onlyRequest();
    QCOMPARE(request.method, method);
    // The expected target goes through the client's own encoder. This checks path, names and
    // order, but not the encoding rules themselves.
    QCOMPARE(QString::fromUtf8(request.target), CQvHttp::my_url_encode(target));

    // One sid (it replaces the standard request id) and one userid.
    QCOMPARE(request.headerCount("sid"), 1);
    // Counted as well as compared, because a second header with the same name would not show in
    // the value alone.
    QCOMPARE(request.headerCount("userid"), 1);
    QCOMPARE(QString::fromUtf8(request.header("userid")), userid);
    QString sid = QString::fromLatin1(request.header("sid"));
    if (accountLookup) {
        // Account lookups put 77 in front. It is cut off so that one pattern fits both kinds.
        QVERIFY2(sid.startsWith(QLatin1String("77")), qPrintable(sid));
        sid.remove(0, 2);
    }
    // After the prefix come the fixed time as fourteen digits, 20300102030405, and a six-digit
    // number that does not start with 0, so it lies between 100000 and 999999.
    QVERIFY2(QRegularExpression(QStringLiteral("^20300102030405[1-9][0-9]{5}$")).match(sid).hasMatch(),
             qPrintable(sid));
}

// ---------------------------------------------------------------------------

void TestCmtc::lookUpMeetings_data()
{
    QTest::addColumn<QString>("confid");
    // The first four rows use meetings the service already knows, or deliberately does not know;
    // the others need a record of their own.
    QTest::addColumn<QByteArray>("record"); // stored first when not empty
    QTest::addColumn<QString>("expected");

    QTest::newRow("enterprise meeting with password") << "8001000002" << QByteArray() << "status=0 password=1";
    QTest::newRow("enterprise meeting without password") << "8001000003" << QByteArray() << "status=0 password=0";
    // Status 3 marks a personal account. The password flag stays 0 with it, as the next personal
    // row shows for a record that does have a password.
    QTest::newRow("personal account") << "8001000004" << QByteArray() << "status=3 password=0";
    QTest::newRow("no such meeting") << "8009999999" << QByteArray() << "status=1 password=0";
    // The length of accid decides: nine characters are a personal account, ten an enterprise. This
    // row and the next stand on either side of that border.
    QTest::newRow("accid of 9 characters is personal")
        << "8005000009" << QByteArray(R"({"confid":"8005000009","accid":"123456789","password":"1"})")
        << "status=3 password=0";
    QTest::newRow("accid of 10 characters is enterprise")
        << "8005000010" << QByteArray(R"({"confid":"8005000010","accid":"1234567890","password":"1"})")
        << "status=0 password=1";
    // Without the password member the meeting counts as not found, status 1, the same as an
    // unknown number.
    QTest::newRow("record without password")
        << "8005000011" << QByteArray(R"({"confid":"8005000011","accid":"1234567890"})") << "status=1 password=0";
    // Without accid nobody can say which kind of meeting it is, and the lookup reports its own
    // failure code 2 instead.
    QTest::newRow("record without accid")
        << "8005000012" << QByteArray(R"({"confid":"8005000012","password":""})") << "status=2 password=0";
}

void TestCmtc::lookUpMeetings()
{
    QFETCH(QString, confid);
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);

    if (!record.isEmpty()) {
        // The record is written straight into the service's store, so the lookup meets exactly
        // these members and nothing filled in by the client.
        QVERIFY(m_server.putRecord(QStringLiteral("conferences"), QJsonDocument::fromJson(record).object(),
                                   QStringLiteral("10002"), confid));
        QVERIFY(m_server.clearLog());
    }
    QCOMPARE(show(CMTC::getconferences(confid)), expected);
    // The meeting password is not handed on, and not printed.
    for (const QString &line : m_console->lines())
        QVERIFY(!line.contains(QLatin1String("246810")));
}

// ---------------------------------------------------------------------------

void TestCmtc::instantMeetingOpensOnceAndLetsTheHostIn()
{
    // China is not in this list, yet the request is expected to carry it in front of these two.
    const DialInList countries{{QStringLiteral("美国"), QStringLiteral("United States")},
                               {QStringLiteral("日本"), QStringLiteral("Japan")}};
    // The arguments were chosen to be told apart in the body: "0" arrives as isoffmasvideo, "3" as
    // isrecord and "2" as memtermlimmit.
    const MeetingCredentials opened =
        CMTC::postconferences(QStringLiteral("8001000001"), "0", "1", "135790", "1", "3", "2", countries,
                              QStringLiteral("1000000001"), QStringLiteral("澄汇科技有限公司"));
    QCOMPARE(opened.status, qint64(0));
    QVERIFY(!opened.zoomuseremail.isEmpty());
    QVERIFY(!opened.zoomuserpwd.isEmpty());

    // The body is compared byte for byte, so the order of the members, the spaces and the ASCII
    // escapes all count. User id, phone and user name are not arguments; they come from the
    // signed-in user.
    QCOMPARE(onlyRequest().body,
             QByteArray(R"({"confid": "8001000001", "accid": "1000000001", )"
                        R"("accname": "\u6f84\u6c47\u79d1\u6280\u6709\u9650\u516c\u53f8", "userid": "10001", )"
                        R"("usertel": "13800000000", "theme": "", "username": "\u5f20\u4f1f", "isrecord": "3", )"
                        R"("conftype": "1", "isoffmasvideo": "0", "memtermlimmit": "2", "isoffmemvideo": "1", )"
                        R"("password": "135790", "islisten": "1", "vlayout": "vas", "memlist": [], )"
                        R"("spnumber": [{"country": "\u4e2d\u56fd", "country_en": "China"}, )"
                        R"({"country": "\u7f8e\u56fd", "country_en": "United States"}, )"
                        R"({"country": "\u65e5\u672c", "country_en": "Japan"}]})"));

    // One meeting per host: the service's refusal reaches the form as 335305.
    QCOMPARE(show(CMTC::postconferences(QStringLiteral("8001000001"), "0", "0", "", "0", "0", "4", {},
                                        QStringLiteral("1000000001"), QStringLiteral("x"))),
             QStringLiteral("status=335305 email= pwd="));

    // Needed for the count further down: "/mtc/v1/conf" also matches "/mtc/v1/conferences", so the
    // two opening requests would be counted as controls.
    QVERIFY(m_server.clearLog());
    const MeetingEntry entered =
        CMTC::putmemberincomings(QStringLiteral("8001000001"), QStringLiteral("张伟"), "1", "135790", "1");
    QCOMPARE(entered.status, qint64(0));
    // User 10001 opened this meeting and is therefore recognised as its host. Only then is the
    // engine account handed over, and it must be the one given at opening.
    QVERIFY(entered.host);
    QCOMPARE(entered.zoomuseremail, opened.zoomuseremail);
    QCOMPARE(entered.zoomuserpwd, opened.zoomuserpwd);

    QCOMPARE(show(CMTC::PutZoomconfstartednotifys(QStringLiteral("8001000001"))), QStringLiteral("result=0"));
    QCOMPARE(m_server.requestLog(QByteArrayLiteral("/mtc/v1/zoomconfstartednotifys")).first().body,
             QByteArray(R"({"confid": "8001000001"})"));

    // Conference control goes out under the user id given: only the host may.
    QCOMPARE(resultCode(CMTC::PutStartConfMute(QStringLiteral("10001"), QStringLiteral("8001000001"))), qint64(0));
    // Which code the service uses for this refusal does not matter here, only that a guest's
    // request is not accepted.
    QVERIFY(resultCode(CMTC::PutStopConfMute(QStringLiteral("10002"), QStringLiteral("8001000001"))) != 0);
    const QList<RequestLogEntry> controls = m_server.requestLog(QByteArrayLiteral("/mtc/v1/conf"));
    // Both controls are logged, the refused one as well, since the service decides and not the
    // client.
    QCOMPARE(controls.size(), 2);
    // The body names only the meeting. Who is asking stands in the userid header.
    QCOMPARE(controls[1].body, QByteArray(R"({"confid": "8001000001"})"));

    // Comes after the controls, because it ends the meeting they act on.
    QCOMPARE(resultCode(CMTC::putjiesanhuiyi(QStringLiteral("8001000001"))), qint64(0));
    QCOMPARE(m_server.requestLog(QByteArrayLiteral("/mtc/v1/zoomconfreleasednotifys")).first().body,
             QByteArray(R"({"confid": "8001000001"})"));
    // Released: the host may open the next one.
    const MeetingCredentials again = CMTC::postconferences(QStringLiteral("8001000001"), "0", "0", "", "0", "0", "4",
                                                           {}, QStringLiteral("1000000001"), QStringLiteral("x"));
    QCOMPARE(again.status, qint64(0));
    // The meeting is released again at the end. The server is shared, and
    // reservationFromBookingToDeletion() later launches one for the same host, which an open
    // meeting would block.
    QCOMPARE(resultCode(CMTC::putjiesanhuiyi(QStringLiteral("8001000001"))), qint64(0));

    // The engine account may be returned to the caller, but no line on the console may contain it.
    for (const QString &line : m_console->lines()) {
        QVERIFY(!line.contains(opened.zoomuseremail));
        QVERIFY(!line.contains(opened.zoomuserpwd));
    }
}

void TestCmtc::guestsEnterWithFlagsAsGiven_data()
{
    // Says whether the two flags are passed as JSON texts or as JSON numbers.
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QByteArray>("body");
    // Both rows mean the same flags. The difference to look for is "1" against 1 in the body: the
    // client passes on the JSON type it was given and does not unify it.
    QTest::newRow("texts, as the instant meeting sends them")
        << true
        << QByteArray(R"({"confid": "8001000003", "password": "", "islisten": "1", "isoffvideodevice": "0", )"
                      R"("memlist": [{"userid": "10001", "usertel": "13800000000", "username": "\u8bbf\u5ba2A"}]})");
    QTest::newRow("numbers, as the join dialogs send them")
        << false
        << QByteArray(R"({"confid": "8001000003", "password": "", "islisten": 1, "isoffvideodevice": 0, )"
                      R"("memlist": [{"userid": "10001", "usertel": "13800000000", "username": "\u8bbf\u5ba2A"}]})");
}

void TestCmtc::guestsEnterWithFlagsAsGiven()
{
    QFETCH(bool, asText);
    QFETCH(QByteArray, body);

    // In the call the video flag comes before the mute flag, but in the body islisten, the mute
    // flag, is written first. The values 0 and 1 differ so that a swap would show.
    const ServiceJson video = asText ? ServiceJson("0") : ServiceJson(0);
    const ServiceJson mute = asText ? ServiceJson("1") : ServiceJson(1);
    // The name given here is sent, not that of the signed-in user, while user id and phone still
    // come from the sign-in. The null password goes out as an empty text.
    const MeetingEntry entry =
        CMTC::putmemberincomings(QStringLiteral("8001000003"), QStringLiteral("访客A"), video, QString(), mute);
    // Someone else hosts 8001000003.
    QCOMPARE(show(entry), QStringLiteral("status=0 email= pwd= host=0"));
    // Compared as bytes, because a comparison of parsed values could hide a difference in order or
    // spelling.
    QCOMPARE(onlyRequest().body, body);
}

void TestCmtc::wrongMeetingPasswordGivesTheServiceCode()
{
    const MeetingEntry refused =
        CMTC::putmemberincomings(QStringLiteral("8001000002"), QStringLiteral("张伟"), 0, QStringLiteral("000000"), 0);
    // The code has to be the service's own. kClientFailure would mean that the request broke down,
    // and the form could not tell a wrong password from a lost connection.
    QVERIFY(refused.status != 0 && refused.status != qvresult::kClientFailure);
    QCOMPARE(show(refused), QStringLiteral("status=%1 email= pwd= host=0").arg(refused.status));

    // The same call with the right password succeeds, so the refusal above was about the password
    // alone. As a guest the user still gets no engine account.
    const MeetingEntry entered =
        CMTC::putmemberincomings(QStringLiteral("8001000002"), QStringLiteral("张伟"), 0, QStringLiteral("246810"), 0);
    QCOMPARE(show(entered), QStringLiteral("status=0 email= pwd= host=0"));
    for (const QString &line : m_console->lines())
        QVERIFY(!line.contains(QLatin1String("246810")));
}

// ---------------------------------------------------------------------------

void TestCmtc::reservationFromBookingToDeletion()
{
    // Four days ahead at 20:00 local time: inside the booking window and
    // away from the demo account's own reservations.
    const QDateTime start(QDate::currentDate().addDays(4), QTime(20, 0));
    // The members are written in a fixed order and the JSON type keeps it. That allows the sent
    // body to be compared with toJsonText(body) below.
    ServiceJson body = ServiceJson::object();
    body["theme"] = "评审会";
    // Time and duration are sent as texts, not as numbers; the time is in seconds since 1970.
    body["timestamp"] = std::to_string(start.toSecsSinceEpoch());
    body["duration"] = "60";
    body["conftype"] = "1";
    body["confid"] = DevServer::kDemoMeetingId;
    body["accid"] = "1000000001";
    body["accname"] = "澄汇科技有限公司";
    body["userid"] = DevServer::kDemoUserId;
    body["memlist"] = ServiceJson::array();
    body["spnumber"] = parse(R"([{"country":"中国","country_en":"China"}])");

    const ServiceJson booked = CMTC::reservations(body, QStringLiteral("/reservations"), QStringLiteral("10001"));
    QCOMPARE(resultCode(booked), qint64(0));
    // Reservations are identified by "seqid" and not by the default member of recordId(). The rest
    // of the test follows this one id.
    const QString seqid = recordId(firstRecord(booked), "seqid");
    // The client adds nothing to the body and reorders nothing: what the form built is what the
    // service receives.
    QCOMPARE(onlyRequest().body, toJsonText(body));

    // The service's booking rule comes back as its envelope, not as a failure.
    ServiceJson tooSoon = body;
    // Five minutes from now, which the service does not accept. The call must still return, with
    // the service's code in the envelope.
    tooSoon["timestamp"] = std::to_string(QDateTime::currentSecsSinceEpoch() + 300);
    QCOMPARE(resultCode(CMTC::reservations(tooSoon, QStringLiteral("/reservations"), QStringLiteral("10001"))),
             qint64(qvresult::kReservationOutsideWindow));

    // Listed, grouped by date from the earliest to the latest.
    const std::optional<OrderConflogs> orders = CMTC::getorderconflogs(CMTC::ownReservationsQuery());
    QVERIFY(orders);
    QCOMPARE(orders->status, qint64(0));
    // Stays null until the booked record is found in one of the groups, which is checked after the
    // loop.
    ServiceJson mine;
    QString previousDate;
    int records = 0;
    for (const ServiceJson &group : orders->groups) {
        const QString date = memberText(group, "date");
        // The strict comparison asks for more than the order: a date that appeared in two groups
        // would fail as well. The empty start value sorts before every date.
        QVERIFY2(previousDate < date, qPrintable(date));
        previousDate = date;
        for (const ServiceJson &record : group.at("list")) {
            ++records;
            // Each record carries the date of the group it was put in, and its start time begins
            // with that same date followed by a space.
            QCOMPARE(memberText(record, "startdate"), date);
            QVERIFY(memberText(record, "starttime").startsWith(date + QLatin1Char(' ')));
            if (memberText(record, "seqid") == seqid)
                mine = record;
        }
    }
    // Grouping may neither lose nor repeat a record, so the groups together must hold as many as
    // the plain list in the envelope.
    QCOMPARE(records, int(dataList(orders->envelope).size()));
    QVERIFY(!mine.is_null());

    const EnvelopeResult members = CMTC::getreservationmembers(CMTC::reservationMembersQuery(seqid));
    QCOMPARE(members.status, qint64(0));
    // The member list was sent empty, yet one member is there: the user who booked.
    QCOMPARE(dataList(members.envelope).size(), std::size_t(1));
    QCOMPARE(memberText(dataList(members.envelope).front(), "userid"), QStringLiteral("10001"));

    // An edit goes back with the display keys still in it.
    QVERIFY(m_server.clearLog());
    // Changes the record exactly as it came from the list, with everything the grouping put into
    // it.
    mine["theme"] = "评审会（改）";
    QCOMPARE(CMTC::putorderconflogs(mine), qint64(0));
    const RequestLogEntry put = onlyRequest();
    // The edited record has to go out as it is. The next line makes sure that the comparison
    // really included a display key.
    QCOMPARE(put.body, toJsonText(mine));
    QVERIFY(put.body.contains("\"startdate\""));
    // Looks into the service's store for a record that has both this id and the new theme, since a
    // result of 0 alone would not prove that the edit was kept.
    bool changed = false;
    for (const QJsonValue &r : storeRecords(QStringLiteral("reservations")))
        changed |= r.toObject().value(QStringLiteral("seqid")).toString() == seqid &&
                   r.toObject().value(QStringLiteral("theme")).toString() == QStringLiteral("评审会（改）");
    QVERIFY(changed);

    // The launch sends its own path as one JSON text.
    QVERIFY(m_server.clearLog());
    const MeetingEntry launched = CMTC::startyuehuiyi(seqid);
    QCOMPARE(launched.status, qint64(0));
    // The booking user launches the meeting, so the launch reports him as host and hands over the
    // engine account.
    QVERIFY(launched.host);
    QVERIFY(!launched.zoomuseremail.isEmpty());
    // The body is not an object but a single JSON text, so the path stands between quotation
    // marks.
    QCOMPARE(onlyRequest().body, QByteArray("\"/mtc/v1/reservationlaunchs/") + seqid.toLatin1() + '"');
    // Ends the launched meeting, so that the host is free again for whatever runs next on this
    // server.
    QCOMPARE(resultCode(CMTC::putjiesanhuiyi(QString::fromLatin1(DevServer::kDemoMeetingId))), qint64(0));

    QCOMPARE(CMTC::delyuyuehuiyi(seqid), qint64(0));
    // Deleting a second time has to bring the service's own code. That code is kept and compared
    // with the launch below, which must meet the same missing reservation.
    const qint64 gone = CMTC::delyuyuehuiyi(seqid);
    QVERIFY(gone != 0 && gone != qvresult::kClientFailure);
    // A launch the service refuses hands its code on.
    const MeetingEntry refused = CMTC::startyuehuiyi(seqid);
    QCOMPARE(show(refused), QStringLiteral("status=%1 email= pwd= host=0").arg(gone));

    // The engine password from the launch may not have been printed at any step of this long
    // sequence.
    for (const QString &line : m_console->lines())
        QVERIFY(!line.contains(launched.zoomuserpwd));
}

void TestCmtc::accountsAndTheirNames()
{
    const EnvelopeResult accounts = CMTC::getauthentications();
    QCOMPARE(accounts.status, qint64(0));
    QStringList aids;
    // The list must name both kinds of account of this user: the personal one under his own id and
    // the enterprise.
    for (const ServiceJson &a : dataList(accounts.envelope))
        aids << memberText(a, "aid");
    QVERIFY(aids.contains(QStringLiteral("10001")));
    QVERIFY(aids.contains(QStringLiteral("1000000001")));

    // Organisation and user are two different services, but both answers are reduced to the same
    // pair of status and name.
    QCOMPARE(show(CMTC::getorgs(QStringLiteral("1000000001"))), QStringLiteral("status=0 name=澄汇科技有限公司"));
    QCOMPARE(show(CMTC::getusers(QStringLiteral("10002"))), QStringLiteral("status=0 name=王芳"));
    // Nothing counted: (2, "").
    QCOMPARE(show(CMTC::getorgs(QStringLiteral("1000009999"))), QStringLiteral("status=2 name="));
    // An unknown id is no refusal by the service. It answers with a count of zero, and the client
    // turns that into status 2 with an empty name.
    QCOMPARE(show(CMTC::getusers(QStringLiteral("99999"))), QStringLiteral("status=2 name="));
}

void TestCmtc::historyAndDialInCountries()
{
    const EnvelopeResult history = CMTC::getconflogs();
    QCOMPARE(history.status, qint64(0));
    QVERIFY(!dataList(history.envelope).empty());
    // The history comes in groups, each with a date and a list of its own. Callers rely on both
    // members being present.
    for (const ServiceJson &group : dataList(history.envelope)) {
        QVERIFY(!memberText(group, "date").isEmpty());
        QVERIFY(group.at("list").is_array());
    }

    const ServiceJson countries = CMTC::getspnumberinvitelist(QStringLiteral("10001"));
    QCOMPARE(resultCode(countries), qint64(0));
    QStringList english;
    // The countries lie two levels deep, inside the list of each group, so both levels have to be
    // walked.
    for (const ServiceJson &group : dataList(countries))
        for (const ServiceJson &entry : group.at("list"))
            english << memberText(entry, "country_en");
    QVERIFY(english.contains(QStringLiteral("Japan")));

    // Fields without a filter: the call must also work with only one of its two query pieces
    // against the real data of the service.
    const ServiceJson own = CMTC::getconflogs1(QStringLiteral("fields=theme,confid"), {}, QStringLiteral("10001"));
    QCOMPARE(resultCode(own), qint64(0));
    QVERIFY(!dataList(own).empty());
}

// ---------------------------------------------------------------------------

void TestCmtc::caughtFailuresBecomeCodes_data()
{
    // Each row names an operation, what goes wrong, and the one-line result that the caller must
    // get instead of an exception.
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("path"); // fault path; "down": the service is not there
    QTest::addColumn<DevServerFault>("fault");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("printed"); // "出错" on the console

    const QString down = QStringLiteral("down");
    // Fills the fault column of the "down" rows, where the test never looks at it.
    const DevServerFault none;
    const DevServerFault drop = dropFault();
    const DevServerFault html = bodyFault("<html><body>502 Bad Gateway</body></html>");
    // Engine accounts in answers that are otherwise unusable: never printed.
    const QByteArray noPwd = R"({"result":0,"data":[{"zoomuseremail":"leak@engine.test","createuid":10001}]})";
    const QByteArray noCreateuid =
        R"({"result":0,"data":[{"zoomuseremail":"leak@engine.test","zoomuserpwd":"LeakPwd-99"}]})";

    const Op lookup = [] { return show(CMTC::getconferences(QStringLiteral("8001000002"))); };
    const QString conferences = QStringLiteral("/mtc/v1/conferences");
    // Service down, connection dropped and page instead of JSON all end in the same status 2 and
    // are all printed. Most of the operations below repeat this pattern.
    QTest::newRow("getconferences down") << lookup << down << none << "status=2 password=0" << true;
    QTest::newRow("getconferences no answer") << lookup << conferences << drop << "status=2 password=0" << true;
    QTest::newRow("getconferences not JSON") << lookup << conferences << html << "status=2 password=0" << true;
    // A refused lookup gives the fixed status 4 and not the service's code. It is not printed,
    // because a refusal is a proper answer.
    QTest::newRow("getconferences refused")
        << lookup << conferences << resultFault(335399) << "status=4 password=0" << false;
    // The record itself is complete, but without "result" it may not be used; this counts as a
    // failure, not as a found meeting.
    QTest::newRow("getconferences no result")
        << lookup << conferences << bodyFault(R"({"data":[{"accid":"1234567890","password":""}]})")
        << "status=2 password=0" << true;

    const Op open = [] {
        return show(CMTC::postconferences(QStringLiteral("8001000001"), "0", "0", "", "0", "0", "4", {},
                                          QStringLiteral("1000000001"), QStringLiteral("x")));
    };
    QTest::newRow("postconferences down") << open << down << none << "status=2 email= pwd=" << true;
    QTest::newRow("postconferences no answer") << open << conferences << drop << "status=2 email= pwd=" << true;
    QTest::newRow("postconferences not JSON") << open << conferences << html << "status=2 email= pwd=" << true;
    // Different refusals, 1 here and 335301 in the next row, are both turned into 335305, the
    // single code the form gets for an opening that was refused.
    QTest::newRow("postconferences refused 1")
        << open << conferences << resultFault(1) << "status=335305 email= pwd=" << false;
    QTest::newRow("postconferences refused 335301")
        << open << conferences << resultFault(335301) << "status=335305 email= pwd=" << false;
    // An account without its password is of no use for opening the meeting, so a result of 0 does
    // not help.
    QTest::newRow("postconferences without engine password")
        << open << conferences << bodyFault(noPwd) << "status=2 email= pwd=" << true;

    const Op enter = [] {
        return show(CMTC::putmemberincomings(QStringLiteral("8001000003"), QStringLiteral("x"), 0, "", 0));
    };
    const QString incomings = QStringLiteral("/mtc/v1/memberincomings");
    QTest::newRow("putmemberincomings down") << enter << down << none << "status=2 email= pwd= host=0" << true;
    QTest::newRow("putmemberincomings no answer")
        << enter << incomings << drop << "status=2 email= pwd= host=0" << true;
    QTest::newRow("putmemberincomings not JSON") << enter << incomings << html << "status=2 email= pwd= host=0" << true;
    // Unlike opening, entering hands on the service's code unchanged, so the form can tell the
    // reasons apart.
    QTest::newRow("putmemberincomings refused")
        << enter << incomings << resultFault(335304) << "status=335304 email= pwd= host=0" << false;
    // Without createuid it cannot be decided who the host is. The call fails as a whole instead of
    // treating the user as a guest.
    QTest::newRow("putmemberincomings without createuid")
        << enter << incomings << bodyFault(noCreateuid) << "status=2 email= pwd= host=0" << true;
    QTest::newRow("putmemberincomings other host")
        << enter << incomings
        << bodyFault(R"({"result":0,"data":[{"zoomuseremail":"","zoomuserpwd":"","createuid":"10003"}]})")
        << "status=0 email= pwd= host=0" << false;
    // createuid equals the signed-in user 10001, so the user is host and gets the account. In the
    // row above it is 10003, and host stays 0.
    QTest::newRow("putmemberincomings own meeting")
        << enter << incomings
        << bodyFault(R"({"result":0,"data":[{"zoomuseremail":"e","zoomuserpwd":"p","createuid":"10001"}]})")
        << "status=0 email=e pwd=p host=1" << false;

    const Op launch = [] { return show(CMTC::startyuehuiyi(QStringLiteral("5000001"))); };
    const QString launchs = QStringLiteral("/mtc/v1/reservationlaunchs");
    QTest::newRow("startyuehuiyi down") << launch << down << none << "status=2 email= pwd= host=0" << true;
    QTest::newRow("startyuehuiyi no answer") << launch << launchs << drop << "status=2 email= pwd= host=0" << true;
    QTest::newRow("startyuehuiyi not JSON") << launch << launchs << html << "status=2 email= pwd= host=0" << true;
    // The refusal code is passed on just as for entering a meeting, and nothing is printed.
    QTest::newRow("startyuehuiyi refused")
        << launch << launchs << resultFault(335305) << "status=335305 email= pwd= host=0" << false;
    QTest::newRow("startyuehuiyi without engine password")
        << launch << launchs << bodyFault(noPwd) << "status=2 email= pwd= host=0" << true;

    const Op accounts = [] { return show(CMTC::getauthentications()); };
    const QString aaa = QStringLiteral("/aaa/v2/authentications");
    QTest::newRow("getauthentications down") << accounts << down << none << "status=2 envelope=none" << true;
    QTest::newRow("getauthentications not JSON") << accounts << aaa << html << "status=2 envelope=none" << true;
    // After a refusal the envelope is kept, so the caller can still read it. In the next row there
    // is no result code, and the envelope is dropped as well.
    QTest::newRow("getauthentications refused")
        << accounts << aaa << resultFault(9) << "status=9 envelope=some" << false;
    QTest::newRow("getauthentications no result")
        << accounts << aaa << bodyFault(R"({"data":[]})") << "status=2 envelope=none" << true;

    const Op org = [] { return show(CMTC::getorgs(QStringLiteral("1000000001"))); };
    const QString orgs = QStringLiteral("/grp/v1/orgs");
    QTest::newRow("getorgs down") << org << down << none << "status=2 name=" << true;
    QTest::newRow("getorgs no answer") << org << orgs << drop << "status=2 name=" << true;
    // The name is there, but the count is read from totalelements. Without it the answer is
    // unusable, even though the record would have been enough.
    QTest::newRow("getorgs no totalelements")
        << org << orgs << bodyFault(R"({"result":0,"data":[{"orgname":"X"}]})") << "status=2 name=" << true;
    // A missing name does not count as a failure: the status stays 0 and the name is empty.
    QTest::newRow("getorgs first record without name")
        << org << orgs << bodyFault(R"({"result":0,"totalelements":1,"data":[{"id":"1"}]})")
        << "status=0 name=" << false;
    // The count decides whether the name is read, not the result code. So code 7 and the name X
    // come back together.
    QTest::newRow("getorgs refused but counted")
        << org << orgs << bodyFault(R"({"result":7,"totalelements":1,"data":[{"orgname":"X"}]})") << "status=7 name=X"
        << false;
    const Op user = [] { return show(CMTC::getusers(QStringLiteral("10002"))); };
    QTest::newRow("getusers not JSON") << user << QStringLiteral("/sso/v1/users") << html << "status=2 name=" << true;

    const Op remove = [] { return show(CMTC::delyuyuehuiyi(QStringLiteral("5000001"))); };
    const Op save = [] { return show(CMTC::putorderconflogs(parse(R"({"seqid":"5000001"})"))); };
    const QString reservations = QStringLiteral("/mtc/v1/reservations");
    QTest::newRow("delyuyuehuiyi down") << remove << down << none << "2" << true;
    QTest::newRow("delyuyuehuiyi not JSON") << remove << reservations << html << "2" << true;
    // No result code gives 2 here too, but without a line on the console. A body that is not JSON
    // gives the same number and is printed.
    QTest::newRow("delyuyuehuiyi no result") << remove << reservations << bodyFault(R"({"data":[]})") << "2" << false;
    QTest::newRow("delyuyuehuiyi refused") << remove << reservations << resultFault(335327) << "335327" << false;
    QTest::newRow("putorderconflogs no answer") << save << reservations << drop << "2" << true;
    QTest::newRow("putorderconflogs no result") << save << reservations << bodyFault(R"({"data":[]})") << "2" << false;
    QTest::newRow("putorderconflogs refused") << save << reservations << resultFault(335325) << "335325" << false;

    // The query text is handed over as it is, with its question mark, so the faults below need no
    // real reservation filter.
    const Op orders = [] { return show(CMTC::getorderconflogs(QStringLiteral("?nopage=Y"))); };
    QTest::newRow("getorderconflogs down") << orders << down << none << "none" << true;
    QTest::newRow("getorderconflogs not JSON") << orders << reservations << html << "none" << true;
    // The answer was valid JSON, so there is a value with status 2 and without groups. Only a call
    // that broke down gives no value at all, as in the two rows above.
    QTest::newRow("getorderconflogs no result")
        << orders << reservations << bodyFault(R"({"data":[]})") << "status=2 groups=none envelope=none" << false;
    QTest::newRow("getorderconflogs refused")
        << orders << reservations << resultFault(3) << "status=3 groups=none envelope=none" << false;
    // A record without its start cannot be put under a date. The whole list is given up then, not
    // just this record.
    QTest::newRow("getorderconflogs record without start")
        << orders << reservations << bodyFault(R"({"result":0,"data":[{"seqid":"1"}]})") << "none" << true;

    const Op history = [] { return show(CMTC::getconflogs()); };
    const QString conflogs = QStringLiteral("/mtc/v1/conflogs");
    QTest::newRow("getconflogs down") << history << down << none << "status=2 envelope=none" << true;
    QTest::newRow("getconflogs not JSON") << history << conflogs << html << "status=2 envelope=none" << true;
    QTest::newRow("getconflogs refused") << history << conflogs << resultFault(5) << "status=5 envelope=some" << false;

    // The only operation here that stays silent when it fails: it returns no value, and nothing is
    // printed even with the service down.
    const Op started = [] { return show(CMTC::PutZoomconfstartednotifys(QStringLiteral("8001000002"))); };
    QTest::newRow("PutZoomconfstartednotifys no answer")
        << started << QStringLiteral("/mtc/v1/zoomconfstartednotifys") << drop << "none" << false;
    QTest::newRow("PutZoomconfstartednotifys down") << started << down << none << "none" << false;
}

void TestCmtc::caughtFailuresBecomeCodes()
{
    QFETCH(Op, op);
    QFETCH(QString, path);
    QFETCH(DevServerFault, fault);
    QFETCH(QString, expected);
    QFETCH(bool, printed);

    // The service itself keeps running; only the client is sent to a port where nobody listens.
    // cleanup() sets the address back.
    if (path == QLatin1String("down")) {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        globalconst().set(QStringLiteral("QV_DEV_SERVER"), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    } else {
        QVERIFY(m_server.setFault(path, fault));
    }
    QCOMPARE(op(), expected);

    // "出错" is the mark that failure lines carry. Its absence is checked as well, so a refusal
    // printed as a failure would fail the row.
    const QStringList failures = m_console->lines().filter(QStringLiteral("出错"));
    QCOMPARE(!failures.isEmpty(), printed);
    // Searched in every row, though only some answers contain the marker account: a failing answer
    // must not be printed with its contents.
    for (const QString &line : m_console->lines()) {
        QVERIFY2(!line.contains(QLatin1String("leak@engine.test")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("LeakPwd-99")), qPrintable(line));
    }
}

// ---------------------------------------------------------------------------

void TestCmtc::failuresReachTheCaller_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("path");
    QTest::addColumn<DevServerFault>("fault");
    // "threw" or "returned" for most rows, as given by threwOr().
    QTest::addColumn<QString>("expected");

    const DevServerFault drop = dropFault();
    const DevServerFault html = bodyFault("<html>busy</html>");
    // Adds three rows for an operation: a dropped connection and a page that is not JSON must
    // throw, while a refusal with code 335399 must return normally. The caller then reads the code
    // from the envelope.
    const auto add = [&](const char *name, const Op &op, const char *path) {
        QTest::newRow((QByteArray(name) + " no answer").constData())
            << op << QString::fromLatin1(path) << drop << "threw";
        QTest::newRow((QByteArray(name) + " not JSON").constData())
            << op << QString::fromLatin1(path) << html << "threw";
        QTest::newRow((QByteArray(name) + " refused").constData())
            << op << QString::fromLatin1(path) << resultFault(335399) << "returned";
    };
    add(
        "reservations",
        [] {
            // A small body is enough, because the fault answers in place of the service and the
            // booking rules are never applied.
            return threwOr(
                [] { (void)CMTC::reservations(parse(R"({"theme":"t"})"), QStringLiteral("/reservations"), "10001"); });
        },
        "/mtc/v1/reservations");
    add(
        "getspnumberinvitelist",
        [] { return threwOr([] { (void)CMTC::getspnumberinvitelist(QStringLiteral("10001")); }); },
        "/mtc/v1/spnumberinvitelist");
    add(
        "getconflogs1",
        [] { return threwOr([] { (void)CMTC::getconflogs1(QStringLiteral("fields=all"), {}, "10001"); }); },
        "/mtc/v1/conflogs");
    add(
        "getreservationmembers",
        [] { return threwOr([] { (void)CMTC::getreservationmembers(QStringLiteral("?nopage=Y")); }); },
        "/mtc/v1/reservationmembers");
    add(
        "putjiesanhuiyi", [] { return threwOr([] { (void)CMTC::putjiesanhuiyi(QStringLiteral("8001000001")); }); },
        "/mtc/v1/zoomconfreleasednotifys");
    add(
        "PutStopConfChat",
        [] { return threwOr([] { (void)CMTC::PutStopConfChat(QStringLiteral("10001"), "8001000001"); }); },
        "/mtc/v1/confforbidtextchats");

    // The exception to the pattern: an envelope without a result code does not throw. The status
    // becomes 2 and the envelope is kept, whereas getauthentications() drops it in that case.
    QTest::newRow("getreservationmembers without result")
        << Op([] { return show(CMTC::getreservationmembers(QStringLiteral("?nopage=Y"))); })
        << QStringLiteral("/mtc/v1/reservationmembers") << bodyFault(R"({"data":[]})") << "status=2 envelope=some";
}

void TestCmtc::failuresReachTheCaller()
{
    QFETCH(Op, op);
    QFETCH(QString, path);
    QFETCH(DevServerFault, fault);
    QFETCH(QString, expected);

    QVERIFY(m_server.setFault(path, fault));
    // Some operations return an object and others only threw or did not; the one-line form lets
    // all of them share this comparison.
    QCOMPARE(op(), expected);
    // The caller prints; the client does not.
    QVERIFY(m_console->lines().filter(QStringLiteral("出错")).isEmpty());
}


// ---------------------------------------------------------------------------

void TestCmtc::hostileQueryValuesAreNeverSent_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("expected");

    // Keeps only the pointer, so it has to be given string literals, which live until the row
    // runs.
    const auto lookup = [](const char *number) -> Op {
        return [number] { return show(CMTC::getconferences(QString::fromUtf8(number))); };
    };
    // An "&" inside the number would start a new parameter and cut the filter short.
    QTest::newRow("ampersand") << lookup("1&x=2") << "status=2 password=0";
    // If this were sent, the service could take the second filter and find the existing meeting
    // 8001000002. Status 2 shows that the lookup failed before that.
    QTest::newRow("own filter") << lookup(R"(1&filter={"and":[{"confid":"8001000002"}]}&x=)") << "status=2 password=0";
    QTest::newRow("equals") << lookup("1=2") << "status=2 password=0";
    QTest::newRow("question mark") << lookup("1?x") << "status=2 password=0";
    // Everything behind a "#" is not sent to a server, so this would silently look up the real
    // meeting 8001000002.
    QTest::newRow("fragment") << lookup("8001000002#x") << "status=2 password=0";
    QTest::newRow("line break") << lookup("8001000002\n") << "status=2 password=0";
    // Here the exception comes from building the query, before getreservationmembers() is entered,
    // and it reaches the caller. The lookups above catch theirs and return status 2.
    QTest::newRow("members of a reservation") << Op([] {
        return threwOr([] { (void)CMTC::getreservationmembers(CMTC::reservationMembersQuery("5000001&nopage=Y")); });
    }) << "threw";
}

void TestCmtc::hostileQueryValuesAreNeverSent()
{
    QFETCH(Op, op);
    QFETCH(QString, expected);
    QCOMPARE(op(), expected);
    // The result alone could also come from an answer that was refused. The empty log proves that
    // nothing was sent.
    QVERIFY(m_server.requestLog().isEmpty());
}

void TestCmtc::idsStayOnePathSegment_data()
{
    QTest::addColumn<QString>("suffix"); // after the demo reservation's id
    QTest::addColumn<QByteArray>("encoded");
    // Unencoded, this would be cut off as a fragment, and the request would hit the real
    // reservation in front of it.
    QTest::newRow("fragment") << "#x" << QByteArray("%23x");
    QTest::newRow("query") << "?x=1" << QByteArray("%3Fx%3D1");
    // The slashes are encoded, so the dots between them are plain characters of one segment.
    QTest::newRow("climbing") << "/../../../sso/v1/users/10002" << QByteArray("%2F..%2F..%2F..%2Fsso%2Fv1%2Fusers%2F10002");
    // The percent sign itself becomes %25, so the service decodes the text %2F.. and not a slash.
    QTest::newRow("percent") << "%2F.." << QByteArray("%252F..");
}

void TestCmtc::idsStayOnePathSegment()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, encoded);
    // A copy of the store taken before the calls; it is compared again at the end. It must not be
    // empty, or there would be nothing that could be deleted by mistake.
    const QJsonArray before = storeRecords(QStringLiteral("reservations"));
    QVERIFY(!before.isEmpty());
    // The id goes through a variant, because toString() on a JSON number would give an empty text.
    const QString seqid = before.first().toObject().value(QStringLiteral("seqid")).toVariant().toString();
    QVERIFY(!seqid.isEmpty());

    // The id of a real reservation with something appended is a different id. Success would mean
    // that the appended part had been lost on the way.
    QVERIFY(CMTC::delyuyuehuiyi(seqid + suffix) != qvresult::kSuccess);
    QVERIFY(CMTC::startyuehuiyi(seqid + suffix).status != qvresult::kSuccess);
    (void)CMTC::getorgs(QStringLiteral("1000000001") + suffix);
    // In contrast to the query values, these ids are sent, one request per call and in this order.
    // Encoding makes them harmless to the path, so the service can answer that it does not know
    // them.
    const QList<RequestLogEntry> log = m_server.requestLog();
    QCOMPARE(log.size(), 3);
    // Compared with the bytes the service received, not with a text encoded by the client, so the
    // expected encoding is written out in the table.
    QCOMPARE(log.at(0).target, "/mtc/v1/reservations/" + seqid.toLatin1() + encoded);
    QCOMPARE(log.at(1).target, "/mtc/v1/reservationlaunchs/" + seqid.toLatin1() + encoded);
    QCOMPARE(log.at(2).target, "/grp/v1/orgs/1000000001" + encoded);
    QCOMPARE(storeRecords(QStringLiteral("reservations")), before);

    // An empty id would name the whole collection.
    QVERIFY(m_server.clearLog());
    // Fails in the client before anything is sent, which the empty log confirms. The same code 2
    // is given to the caller as for a failed connection.
    QCOMPARE(CMTC::delyuyuehuiyi(QString()), qint64(qvresult::kClientFailure));
    QCOMPARE(CMTC::startyuehuiyi(QString()).status, qint64(qvresult::kClientFailure));
    QVERIFY(m_server.requestLog().isEmpty());
}

// Starts with a QCoreApplication only, so the test needs no display; the event loop for the
// network is still available.
QTEST_GUILESS_MAIN(TestCmtc)
#include "tst_cmtc.moc"
