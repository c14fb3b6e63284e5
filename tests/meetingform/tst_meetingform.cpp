// The meetings form against a development service and the stand-in engine:
// the day list, the action buttons, joins by number (look-up, guest, host,
// password) and the engine's events, which arrive from the engine's thread.
//
// The engine can be initialised once per process; every test builds its own
// form on the same engine and none closes a form (closing releases the
// engine) except the last.

#include "controller/meeting/busyindicator.h"
#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/cmeetinghistory.h"
#include "controller/meeting/cmeetingpwd.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/memberlookups.h"
#include "controller/meeting/qvmainright.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/meeting/uwaiting2meetingform.h"
#include "lib/file/filehelp.h"
#include "meetformtestutil.h"
#include "sentrequests.h"
#include "view/meeting/ui_fmeetingpwd.h"
#include "view/qvcommonuimenu.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace meetformtest;

namespace
{

// The doubled backslashes leave twelve plain ASCII characters in the string, so it can be compared
// with the raw request bytes instead of a decoded name.
const QString kDemoUser = QStringLiteral("\\u5f20\\u4f1f"); // 张伟 as the JSON writer escapes it

// Builds the exact bytes expected in a memberincomings request. Tests compare it with the logged
// body as a whole, so the order of the members and the spaces after colons and commas count.
// islisten and isoffvideodevice go in as bare numbers, the two texts in quotes.
QByteArray memberIncomingBody(const QString &confid, const QString &password, int islisten, int isoffvideodevice)
{
    // The two-argument arg() fills %1 and %2 in one pass. Each later arg() fills the lowest marker
    // still open, so the calls must stay in the order %3, %4, %5.
    return QStringLiteral("{\"confid\": \"%1\", \"password\": \"%2\", \"islisten\": %3, \"isoffvideodevice\": %4, "
                          "\"memlist\": [{\"userid\": \"10001\", \"usertel\": \"13800000000\", \"username\": \"%5\"}]}")
        .arg(confid, password)
        .arg(islisten)
        .arg(isoffvideodevice)
        .arg(kDemoUser)
        .toUtf8();
}

// Searches the whole tree under the day list and does not look at visibility, so rows scrolled out
// of view are returned too. Tests index the result as the order of the list, first entry at the
// top.
QList<QVMainRight *> visibleRows(UmettingMainForm &form)
{
    return form.dayListWidget()->findChildren<QVMainRight *>();
}

// The newest visible top-level window of the class named.
QWidget *visibleWindowOf(const QString &className)
{
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The class name is compared exactly, so an object of a derived class does not match. With
        // no match the result stays nullptr, which callers check before going on.
        if (w->isVisible() && className == QLatin1String(w->metaObject()->className()))
            window = w;
    }
    return window;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and init() and cleanup() run
// around each data row as well as around each plain test. closingReleasesTheEngine() therefore has
// to stay the last slot: after it the engine is cleaned up for the rest of the process.
class TestMeetingForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dayListShowsReservationsStartingThatDay();
    void dayListStandsWhenMemberLookupsFail();
    void longDayListFillsRowsAsTheyComeIntoView();
    void failedDayQueryShowsItsText_data();
    void failedDayQueryShowsItsText();
    void failedFirstDayListShowsItsText_data();
    void failedFirstDayListShowsItsText();
    void actionButtonsFollowTheirWindows_data();
    void actionButtonsFollowTheirWindows();
    void historyLeavesTheOtherButtonsAlone();
    void menuOpensScheduleAndHistory();
    void windowsOpenCentredOnTheMovedForm_data();
    void windowsOpenCentredOnTheMovedForm();
    void meetingNumberTakesDigitsOnly();
    void lookupOutcomes_data();
    void lookupOutcomes();
    void joinFieldsShowTheirHintsApart();
    void joinsByNumber_data();
    void joinsByNumber();
    void passwordDialog_data();
    void passwordDialog();
    void engineEventsReachTheWindows_data();
    void engineEventsReachTheWindows();
    void newWaitingWindowClosesThePrevious();
    void startFromDayListRow();
    void closingReleasesTheEngine();

private:
    // The form returned stays owned by m_form. The pointer is good until the next newForm() or
    // cleanup().
    UmettingMainForm *newForm();
    CJoinmeeting *openJoinDialog(UmettingMainForm &form);
    void addReservation(const QString &seqid, const QDateTime &start, int minutes, const QString &starttime);
    void openOwnMeeting();

    // Declared before m_engine, which is built from it, so that it is destroyed after it.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<EngineFiles> m_engine;
    DevServer m_server;
    std::unique_ptr<UmettingMainForm> m_form;
    std::unique_ptr<ConsoleCapture> m_console;
    // Filled by openOwnMeeting() and kept from one test to the next. An empty zoomuseremail means
    // that the meeting has yet to be opened.
    MeetingCredentials m_own;
};

void TestMeetingForm::initTestCase()
{
    // The order matters: the engine's files are made in the work folder, signing in needs the
    // running service, and the library path has to be known before newForm() builds the first
    // form.
    m_folder = std::make_unique<WorkFolder>();
    m_engine = std::make_unique<EngineFiles>(*m_folder);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signIn(m_server);
    MeetEngine::instance().setLibraryPath(QStringLiteral(ZADUZI_LIBRARY_PATH));
    m_console = std::make_unique<ConsoleCapture>();
}

void TestMeetingForm::init()
{
    QVERIFY(m_server.clearLog());
    QVERIFY(m_server.clearFaults());
    // The environment belongs to the process, so a script set by one test would otherwise still
    // steer the engine in the next.
    qunsetenv("QV_ENGINE_SCRIPT");
    m_engine->mark();
}

void TestMeetingForm::cleanup()
{
    // Drops the form without closing it: the engine stays usable.
    m_form.reset();
    // deleteLater() destroys nothing while the loop runs. Deleting directly could take child
    // windows along with their parent and leave dangling pointers further on in the list.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->deleteLater();
    // Deferred deletions normally wait for an event loop. Sending them here makes sure that no
    // window of this test is still there when the next one searches the top-level windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No engine or meeting password ever reaches the console.
    for (const QString &line : m_console->lines()) {
        QVERIFY2(!line.contains(QLatin1String("246810")), qPrintable(line));
        // contains() with an empty text is true for any line, so without this guard the check
        // would fail whenever m_own is unset.
        if (!m_own.zoomuserpwd.isEmpty())
            QVERIFY2(!line.contains(m_own.zoomuserpwd), qPrintable(line));
    }
}

// Returns with the first day list already settled: failedFirstDayListShowsItsText() looks at the
// outcome straight after this call, without waiting.
UmettingMainForm *TestMeetingForm::newForm()
{
    m_form = std::make_unique<UmettingMainForm>();
    m_form->show();
    return m_form.get();
}

// Goes through the button, as a user does, so the form's other buttons are locked as well. The
// button must be enabled, since click() does nothing on a disabled one.
CJoinmeeting *TestMeetingForm::openJoinDialog(UmettingMainForm &form)
{
    form.actionButton(0)->click();
    return form.joinDialog();
}

// Writes a reservation straight into the service's records for user 10001, under its seqid. The
// real start and the starttime text are separate arguments so that a test can make them disagree.
void TestMeetingForm::addReservation(const QString &seqid, const QDateTime &start, int minutes,
                                     const QString &starttime)
{
    const QJsonObject record{{"seqid", seqid},
                             {"theme", QStringLiteral("会议") + seqid},
                             {"timestamp", QString::number(start.toSecsSinceEpoch())},
                             {"duration", QString::number(minutes)},
                             {"conftype", "1"},
                             {"confid", "8001000001"},
                             {"accid", "1000000001"},
                             {"accname", QStringLiteral("澄汇科技有限公司")},
                             {"userid", "10001"},
                             {"username", QStringLiteral("张伟")},
                             {"password", ""},
                             {"islisten", "0"},
                             {"isoffmasvideo", "0"},
                             {"starttime", starttime},
                             {"invitationtxt", ""}};
    // A failing QVERIFY leaves this helper but not the test that called it: the failure is
    // recorded and the caller carries on.
    QVERIFY(m_server.putRecord(QStringLiteral("reservations"), record, QStringLiteral("10001"), seqid));
}

// The demo user's own instant meeting, so that entering it makes them host.
void TestMeetingForm::openOwnMeeting()
{
    // Opened at the first call and reused after that. A caller that needs a fresh meeting has to
    // empty m_own first, as startFromDayListRow() does.
    if (!m_own.zoomuseremail.isEmpty())
        return;
    m_own = CMTC::postconferences(QStringLiteral("8001000001"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"), {},
                                  QStringLiteral("1000000001"), QStringLiteral("澄汇科技有限公司"));
    // Both are needed for a host join: status 0 for the request itself, and an e-mail address to
    // log in with.
    QCOMPARE(m_own.status, qint64(0));
    QVERIFY(!m_own.zoomuseremail.isEmpty());
}

void TestMeetingForm::dayListShowsReservationsStartingThatDay()
{
    // Far enough ahead that the demo account has nothing on these days.
    const QDate day = QDate::currentDate().addDays(20);
    // Gives local time, which is the time that decides the day a reservation is listed under.
    const auto at = [&](int days, int h, int m) { return QDateTime(day.addDays(days), QTime(h, m)); };
    const auto text = [](const QDate &d, const char *time) {
        return d.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
    };
    // The local start decides, not the China-time text.
    addReservation(QStringLiteral("9100001"), at(0, 9, 0), 30, text(day.addDays(-1), "23:00:00"));
    addReservation(QStringLiteral("9100002"), at(0, 15, 30), 60, text(day, "15:30:00"));
    // The reverse case: the text names the day at 10:00, but the local start is 00:30 on the next
    // day, so it must not be listed. With 9100001, whose text says the day before but which starts
    // at 09:00 local time, that leaves two meetings.
    addReservation(QStringLiteral("9100003"), at(1, 0, 30), 60, text(day, "10:00:00"));

    UmettingMainForm *form = newForm();
    // Changing the date runs the query before setDate() returns, which is why the header and rows
    // are read next without waiting.
    form->dayEdit()->setDate(day);
    QVERIFY(form->dayHeader());
    QCOMPARE(form->dayHeader()->text(), QStringLiteral("有2场会议"));
    const QList<QVMainRight *> rows = visibleRows(*form);
    QCOMPARE(rows.size(), 2);
    // Latest first: the service answers earliest first and the list reverses it.
    QCOMPARE(memberText(rows[0]->record(), "seqid"), QStringLiteral("9100002"));
    QCOMPARE(memberText(rows[0]->record(), "starttime_tmp"), text(day, "15:30:00"));
    // The end is worked out from the start and the duration: 15:30 plus 60 minutes is 16:30.
    QCOMPARE(memberText(rows[0]->record(), "enddate_tmp"), text(day, "16:30:00"));
    QCOMPARE(memberText(rows[1]->record(), "seqid"), QStringLiteral("9100001"));
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday, so one is subtracted for the index: a
    // Wednesday is 3 and picks entry 2, 星期三.
    const char *const weekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    QCOMPARE(form->dayLabel()->text(), day.toString(QStringLiteral("MM/dd")) + QLatin1Char('\n') +
                                           QString::fromUtf8(weekdays[day.dayOfWeek() - 1]));
    // The user's own rows get their members in the background, with the client's query.
    for (QVMainRight *row : rows)
        QTRY_VERIFY(!row->needsMembers());
    QVERIFY(rows[0]->record().at("memlist").is_array());
    // The three reservations made here share the digits 910000. A count of two shows one look-up
    // for each listed row and none for 9100003, while look-ups for rows of the first day list do
    // not count.
    int lookups = 0;
    for (const RequestLogEntry &e : m_server.requestLog("/mtc/v1/reservationmembers"))
        lookups += e.query().contains("910000") ? 1 : 0;
    QCOMPARE(lookups, 2);
    if (!qEnvironmentVariableIsEmpty("QV_GRAB_DIR")) {
        // As the main window shows it: under the product's style sheet, rows shown.
        form->setStyleSheet(readQss(QStringLiteral("resources/styleui.css")));
        // Lets the new style sheet and the layout take effect before the picture is taken.
        QCoreApplication::processEvents();
        grabIfAsked(form, QStringLiteral("meetingform"));
    }

    // Two days on, because 9100003 sits on the day between. An empty day still has its header,
    // with a count of 0; a failed query has none, as failedDayQueryShowsItsText() checks.
    form->dayEdit()->setDate(day.addDays(2));
    QCOMPARE(form->dayHeader()->text(), QStringLiteral("有0场会议"));
    QCOMPARE(visibleRows(*form).size(), 0);
}

// The rows come from the list answer alone: members that cannot be had cost
// nothing but a console line.
void TestMeetingForm::longDayListFillsRowsAsTheyComeIntoView()
{
    // Nothing here removes the records again, so tests that add reservations use days of their
    // own: 20, 23, 25 and 40 days ahead. Sharing a day would upset the counts.
    const QDate day = QDate::currentDate().addDays(40);
    const int count = 60;
    for (int i = 0; i < count; ++i) {
        // One start a minute, from 08:00 for i = 0 to 08:59 for i = 59. No two are equal, so the
        // order of the rows is fixed.
        const QDateTime start(day, QTime(8, 0).addSecs(i * 60));
        addReservation(QString::number(9200000 + i), start, 30, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    UmettingMainForm *form = newForm();
    form->dayEdit()->setDate(day);
    QCOMPARE(form->dayHeader()->text(), QStringLiteral("有%1场会议").arg(count));
    const QList<QVMainRight *> rows = visibleRows(*form);
    QCOMPARE(rows.size(), count);
    // Every row has its place and height from the start; only those near the
    // view have their labels and buttons.
    const auto built = [&rows] {
        // Counts afresh at each call, since rows are built while the test goes on.
        return int(std::count_if(rows.begin(), rows.end(), [](QVMainRight *row) { return row->isBuilt(); }));
    };
    QVERIFY(rows.first()->isBuilt());
    QVERIFY(!rows.last()->isBuilt());
    // Fewer than 30 of the 60 rows may be built at this point. The exact number depends on the
    // height of the view, so it is not checked.
    QVERIFY(built() < count / 2);
    // Compares rows not yet built with the first one, which is. If building changed the height,
    // rows below would move and the scroll range would be wrong.
    for (QVMainRight *row : rows)
        QCOMPARE(row->height(), rows.first()->height());
    QVERIFY(rows.last()->geometry().top() > rows.first()->geometry().bottom());

    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("ScrollArea_order"));
    QVERIFY(scroll);
    // Moving the scroll bar has to build the rows now in view at once: the next line checks the
    // last row without letting the event loop run.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(rows.last()->isBuilt());
    QPushButton *start = rows.last()->findChild<QPushButton *>(QStringLiteral("Btnks00"));
    QVERIFY(start && start->isEnabled());
    // Being built comes at once, but being shown may take a turn of the event loop.
    QTRY_VERIFY(start->isVisible());
    // The list runs latest first, so the last row is the earliest meeting, the one made with i = 0
    // at 08:00.
    QCOMPARE(rows.last()->findChild<QLabel *>(QStringLiteral("lable_theme"))->text(),
             QStringLiteral("会议%1").arg(9200000));
}

void TestMeetingForm::dayListStandsWhenMemberLookupsFail()
{
    const QDate day = QDate::currentDate().addDays(23);
    addReservation(QStringLiteral("9150001"), QDateTime(day, QTime(10, 0)), 30,
                   day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")));
    // The fault is set for the members' address alone. The reservations query still gets its
    // answer, so the test tells the two apart.
    DevServerFault drop;
    drop.drop = true;
    QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservationmembers"), drop));
    UmettingMainForm *form = newForm();
    // Cleared once the form is up, so that console lines from building it and from its first day
    // list are dropped.
    m_console->clear();
    form->dayEdit()->setDate(day);
    QCOMPARE(form->dayHeader()->text(), QStringLiteral("有1场会议"));
    QCOMPARE(visibleRows(*form).size(), 1);
    // Waits for the look-ups on their own threads. The console line may still need the event loop
    // after that, hence the QTRY that follows.
    form->memberLookups()->waitForDone();
    QTRY_VERIFY(m_console->lines().join('\n').contains(QStringLiteral("出错")));
    // A failed look-up must not pass for an empty answer: the row goes on saying that its members
    // are missing.
    QVERIFY(visibleRows(*form).first()->needsMembers());
}

void TestMeetingForm::failedDayQueryShowsItsText_data()
{
    QTest::addColumn<int>("result"); // -1: the connection is dropped
    QTest::addColumn<QString>("consoleLine");
    QTest::newRow("refused") << 500001 << "接口错误：500001";
    QTest::newRow("dropped") << -1 << "出错";
}

void TestMeetingForm::failedDayQueryShowsItsText()
{
    QFETCH(int, result);
    QFETCH(QString, consoleLine);
    UmettingMainForm *form = newForm();
    // Kept for comparison: a query that fails must leave the day label as it was, so the label
    // changes with a successful answer and not with the request.
    const QString label = form->dayLabel()->text();
    DevServerFault fault;
    // One column carries both kinds of failure: 500001 becomes a refusal by the service, and -1 a
    // connection dropped without an answer.
    if (result >= 0)
        fault.result = result;
    else
        fault.drop = true;
    // Set after the form is built, so that its first day list loads normally and the failure
    // belongs to the change of date.
    QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservations"), fault));
    m_console->clear();
    form->dayEdit()->setDate(QDate::currentDate().addDays(3));
    // No header at all, rather than one that counts 0 meetings, which would tell the user that the
    // day is free.
    QVERIFY(!form->dayHeader());
    QCOMPARE(visibleRows(*form).size(), 0);
    auto *failure = form->dayListWidget()->findChild<QLabel *>(QStringLiteral("dayListFailure"));
    QVERIFY(failure);
    QCOMPARE(failure->text(), QStringLiteral("会议查询失败，请稍后重试"));
    QCOMPARE(form->dayLabel()->text(), label);
    QVERIFY2(m_console->lines().join('\n').contains(consoleLine), qPrintable(m_console->lines().join('\n')));

    // The next query that works replaces the text with the list.
    QVERIFY(m_server.clearFaults());
    // A different day than before, because setting a date edit to the date it already has signals
    // no change and would start no query.
    form->dayEdit()->setDate(QDate::currentDate().addDays(4));
    QVERIFY(form->dayHeader());
    // The header is there at once, but the old label may live on until the event loop has run.
    QTRY_VERIFY(!form->dayListWidget()->findChild<QLabel *>(QStringLiteral("dayListFailure")));
}

// The first day list is asked for on another thread while the form is built:
// its failures are shown the same way.
void TestMeetingForm::failedFirstDayListShowsItsText_data()
{
    // The same two failures with the same console lines, so that both ways of asking are held to
    // one table.
    failedDayQueryShowsItsText_data();
}

void TestMeetingForm::failedFirstDayListShowsItsText()
{
    QFETCH(int, result);
    QFETCH(QString, consoleLine);
    DevServerFault fault;
    if (result >= 0)
        fault.result = result;
    else
        fault.drop = true;
    // Set before the form is made, because the first day list is asked for during its
    // construction. Set later, the fault would come too late for it.
    QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservations"), fault));
    m_console->clear();
    UmettingMainForm *form = newForm();
    QVERIFY(!form->dayHeader());
    QCOMPARE(visibleRows(*form).size(), 0);
    auto *failure = form->dayListWidget()->findChild<QLabel *>(QStringLiteral("dayListFailure"));
    QVERIFY(failure);
    QCOMPARE(failure->text(), QStringLiteral("会议查询失败，请稍后重试"));
    QVERIFY2(m_console->lines().join('\n').contains(consoleLine), qPrintable(m_console->lines().join('\n')));
    QVERIFY(m_server.clearFaults());
}

void TestMeetingForm::actionButtonsFollowTheirWindows_data()
{
    // The number is the button's index in the form. Index 2, the history, is missing from this
    // table because it locks nothing; historyLeavesTheOtherButtonsAlone() covers it.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("join") << 0 << "CJoinmeeting";
    QTest::newRow("instant") << 1 << "CRightNowCreateMeeting";
    QTest::newRow("reservation") << 3 << "CReservationsMeeting";
}

void TestMeetingForm::actionButtonsFollowTheirWindows()
{
    QFETCH(int, button);
    QFETCH(QString, windowClass);
    UmettingMainForm *form = newForm();
    form->actionButton(button)->click();
    QWidget *window = visibleWindowOf(windowClass);
    QVERIFY(window);
    // One open window locks all three buttons that lead into a meeting, not just its own, so two
    // of these windows cannot be opened side by side.
    for (int i : {0, 1, 3})
        QVERIFY(!form->actionButton(i)->isEnabled());
    QVERIFY(form->actionButton(2)->isEnabled());

    // Hiding is not closing: the buttons stay as they are.
    window->hide();
    QVERIFY(!form->actionButton(0)->isEnabled());
    // Esc closes the window as its cancel button does.
    window->show();
    // Closing may destroy the window or merely hide it. The guarded pointer turns null in the
    // first case, so both outcomes can be checked without touching a deleted object.
    QPointer<QWidget> alive(window);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!alive || !alive->isVisible());
    for (int i = 0; i < 4; ++i)
        QVERIFY(form->actionButton(i)->isEnabled());
}

void TestMeetingForm::windowsOpenCentredOnTheMovedForm_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QSize>("size"); // 0 x 0: whatever the window's layout asks for
    QTest::newRow("join") << 0 << "CJoinmeeting" << QSize();
    QTest::newRow("instant") << 1 << "CRightNowCreateMeeting" << QSize(586, 570);
    QTest::newRow("reservation") << 3 << "CReservationsMeeting" << QSize(600, 570);
}

void TestMeetingForm::windowsOpenCentredOnTheMovedForm()
{
    QFETCH(int, button);
    QFETCH(QString, windowClass);
    QFETCH(QSize, size);
    UmettingMainForm *form = newForm();
    // Moved so that its centre is away from where it first opened, with room
    // around it for the largest window.
    const QPoint centre(410, 300);
    // With the centre at 410,300 the largest window, 600 x 570, begins at 110,15. It fits without
    // being pushed back from the top or left edge, which would shift its centre.
    form->move(centre - QPoint(form->width() / 2, form->height() / 2));
    QCoreApplication::processEvents(); // the platform reports where the window went
    QVERIFY(form->pos() != QPoint(0, 0));
    form->actionButton(button)->click();
    QWidget *window = visibleWindowOf(windowClass);
    QVERIFY(window);
    // A default QSize is -1 by -1 and not valid, so the row for the join dialog skips the
    // comparison.
    if (size.isValid())
        QCOMPARE(window->size(), size);
    // Centres are whole pixels, so odd and even sizes may round differently. That is why a
    // difference of one is let through below.
    const QPoint offset = window->geometry().center() - form->geometry().center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    window->close();
}

void TestMeetingForm::historyLeavesTheOtherButtonsAlone()
{
    UmettingMainForm *form = newForm();
    form->actionButton(2)->click();
    QVERIFY(form->findChild<CMeetingHistory *>());
    for (int i = 0; i < 4; ++i)
        QVERIFY(form->actionButton(i)->isEnabled());

    // The second part: opening the history while the join dialog holds the lock must not release
    // the other three buttons.
    openJoinDialog(*form);
    form->actionButton(2)->click();
    // Each click opens another history window, and the one from the first click still exists.
    QCOMPARE(form->findChildren<CMeetingHistory *>().size(), 2);
    for (int i : {0, 1, 3})
        QVERIFY(!form->actionButton(i)->isEnabled());
    QVERIFY(form->actionButton(2)->isEnabled());
}

// The menu button's pop-up: its two entries, each opening its window; asked
// for again, the same pop-up comes back.
void TestMeetingForm::menuOpensScheduleAndHistory()
{
    UmettingMainForm *form = newForm();
    auto *menuButton = form->findChild<QPushButton *>(QStringLiteral("common_left_menu_btn"));
    QVERIFY(menuButton);
    // The click returns while the pop-up is showing, so the pop-up can be looked up right after
    // it. The cast gives nullptr if it did not appear.
    const auto openMenu = [menuButton]() -> QVCommonUIMenu00 * {
        menuButton->click();
        return qobject_cast<QVCommonUIMenu00 *>(visibleWindowOf(QStringLiteral("QVCommonUIMenu00")));
    };

    QVCommonUIMenu00 *menu = openMenu();
    QVERIFY(menu);
    QCOMPARE(menu->pos(), QCursor::pos());
    const QList<QPushButton *> entries = menu->entries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("会议日程"));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("会议历史"));
    QCOMPARE(entries.at(2)->text(), QStringLiteral("会议提醒"));
    QCOMPARE(entries.at(3)->text(), QStringLiteral("添加到日历"));
    entries.at(1)->click();
    QVERIFY(!menu->isVisible());
    QVERIFY(form->findChild<CMeetingHistory *>());

    // Choosing an entry hides the pop-up but does not destroy it: the second click has to bring
    // back the same object.
    QCOMPARE(openMenu(), menu);
    menu->entries().at(0)->click();
    QVERIFY(visibleWindowOf(QStringLiteral("CReservationHistory")));
}

void TestMeetingForm::meetingNumberTakesDigitsOnly()
{
    UmettingMainForm *form = newForm();
    CJoinmeeting *dialog = openJoinDialog(*form);
    QVERIFY(dialog);
    QCOMPARE(dialog->userNameEdit()->text(), QStringLiteral("张伟"));
    // Typed key by key, since a line edit's setText() does not pass through its validator. The
    // letter, the hyphen and the space fall away, which leaves 8001000003.
    QTest::keyClicks(dialog->meetingNumberEdit(), QStringLiteral("80a01-00 0003"));
    QCOMPARE(dialog->meetingNumberEdit()->text(), QStringLiteral("8001000003"));
    QCOMPARE(dialog->size(), QSize(400, 370));
    grabIfAsked(dialog, QStringLiteral("joindialog"));
    // Enter in a field joins, as users expect of a form.
    qputenv("QV_ENGINE_SCRIPT", "105");
    // The look-up is in the request log as soon as the key has been handled, so Enter must start
    // the join itself and not just move the focus.
    QTest::keyClick(dialog->meetingNumberEdit(), Qt::Key_Return);
    QCOMPARE(m_server.requestLog("/mtc/v1/conferences").size(), 1);
    grabIfAsked(dialog, QStringLiteral("joindialog-busy"));
}

void TestMeetingForm::lookupOutcomes_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fault"); // 0 none, 1 dropped connection, 2 refusal
    QTest::addColumn<QString>("message");
    // Number of requests expected at the conferences address: 0 where the input is turned down
    // before the service is asked. With both fields empty the message is about the number, so the
    // number is checked before the name.
    QTest::addColumn<int>("lookups");

    QTest::newRow("no number") << ""
                               << "张伟" << 0 << "会议号码不可为空" << 0;
    QTest::newRow("no number, no name") << ""
                                        << "" << 0 << "会议号码不可为空" << 0;
    QTest::newRow("no name") << "8001000003"
                             << "" << 0 << "用户姓名不可为空" << 0;
    QTest::newRow("unknown") << "8009999999"
                             << "张伟" << 0 << "会议室号码错误" << 1;
    QTest::newRow("personal account") << "8001000004"
                                      << "张伟" << 0 << "您的会议号为个人版会议，请使用手机客户端加入" << 1;
    QTest::newRow("no connection") << "8001000003"
                                   << "张伟" << 1 << "网络连接失败" << 1;
    QTest::newRow("refused") << "8001000003"
                             << "张伟" << 2 << "会议查询失败，请稍后重试" << 1;
}

void TestMeetingForm::lookupOutcomes()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(int, lookups);

    DevServerFault f;
    // The two kinds of fault are kept apart because the user reads different texts: a dropped
    // connection is a network failure, a refusal is a failed query.
    f.drop = fault == 1;
    if (fault == 2)
        f.result = 400001;
    if (fault)
        QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/conferences"), f));

    UmettingMainForm *form = newForm();
    CJoinmeeting *dialog = openJoinDialog(*form);
    QSignalSpy joins(dialog, &CJoinmeeting::joinRequested);
    dialog->meetingNumberEdit()->setText(number);
    dialog->userNameEdit()->setText(name);
    // A widget gets the keyboard focus only while its window is active, so without this the wait
    // for the focus could time out.
    QApplication::setActiveWindow(dialog);
    dialog->meetingNumberEdit()->setFocus();
    QTRY_VERIFY(dialog->meetingNumberEdit()->hasFocus());
    // join() has the outcome ready when it returns: the message, the request log and the state of
    // the dialog are read without waiting.
    dialog->join();

    QCOMPARE(dialog->message(), message);
    // The user corrects the number where he left it.
    QVERIFY(dialog->meetingNumberEdit()->hasFocus());
    QCOMPARE(requestsMade(m_server, "/mtc/v1/conferences"), lookups);
    // A look-up that fails must stop everything after it: no join is reported to the service and
    // none is requested from the form.
    QVERIFY(m_server.requestLog("/mtc/v1/memberincomings").isEmpty());
    QCOMPARE(joins.size(), 0);
    // The dialog has to be usable again after each outcome, with the busy indicator gone, so that
    // the user can correct the input and try once more.
    QVERIFY(dialog->isEnabled());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->findChild<CBusyIndicator *>()->isVisible());
}

void TestMeetingForm::joinFieldsShowTheirHintsApart()
{
    UmettingMainForm *form = newForm();
    CJoinmeeting *dialog = openJoinDialog(*form);
    QLineEdit *number = dialog->meetingNumberEdit();
    QVERIFY(number->text().isEmpty());
    // Grabbed while the field is empty, so the hint is what the picture shows. The same field is
    // then grabbed with digits in it, which keeps size and border equal.
    const QImage hint = number->grab().toImage();
    number->setText(QStringLiteral("8888"));
    const QImage typed = number->grab().toImage();
    grabIfAsked(dialog, QStringLiteral("join-dialog"));

    // The darkest ink of each, and where the ink begins (inside the border).
    const auto ink = [](const QImage &image, int *left) {
        int darkest = 255;
        *left = image.width();
        // Leaves out three pixels on each side, so that the border does not count as ink.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 3; x < image.width() - 3; ++x) {
                const int grey = qGray(image.pixel(x, y));
                darkest = std::min(darkest, grey);
                // Anything darker than grey 200 counts as ink and moves the left edge. Without
                // such a pixel the edge stays at the image's width.
                if (grey < 200)
                    *left = std::min(*left, x);
            }
        }
        return darkest;
    };
    int hintLeft = 0;
    int typedLeft = 0;
    const int hintInk = ink(hint, &hintLeft);
    const int typedInk = ink(typed, &typedLeft);
    QVERIFY2(typedInk < 60, qPrintable(QString::number(typedInk)));
    // The upper limit of 200 also proves that ink was found. Otherwise hintLeft would be the full
    // width and pass the check on the left gap. The ranges, below 60 and above 100, keep typed
    // text and hint clearly apart.
    QVERIFY2(hintInk > 100 && hintInk < 200, qPrintable(QString::number(hintInk)));
    QVERIFY2(hintLeft >= 8, qPrintable(QString::number(hintLeft)));
    QVERIFY2(typedLeft >= 8, qPrintable(QString::number(typedLeft)));
}

void TestMeetingForm::joinsByNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("micOff");
    QTest::addColumn<bool>("cameraOff");
    QTest::addColumn<bool>("host");
    QTest::newRow("guest, microphone and camera off") << "8001000003" << true << true << false;
    QTest::newRow("guest, defaults") << "8001000003" << false << false << false;
    QTest::newRow("host of own meeting") << "8001000001" << false << true << true;
}

void TestMeetingForm::joinsByNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, micOff);
    QFETCH(bool, cameraOff);
    QFETCH(bool, host);
    if (host)
        openOwnMeeting();
    // openOwnMeeting() talks to the service itself, so the log is cleared and the engine marked
    // again after it. The exact counts below then cover the join alone.
    m_server.clearLog();
    m_engine->mark();

    UmettingMainForm *form = newForm();
    CJoinmeeting *dialog = openJoinDialog(*form);
    dialog->meetingNumberEdit()->setText(number);
    dialog->microphoneOffBox()->setChecked(micOff);
    dialog->cameraOffBox()->setChecked(cameraOff);
    // Clicks the button rather than calling join(), so the wiring between the two is tested as
    // well.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Btn00")), Qt::LeftButton);

    // audio = microphone off; video = camera on. The service gets
    // islisten = audio and isoffvideodevice = video as numbers.
    const int audio = micOff ? 1 : 0;
    // The two values run in opposite senses. With both boxes ticked audio is 1 and video is 0;
    // with neither ticked it is audio 0 and video 1.
    const int video = cameraOff ? 0 : 1;
    const QList<RequestLogEntry> entries = m_server.requestLog("/mtc/v1/memberincomings");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].method, QByteArray("PUT"));
    // Here the password is empty: this meeting is joined without asking for one.
    QCOMPARE(entries[0].body, memberIncomingBody(number, QString(), audio, video));

    // A host is logged in with the meeting's own account, a guest joins with an empty e-mail
    // address. The log says set or empty in place of the passwords, so the check tells whether one
    // was passed and not which.
    const QString expected =
        host ? QStringLiteral("MY_login2join email=\"%1\" user=\"张伟\" number=\"%2\" loginPassword=set "
                              "meetingPassword=empty audio=%3 video=%4")
                   .arg(m_own.zoomuseremail, number)
                   .arg(audio)
                   .arg(video)
             : QStringLiteral("MY_join email=\"\" user=\"张伟\" number=\"%1\" password=empty meetingPassword=empty "
                              "audio=%2 video=%3")
                   .arg(number)
                   .arg(audio)
                   .arg(video);
    // Compares the whole list, so a second call or a call of the other kind fails too.
    QCOMPARE(m_engine->newCalls(), QStringList{expected});

    // "101" hides the join dialog; only the host reports the start.
    QTRY_VERIFY(!dialog->isVisible());
    if (host) {
        QTRY_COMPARE(m_server.requestLog("/mtc/v1/zoomconfstartednotifys").size(), 1);
        QCOMPARE(m_server.requestLog("/mtc/v1/zoomconfstartednotifys")[0].body,
                 QByteArray("{\"confid\": \"8001000001\"}"));
    }
    // The dialog is hidden by now, yet the buttons stay locked while the meeting runs. The
    // engine's end event is what releases them.
    for (int i : {0, 1, 3})
        QVERIFY(!form->actionButton(i)->isEnabled());
    m_engine->command("end");
    QTRY_VERIFY(form->actionButton(0)->isEnabled());
    QVERIFY(form->actionButton(1)->isEnabled() && form->actionButton(3)->isEnabled());
    // Checked after the meeting has ended, so that a report sent at any point during it would be
    // in the log.
    if (!host)
        QVERIFY(m_server.requestLog("/mtc/v1/zoomconfstartednotifys").isEmpty());
}

void TestMeetingForm::passwordDialog_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("dropConnection");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("joins");

    // An empty password is refused without a request. A dropped connection shows the same text as
    // a wrong password, and on success the message becomes a single space, not an empty text.
    QTest::newRow("empty") << "" << false << "会议密码不可空" << false;
    QTest::newRow("wrong") << "111" << false << "会议密码错误" << false;
    QTest::newRow("no connection") << "246810" << true << "会议密码错误" << false;
    QTest::newRow("right") << "246810" << false << " " << true;
}

void TestMeetingForm::passwordDialog()
{
    QFETCH(QString, password);
    QFETCH(bool, dropConnection);
    QFETCH(QString, message);
    QFETCH(bool, joins);

    UmettingMainForm *form = newForm();
    CJoinmeeting *join = openJoinDialog(*form);
    join->meetingNumberEdit()->setText(QStringLiteral("8001000002"));
    // Ticked here so that the choice made in the join dialog can be followed through the password
    // dialog into the request and the engine call.
    join->microphoneOffBox()->setChecked(true);
    join->join();

    // The meeting asks for a password: the password dialog replaces the join dialog.
    CMeetingpwd *dialog = form->passwordDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!join->isVisible());
    // Nothing is reported to the service before the password is known: the look-up alone decides
    // that this dialog is needed.
    QVERIFY(m_server.requestLog("/mtc/v1/memberincomings").isEmpty());
    QCOMPARE(dialog->message(), QStringLiteral("加入本场会议需要会议密码"));
    // The first text is a prompt. Red is kept for the errors checked further down.
    QVERIFY(!dialog->messageIsRed());
    QCOMPARE(dialog->geometry().size(), QSize(400, 270));
    QCOMPARE(dialog->ui().lineEdit_pwd->geometry(), QRect(70, 110, 260, 41));
    // Its design gives it no title: the product's name, not the program's.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("澄汇视音频会议"));
    grabIfAsked(dialog, QStringLiteral("passworddialog"));

    // Set after the dialog has appeared and for memberincomings alone, so the look-up before it
    // still works.
    if (dropConnection) {
        DevServerFault drop;
        drop.drop = true;
        QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/memberincomings"), drop));
    }
    dialog->ui().lineEdit_pwd->setText(password);
    // Either Enter key confirms.
    QTest::keyClick(dialog->ui().lineEdit_pwd, Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(dialog->message(), message);
    const QList<RequestLogEntry> entries = m_server.requestLog("/mtc/v1/memberincomings");
    // A dropped connection still delivered the request.
    QCOMPARE(entries.size(), password.isEmpty() ? 0 : 1);
    // The 1, 1 at the end are the microphone box ticked above and the camera box left alone, which
    // means camera on.
    if (!entries.isEmpty())
        QCOMPARE(entries[0].body, memberIncomingBody(QStringLiteral("8001000002"), password, 1, 1));
    if (!joins) {
        // After a failure the dialog stays open for another try, and the engine has not been
        // called. Closing it then gives the form its buttons back.
        QVERIFY(dialog->isEnabled());
        QVERIFY(dialog->messageIsRed());
        QVERIFY(m_engine->newCalls().isEmpty());
        dialog->close();
        QTRY_VERIFY(form->actionButton(0)->isEnabled());
        return;
    }
    // As a guest there is no login password, so password is empty. What the user typed travels as
    // meetingPassword.
    QCOMPARE(m_engine->newCalls(),
             QStringList{QStringLiteral("MY_join email=\"\" user=\"张伟\" number=\"8001000002\" password=empty "
                                        "meetingPassword=set audio=1 video=1")});
    // Disabled from the call until the engine answers, so that the same password cannot be sent
    // twice.
    QVERIFY(!dialog->isEnabled());
    // "101" hides it and the join dialog.
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(!join->isVisible());
    QVERIFY(!form->actionButton(0)->isEnabled());
}

void TestMeetingForm::engineEventsReachTheWindows_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("waitingLeft");   // the waiting window still exists (hidden)
    QTest::addColumn<bool>("startedNotice"); // the meeting was reported as started

    // Two things vary independently. The waiting window is destroyed in the rows where 101 arrives
    // and merely hidden where 105 is the last event; the start is reported in the rows with the
    // host flag, whichever event carries it.
    QTest::newRow("105 waiting for the host") << QByteArray("105") << true << false;
    QTest::newRow("105 then 101 as host") << QByteArray("105@0,101@30") << false << true;
    QTest::newRow("101 without host flag") << QByteArray("101:") << false << false;
    QTest::newRow("105 with host flag") << QByteArray("105:103") << true << true;
}

void TestMeetingForm::engineEventsReachTheWindows()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, waitingLeft);
    QFETCH(bool, startedNotice);
    openOwnMeeting();
    m_server.clearLog();
    // Has to be in place before LoginedJoin(), which sets the engine going. init() removes it
    // again before the next row.
    qputenv("QV_ENGINE_SCRIPT", script);

    UmettingMainForm *form = newForm();
    CJoinmeeting *join = openJoinDialog(*form);
    QVERIFY(join->isVisible());
    // As the instant meeting and the schedule do: a host join, then the waiting window.
    form->LoginedJoin(QStringLiteral("8001000001"), QString(), m_own.zoomuseremail, m_own.zoomuserpwd,
                      QStringLiteral("张伟"), false, true);
    form->_Wait2meeting();
    // Guarded because the rows differ in exactly this: whether the window is destroyed or still
    // exists, hidden.
    QPointer<uWaiting2meetingForm> waiting = form->waitingWindow();
    QVERIFY(waiting && waiting->isVisible());

    // The engine's events come from its own thread, so the effects are waited for while the event
    // loop runs.
    QTRY_VERIFY(!join->isVisible());
    if (waitingLeft) {
        QTRY_VERIFY(waiting && !waiting->isVisible());
    } else {
        QTRY_VERIFY(waiting.isNull());
    }
    // Where a report is due this waits for it to arrive; in the other rows the log has to be
    // empty.
    QTRY_COMPARE(m_server.requestLog("/mtc/v1/zoomconfstartednotifys").isEmpty(), !startedNotice);
    for (int i : {0, 1, 3})
        QVERIFY(!form->actionButton(i)->isEnabled());
    m_engine->command("end");
    QTRY_VERIFY(form->actionButton(1)->isEnabled());
}

void TestMeetingForm::newWaitingWindowClosesThePrevious()
{
    UmettingMainForm *form = newForm();
    form->_Wait2meeting();
    QPointer<uWaiting2meetingForm> first = form->waitingWindow();
    QVERIFY(first);
    QCOMPARE(first->size(), QSize(400, 370));
    QCOMPARE(first->windowTitle(), QStringLiteral("正在进入会议,请稍后......"));
    grabIfAsked(first, QStringLiteral("waiting"));
    form->_Wait2meeting();
    // The form points to the new window straight away, while the old one is destroyed once the
    // event loop runs. The guarded pointer shows when that has happened.
    QVERIFY(form->waitingWindow() != first);
    QTRY_VERIFY(first.isNull());
    QVERIFY(form->waitingWindow()->isVisible());
}

void TestMeetingForm::startFromDayListRow()
{
    const QDate day = QDate::currentDate().addDays(25);
    addReservation(QStringLiteral("9200001"), QDateTime(day, QTime(11, 0)), 60,
                   day.toString(QStringLiteral("yyyy-MM-dd 11:00:00")));
    openOwnMeeting();
    CMTC::putjiesanhuiyi(QStringLiteral("8001000001"));
    // Emptied because these credentials belong to the meeting just dealt with. A later
    // openOwnMeeting() would then ask for new ones instead of reusing them.
    m_own = {};
    m_server.clearLog();
    m_engine->mark();
    // With 105 alone the waiting window is hidden but kept, so it can still be asked about after
    // the start.
    qputenv("QV_ENGINE_SCRIPT", "105");

    UmettingMainForm *form = newForm();
    form->dayEdit()->setDate(day);
    const QList<QVMainRight *> rows = visibleRows(*form);
    QCOMPARE(rows.size(), 1);
    QPushButton *start = rows[0]->findChild<QPushButton *>(QStringLiteral("Btnks00"));
    QVERIFY(start && start->isEnabled());
    start->click();

    // The row starts its meeting through the launch address with its own seqid, which shows that
    // the click used the right record.
    QCOMPARE(m_server.requestLog("/mtc/v1/reservationlaunchs/9200001").size(), 1);
    const QStringList calls = m_engine->newCalls();
    // The e-mail address comes from the launch and is not known here, so the call is checked by
    // its beginning and its end.
    QCOMPARE(calls.size(), 1);
    // islisten "0": microphone on; isoffmasvideo "0": camera on.
    QVERIFY2(calls[0].startsWith(QLatin1String("MY_login2join email=\"")), qPrintable(calls[0]));
    QVERIFY2(calls[0].endsWith(QStringLiteral("\" user=\"张伟\" number=\"8001000001\" loginPassword=set "
                                              "meetingPassword=empty audio=0 video=1")),
             qPrintable(calls[0]));
    QVERIFY(form->waitingWindow());
    QTRY_VERIFY(!form->waitingWindow()->isVisible());
    for (int i : {0, 1, 3})
        QVERIFY(!form->actionButton(i)->isEnabled());
    m_engine->command("end");
    QTRY_VERIFY(form->actionButton(3)->isEnabled());
    CMTC::putjiesanhuiyi(QStringLiteral("8001000001"));
}

void TestMeetingForm::closingReleasesTheEngine()
{
    UmettingMainForm *form = newForm();
    // Makes sure that the engine was up before the close, so that the status checked next is a
    // change made by closing.
    QVERIFY(MeetEngine::instance().isReady());
    form->close();
    QCOMPARE(MeetEngine::instance().status(), MeetEngine::Status::CleanedUp);
    // The caret ties the name to the start of a line. Together with the status this shows that the
    // engine's clean-up was really called and not just noted by the form.
    QVERIFY(!m_engine->newLines().filter(QRegularExpression(QStringLiteral("^MY_ExitCleanUp"))).isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMeetingForm)
#include "tst_meetingform.moc"
