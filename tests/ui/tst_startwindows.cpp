// The windows of a start, as start-up opens them against the development
// service: the login window (busy while a remembered session is resumed) and
// the main window in its place once a sign-in is done.
#include "uitestenv.h"

#include "appstartup.h"
#include "base/globalconst.h"
#include "controller/basicdata/clogin.h"
#include "controller/basicdata/signintask.h"
#include "controller/cmain.h"
#include "lib/timeutil.h"
#include "model/sys/kvstore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Each test gets a new installation from init() and leaves no main window behind after cleanup().
// The main window reaches the test through the callback given in firstWindow(), so m_main stays
// null until a sign-in is done.
class TstStartWindows : public QObject
{
    Q_OBJECT
    UiTestEnv m_env;
    // A QPointer, so it turns null when cleanup() deletes the window and the next test waits for
    // its own main window.
    QPointer<QWidget> m_main;

    // Counts hidden windows as well, so an empty list means that no main window exists at all.
    static QList<CMain *> mainWindows()
    {
        QList<CMain *> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<CMain *>(w))
                windows << m;
        }
        return windows;
    }

    // Takes a real session from the service and stores it as a finished sign-in would leave it.
    // The log is cleared last, so the request that fetched the session does not show up in the
    // checks on the log.
    void remember(const QString &autoLogin)
    {
        const QString session = m_env.serviceSession();
        set_qvkv(QStringLiteral("CURRENT_USER_USERID"), DevServer::kDemoUserId);
        set_qvkv(QStringLiteral("CURRENT_USER_UTEL"), DevServer::kDemoUtel);
        set_qvkv(QStringLiteral("CURRENT_USER_SESSIONID"), session);
        // Five hours ahead (18000 s), so the remembered session has not run out when the test
        // resumes it.
        set_qvkv(QStringLiteral("CURRENT_USER_EXPIREAT"), get_datetime_19(seconds_add(now(), 5 * 3600)));
        set_qvkv(QStringLiteral("CURRENT_USER_AUTOLOGIN"), autoLogin);
        QVERIFY(m_env.server().clearLog());
    }

    // The caller owns the login window and keeps it to the end of the test, so it can still be
    // asked whether it is visible after the main window has come.
    std::unique_ptr<CLogin> firstWindow(SignInTask *resume)
    {
        auto login = makeLoginWindow(resume, [this](QWidget *main) { m_main = main; });
        login->show();
        return login;
    }

    // The main window's version check goes out with the session of the sign-in.
    void versionCheckCarriesTheSession()
    {
        // Needs a log cleared before the sign-in: exactly one check must be in it.
        const auto check = m_env.server().requestLog("/sso/v1/cversions");
        QCOMPARE(check.size(), 1);
        QCOMPARE(check.first().header("Cookie"), "sessionid=" + globalconst().text("CURRENT_USER_SESSIONID").toUtf8());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString())); }
    void init() { QVERIFY(m_env.newInstallation()); }
    // The main windows are deleted here because the tests keep only a QPointer to them.
    void cleanup()
    {
        QVERIFY(m_env.server().clearFaults());
        qDeleteAll(mainWindows());
    }

    void withoutRememberedSessionNothingStarts()
    {
        // The stored session is as good as in the next test and only this flag differs, so nothing
        // else can explain that no task starts.
        remember(QStringLiteral("N"));
        QVERIFY(!startRememberedSession());
        const auto login = firstWindow(nullptr);
        QVERIFY(!login->isSigningIn());
        QVERIFY(child(login.get(), "sso_login_lineedit_password")->isEnabled());
        QVERIFY(m_env.server().requestLog().isEmpty());
    }

    // The login window is up and busy while the refresh is still unanswered;
    // when the sign-in is done the main window takes its place.
    void rememberedSessionOpensTheMainWindowAfterTheBusyLogin()
    {
        remember(QStringLiteral("Y"));
        DevServerFault slow;
        // Holds the answer back for 1.5 s, which leaves time to see the busy login window before
        // the sign-in ends.
        slow.delayMs = 1500;
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/sessions/refresh"), slow));
        SignInTask *resume = startRememberedSession();
        QVERIFY(resume);
        const auto login = firstWindow(resume);
        QVERIFY(login->isVisible());
        QVERIFY(login->isSigningIn());
        QCOMPARE(login->findChild<QLabel *>(QStringLiteral("tip"))->text(), QStringLiteral("正在自动登录…"));
        QVERIFY(mainWindows().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(m_main, 30000);
        // Exactly one main window, and the same one that the callback received.
        QCOMPARE(mainWindows(), QList<CMain *>{qobject_cast<CMain *>(m_main.data())});
        QVERIFY(m_main->isVisible());
        QVERIFY(!m_main->styleSheet().isEmpty());
        QVERIFY(!login->isVisible());
        const auto log = m_env.server().requestLog();
        // The refresh must come before any other request of the start.
        QCOMPARE(log.first().path(), QByteArray("/sso/v1/sessions/refresh"));
        versionCheckCarriesTheSession();
    }

    void typedSignInOpensTheMainWindow()
    {
        const auto login = firstWindow(nullptr);
        login->findChild<QLineEdit *>(QStringLiteral("sso_login_lineedit_utel"))->setText(DevServer::kDemoUtel);
        login->findChild<QLineEdit *>(QStringLiteral("sso_login_lineedit_password"))
            ->setText(QString::fromLatin1(DevServer::kDemoPassword));
        QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("sso_login_button_login")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_main, 30000);
        QVERIFY(m_main->isVisible());
        QVERIFY(!login->isVisible());
        versionCheckCarriesTheSession();
    }

private:
    static QWidget *child(QWidget *parent, const char *name)
    {
        return parent->findChild<QWidget *>(QString::fromLatin1(name));
    }
};

QTEST_MAIN(TstStartWindows)
#include "tst_startwindows.moc"
