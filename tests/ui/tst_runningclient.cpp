// One client per installation: a later start hands its command line to the
// running client, which comes forward and opens the join dialog for a join
// number; the box when the running client does not answer; a join number
// waiting for sign-in.
#include "uitestenv.h"

#include "base/globalconst.h"
#include "controller/cmain.h"
#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/runningclient.h"
#include "lib/cmdline.h"
#include "lib/instancechannel.h"
#include "lib/instancelock.h"
#include "view/windowplacement.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalServer>
#include <QVariantMap>
#include <QtTest>

#include <sstream>

class TstRunningClient : public QObject
{
    Q_OBJECT
    UiTestEnv m_env;

    static void signIn()
    {
        globalconst().set(QStringLiteral("CURRENT_USER_USERID"), QString::fromLatin1(DevServer::kDemoUserId));
        globalconst().set(QStringLiteral("CURRENT_USER"),
                          QVariantMap{{QStringLiteral("id"), QString::fromLatin1(DevServer::kDemoUserId)},
                                      {QStringLiteral("username"), QStringLiteral("张伟")},
                                      {QStringLiteral("meetingid"), QString::fromLatin1(DevServer::kDemoMeetingId)}});
    }

    static CJoinmeeting *joinDialogOf(const CMain &main)
    {
        auto *form = main.findChild<UmettingMainForm *>();
        return form ? form->joinDialog() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString())); }
    void init()
    {
        QVERIFY(m_env.newInstallation());
        signIn();
    }

    // The real client binary started again on this installation, while this
    // test is the client that runs there.
    void secondStartHandsJoinToRunningClient()
    {
        InstanceLock lock(QStringLiteral("data/qvclient.lock"));
        QVERIFY(lock.isHeld());
        RunningClient running;
        QVERIFY(running.isListening());
        CMain main;
        windowplacement::showCentredOnScreen(&main);
        main.showMinimized();
        QVERIFY(!joinDialogOf(main));

        QProcess second;
        second.setWorkingDirectory(QDir::currentPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        second.start(QStringLiteral(QVCLIENT_PATH), {QStringLiteral("--join"), QStringLiteral("8001000001")});
        // It waits 2 s at most for the answer and would show its box after
        // that, never ending by itself: ending with 0 means it was answered.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        qInfo("the second start ended after %lld ms", clock.elapsed());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!second.readAllStandardError().contains("did not answer"));

        QTRY_VERIFY(joinDialogOf(main) && joinDialogOf(main)->isVisible());
        QCOMPARE(joinDialogOf(main)->meetingNumberEdit()->text(), QStringLiteral("8001000001"));
        QCOMPARE(joinDialogOf(main)->userNameEdit()->text(), QStringLiteral("张伟"));
        QVERIFY(!(main.windowState() & Qt::WindowMinimized));
        QVERIFY(running.pendingJoin().isEmpty());
        joinDialogOf(main)->close();
    }

    // Started with a join link but not signed in yet: the dialog opens once
    // the main window shows, with the newest number handed in meanwhile.
    void joinWaitsForTheMainWindow()
    {
        std::ostringstream out;
        QVERIFY(!deal_para({QStringLiteral("qvmeet://join/8001000002")}, out));
        RunningClient running;
        QCOMPARE(running.pendingJoin(), QStringLiteral("8001000002"));
        running.takeOver({QStringLiteral("-d"), QStringLiteral("qvmeet:8001000003")});
        // A refused line changes nothing.
        running.takeOver({QStringLiteral("qvmeet:80010abc")});
        QCOMPARE(running.pendingJoin(), QStringLiteral("8001000003"));

        CMain main;
        QCoreApplication::processEvents();
        QVERIFY(!joinDialogOf(main));
        windowplacement::showCentredOnScreen(&main);
        QTRY_VERIFY(joinDialogOf(main) && joinDialogOf(main)->isVisible());
        QCOMPARE(joinDialogOf(main)->meetingNumberEdit()->text(), QStringLiteral("8001000003"));
        QVERIFY(running.pendingJoin().isEmpty());
        joinDialogOf(main)->close();

        // A later start without a link only brings the window forward.
        main.showMinimized();
        running.takeOver({});
        QTRY_VERIFY(!(main.windowState() & Qt::WindowMinimized));
        // Lets the closed dialog go and anything wrongly queued happen.
        QTest::qWait(100);
        QVERIFY(!joinDialogOf(main) || !joinDialogOf(main)->isVisible());
    }

    void boxWhenTheRunningClientDoesNotAnswer_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("socket gone") << false;
        QTest::newRow("connected, never answered") << true;
    }
    void boxWhenTheRunningClientDoesNotAnswer()
    {
        QFETCH(bool, listening);
        // A client that hangs: it holds the socket but never reads from it.
        QLocalServer hung;
        if (listening)
            QVERIFY(hung.listen(InstanceChannel::socketPath(QStringLiteral("data"))));
        BoxAnswerer box;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunningClient::startAgain({QStringLiteral("--join"), QStringLiteral("8001000001")}), 1);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.seen().title, QStringLiteral("提示"));
        QCOMPARE(box.seen().text, QStringLiteral("客户端已在运行，请勿重复启动"));
        if (listening)
            QVERIFY2(clock.elapsed() >= RunningClient::kAnswerTimeoutMs, "gave up before the running client's time");
    }
};

QTEST_MAIN(TstRunningClient)
#include "tst_runningclient.moc"
