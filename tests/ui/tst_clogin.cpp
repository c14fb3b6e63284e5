// The login window against the development service: what it sends, what it
// shows for each answer, the upgrade demand, the code countdown, the signal
// of a finished sign-in and the resumption of a remembered session.
#include "uitestenv.h"

#include "base/globalconst.h"
#include "controller/basicdata/clogin.h"
#include "controller/basicdata/signintask.h"
#include "lib/timeutil.h"
#include "model/dbsession.h"
#include "model/loginprocess.h"
#include "model/sys/kvstore.h"

#include <nlohmann/json.hpp>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {


// Lowercase hex, the form in which the sign-in request carries the password.
QByteArray md5Hex(const QByteArray &text) { return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex(); }

// Null when no child has this name and type. Callers use the result without a check, so the names
// passed in must match the object names the window sets.
template <typename W> W *child(QWidget *parent, const char *name)
{
    return parent->findChild<W *>(QString::fromLatin1(name));
}

// The local time that many minutes from now, in the 19-character form: at 10:00:00, expiryIn(300)
// gives 15:00:00 on the same day.
QString expiryIn(int minutes)
{
    return get_datetime_19(seconds_add(now(), qint64(minutes) * 60));
}

} // namespace

// Drives one login window per test against a service process shared by the whole class. init()
// provides a new installation, window and spy, and cleanup() takes back faults and a changed time
// limit. The tests reach the widgets by object name and judge the outcome by the tip text, the
// service's request log, the stored key-value entries and the signedIn signal.
class TstCLogin : public QObject {
    Q_OBJECT
    UiTestEnv m_env;
    // Declared after m_env, so that a window still alive at the end is destroyed before the
    // environment it works in.
    std::unique_ptr<CLogin> m_login;
    std::unique_ptr<QSignalSpy> m_signedIn;

    QLineEdit *utel() { return child<QLineEdit>(m_login.get(), "sso_login_lineedit_utel"); }
    QLineEdit *password() { return child<QLineEdit>(m_login.get(), "sso_login_lineedit_password"); }
    QPushButton *loginButton() { return child<QPushButton>(m_login.get(), "sso_login_button_login"); }
    QPushButton *codeButton() { return child<QPushButton>(m_login.get(), "sso_login_button_getrandomcode"); }
    QLabel *tip() { return child<QLabel>(m_login.get(), "tip"); }

    // Fills both fields, clicks and waits until the sign-in has ended, whether it succeeded or
    // not. On a timeout the QTRY macro records the failure and returns from this helper only, so
    // the caller's remaining checks still run.
    void signIn(const QString &tel, const QString &pass)
    {
        utel()->setText(tel);
        password()->setText(pass);
        // A click on a disabled button has no effect, so both texts must be non-empty for a
        // request to go out.
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        // The sign-in runs off the GUI thread; wait for its outcome.
        QTRY_VERIFY_WITH_TIMEOUT(!m_login->isSigningIn(), 30000);
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the other tests.
    void initTestCase() { QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString())); }

    void init()
    {
        // The installation comes before the window, because the window takes the last telephone
        // number from the registry while it is built.
        QVERIFY(m_env.newInstallation());
        m_login = std::make_unique<CLogin>();
        m_signedIn = std::make_unique<QSignalSpy>(m_login.get(), &CLogin::signedIn);
    }

    // A session remembered with automatic sign-in, as a previous run leaves
    // it, loaded into the registry as start-up loads it.
    QString rememberSession()
    {
        // Qt Test runs only slots that return void, so this helper and resumingWindow() are not
        // taken for tests although they stand among the slots.
        const QString session = m_env.serviceSession();
        set_qvkv(QStringLiteral("CURRENT_USER_USERID"), DevServer::kDemoUserId);
        set_qvkv(QStringLiteral("CURRENT_USER_UTEL"), DevServer::kDemoUtel);
        set_qvkv(QStringLiteral("CURRENT_USER_SESSIONID"), session);
        // Five hours ahead, so the session has not expired when it is loaded below.
        set_qvkv(QStringLiteral("CURRENT_USER_EXPIREAT"), expiryIn(300));
        set_qvkv(QStringLiteral("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
        // QVERIFY leaves its function with a plain return, which does not compile where a QString
        // is returned; the lambda gives it a void function. A failure is still recorded, but this
        // helper goes on.
        [] { QVERIFY(load_remembered_session()); }();
        // Emptied so that the log a test reads begins with the resumption.
        [this] { QVERIFY(m_env.server().clearLog()); }();
        return session;
    }

    // A login window following a started refresh, as start-up opens it.
    std::unique_ptr<CLogin> resumingWindow()
    {
        auto login = std::make_unique<CLogin>();
        // The deadline is fixed here, before the window is shown. A test that wants a shorter
        // limit has to call setSignInLimit() before this helper.
        SignInTask *task = SignInTask::resumeRememberedSession(CLogin::signInDeadline());
        task->start();
        login->resumeSession(task);
        login->show();
        return login;
    }

    void cleanup()
    {
        // The time limit is static and the faults live in the shared service, so both would reach
        // into the next test. Qt Test calls cleanup() after a failed test too.
        CLogin::setSignInLimit(std::chrono::seconds(120));
        QVERIFY(m_env.server().clearFaults());
        // The spy goes before the window it watches.
        m_signedIn.reset();
        m_login.reset();
    }

    void windowAsBuilt()
    {
        QCOMPARE(m_login->objectName(), QStringLiteral("sso_login"));
        QCOMPARE(m_login->size(), QSize(400, 550));
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(m_login->minimumSize(), m_login->maximumSize());
        QCOMPARE(m_login->windowTitle(), QStringLiteral("澄汇"));
        QCOMPARE(m_login->windowModality(), Qt::ApplicationModal);
        // geometry() is relative to the widget's parent. With x 70 and width 260, the same 70 is
        // left on the right of a width of 400.
        const struct {
            const char *name;
            QRect place;
        } places[] = {{"login_logo", {95, 95, 191, 72}},
                      {"tip", {70, 205, 260, 20}},
                      {"sso_login_lineedit_utel", {70, 233, 260, 36}},
                      {"sso_login_lineedit_password", {70, 287, 260, 36}},
                      {"sso_login_button_login", {70, 353, 260, 36}}};
        for (const auto &p : places)
            QCOMPARE(child<QWidget>(m_login.get(), p.name)->geometry(), p.place);
        QCOMPARE(password()->maxLength(), 16);
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QCOMPARE(utel()->maxLength(), 50);
        QCOMPARE(utel()->placeholderText(), QStringLiteral("手机号码/座机号"));
        // isVisible() is false for a child as long as its window is hidden, so the visibility
        // checks need the window shown first.
        m_login->show();
        QVERIFY(!child<QWidget>(m_login.get(), "sso_login_checkBox_autologin")->isVisible());
        QVERIFY(!child<QWidget>(m_login.get(), "sso_login_lineedit_randomcode")->isVisible());
        QVERIFY(password()->isVisible());
        // Code mode swaps the password field for the code field and the button that requests a
        // code.
        m_login->show_randomlogin();
        QVERIFY(child<QWidget>(m_login.get(), "sso_login_lineedit_randomcode")->isVisible());
        QVERIFY(codeButton()->isVisible());
        QVERIFY(!password()->isVisible());
    }

    void lastTelephoneIsFilledIn()
    {
        // Needs a second window, since the one from init() was built before this number was set.
        globalconst().set(QStringLiteral("CURRENT_USER_UTEL"), QStringLiteral("13912345678"));
        CLogin again;
        QCOMPARE(again.findChild<QLineEdit *>("sso_login_lineedit_utel")->text(), QStringLiteral("13912345678"));
    }

    void loginButtonFollowsBothFields_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("telephone only") << "138" << "" << false;
        QTest::newRow("password only") << "" << "x" << false;
        QTest::newRow("both") << "138" << "x" << true;
    }
    void loginButtonFollowsBothFields()
    {
        QFETCH(QString, tel);
        QFETCH(QString, pass);
        QFETCH(bool, enabled);
        // keyClicks() raises textEdited as well as textChanged, as real typing does; setText()
        // raises only textChanged.
        QTest::keyClicks(utel(), tel);
        QTest::keyClicks(password(), pass);
        QCOMPARE(loginButton()->isEnabled(), enabled);
        // Code mode follows the same rule: the hidden password field decides.
        m_login->show_randomlogin();
        child<QLineEdit>(m_login.get(), "sso_login_lineedit_randomcode")->setText("123456");
        QCOMPARE(loginButton()->isEnabled(), enabled);
    }

    void emptyFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("redField");
        // The password is empty in this row too, which also fixes the order of the checks: the
        // telephone number is reported first.
        QTest::newRow("no telephone") << "" << "手机号码不可为空" << "sso_login_lineedit_utel";
        QTest::newRow("no password or code") << "13800000000" << "密码不可为空" << "sso_login_lineedit_password";
    }
    void emptyFieldsSendNothing()
    {
        QFETCH(QString, tel);
        QFETCH(QString, message);
        QFETCH(QString, redField);
        utel()->setText(tel);
        // Called directly, because the login button is disabled while a field is empty and a click
        // would do nothing.
        m_login->login_server();
        QCOMPARE(tip()->text(), message);
        auto *red = m_login->findChild<QLineEdit *>(redField);
        QCOMPARE(red->styleSheet(), QString::fromLatin1(CLogin::kErrorStyle));
        // Its text starts where the other fields' text starts, off the red border.
        QLineEdit *other = red == utel() ? password() : utel();
        // With the cursor at position 0, its rectangle marks where the text begins, so equal left
        // edges mean equal text starts.
        red->setCursorPosition(0);
        other->setCursorPosition(0);
        QCOMPARE(red->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                 other->inputMethodQuery(Qt::ImCursorRectangle).toRect().left());
        // The fields are checked before the service is contacted, so not even a refused request
        // may appear.
        QVERIFY(m_env.server().requestLog().isEmpty());
    }

    void signInBodyAndHeaders()
    {
        UrlCatcher urls;
        // A refused sign-in is enough, since only the request matters here. The unusual password
        // text can also be searched for in the raw body below.
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QStringLiteral("wrong-pass"));
        const auto log = m_env.server().requestLog("/sso/v1/users/login");
        QCOMPARE(log.size(), 1);
        const RequestLogEntry &r = log.first();
        QCOMPARE(r.method, QByteArray("PUT"));
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
        QCOMPARE(r.headerCount("Cookie"), 0); // nobody is signed in yet
        QVERIFY(r.header("Sid").startsWith("QV"));

        // ordered_json keeps the keys in the order in which they were sent; plain nlohmann::json
        // would sort them and hide a change of order.
        const auto body = nlohmann::ordered_json::parse(r.body.toStdString());
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"randomcode", "utel", "password", "machineid", "cversion", "costype",
                                    "cosversion", "cmodel", "cbrand", "expireat", "apptoken"}));
        // In password mode the randomcode key is still sent, with null as its value.
        // signInWithCode() checks the opposite case, a null password.
        QVERIFY(body["randomcode"].is_null());
        QCOMPARE(body["utel"].get<std::string>(), std::string(DevServer::kDemoUtel));
        QCOMPARE(QByteArray::fromStdString(body["password"].get<std::string>()), md5Hex("wrong-pass"));
        // The same machine id that TempInstallation::devConfig() writes into the configuration.
        QCOMPARE(body["machineid"].get<std::string>(), std::string("0123456789ABCDEF0123456789ABCDEF"));
        QCOMPARE(body["cversion"].get<std::string>(), std::string("1.0.0"));
        QCOMPARE(body["costype"].get<std::string>(), std::string("32"));
        QVERIFY(QString::fromStdString(body["cosversion"].get<std::string>()).startsWith("Linux-"));
        QCOMPARE(body["cmodel"].get<std::string>(), std::string("PC"));
        QCOMPARE(body["cbrand"].get<std::string>(), std::string("PC"));
        QCOMPARE(body["apptoken"].get<std::string>(), std::string());
        // The client asks for a session of seven days, 7 * 86400 = 604800 seconds. The 120 seconds
        // of slack cover the time between the request and this check.
        const qint64 asked = strtime_to_timestamp(QString::fromStdString(body["expireat"].get<std::string>()));
        QVERIFY(qAbs(asked - (get_unix_timestamp() + 7 * 86400)) < 120);
        // Looks at the raw bytes, because the space after the colon is part of what is expected
        // and parsing would lose it.
        QVERIFY(r.body.contains("\"utel\": \""));
        // The password itself never travels.
        QVERIFY(!r.body.contains("wrong-pass"));
    }

    void resultCodes_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("redField"); // empty: none
        QTest::newRow("no such user") << 702504 << "用户不存在" << "sso_login_lineedit_utel";
        QTest::newRow("wrong password") << 702505 << "密码校验错误" << "sso_login_lineedit_password";
        // A result without a text of its own is shown as its number, and neither field turns red.
        // The same holds for 702506 below.
        QTest::newRow("other code") << 1 << "1" << "";
        QTest::newRow("wrong code") << 702506 << "702506" << "";
    }
    void resultCodes()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, redField);
        DevServerFault fault;
        // The fault replaces the service's own result, so the correct demo password used below
        // still gets the chosen code.
        fault.result = result;
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/users/login"), fault));
        // Taken before the sign-in, as the reference for a field that must not turn red. Both
        // fields are compared with it, so they have to start with the same style.
        const QString shared = password()->styleSheet();
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QString::fromLatin1(DevServer::kDemoPassword));
        QCOMPARE(tip()->text(), message);
        for (QLineEdit *field : {utel(), password()}) {
            const bool red = field->objectName() == redField;
            QCOMPARE(field->styleSheet(), red ? QString::fromLatin1(CLogin::kErrorStyle) : shared);
        }
        QCOMPARE(utel()->text(), QString::fromLatin1(DevServer::kDemoUtel));
        // get_qvkv() returns an empty optional for a key that is not stored.
        QVERIFY(!get_qvkv("CURRENT_USER_SESSIONID"));
        QVERIFY(m_signedIn->isEmpty());
    }

    void wrongPasswordFromTheServiceStaysRed()
    {
        // No fault is set here: the service itself refuses the password.
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QStringLiteral("nope"));
        QCOMPARE(tip()->text(), QStringLiteral("密码校验错误"));
        // New text in the field does not lift the error style, even when it is the right password.
        password()->setText(QString::fromLatin1(DevServer::kDemoPassword));
        QCOMPARE(password()->styleSheet(), QString::fromLatin1(CLogin::kErrorStyle));
    }

    // Enter in either field signs in once both are filled; before that it
    // only moves on to the empty field, sending nothing.
    void enterSubmits_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("requests");
        // The wrong password is deliberate: its error message later shows that an answer came
        // back, and no synchronisation follows.
        QTest::newRow("in the password field") << "13800000000" << "nope" << "sso_login_lineedit_password" << 1;
        QTest::newRow("in the telephone field") << "13800000000" << "nope" << "sso_login_lineedit_utel" << 1;
        QTest::newRow("password still empty") << "13800000000" << "" << "sso_login_lineedit_utel" << 0;
    }
    void enterSubmits()
    {
        QFETCH(QString, tel);
        QFETCH(QString, pass);
        QFETCH(QString, field);
        QFETCH(int, requests);
        m_login->show();
        m_login->activateWindow();
        // Keyboard focus needs an active window, so the test waits for that before it sets the
        // focus.
        QVERIFY(QTest::qWaitForWindowActive(m_login.get()));
        utel()->setText(tel);
        password()->setText(pass);
        auto *edit = m_login->findChild<QLineEdit *>(field);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        // Passes at once in the row that sends nothing, since no sign-in is running then.
        QTRY_VERIFY_WITH_TIMEOUT(!m_login->isSigningIn(), 30000);
        QCOMPARE(m_env.server().requestLog("/sso/v1/users/login").size(), requests);
        // With both fields filled, the message proves that the request was answered. Otherwise
        // Enter has moved the focus on to the empty password field.
        if (requests)
            QCOMPARE(tip()->text(), QStringLiteral("密码校验错误"));
        else
            QCOMPARE(QApplication::focusWidget(), password());
    }

    // A hint is drawn in grey, not in the colour of typed text, also once
    // the field wears the error style.
    void placeholdersAreGrey()
    {
        const QColor typed(Qt::black);
        for (QLineEdit *field : {utel(), password()}) {
            // A style sheet reaches the palette when the widget is polished, which would otherwise
            // wait until it is first shown.
            field->ensurePolished();
            QCOMPARE(field->palette().color(QPalette::Text), typed);
            // Asks only for a colour other than that of typed text, not for a particular grey.
            QVERIFY(field->palette().color(QPalette::PlaceholderText).rgb() != typed.rgb());
        }
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QStringLiteral("nope"));
        QCOMPARE(password()->styleSheet(), QString::fromLatin1(CLogin::kErrorStyle));
        QTRY_VERIFY(password()->palette().color(QPalette::PlaceholderText).rgb() != typed.rgb());
    }

    // Covers an answer that is not JSON and a connection closed without an answer. Both have to
    // end in the same network message, with nothing stored.
    void serviceFailureShowsItsText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false;
        QTest::newRow("dropped") << QByteArray() << true;
    }
    void serviceFailureShowsItsText()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        DevServerFault fault;
        // An empty body leaves the normal answer in place, so the second row rests on drop alone.
        fault.body = body;
        fault.drop = drop;
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/users/login"), fault));
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QString::fromLatin1(DevServer::kDemoPassword));
        QTRY_COMPARE(tip()->text(), QStringLiteral("网络连接失败，请稍后重试"));
        QVERIFY(m_signedIn->isEmpty());
        QVERIFY(!get_qvkv("CURRENT_USER_SESSIONID"));
    }

    // The service stalls in the middle of the first synchronisation: the window
    // keeps handling events and shows which collection it waits for.
    void windowKeepsPaintingWhileTheServiceStalls()
    {
        // Groups are the second of the seven collections, so the stall comes when the sign-in
        // itself has already succeeded.
        DevServerFault stall;
        stall.delayMs = 2000;
        QVERIFY(m_env.server().setFault(QStringLiteral("/grp/v1/groups"), stall));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        m_login->show();
        utel()->setText(QString::fromLatin1(DevServer::kDemoUtel));
        password()->setText(QString::fromLatin1(DevServer::kDemoPassword));
        // Clicked here instead of through signIn(), which would wait for the end and miss the
        // states in between.
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        // Checked right after the click: the busy state, the tip and the disabled button must be
        // set by the click handler itself, not by a later event.
        QVERIFY(m_login->isSigningIn());
        QCOMPARE(tip()->text(), QStringLiteral("正在登录…"));
        QVERIFY(!loginButton()->isEnabled());

        QTRY_COMPARE(tip()->text(), QStringLiteral("正在同步群组（2/7）"));
        const int before = ticks;
        // Twenty more ticks of 20 ms take about 400 ms of event handling, well inside the stall of
        // 2000 ms. The next check confirms that the sign-in was still running while they were
        // counted.
        QTRY_VERIFY(ticks >= before + 20);
        QVERIFY(m_login->isSigningIn());
        QTRY_VERIFY_WITH_TIMEOUT(!m_login->isSigningIn(), 30000);
        QCOMPARE(m_signedIn->size(), 1);
        QVERIFY(get_qvkv("CURRENT_USER_SESSIONID"));
    }

    // The whole sign-in has one time limit: the window says so and is usable
    // again; what was stored before the limit stays complete.
    void wholeSignInGivesUpAtItsLimit_data()
    {
        QTest::addColumn<QString>("stalledPath");
        QTest::addColumn<bool>("sessionStored");
        QTest::newRow("sign-in request") << "/sso/v1/users/login" << false;
        // Group members are fetched after friends and groups, and by then the session has been
        // stored.
        QTest::newRow("third collection") << "/grp/v1/groupmembers" << true;
    }
    void wholeSignInGivesUpAtItsLimit()
    {
        QFETCH(QString, stalledPath);
        QFETCH(bool, sessionStored);
        // The stall of 8000 ms is far longer than the limit of 2500 ms, so the sign-in can end
        // only through the limit. Both stay below the 30 seconds that signIn() waits.
        CLogin::setSignInLimit(std::chrono::milliseconds(2500));
        DevServerFault stall;
        stall.delayMs = 8000;
        QVERIFY(m_env.server().setFault(stalledPath, stall));
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QString::fromLatin1(DevServer::kDemoPassword));
        QCOMPARE(tip()->text(), QStringLiteral("登录超时，请稍后重试"));
        QVERIFY(loginButton()->isEnabled());
        QVERIFY(m_signedIn->isEmpty());
        QCOMPARE(bool(get_qvkv("CURRENT_USER_SESSIONID")), sessionStored);
        if (sessionStored) {
            // The collections before the stall were committed with their versions.
            const auto friends = get_userkv(QStringLiteral("CURRENT_USER_FRIENDMAIN_VERSION"));
            // More than 12 characters rules out the plain "0" of a collection that has not
            // advanced.
            QVERIFY(friends && friends->size() > 12);
        }
    }

    void upgradeDemand_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("downloadOpened");
        QTest::newRow("OK") << QMessageBox::Ok << true;
        QTest::newRow("Cancel") << QMessageBox::Cancel << false;
    }
    void upgradeDemand()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, downloadOpened);
        DevServerFault fault;
        // The result for which the window offers an upgrade instead of showing an error.
        fault.result = 702510;
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/users/login"), fault));
        // The box is raised while signIn() waits, so both helpers must exist before that call.
        UrlCatcher urls;
        BoxAnswerer box(answer);
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QString::fromLatin1(DevServer::kDemoPassword));
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.seen().title, QStringLiteral("升级"));
        QCOMPARE(box.seen().text, QStringLiteral("软件检测到有新版本，是否升级？"));
        QCOMPARE(box.seen().defaultButton, QMessageBox::Ok);
        // The program is asked to quit on either answer; the choice only decides whether the
        // download page opens.
        QCOMPARE(m_env.quits, 1);
        QCOMPARE(urls.opened, downloadOpened ? QList<QUrl>{QUrl(QStringLiteral("https://web.chenghui.test/dwd/dwd"))}
                                             : QList<QUrl>{});
    }

    void codeCountdown_data()
    {
        QTest::addColumn<int>("choice");
        // The position in the combo box decides the sendtype: 0 sends "message", 1 sends "voice".
        QTest::addColumn<QString>("sendtype");
        QTest::newRow("text message") << 0 << "message";
        QTest::newRow("voice call") << 1 << "voice";
    }
    void codeCountdown()
    {
        QFETCH(int, choice);
        QFETCH(QString, sendtype);
        m_login->show_randomlogin();
        // Found by type alone, so a second combo box in the window could be picked up instead.
        m_login->findChild<QComboBox *>()->setCurrentIndex(choice);
        utel()->setText(QString::fromLatin1(DevServer::kDemoUtel));
        QTest::mouseClick(codeButton(), Qt::LeftButton);

        // The count shows 60 directly after the click, before a first tick.
        QCOMPARE(codeButton()->text(), QStringLiteral("60"));
        QVERIFY(!codeButton()->isEnabled());
        QVERIFY(m_login->qvtimer.isActive());
        QCOMPARE(m_login->qvtimer.interval(), 1000);
        const auto log = m_env.server().requestLog("/sso/v1/randomcodes");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().method, QByteArray("POST"));
        QCOMPARE(log.first().jsonBody().value("utel").toString(), QString::fromLatin1(DevServer::kDemoUtel));
        QCOMPARE(log.first().jsonBody().value("sendtype").toString(), sendtype);

        // A second click while counting sends nothing.
        QTest::mouseClick(codeButton(), Qt::LeftButton);
        QCOMPARE(m_env.server().requestLog("/sso/v1/randomcodes").size(), 1);

        // showtime() is called by hand, so the test does not wait a minute. 59 calls show 59 down
        // to 1, and the 60th, after the loop, gives the button its text back and stops the timer.
        for (int left = 59; left >= 1; --left) {
            m_login->showtime();
            QCOMPARE(codeButton()->text(), QString::number(left));
            QVERIFY(!codeButton()->isEnabled());
        }
        m_login->showtime();
        QCOMPARE(codeButton()->text(), QStringLiteral("获取验证码"));
        QVERIFY(codeButton()->isEnabled());
        QVERIFY(!m_login->qvtimer.isActive());
    }

    void codeRefusedKeepsCounting()
    {
        utel()->setText(QStringLiteral("19900000000")); // unknown to the service
        m_login->get_randomcode();
        QCOMPARE(tip()->text(), QStringLiteral("获取失败"));
        QCOMPARE(utel()->styleSheet(), QString::fromLatin1(CLogin::kErrorStyle));
        // A refusal does not end the countdown, so the next request has to wait just as after a
        // success.
        QCOMPARE(codeButton()->text(), QStringLiteral("60"));
        QVERIFY(m_login->qvtimer.isActive());
    }

    void signInWithCode()
    {
        m_login->show_randomlogin();
        utel()->setText(QString::fromLatin1(DevServer::kDemoUtel));
        m_login->get_randomcode();
        child<QLineEdit>(m_login.get(), "sso_login_lineedit_randomcode")->setText(DevServer::kRandomCode);
        // Called directly, because the login button follows the hidden password field, which is
        // empty here, and so stays disabled.
        m_login->login_server();
        QTRY_VERIFY_WITH_TIMEOUT(!m_login->isSigningIn(), 30000);
        const auto log = m_env.server().requestLog("/sso/v1/users/login");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().jsonBody().value("randomcode").toString(), QString::fromLatin1(DevServer::kRandomCode));
        // The password key is still there, but null: the code takes its place.
        QVERIFY(log.first().jsonBody().value("password").isNull());
        QCOMPARE(m_signedIn->size(), 1);
    }

    // The window does not open the main window itself: it says the sign-in
    // is done, with everything stored, and leaves the rest to its owner.
    void successIsSignalledWithTheSessionStored()
    {
        m_login->show();
        signIn(QString::fromLatin1(DevServer::kDemoUtel), QString::fromLatin1(DevServer::kDemoPassword));
        QCOMPARE(m_signedIn->size(), 1);
        // A finished sign-in does not close the window; that is left to whoever receives the
        // signal.
        QVERIFY(m_login->isVisible());
        // Hidden top-level widgets are accepted. A visible one besides the login window would mean
        // that something else had been opened.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w == m_login.get() || !w->isVisible(), qPrintable(w->metaObject()->className()));

        QCOMPARE(get_qvkv("CURRENT_USER_USERID"), std::optional<QString>(DevServer::kDemoUserId));
        QCOMPARE(get_qvkv("CURRENT_USER_UTEL"), std::optional<QString>(DevServer::kDemoUtel));
        // A typed sign-in stores N here, while a resumed one keeps its Y, as
        // resumedSessionShowsItsProgress() checks.
        QCOMPARE(get_qvkv("CURRENT_USER_AUTOLOGIN"), std::optional<QString>(QStringLiteral("N")));
        QCOMPARE(get_qvkv("CURRENT_USER_SESSIONID"), std::optional<QString>(globalconst().text("CURRENT_USER_SESSIONID")));
        QVERIFY(!globalconst().text("CURRENT_USER_SESSIONID").isEmpty());
        // Holds for a missing entry as well as for an empty one; the point is that no password
        // stays in memory with the user.
        QCOMPARE(globalconst().get("CURRENT_USER").toMap().value("password").toString(), QString());
        // The first synchronisation ran before the signal: every key exists, the friends advanced.
        for (const QString &key : contactsVersionKeys())
            QVERIFY2(get_userkv(key).has_value(), qPrintable(key));
        QVERIFY(get_userkv("CURRENT_USER_FRIENDMAIN_VERSION").value() != QStringLiteral("0"));
    }

    // A remembered session resumed at start: the window is busy at once and
    // shows the sign-in's progress while the service is slow, nothing in it
    // can be edited, and the requests go in their usual order.
    void resumedSessionShowsItsProgress()
    {
        // Comes before the faults and the window, since it fetches a session, loads it and then
        // empties the log.
        rememberSession();
        // 1.5 seconds on the refresh and again on the groups give two moments at which the
        // progress can be observed.
        DevServerFault slow;
        slow.delayMs = 1500;
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/sessions/refresh"), slow));
        QVERIFY(m_env.server().setFault(QStringLiteral("/grp/v1/groups"), slow));
        const auto login = resumingWindow();
        // The delayed refresh leaves time to attach both spies before an outcome can arrive.
        QSignalSpy signedIn(login.get(), &CLogin::signedIn);
        QSignalSpy failed(login.get(), &CLogin::resumeFailed);
        auto *tipLabel = child<QLabel>(login.get(), "tip");
        auto *telephone = child<QLineEdit>(login.get(), "sso_login_lineedit_utel");

        QVERIFY(login->isSigningIn());
        QCOMPARE(tipLabel->text(), QStringLiteral("正在自动登录…"));
        QCOMPARE(telephone->text(), QString::fromLatin1(DevServer::kDemoUtel));
        for (const char *name : {"sso_login_lineedit_utel", "sso_login_lineedit_password", "sso_login_button_login",
                                 "sso_login_button_getrandomcode"})
            QVERIFY2(!child<QWidget>(login.get(), name)->isEnabled(), name);
        // Shown while the refresh is still unanswered.
        QVERIFY(m_env.server().requestLog("/sso/v1/users/10001").isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(tipLabel->text(), QStringLiteral("正在同步群组（2/7）"), 10000);
        QVERIFY(login->isSigningIn());
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.size(), 1, 30000);
        QVERIFY(failed.isEmpty());
        QVERIFY(!login->isSigningIn());

        // The query is cut off, so that only the paths and their order are compared:
        // "/grp/v1/groups?a=1" becomes "/grp/v1/groups".
        QStringList paths;
        for (const RequestLogEntry &e : m_env.server().requestLog())
            paths << QString::fromUtf8(e.target).section(QLatin1Char('?'), 0, 0);
        // The refresh comes first, then the user, then the seven collections that the progress
        // text counts. Groups are the second of these, hence 2/7.
        QCOMPARE(paths, (QStringList{"/sso/v1/sessions/refresh", "/sso/v1/users/10001", "/grp/v1/friends",
                                     "/grp/v1/groups", "/grp/v1/groupmembers", "/grp/v1/orgs", "/grp/v1/orgmembers",
                                     "/grp/v1/orgmemberexternals", "/sso/v1/usersets"}));
        QCOMPARE(get_qvkv("CURRENT_USER_AUTOLOGIN"), std::optional<QString>(QStringLiteral("Y")));
        // The refresh may bring a new session id, so the store is compared with the registry and
        // not with the remembered value.
        QCOMPARE(get_qvkv("CURRENT_USER_SESSIONID"),
                 std::optional<QString>(globalconst().text("CURRENT_USER_SESSIONID")));
        QCOMPARE(globalconst().get("CURRENT_USER").toMap().value("password").toString(), QString());
    }

    // After a slow failure the window says what failed, keeps the telephone
    // number and takes a typed sign-in again.
    void resumedSessionFailureIsShown_data()
    {
        QTest::addColumn<QString>("faultPath");
        QTest::addColumn<int>("result"); // -1: none
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("limitMs"); // 0: the usual limit
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sessionKept"); // the remembered session id is still the stored one
        QTest::newRow("refresh refused") << "/sso/v1/sessions/refresh" << 702502 << false << 0
                                         << "自动登录被拒绝（702502），请重新登录" << true;
        // The refresh succeeds in this row and its session is stored before the user is fetched,
        // so the remembered id is already replaced when the failure comes.
        QTest::newRow("user fetch refused")
            << "/sso/v1/users/" << 1 << false << 0 << "自动登录被拒绝（1），请重新登录" << false;
        QTest::newRow("connection dropped")
            << "/sso/v1/sessions/refresh" << -1 << true << 0 << "自动登录失败：网络连接失败，请重新登录" << true;
        QTest::newRow("time limit") << "/sso/v1/sessions/refresh" << -1 << false << 1000 << "自动登录超时，请重新登录"
                                    << true;
    }
    void resumedSessionFailureIsShown()
    {
        QFETCH(QString, faultPath);
        QFETCH(int, result);
        QFETCH(bool, drop);
        QFETCH(int, limitMs);
        QFETCH(QString, message);
        QFETCH(bool, sessionKept);
        const QString session = rememberSession();
        // Set before resumingWindow(), which fixes the deadline.
        if (limitMs > 0)
            CLogin::setSignInLimit(std::chrono::milliseconds(limitMs));
        DevServerFault fault;
        // The time limit row needs a delay beyond its limit, 8000 against 1000 ms. The other rows
        // wait 1000 ms, so that the busy text can still be read before the failure.
        fault.delayMs = limitMs > 0 ? 8000 : 1000;
        // For -1 the optional stays empty, and the row fails through the dropped connection or the
        // time limit instead.
        if (result >= 0)
            fault.result = result;
        fault.drop = drop;
        QVERIFY(m_env.server().setFault(faultPath, fault));
        const auto login = resumingWindow();
        QSignalSpy signedIn(login.get(), &CLogin::signedIn);
        QSignalSpy failed(login.get(), &CLogin::resumeFailed);
        auto *tipLabel = child<QLabel>(login.get(), "tip");
        QCOMPARE(tipLabel->text(), QStringLiteral("正在自动登录…"));

        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QCOMPARE(tipLabel->text(), message);
        QVERIFY(signedIn.isEmpty());
        QVERIFY(!login->isSigningIn());
        auto *telephone = child<QLineEdit>(login.get(), "sso_login_lineedit_utel");
        QCOMPARE(telephone->text(), QString::fromLatin1(DevServer::kDemoUtel));
        QVERIFY(telephone->isEnabled());
        auto *pass = child<QLineEdit>(login.get(), "sso_login_lineedit_password");
        QVERIFY(pass->isEnabled());
        // The telephone number is kept but the password field is empty, so the button stays
        // disabled until a password is typed.
        QVERIFY(!child<QPushButton>(login.get(), "sso_login_button_login")->isEnabled());
        QTest::keyClicks(pass, QString::fromLatin1(DevServer::kDemoPassword));
        QVERIFY(child<QPushButton>(login.get(), "sso_login_button_login")->isEnabled());
        // True only while the stored id equals the remembered one; a replaced id and a removed id
        // both count as not kept.
        QCOMPARE(get_qvkv("CURRENT_USER_SESSIONID") == std::optional<QString>(session), sessionKept);
        // Has to hold in each row, also in the one where the refresh itself had succeeded.
        QVERIFY(!globalconst().has("CURRENT_USER"));
    }

    void badSuccessAnswerChangesNothing()
    {
        // A success whose record lacks the session id.
        const auto answer = nlohmann::ordered_json::parse(
            R"({"result": 0, "data": [{"id": 10001, "utel": "13800000000", "expireat": "2099-01-01 00:00:00"}]})");
        // The record must be checked in full before the first write, so the store, the registry
        // and the data folder are all expected to be untouched.
        QVERIFY_EXCEPTION_THROWN(m_login->set_login_const(answer), std::runtime_error);
        QVERIFY(!get_qvkv("CURRENT_USER_USERID"));
        QVERIFY(!globalconst().has("CURRENT_USER_USERID"));
        QVERIFY(!QFileInfo::exists("data/u10001"));
        // A user id that cannot name a folder.
        const auto unsafe = nlohmann::ordered_json::parse(
            R"({"result": 0, "data": [{"id": "../x", "utel": "1", "sessionid": "s", "expireat": "e"}]})");
        // The user's folder is named after the id, as in data/u10001. An id with a path separator
        // does not name a single folder, so it is refused although the other members are present.
        QVERIFY_EXCEPTION_THROWN(m_login->set_login_const(unsafe), std::runtime_error);
        QVERIFY(!get_qvkv("CURRENT_USER_USERID"));
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates and the guiless form does not.
QTEST_MAIN(TstCLogin)
#include "tst_clogin.moc"
