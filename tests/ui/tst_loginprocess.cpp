// The start-up decision, the session refresh and the first synchronisation,
// against the development service.
#include "uitestenv.h"

#include "consolecapture.h"

#include "base/globalconst.h"
#include "controller/basicdata/interface/versionedsync.h"
#include "lib/timeutil.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/loginprocess.h"
#include "model/sys/kvstore.h"

#include <SQLiteCpp/Statement.h>

#include <QtTest>

namespace {

// Takes the whole table as one value, so a test can compare it before and after a call and notice
// a changed, added or removed row. The map sorts by key, so the order in which the query returns
// the rows does not matter.
QMap<QString, QString> allQvKv()
{
    QMap<QString, QString> rows;
    sessionQvsys()->run([&](SQLite::Database &db) {
        SQLite::Statement q(db, "SELECT key, value FROM qv_kv");
        while (q.executeStep())
            rows.insert(QString::fromStdString(q.getColumn(0).getString()),
                        QString::fromStdString(q.getColumn(1).getString()));
    });
    return rows;
}

// Negative minutes give a moment in the past: -5 becomes now minus 300 seconds. The widening to
// qint64 comes before the multiplication.
QString expiryIn(int minutes) { return get_datetime_19(seconds_add(now(), qint64(minutes) * 60)); }

} // namespace

// The server is started once for the class, while each test gets its own installation. Most tests
// store a session, clear the request log, call the start-up process, and then compare three
// places: the window name it returned, the requests the server logged, and what qv_kv and the
// registry hold.
class TstLoginProcess : public QObject {
    Q_OBJECT
    UiTestEnv m_env;

    // Remembers a session in qv_kv as a previous run would have.
    void remember(const QString &autoLogin, const std::optional<QString> &expiry, const QString &sessionId)
    {
        set_qvkv(QStringLiteral("CURRENT_USER_USERID"), DevServer::kDemoUserId);
        set_qvkv(QStringLiteral("CURRENT_USER_UTEL"), DevServer::kDemoUtel);
        set_qvkv(QStringLiteral("CURRENT_USER_SESSIONID"), sessionId);
        // With nullopt the key is not written at all, which is a different case from storing an
        // empty or unreadable text.
        if (expiry)
            set_qvkv(QStringLiteral("CURRENT_USER_EXPIREAT"), *expiry);
        // The test is for null and not for empty, so only a default QString leaves the key out.
        if (!autoLogin.isNull())
            set_qvkv(QStringLiteral("CURRENT_USER_AUTOLOGIN"), autoLogin);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, and the server's own error text is
        // printed as the reason.
        QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString()));
    }

    void init()
    {
        // Qt Test calls this before every data row too, so no row sees the keys a former row
        // stored.
        QVERIFY(m_env.newInstallation());
    }

    void startupDecision_data()
    {
        QTest::addColumn<QString>("autoLogin"); // null: not remembered
        QTest::addColumn<QString>("expiry");    // null: not remembered
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("refreshSent");
        QTest::newRow("never remembered") << QString() << expiryIn(600) << "login" << false;
        QTest::newRow("N") << "N" << expiryIn(600) << "login" << false;
        // This row and the next one bracket a limit of one hour: 59 minutes left leads to the
        // login window, 61 to the main window. The times are computed when the table is built,
        // before the rows run, so the 61 minute row has about one minute to spare.
        QTest::newRow("Y, 59 minutes left") << "Y" << expiryIn(59) << "login" << false;
        QTest::newRow("Y, 61 minutes left") << "Y" << expiryIn(61) << "main" << true;
        QTest::newRow("Y, expired") << "Y" << expiryIn(-5) << "login" << false;
        QTest::newRow("Y, no expiry") << "Y" << QString() << "login" << false;
        // Month 13, hour 25 and minute 61 are out of range. The year lies far ahead, so a reading
        // that looked only at the start of the text would wrongly choose the main window.
        QTest::newRow("Y, garbled expiry") << "Y" << "2099-13-45 25:61" << "login" << false;
        QTest::newRow("Y, other format") << "Y" << "2099/01/01 10:00:00" << "login" << false;
    }
    void startupDecision()
    {
        QFETCH(QString, autoLogin);
        QFETCH(QString, expiry);
        QFETCH(QString, window);
        QFETCH(bool, refreshSent);
        const QString session = m_env.serviceSession();
        // Cleared after the session was obtained, so that whatever is logged from here on was sent
        // by the start-up process.
        QVERIFY(m_env.server().clearLog());
        remember(autoLogin, expiry.isNull() ? std::nullopt : std::optional<QString>(expiry), session);

        QCOMPARE(init_login_process(&contactsync::synchronise), window);
        const auto log = m_env.server().requestLog();
        // The whole log is tested and not only the refresh path: a start that ends at the login
        // window without a refresh must send nothing at all.
        QCOMPARE(!log.isEmpty(), refreshSent);
        if (refreshSent) {
            QCOMPARE(log.first().method, QByteArray("PUT"));
            QCOMPARE(log.first().path(), QByteArray("/sso/v1/sessions/refresh"));
            // The refresh identifies itself with the session that was stored, and it has to be the
            // first request of the start.
            QCOMPARE(log.first().header("Cookie"), QByteArray("sessionid=") + session.toUtf8());
        }
        // Whatever the table remembered is in the registry for the login window.
        QCOMPARE(globalconst().text(QStringLiteral("CURRENT_USER_UTEL")), QString::fromLatin1(DevServer::kDemoUtel));
        // The locks must be in the registry for every row, also for those that stop at the login
        // window.
        for (const QString &lock : contactsLockNames())
            QVERIFY(globalconst().get(lock).value<RegistryLock>());
    }

    void refreshRemembersTheNewSession()
    {
        const QString session = m_env.serviceSession();
        QVERIFY(m_env.server().clearLog());
        remember(QStringLiteral("Y"), expiryIn(120), session);

        QCOMPARE(init_login_process(&contactsync::synchronise), QStringLiteral("main"));
        // The log is filtered by path because a successful start goes on to send further requests.
        // Exactly one refresh is allowed.
        const auto refresh = m_env.server().requestLog("/sso/v1/sessions/refresh");
        QCOMPARE(refresh.size(), 1);
        const QJsonObject body = refresh.first().jsonBody();
        // Exactly three members: machineid, apptoken and expireat, each compared below.
        QCOMPARE(body.keys().size(), 3);
        QCOMPARE(body.value("machineid").toString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QCOMPARE(body.value("apptoken").toString(), QString());
        const qint64 asked = strtime_to_timestamp(body.value("expireat").toString());
        // The refresh asks for a week, 7 * 86400 = 604800 seconds from now, whatever the old
        // expiry was (two hours here). The 120 seconds of tolerance absorb the time that passes
        // between the request and this check.
        QVERIFY(qAbs(asked - (get_unix_timestamp() + 7 * 86400)) < 120);
        // Checked on the raw bytes, since the parsed object no longer shows the order of the
        // members or the space after the colon.
        QVERIFY(refresh.first().body.startsWith("{\"machineid\": "));

        const auto kv = allQvKv();
        // The service hands out a new id on refresh. Table and registry must both move to it, or
        // the next start and the current run would use different sessions.
        QVERIFY(kv.value("CURRENT_USER_SESSIONID") != session);
        QCOMPARE(kv.value("CURRENT_USER_SESSIONID"), globalconst().text("CURRENT_USER_SESSIONID"));
        QCOMPARE(kv.value("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
        QCOMPARE(kv.value("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
        // The user record came with the refreshed session and without its password.
        const auto users = m_env.server().requestLog("/sso/v1/users/10001");
        QCOMPARE(users.size(), 1);
        // The user request already carries the new session id, so the refreshed session has to be
        // stored before the user is fetched.
        QCOMPARE(users.first().header("Cookie"), "sessionid=" + kv.value("CURRENT_USER_SESSIONID").toUtf8());
        const QVariantMap user = globalconst().get("CURRENT_USER").toMap();
        QCOMPARE(user.value("utel").toString(), QString::fromLatin1(DevServer::kDemoUtel));
        // Needed beside the next check: a missing key would also read as an empty text. The member
        // stays in the map and only its value is blank.
        QVERIFY(user.contains("password"));
        QCOMPARE(user.value("password").toString(), QString());
        QVERIFY(QFileInfo::exists("data/u10001/qvudata.db"));
    }

    void failingRefreshLeavesTheStoreAsItWas_data()
    {
        QTest::addColumn<QString>("faultPath");
        QTest::addColumn<int>("result");  // -1: no fault of that kind
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::newRow("refused") << "/sso/v1/sessions/refresh" << 702502 << QByteArray() << false;
        // With -1 the result code is left alone and the failure comes from the body or from the
        // dropped connection.
        QTest::newRow("not JSON") << "/sso/v1/sessions/refresh" << -1 << QByteArray("<html>busy</html>") << false;
        QTest::newRow("connection dropped") << "/sso/v1/sessions/refresh" << -1 << QByteArray() << true;
        // A user id that is no plain name would be stored and pasted into the next address.
        QTest::newRow("hostile user id")
            << "/sso/v1/sessions/refresh" << -1
            << QByteArray(R"({"result": 0, "data": [{"id": "s2", "userid": "../../evil", "utel": "13800000000",)"
                          R"( "expireat": "2099-01-01 00:00:00"}], "totalelements": 1})")
            << false;
    }
    void failingRefreshLeavesTheStoreAsItWas()
    {
        QFETCH(QString, faultPath);
        QFETCH(int, result);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        const QString session = m_env.serviceSession();
        remember(QStringLiteral("Y"), expiryIn(300), session);
        // Taken after the session is stored and before the call, so the later comparison covers
        // every key of the table.
        const auto before = allQvKv();
        DevServerFault fault;
        // For -1 the field keeps the default of DevServerFault instead of sending -1 as a code.
        if (result >= 0)
            fault.result = result;
        fault.body = body;
        fault.drop = drop;
        QVERIFY(m_env.server().setFault(faultPath, fault));
        QVERIFY(m_env.server().clearLog());

        // Has to exist before the call, since it collects the lines printed while it is alive.
        ConsoleCapture console;
        QCOMPARE(init_login_process(&contactsync::synchronise), QStringLiteral("login"));
        // Every failure has its console line; a refusal names its code.
        const QString lines = console.lines().join('\n');
        QVERIFY2(lines.contains(result >= 0 ? QStringLiteral("接口错误：%1").arg(result) : QStringLiteral("出错")),
                 qPrintable(lines));
        QCOMPARE(allQvKv(), before);
        // No user is signed in after the failure, yet the remembered user id was loaded from the
        // table. In the last row this also shows that the id from the answer did not replace it.
        QVERIFY(!globalconst().has("CURRENT_USER"));
        QCOMPARE(globalconst().text("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
        // Nothing follows the failed refresh.
        const auto log = m_env.server().requestLog();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().path(), QByteArray("/sso/v1/sessions/refresh"));
    }

    void badRefreshAnswerChangesNothing()
    {
        // A success without the members the session needs.
        set_qvkv(QStringLiteral("CURRENT_USER_SESSIONID"), QStringLiteral("old"));
        // Both stores start with the same old id, so a partial write to either of them shows up in
        // the comparisons at the end.
        globalconst().set(QStringLiteral("CURRENT_USER_SESSIONID"), QStringLiteral("old"));
        const auto before = allQvKv();
        const LoginJson missingUtel = LoginJson::parse(R"({"result": 0, "data": [{"id": "s2", "userid": 10001,
            "expireat": "2099-01-01 00:00:00"}]})");
        QVERIFY_EXCEPTION_THROWN(set_session_const(missingUtel), std::runtime_error);
        QVERIFY_EXCEPTION_THROWN(set_session_const(LoginJson::parse(R"({"result": 0, "data": []})")),
                                 std::runtime_error);
        // A session id with a line break would break the cookie of every later request.
        const LoginJson brokenSession = LoginJson::parse(R"({"result": 0, "data": [{"id": "s2\r\nX-Other: 1",
            "userid": 10001, "utel": "13800000000", "expireat": "2099-01-01 00:00:00"}]})");
        QVERIFY_EXCEPTION_THROWN(set_session_const(brokenSession), std::runtime_error);
        // The two answers name things differently: here "id" is the user and "sessionid" the
        // session, while in the refresh answer "id" is the session and "userid" the user. The raw
        // literal keeps \n as a JSON escape, which the parser turns into a real line break.
        const LoginJson brokenSignIn = LoginJson::parse(R"({"result": 0, "data": [{"id": 10001,
            "sessionid": "s2\nX", "utel": "13800000000", "expireat": "2099-01-01 00:00:00"}]})");
        QVERIFY_EXCEPTION_THROWN(applySignInAnswer(brokenSignIn, true), std::runtime_error);
        QCOMPARE(allQvKv(), before);
        QCOMPARE(globalconst().text("CURRENT_USER_SESSIONID"), QStringLiteral("old"));
        // Some of the refused answers held a usable phone number or user id. Neither may reach the
        // registry, so the checks have to come before the first write.
        QVERIFY(!globalconst().has("CURRENT_USER_UTEL"));
        QVERIFY(!globalconst().has("CURRENT_USER_USERID"));
    }

    void userFetchFailingAfterRefreshKeepsTheNewSession()
    {
        const QString session = m_env.serviceSession();
        remember(QStringLiteral("N"), expiryIn(300), session);
        // Replaces the N stored one line above, so the start finds Y and goes on to the refresh.
        set_qvkv(QStringLiteral("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
        DevServerFault fault;
        fault.result = 1;
        // The fault covers only the user path, so the refresh before it succeeds.
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/users/"), fault));

        QCOMPARE(init_login_process(&contactsync::synchronise), QStringLiteral("login"));
        const auto kv = allQvKv();
        // The refreshed session stays stored although the start ends at the login window, and
        // automatic login stays on.
        QVERIFY(kv.value("CURRENT_USER_SESSIONID") != session);
        QCOMPARE(kv.value("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
        QVERIFY(!globalconst().has("CURRENT_USER"));
    }

    void firstSynchronisationCreatesTheTenKeys()
    {
        // The development service knows the caller by the userid header, which
        // goes out only in the development environment (-d).
        globalconst().set(QStringLiteral("DEV_ENV"), true);
        globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
        init_db_user();
        QVERIFY(m_env.server().clearLog());
        get_syncdata_after_login(&contactsync::synchronise);

        // The seven synchronisations ask the service in this order.
        const QStringList expectedPaths = {"/grp/v1/friends", "/grp/v1/groups", "/grp/v1/groupmembers", "/grp/v1/orgs",
                                           "/grp/v1/orgmembers", "/grp/v1/orgmemberexternals", "/sso/v1/usersets"};
        // Reads the log anew on each call, so it serves both runs. The query part is cut off
        // because it differs between them.
        const auto paths = [&] {
            QStringList out;
            for (const RequestLogEntry &e : m_env.server().requestLog())
                out << QString::fromUtf8(e.target).section(QLatin1Char('?'), 0, 0);
            return out;
        };
        QCOMPARE(paths(), expectedPaths);
        for (const QString &key : contactsVersionKeys())
            QVERIFY2(get_userkv(key).has_value(), qPrintable(key));
        // The three keys without a synchronisation of their own stay at 0; the others advanced.
        for (const char *key : {"CURRENT_USER_GROUPNOTICE_VERSION", "CURRENT_USER_ORGENTERPRISE_VERSION",
                                "CURRENT_USER_ORGMEMBERINFO_VERSION"}) {
            // Checked in the user's table as text and in the registry as a number, since both must
            // hold the starting value.
            QCOMPARE(get_userkv(QLatin1String(key)), std::optional<QString>(QStringLiteral("0")));
            QCOMPARE(globalconst().number(QLatin1String(key)), qint64(0));
        }
        const QString friendsVersion = get_userkv(QStringLiteral("CURRENT_USER_FRIENDMAIN_VERSION")).value();
        // Longer than 12 characters, so it cannot be the starting "0".
        QVERIFY2(friendsVersion.size() > 12, qPrintable(friendsVersion));

        // A later sign-in keeps the stored versions and continues from them.
        QVERIFY(m_env.server().clearLog());
        get_syncdata_after_login(&contactsync::synchronise);
        QCOMPARE(paths(), expectedPaths);
        // value(0) gives an empty entry if the request is missing, so the test fails at the next
        // check instead of reading past the end of the list.
        const QByteArray friendsTarget = m_env.server().requestLog(QByteArrayLiteral("/grp/v1/friends")).value(0).target;
        // %2B is an encoded plus sign. The second run must send the version stored by the first
        // one, directly after that sign.
        QVERIFY2(friendsTarget.contains(QByteArray("%2B") + friendsVersion.toLatin1()), friendsTarget.constData());
        QCOMPARE(get_userkv(QStringLiteral("CURRENT_USER_FRIENDMAIN_VERSION")).value(), friendsVersion);
    }
};

// Runs with a QCoreApplication only, so no display is needed. The include below it brings in the
// moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TstLoginProcess)
#include "tst_loginprocess.moc"
