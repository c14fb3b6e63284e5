// The meetings form when the meeting engine cannot be loaded, or refuses its
// initialisation (run with QV_TEST_ENGINE=refused): every join and every start
// tells the user and gives the windows and buttons back instead of waiting for
// an event that never comes, and nothing is asked of the service.

#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/creservationhistory.h"
#include "controller/meeting/crightnowcreatemeeting.h"
#include "controller/meeting/memberlookups.h"
#include "controller/meeting/qvmainright.h"
#include "controller/meeting/umettingmainform.h"
#include "meetformtestutil.h"

#include <QDateEdit>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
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
    void startPathsTellBeforeAnyRequest_data();
    void startPathsTellBeforeAnyRequest();
    void closingDoesNotCleanUpAnEngineNeverLoaded();

private:
    [[nodiscard]] static bool refusedMode() { return qgetenv("QV_TEST_ENGINE") == "refused"; }
    [[nodiscard]] static MeetEngine::Status expectedStatus()
    {
        return refusedMode() ? MeetEngine::Status::InitFailed : MeetEngine::Status::LoadFailed;
    }

    std::unique_ptr<WorkFolder> m_folder;
    DevServer m_server;
    std::unique_ptr<UmettingMainForm> m_form;
};

void TestMeetingNoEngine::initTestCase()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signIn(m_server);
    if (refusedMode()) {
        // The stand-in engine refuses a key that is not 36 letters and digits.
        globalconst().set(QStringLiteral("MTC_SDK_KEY"), QStringLiteral("wrong-key"));
        MeetEngine::instance().setLibraryPath(QStringLiteral(ZADUZI_LIBRARY_PATH));
    } else {
        MeetEngine::instance().setLibraryPath(m_folder->filePath(QStringLiteral("resources-missing/libzaduzi.so")));
    }
    // A reservation of today, for the day list and the schedule window.
    const QDateTime start(QDate::currentDate(), QTime(23, 59));
    const QJsonObject reservation{{"seqid", "9000001"},
                                  {"theme", "今日碰头"},
                                  {"timestamp", QString::number(start.toSecsSinceEpoch())},
                                  {"duration", "30"},
                                  {"conftype", "1"},
                                  {"confid", "8001000001"},
                                  {"accid", "1000000001"},
                                  {"accname", "澄汇科技有限公司"},
                                  {"userid", "10001"},
                                  {"username", "张伟"},
                                  {"starttime", start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                                  {"invitationtxt", "x"}};
    QVERIFY(m_server.putRecord(QStringLiteral("reservations"), reservation, QStringLiteral("10001"),
                               QStringLiteral("9000001")));
}

void TestMeetingNoEngine::init()
{
    QVERIFY(m_server.clearLog());
    m_form = std::make_unique<UmettingMainForm>();
    m_form->show();
    QCOMPARE(MeetEngine::instance().status(), expectedStatus());
    QCOMPARE(MeetEngine::instance().statusText(), QStringLiteral("会议组件加载失败，无法加入会议"));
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
    // Not even looked up at the service: the engine cannot enter it anyway.
    QVERIFY(m_server.requestLog("/mtc/v1/conferences").isEmpty());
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

void TestMeetingNoEngine::startPathsTellBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("instant meeting") << "instant";
    QTest::newRow("day list row") << "row";
    QTest::newRow("schedule window") << "schedule";
}

void TestMeetingNoEngine::startPathsTellBeforeAnyRequest()
{
    QFETCH(QString, path);
    QPushButton *start = nullptr;
    std::unique_ptr<CReservationHistory> schedule;
    if (path == QLatin1String("instant")) {
        m_form->actionButton(1)->click();
        auto *instant = m_form->findChild<CRightNowCreateMeeting *>();
        QVERIFY(instant);
        instant->setAccount(QStringLiteral("1000000001"), QStringLiteral("澄汇科技有限公司"));
        start = instant->startButton();
    } else if (path == QLatin1String("row")) {
        const QList<QVMainRight *> rows = m_form->dayListWidget()->findChildren<QVMainRight *>();
        QVERIFY(!rows.isEmpty());
        start = rows.first()->findChild<QPushButton *>(QStringLiteral("Btnks00"));
    } else {
        schedule = std::make_unique<CReservationHistory>();
        schedule->show();
        QTreeWidget *tree = schedule->tree();
        QTreeWidgetItem *row = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !row; ++i) {
            QTreeWidgetItem *date = tree->topLevelItem(i);
            for (int j = 0; j < date->childCount() && !row; ++j) {
                const auto *view = qobject_cast<meetinglist::QVListView *>(tree->itemWidget(date->child(j), 0));
                if (view && memberTextOr(*view->record(), "seqid") == QLatin1String("9000001"))
                    row = date->child(j);
            }
        }
        QVERIFY(row);
        tree->setCurrentItem(row);
        Q_EMIT tree->itemClicked(row, 0);
        for (QPushButton *button : schedule->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("开始") && button->isVisible())
                start = button;
        }
    }
    QVERIFY(start && start->isEnabled());
    // The day list's member look-ups run in the background: done before the count starts.
    m_form->memberLookups()->waitForDone();
    QVERIFY(m_server.clearLog());

    BoxAnswerer boxes;
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("会议组件加载失败，无法加入会议")});
    // Nothing opened at the service that would block the next attempt.
    QCOMPARE(m_server.requestLog().size(), 0);
    QVERIFY(start->isEnabled());
    QVERIFY(!m_form->waitingWindow());
}

void TestMeetingNoEngine::closingDoesNotCleanUpAnEngineNeverLoaded()
{
    m_form->close();
    QCOMPARE(MeetEngine::instance().status(),
             refusedMode() ? MeetEngine::Status::CleanedUp : MeetEngine::Status::LoadFailed);
}

QTEST_MAIN(TestMeetingNoEngine)
#include "tst_meetingnoengine.moc"
