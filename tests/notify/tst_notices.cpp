// Desktop notices against a notification server of the test's own on a
// private session bus: meeting reminders at the chosen lead for a fixed
// clock, message notices while the user is away, and a client that carries on
// without a bus or a server.

#include "controller/meeting/interface/meetingreminders.h"
#include "controller/message/interface/messagenotices.h"
#include "fakenotifications.h"
#include "lib/desktopnotifier.h"
#include "testclock.h"

#include <QSignalSpy>
#include "computerzone.h"

#include <QtTest>

#include <memory>

using Json = nlohmann::ordered_json;

namespace
{

// Capabilities the fake server reports unless a test passes its own list. Two entries change what
// the tests expect: without "body-markup" the text must arrive unescaped, and without "actions" no
// actions may be offered.
const QStringList kFullServer = {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
const QString kMe = QStringLiteral("10001");
// The default account of a reservation. One record in the lead test replaces it with the user's
// own id, and that meeting must give no reminder.
const QString kEnterprise = QStringLiteral("1000000001");

// A fixed moment for the reminder tests, well away from any change of zone rules.
const QDateTime kBase = QDateTime(QDate(2026, 3, 2), QTime(1, 0), Qt::UTC);

// Numbers go in as strings, the start as epoch seconds: kBase becomes "1772413200". The confid is
// the same for each record, so a test that has to tell meetings apart by it overwrites the field
// afterwards, as reminderActions does.
Json reservation(const QString &seqid, const QDateTime &start, const QString &theme, const QString &userid = kMe,
                 const QString &accid = kEnterprise)
{
    return Json{{"seqid", seqid.toStdString()},
                {"confid", "8001000001"},
                {"theme", theme.toStdString()},
                {"timestamp", std::to_string(start.toSecsSinceEpoch())},
                {"duration", "60"},
                {"accid", accid.toStdString()},
                {"userid", userid.toStdString()}};
}

// Keeps the console lines written while it lives.
class ConsoleCapture final
{
public:
    // The list is cleared before the handler goes in, so lines left from an earlier capture are
    // not counted. Handler and list are static because qInstallMessageHandler takes a plain
    // function pointer; two captures alive at once would therefore share one list.
    ConsoleCapture() { s_lines.clear(), m_previous = qInstallMessageHandler(&ConsoleCapture::handler); }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] QStringList lines() const { return s_lines; }

private:
    // Lines are kept and not passed on to the previous handler, so Qt messages written during a
    // capture do not reach the test's output.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Each test that needs a server calls startServer, and cleanup takes server and notifier down
// again. The clock is not reset between tests: a test that depends on the time has to set it
// before it hands over reservations or messages.
class TestNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reminderShowsLocalAndChinaTime_data();
    void reminderShowsLocalAndChinaTime();
    void remindersAtTheChosenLead_data();
    void remindersAtTheChosenLead();
    void remindedOnceAgainWhenMovedNeverWhenDeleted();
    void reminderActions();

    void messageNoticesOnlyWhileAway_data();
    void messageNoticesOnlyWhileAway();
    void messageTextIsEscapedForMarkupServers_data();
    void messageTextIsEscapedForMarkupServers();
    void floodGivesOneNoticePerConversationEveryFiveSeconds();
    void unreadClearsWhenTheConversationIsShown();

    void noBusNoFailure();
    void busWithoutServerTellsTheConsoleOnce();

private:
    void startServer(const QStringList &capabilities = kFullServer);

    std::unique_ptr<FakeNotifications> m_server;
    std::unique_ptr<DesktopNotifier> m_notifier;
    TestClock m_clock;
};

void TestNotices::init()
{
    // A failed check in init makes Qt Test skip the test function, so without a session bus each
    // test stops here with a hint on how to run it.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
}

void TestNotices::cleanup()
{
    // The notifier goes first, while the server it talks to still exists. Both must be gone before
    // the next test, since the last one needs a bus on which no server answers.
    m_notifier.reset();
    m_server.reset();
}

void TestNotices::startServer(const QStringList &capabilities)
{
    // The server is on the bus before the notifier is made, so the notifier has somebody to find
    // from its first moment on.
    m_server = std::make_unique<FakeNotifications>(capabilities);
    QVERIFY(m_server->start());
    m_notifier = std::make_unique<DesktopNotifier>();
}

void TestNotices::reminderShowsLocalAndChinaTime_data()
{
    QTest::addColumn<QByteArray>("computerZone");
    QTest::addColumn<QString>("expected");
    // 2026-03-02 02:00 UTC is 10:00 in China.
    QTest::newRow("China") << QByteArray("Asia/Shanghai") << QStringLiteral("开始时间：10:00");
    // Where the computer's zone differs from China's, the local time comes first and Beijing time
    // follows in brackets. 02:00 UTC is 11:00 in Tokyo, on the same date as in China, so no date
    // is added.
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << QStringLiteral("开始时间：11:00（北京时间 10:00）");
    // New York is still at UTC-5 on this date, so 02:00 UTC is 21:00 on 1 March. The dates differ,
    // and therefore the Beijing part carries 03-02.
    QTest::newRow("New York, the day before")
        << QByteArray("America/New_York") << QStringLiteral("开始时间：21:00（北京时间 03-02 10:00）");
}

void TestNotices::reminderShowsLocalAndChinaTime()
{
    QFETCH(QByteArray, computerZone);
    QFETCH(QString, expected);
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before reminderBody runs.
    const ComputerZone zone(computerZone);
    const QString body =
        MeetingReminders::reminderBody(QStringLiteral("周会"), kBase.addSecs(3600), QStringLiteral("8001000001"));
    QCOMPARE(body.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("周会"), expected, QStringLiteral("会议号：8001000001")}));
}

void TestNotices::remindersAtTheChosenLead_data()
{
    QTest::addColumn<int>("lead");
    QTest::newRow("5 minutes") << 5;
    QTest::newRow("10 minutes") << 10;
    QTest::newRow("15 minutes") << 15;
    // A lead of 0 is the choice of no reminder, not a reminder at the moment of the start.
    QTest::newRow("不提醒") << 0;
}

void TestNotices::remindersAtTheChosenLead()
{
    QFETCH(int, lead);
    startServer();
    // With kBase at 01:00 UTC this meeting starts at 01:30 and the later one at 04:00.
    const QDateTime start = kBase.addSecs(30 * 60);
    const QDateTime later = kBase.addSecs(3 * 3600);
    // Records 1 and 4 are the ones to be reminded of. Record 2 belongs to another user, and record
    // 3 has the user's own id as its account. Both start together with record 1, so a missing
    // filter would show as extra notices at the same moment.
    const Json records = Json::array({
        reservation(QStringLiteral("1"), start, QStringLiteral("周会")),
        reservation(QStringLiteral("2"), start, QStringLiteral("别人的会"), QStringLiteral("10002")),
        reservation(QStringLiteral("3"), start, QStringLiteral("个人帐户的会"), kMe, QStringLiteral("10001")),
        reservation(QStringLiteral("4"), later, QStringLiteral("评审")),
    });

    // Just under half a second before the first reminder is due.
    m_clock.set(start.addSecs(-lead * 60).addMSecs(-400));
    // The clock is set before the reservations are handed over, because the next reminder is
    // worked out from it. With a lead of 5 it stands at 01:24:59.600, just short of 01:25.
    MeetingReminders reminders(m_notifier.get(), m_clock.function());
    reminders.setLeadMinutes(lead);
    reminders.setReservations(records, kMe);

    // The clock moves to one minute before the start, inside any of the other leads in the table,
    // and reschedule makes the reminders look at it again. Half a second of silence then counts as
    // no reminder.
    if (lead == 0) {
        QVERIFY(!reminders.nextReminderAt().isValid());
        m_clock.set(start.addSecs(-60));
        reminders.reschedule();
        QTest::qWait(500);
        QVERIFY(m_server->received().isEmpty());
        return;
    }
    QCOMPARE(reminders.nextReminderAt(), start.addSecs(-lead * 60));
    // Nothing has run the event loop since the reservations were set, so a notice here would mean
    // that the reminder was raised before its time.
    QVERIFY(m_server->received().isEmpty());
    // The server lives in this process, so the timer and the bus traffic both need the event loop,
    // which this macro keeps running while it polls.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->received().size(), 1, 5000);
    const FakeNotifications::Received &notice = m_server->received().first();
    QCOMPARE(notice.summary, QStringLiteral("会议即将开始"));
    QVERIFY2(notice.body.startsWith(QStringLiteral("周会\n")), qPrintable(notice.body));
    // The protocol sends actions as one flat list of key and label in turn: "default" with its
    // label, then "join" with its label.
    QCOMPARE(notice.actions, QStringList({QStringLiteral("default"), QStringLiteral("打开"), QStringLiteral("join"),
                                          QStringLiteral("加入会议")}));
    // In the notification protocol a timeout of 0 means that the notice does not expire by itself,
    // so the reminder stays until the user deals with it.
    QCOMPARE(notice.timeout, 0);
    QVERIFY(notice.appIcon.isEmpty() || QFileInfo(notice.appIcon).isAbsolute());
    // The timer goes on to the next meeting of the user's own, nothing earlier.
    QCOMPARE(reminders.nextReminderAt(), later.addSecs(-lead * 60));
    // A second notice, for instance for record 2 or 3, would come in about the same time as the
    // first; the short wait gives it the chance to show up.
    QTest::qWait(200);
    QCOMPARE(m_server->received().size(), 1);
}

void TestNotices::remindedOnceAgainWhenMovedNeverWhenDeleted()
{
    startServer();
    const QDateTime start = kBase.addSecs(30 * 60);
    const QDateTime later = kBase.addSecs(3 * 3600);
    MeetingReminders reminders(m_notifier.get(), m_clock.function());
    reminders.setLeadMinutes(5);

    // Listed inside its lead time (booked a moment ago): reminded at once.
    m_clock.set(start.addSecs(-4 * 60));
    const Json first = reservation(QStringLiteral("1"), start, QStringLiteral("周会"));
    const Json second = reservation(QStringLiteral("4"), later, QStringLiteral("评审"));
    // At 01:26 the reminder moment of 01:25 has passed but the meeting at 01:30 has not begun, so
    // the notice is due immediately. The second meeting waits for 03:55.
    reminders.setReservations(Json::array({first, second}), kMe);
    QTRY_COMPARE(m_server->received().size(), 1);

    // Listed again (a refresh of the day list): no second reminder.
    reminders.setReservations(Json::array({first, second}), kMe);
    QTest::qWait(200);
    QCOMPARE(m_server->received().size(), 1);

    // Deleted before its time: never reminded.
    reminders.forget(QStringLiteral("4"));
    // Meeting 1 has had its reminder and meeting 4 is forgotten, which leaves nothing to schedule.
    QVERIFY(!reminders.nextReminderAt().isValid());
    m_clock.set(later.addSecs(-4 * 60));
    // The clock was set to 03:56, inside the lead of the deleted meeting. Had forget left it in
    // the list, this call would bring up its notice at once.
    reminders.reschedule();
    QTest::qWait(200);
    QCOMPARE(m_server->received().size(), 1);

    // Moved to a new start: reminded again for that start.
    const QDateTime moved = later.addSecs(3600);
    // The seqid is the same as before but the start is now 05:00. Having been reminded once must
    // therefore count for a seqid together with its start, not for the seqid alone.
    reminders.setReservations(Json::array({reservation(QStringLiteral("1"), moved, QStringLiteral("周会"))}), kMe);
    QCOMPARE(reminders.nextReminderAt(), moved.addSecs(-5 * 60));
    // 300 ms before the new reminder moment of 04:55, so that the timer is tested and not just the
    // immediate case above.
    m_clock.set(moved.addSecs(-5 * 60).addMSecs(-300));
    reminders.reschedule();
    QTRY_COMPARE(m_server->received().size(), 2);
    QVERIFY(!reminders.nextReminderAt().isValid());
}

void TestNotices::reminderActions()
{
    startServer();
    const QDateTime start = kBase.addSecs(30 * 60);
    m_clock.set(start.addSecs(-60));
    // No lead is set here, so the starting value applies. The clock reads 01:29 and the meetings
    // start at 01:30 and 01:31; both notices come at once only while that starting lead is two
    // minutes or more.
    MeetingReminders reminders(m_notifier.get(), m_clock.function());
    QSignalSpy joins(&reminders, &MeetingReminders::joinRequested);
    QSignalSpy raises(&reminders, &MeetingReminders::raiseRequested);
    QSignalSpy closed(m_server.get(), &FakeNotifications::NotificationClosed);
    Json first = reservation(QStringLiteral("1"), start, QStringLiteral("周会"));
    // The two meetings need different numbers, or the join signal could not show which notice it
    // came from.
    first["confid"] = "8001000042";
    Json second = reservation(QStringLiteral("2"), start.addSecs(60), QStringLiteral("评审"));
    second["confid"] = "8001000043";
    reminders.setReservations(Json::array({first, second}), kMe);
    QTRY_COMPARE(m_server->received().size(), 2);
    const uint firstId = m_server->received().at(0).id;
    const uint secondId = m_server->received().at(1).id;

    // "default" is the key a server sends when the notice itself is clicked. It must only raise
    // the window; the join count is checked further down and stays at one.
    m_server->invokeAction(firstId, QStringLiteral("default"));
    QTRY_COMPARE(raises.size(), 1);
    // A reminder whose action was chosen is taken off the screen.
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toUInt(), firstId);
    m_server->invokeAction(secondId, QStringLiteral("join"));
    QTRY_COMPARE(joins.size(), 1);
    QCOMPARE(joins.first().first().toString(), QStringLiteral("8001000043"));
    QTRY_COMPARE(closed.size(), 2);
    // Another program's notice with the same action key is not ours.
    m_server->invokeAction(secondId + 100, QStringLiteral("join"));
    // A wrongly accepted action would emit its signal during this wait, so both counts are checked
    // after it.
    QTest::qWait(100);
    QCOMPARE(joins.size(), 1);
    QCOMPARE(raises.size(), 1);
}

void TestNotices::messageNoticesOnlyWhileAway_data()
{
    // The message goes to c1 in each row. Counting and noticing are separate decisions: with c2
    // open in an active window the message is counted as unread but gives no notice.
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<bool>("messagesTab");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("noticed");
    QTest::addColumn<int>("unread");
    QTest::newRow("window not active") << false << true << QStringLiteral("c1") << true << 1;
    QTest::newRow("another tab shown") << true << false << QStringLiteral("c1") << true << 1;
    QTest::newRow("another conversation open") << true << true << QStringLiteral("c2") << false << 1;
    QTest::newRow("the conversation open") << true << true << QStringLiteral("c1") << false << 0;
}

void TestNotices::messageNoticesOnlyWhileAway()
{
    QFETCH(bool, windowActive);
    QFETCH(bool, messagesTab);
    QFETCH(QString, shown);
    QFETCH(bool, noticed);
    QFETCH(int, unread);
    startServer();
    MessageNotices notices(m_notifier.get(), m_clock.function());
    notices.setAttention(windowActive, messagesTab, shown);
    notices.messageArrived(QStringLiteral("c1"), QStringLiteral("李娜"), QStringLiteral("明天见"));
    // The count is up to date as soon as messageArrived returns. The notice has to cross the bus
    // first, so it is waited for below.
    QCOMPARE(notices.unread(QStringLiteral("c1")), unread);
    if (noticed) {
        QTRY_COMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().first().summary, QStringLiteral("李娜"));
        QCOMPARE(m_server->received().first().body, QStringLiteral("明天见"));
        QCOMPARE(m_server->received().first().hints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("im.received"));
    } else {
        QTest::qWait(200);
        QVERIFY(m_server->received().isEmpty());
    }
}

void TestNotices::messageTextIsEscapedForMarkupServers_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    const QStringList plain = {QStringLiteral("body")};
    const QString long90 = QString(90, QLatin1Char('x'));
    // The emoji takes two UTF-16 units, at positions 79 and 80. A cut after 80 units would keep
    // only its first half, so the expected text ends after the 79 letters.
    const QString emoji = QString(79, QLatin1Char('a')) + QString::fromUtf8("😀") + QStringLiteral("tail");
    QTest::newRow("markup escaped") << kFullServer << QStringLiteral("<b>R&D</b> 明天")
                                    << QStringLiteral("&lt;b&gt;R&amp;D&lt;/b&gt; 明天");
    QTest::newRow("plain server gets the text")
        << plain << QStringLiteral("<b>R&D</b>") << QStringLiteral("<b>R&D</b>");
    QTest::newRow("first 80 characters") << plain << long90 << QString(80, QLatin1Char('x')) + QChar(0x2026);
    QTest::newRow("not inside a surrogate pair") << plain << emoji << QString(79, QLatin1Char('a')) + QChar(0x2026);
    // The text is 82 characters long. Cut to 80 it keeps one ampersand, which then becomes a whole
    // entity. Escaping first and cutting afterwards would leave a piece of an entity, which is
    // broken markup.
    QTest::newRow("cut before escaping") << kFullServer << QString(79, QLatin1Char('y')) + QStringLiteral("&&&")
                                         << QString(79, QLatin1Char('y')) + QStringLiteral("&amp;") + QChar(0x2026);
}

void TestNotices::messageTextIsEscapedForMarkupServers()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, text);
    QFETCH(QString, body);
    startServer(capabilities);
    MessageNotices notices(m_notifier.get(), m_clock.function());
    // With the window inactive each message gives a notice, whichever conversation it belongs to.
    notices.setAttention(false, false, QString());
    notices.messageArrived(QStringLiteral("c1"), QStringLiteral("<i>王强</i>"), text);
    QTRY_COMPARE(m_server->received().size(), 1);
    QCOMPARE(m_server->received().first().body, body);
    // The summary is never markup.
    QCOMPARE(m_server->received().first().summary, QStringLiteral("<i>王强</i>"));
    // Without the actions capability no actions are offered.
    QCOMPARE(m_server->received().first().actions.isEmpty(), !capabilities.contains(QStringLiteral("actions")));
}

void TestNotices::floodGivesOneNoticePerConversationEveryFiveSeconds()
{
    startServer();
    m_clock.set(kBase, false);
    MessageNotices notices(m_notifier.get(), m_clock.function());
    QSignalSpy counts(&notices, &MessageNotices::unreadChanged);
    notices.setAttention(false, true, QString());
    // Messages come 99 ms apart, the last at 49 * 99 = 4851 ms, so all fifty fall within five
    // seconds of the first and only the first may give a notice.
    for (int i = 0; i < 50; ++i) {
        m_clock.set(kBase.addMSecs(i * 99), false);
        notices.messageArrived(QStringLiteral("c1"), QStringLiteral("李娜"), QStringLiteral("第%1条").arg(i));
    }
    // The clock still reads 4851 ms. This notice must come nevertheless, as the limit holds for
    // each conversation by itself.
    notices.messageArrived(QStringLiteral("c2"), QStringLiteral("王强"), QStringLiteral("另一个会话"));
    QTRY_COMPARE(m_server->received().size(), 2);
    QTest::qWait(200);
    QCOMPARE(m_server->received().size(), 2);
    // Messages held back by the limit still count: 50 for c1 and 1 for c2 make the total of 51,
    // which is also what the signal carries.
    QCOMPARE(notices.unread(QStringLiteral("c1")), 50);
    QCOMPARE(notices.unreadTotal(), 51);
    QCOMPARE(counts.last().first().toInt(), 51);
    QCOMPARE(m_server->received().at(0).body, QStringLiteral("第0条"));
    QCOMPARE(m_server->received().at(1).summary, QStringLiteral("王强"));

    // Five seconds after the first notice: the next message gives one more,
    // in the place of the conversation's earlier notice.
    m_clock.set(kBase.addMSecs(5000), false);
    // The clock stands at exactly 5000 ms after the first notice, so this also fixes the edge: a
    // full five seconds is enough.
    notices.messageArrived(QStringLiteral("c1"), QStringLiteral("李娜"), QStringLiteral("还在吗"));
    QTRY_COMPARE(m_server->received().size(), 3);
    QCOMPARE(m_server->received().at(2).body, QStringLiteral("还在吗"));
    // The server records each call, a replacement too, so the list grows to three although the
    // screen would show two notices.
    QCOMPARE(m_server->received().at(2).replacesId, m_server->received().at(0).id);
}

void TestNotices::unreadClearsWhenTheConversationIsShown()
{
    startServer();
    MessageNotices notices(m_notifier.get(), m_clock.function());
    QSignalSpy counts(&notices, &MessageNotices::unreadChanged);
    // c1 is the open conversation but its tab is not in front, so its messages count as unread
    // like those of c2.
    notices.setAttention(true, false, QStringLiteral("c1"));
    for (int i = 0; i < 3; ++i)
        notices.messageArrived(QStringLiteral("c1"), QStringLiteral("李娜"), QStringLiteral("hi"));
    notices.messageArrived(QStringLiteral("c2"), QStringLiteral("王强"), QStringLiteral("hi"));
    QCOMPARE(notices.unreadTotal(), 4);

    // The messages tab comes up with c1 open: c1's count goes, c2's stays.
    notices.setAttention(true, true, QStringLiteral("c1"));
    QCOMPARE(notices.unread(QStringLiteral("c1")), 0);
    QCOMPARE(notices.unreadTotal(), 1);
    QCOMPARE(counts.last().first().toInt(), 1);
    // While shown, a message of c1 counts for nothing.
    notices.messageArrived(QStringLiteral("c1"), QStringLiteral("李娜"), QStringLiteral("hi"));
    QCOMPARE(notices.unreadTotal(), 1);
}

void TestNotices::noBusNoFailure()
{
    // The failed connection stays registered under its name, and the notifier below is given that
    // name instead of the session bus.
    const QDBusConnection noBus =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/qv-test-bus"), QStringLiteral("nobus"));
    QVERIFY(!noBus.isConnected());
    // The capture is in place before the notifier exists, so a line written during its
    // construction is counted as well.
    ConsoleCapture console;
    DesktopNotifier notifier(QStringLiteral("nobus"));
    // One minute before the meeting, so a reminder is attempted along with the two messages.
    // Together they may produce just one console line.
    m_clock.set(kBase.addSecs(30 * 60 - 60));
    MeetingReminders reminders(&notifier, m_clock.function());
    MessageNotices messages(&notifier, m_clock.function());
    reminders.setReservations(Json::array({reservation(QStringLiteral("1"), kBase.addSecs(30 * 60), "周会")}), kMe);
    messages.messageArrived(QStringLiteral("c1"), QStringLiteral("李娜"), QStringLiteral("hi"));
    messages.messageArrived(QStringLiteral("c2"), QStringLiteral("李娜"), QStringLiteral("hi"));
    QTest::qWait(200);
    // The count still works; the console says once why there are no notices.
    QCOMPARE(messages.unreadTotal(), 2);
    QCOMPARE(console.lines().filter(QStringLiteral("desktop notifications unavailable")).size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

void TestNotices::busWithoutServerTellsTheConsoleOnce()
{
    ConsoleCapture console;
    DesktopNotifier notifier;
    QSignalSpy readiness(&notifier, &DesktopNotifier::readinessKnown);
    // The first call is accepted with an id other than 0, because it is not yet known whether a
    // server exists. The answer comes later through readinessKnown.
    QVERIFY(notifier.show({QStringLiteral("a"), QStringLiteral("b"), {}, {}, -1, 0}) != 0);
    QVERIFY(readiness.wait(5000));
    QCOMPARE(readiness.first().first().toBool(), false);
    // Asked again only after a while: meanwhile notices are dropped at once.
    QCOMPARE(notifier.show({QStringLiteral("a"), QStringLiteral("b"), {}, {}, -1, 0}), quint64(0));
    // One notice failed after being accepted and one was refused at once, yet the reason is
    // written a single time.
    QCOMPARE(console.lines().filter(QStringLiteral("desktop notifications unavailable")).size(), 1);
}

QTEST_GUILESS_MAIN(TestNotices)
#include "tst_notices.moc"
