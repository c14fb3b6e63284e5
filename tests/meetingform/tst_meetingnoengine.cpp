// The meetings form when the meeting engine cannot be loaded: every join
// tells the user and gives the windows and buttons back instead of waiting
// for an event that never comes.

#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/umettingmainform.h"
#include "meetformtestutil.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace meetformtest;

class TestMeetingNoEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void joinByNumberTellsAndRestores();
    void hostJoinTellsAndOpensNoWaitingWindow();
    void closingDoesNotCleanUpAnEngineNeverLoaded();

private:
    std::unique_ptr<WorkFolder> m_folder;
    DevServer m_server;
    std::unique_ptr<UmettingMainForm> m_form;
};

void TestMeetingNoEngine::initTestCase()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signIn(m_server);
    MeetEngine::instance().setLibraryPath(m_folder->filePath(QStringLiteral("resources-missing/libzaduzi.so")));
}

void TestMeetingNoEngine::init()
{
    QVERIFY(m_server.clearLog());
    m_form = std::make_unique<UmettingMainForm>();
    m_form->show();
    QCOMPARE(MeetEngine::instance().status(), MeetEngine::Status::LoadFailed);
}

void TestMeetingNoEngine::joinByNumberTellsAndRestores()
{
    m_form->actionButton(0)->click();
    CJoinmeeting *dialog = m_form->joinDialog();
    dialog->meetingNumberEdit()->setText(QStringLiteral("8001000003"));
    BoxAnswerer boxes;
    dialog->join();

    const QString told = MeetEngine::instance().statusText();
    QVERIFY(!told.isEmpty());
    QCOMPARE(boxes.titles(), QStringList{QStringLiteral("提醒")});
    QCOMPARE(boxes.texts(), QStringList{told});
    // Nobody was let in at the service for a meeting the engine cannot enter.
    QVERIFY(m_server.requestLog("/mtc/v1/memberincomings").isEmpty());
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isEnabled());
    QCOMPARE(dialog->message(), told);
    // The dialog is open again, so the actions wait for it.
    QVERIFY(!m_form->actionButton(0)->isEnabled());
    dialog->close();
    QVERIFY(m_form->actionButton(0)->isEnabled());
}

void TestMeetingNoEngine::hostJoinTellsAndOpensNoWaitingWindow()
{
    // What the instant meeting and the schedule do once the service let the
    // user in: a host join, then the waiting window.
    BoxAnswerer boxes;
    m_form->LoginedJoin(QStringLiteral("8001000001"), QString(), QStringLiteral("host@engine.example"),
                        QStringLiteral("engine-secret"), QStringLiteral("张伟"), false, true);
    m_form->_Wait2meeting();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!m_form->waitingWindow());
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_form->actionButton(i)->isEnabled());
    // A later waiting request (a join that went through) opens one again.
    m_form->_Wait2meeting();
    QVERIFY(m_form->waitingWindow());
}

void TestMeetingNoEngine::closingDoesNotCleanUpAnEngineNeverLoaded()
{
    m_form->close();
    QCOMPARE(MeetEngine::instance().status(), MeetEngine::Status::LoadFailed);
}

QTEST_MAIN(TestMeetingNoEngine)
#include "tst_meetingnoengine.moc"
