// The main window's notices against a development service and a notification
// server of the test's own on a private session bus: reservations booked,
// moved and deleted while the client runs, the reminder's "加入会议", the
// setting "会议提醒" in the meetings form's menu, the unread count on the
// "消息" tab, and "添加到日历" for a meeting booked in New York.

#include "base/globalconst.h"
#include "controller/meeting/calendarexport.h"
#include "controller/meeting/cfindaccid.h"
#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/creservationsmeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/timezones.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/message/umsgmainform.h"
#include "controller/noticecentre.h"
#include "devserver.h"
#include "fakenotifications.h"
#include "lib/desktopnotifier.h"
#include "lib/jsonwriter.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"
#include "signin.h"
#include "testclock.h"
#include "toplevelwindows.h"
#include "view/qvcommonuilistview.h"
#include "view/qvcommonuimenu.h"

#include <libical/ical.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using Json = nlohmann::ordered_json;

namespace
{

QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Books a reservation for the demo user on the enterprise account; its seqid.
QString book(const QString &theme, const QDateTime &start)
{
    Json body = Json::object();
    body["theme"] = toStd(theme);
    body["timestamp"] = std::to_string(start.toSecsSinceEpoch());
    body["duration"] = "30";
    body["conftype"] = "1";
    body["confid"] = "8001000001";
    body["accid"] = "1000000001";
    body["accname"] = toStd(QStringLiteral("澄汇科技有限公司"));
    body["userid"] = "10001";
    body["memlist"] = Json::array();
    const Json answer = CMTC::reservations(body, QStringLiteral("/reservations"), QStringLiteral("10001"));
    if (resultCode(answer) != 0)
        return QString();
    return memberTextOr(answer.at("data").at(0), "seqid");
}

// Picks `text` in the pop-up menu that opens next.
void pickInNextMenu(const QString &text)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                timer->deleteLater();
                timer->stop();
                // Chosen as a user does (the menu's exec() reports only an
                // action the menu itself activated, not one triggered aside).
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
    });
    timer->start(20);
}

// Presses the button named `objectName` of the next modal message box.
void pressInNextBox(const QString &objectName)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, objectName] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto *button = box->findChild<QPushButton *>(objectName))
            button->click();
        else
            box->reject();
    });
    timer->start(20);
}

// DTSTART of the only event of a calendar file: the TZID and the instant.
QPair<QString, qint64> startOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    icalcomponent *calendar = icalparser_parse_string(file.readAll().constData());
    if (!calendar)
        return {};
    icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    icalproperty *start = event ? icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY) : nullptr;
    icalparameter *tzid = start ? icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER) : nullptr;
    QPair<QString, qint64> result;
    if (tzid) {
        result.first = QString::fromUtf8(icalparameter_get_tzid(tzid));
        icaltimezone *zone = icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid));
        result.second = zone ? icaltime_as_timet_with_zone(icalcomponent_get_dtstart(event), zone) : 0;
    }
    icalcomponent_free(calendar);
    return result;
}

} // namespace

class TestNoticeCentre : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { globalconst().resetToBuiltins(); }

    void reservationsBookedMovedAndDeletedWhileRunning();
    void reminderSettingInTheMeetingsMenu();
    void unreadCountOnTheMessagesTab();
    void bookedInNewYorkGoesToTheCalendarAtItsInstant();

private:
    QTemporaryDir m_dir;
    DevServer m_server;
    std::unique_ptr<FakeNotifications> m_notices;
    std::unique_ptr<DesktopNotifier> m_notifier;
    TestClock m_clock;
};

void TestNoticeCentre::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    QFile::link(QStringLiteral(QV_SOURCE_ROOT "/resources"), m_dir.filePath(QStringLiteral("resources")));
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signInAs(m_server);
    init_db_qvsys();
    init_db_user();
    m_notices = std::make_unique<FakeNotifications>(
        QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")});
    QVERIFY(m_notices->start());
    m_notifier = std::make_unique<DesktopNotifier>();
}

void TestNoticeCentre::cleanup()
{
    calendarexport::setPathChooser({});
    calendarexport::setOpenQuestion({});
    closeTopLevelWindows();
    m_notices->clear();
}

void TestNoticeCentre::reservationsBookedMovedAndDeletedWhileRunning()
{
    set_qvkv(QLatin1String(MeetingReminders::kLeadKey), QStringLiteral("5"));
    // Reservations start on whole seconds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // The client's clock runs 16 minutes ahead: a meeting booked for 20
    // minutes from now is inside its five minutes of lead.
    m_clock.set(now.addSecs(16 * 60));
    QWidget main;
    NoticeCentre centre(&main, {m_notifier.get(), m_clock.function()});
    auto *form = new UmettingMainForm(&main);
    centre.attachMeetings(form, nullptr);
    QCOMPARE(centre.reminders()->leadMinutes(), 5);

    // Booked while running: reminded at once.
    const QDateTime soon = now.addSecs(20 * 60);
    const QString first = book(QStringLiteral("季度评审"), soon);
    QVERIFY(!first.isEmpty());
    QTRY_COMPARE(m_notices->received().size(), 1);
    const FakeNotifications::Received reminder = m_notices->received().first();
    QCOMPARE(reminder.summary, QStringLiteral("会议即将开始"));
    QVERIFY2(reminder.body.startsWith(QStringLiteral("季度评审\n")), qPrintable(reminder.body));

    // "加入会议" opens the join dialog with the meeting's number.
    m_notices->invokeAction(reminder.id, QStringLiteral("join"));
    QTRY_VERIFY(form->joinDialog() && form->joinDialog()->isVisible());
    QCOMPARE(form->joinDialog()->meetingNumberEdit()->text(), QStringLiteral("8001000001"));
    form->joinDialog()->close();

    // A later one waits for its time; deleted, it never comes.
    const QDateTime later = now.addSecs(80 * 60);
    const QString second = book(QStringLiteral("周会"), later);
    QVERIFY(!second.isEmpty());
    QTRY_COMPARE(centre.reminders()->nextReminderAt(), later.addSecs(-5 * 60));
    QCOMPARE(CMTC::delyuyuehuiyi(second), qint64(0));
    // (The demo account's own reservations lie two hours ahead and more.)
    QVERIFY(centre.reminders()->nextReminderAt() > later);
    m_clock.set(later.addSecs(-4 * 60));
    centre.reminders()->reschedule();
    QTest::qWait(300);
    QCOMPARE(m_notices->received().size(), 1);

    // The first one moved: reminded again before its new start (the clock
    // back before that reminder's time).
    m_clock.set(now.addSecs(30 * 60));
    centre.reminders()->reschedule();
    const std::optional<OrderConflogs> listed = CMTC::getorderconflogs(CMTC::ownReservationsQuery());
    QVERIFY(listed && listed->status == 0);
    Json record;
    for (const Json &r : listed->envelope.at("data")) {
        if (memberTextOr(r, "seqid") == first)
            record = r;
    }
    QVERIFY(record.is_object());
    const QDateTime moved = now.addSecs(50 * 60);
    record["timestamp"] = std::to_string(moved.toSecsSinceEpoch());
    QCOMPARE(CMTC::putorderconflogs(record), qint64(0));
    QTRY_COMPARE(centre.reminders()->nextReminderAt(), moved.addSecs(-5 * 60));
    m_clock.set(moved.addSecs(-5 * 60).addMSecs(-300));
    centre.reminders()->reschedule();
    QTRY_COMPARE(m_notices->received().size(), 2);
    QVERIFY(m_notices->received().last().body.startsWith(QStringLiteral("季度评审\n")));

    QCOMPARE(CMTC::delyuyuehuiyi(first), qint64(0));
}

void TestNoticeCentre::reminderSettingInTheMeetingsMenu()
{
    QWidget main;
    NoticeCentre centre(&main, {m_notifier.get(), m_clock.function()});
    auto *form = new UmettingMainForm(&main);
    centre.attachMeetings(form, nullptr);
    main.show();

    const auto choose = [&](const QString &label) {
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("common_left_menu_btn")), Qt::LeftButton);
        auto *menu = topLevel<QVCommonUIMenu00>();
        QVERIFY(menu);
        QPushButton *entry = nullptr;
        for (QPushButton *b : menu->entries()) {
            if (b->text() == QStringLiteral("会议提醒"))
                entry = b;
        }
        QVERIFY(entry);
        pickInNextMenu(label);
        entry->click();
    };

    choose(QStringLiteral("15分钟"));
    QCOMPARE(get_qvkv(QLatin1String(MeetingReminders::kLeadKey)), std::optional<QString>(QStringLiteral("15")));
    QCOMPARE(centre.reminders()->leadMinutes(), 15);
    choose(QStringLiteral("不提醒"));
    QCOMPARE(centre.reminders()->leadMinutes(), 0);
    // The next start reads the setting back.
    NoticeCentre again(&main, {m_notifier.get(), m_clock.function()});
    QCOMPARE(again.reminders()->leadMinutes(), 0);
    set_qvkv(QLatin1String(MeetingReminders::kLeadKey), QStringLiteral("5"));
}

void TestNoticeCentre::unreadCountOnTheMessagesTab()
{
    QWidget main;
    main.resize(800, 600);
    auto *tab = new QToolButton(&main);
    tab->setText(QStringLiteral("消息"));
    tab->setFixedSize(80, 60);
    NoticeCentre centre(&main, {m_notifier.get(), m_clock.function()});
    auto *messages = new UmsgMainForm(&main);
    messages->move(0, 70);
    centre.attachMessages(messages, tab);
    QLabel *badge = centre.unreadBadge();
    QVERIFY(badge);
    QVERIFY(badge->isHidden());

    // The window is not even shown: away.
    for (int i = 0; i < 3; ++i)
        Q_EMIT messages->messageArrived(QStringLiteral("1001"), QStringLiteral("李娜"), QStringLiteral("在吗？"));
    QVERIFY(!badge->isHidden());
    QCOMPARE(badge->text(), QStringLiteral("3"));
    QVERIFY(!badge->accessibleName().isEmpty());
    QTRY_COMPARE(m_notices->received().size(), 1);
    QCOMPARE(m_notices->received().first().summary, QStringLiteral("李娜"));

    // The user comes back and opens the conversation: the count goes.
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTreeWidgetItem *row = nullptr;
    for (QTreeWidgetItemIterator it(messages->tree()); *it; ++it) {
        auto *view = qobject_cast<QVCommonUIListView *>(messages->tree()->itemWidget(*it, 0));
        if (view && view->id() == QStringLiteral("1001"))
            row = *it;
    }
    QVERIFY(row);
    Q_EMIT messages->tree()->itemClicked(row, 0);
    QCOMPARE(messages->shownConversation(), QStringLiteral("1001"));
    QTRY_VERIFY(badge->isHidden());
    QCOMPARE(centre.messages()->unreadTotal(), 0);

    // Looking at it: nothing; another conversation: counted, no notice.
    Q_EMIT messages->messageArrived(QStringLiteral("1001"), QStringLiteral("李娜"), QStringLiteral("好的"));
    Q_EMIT messages->messageArrived(QStringLiteral("1002"), QStringLiteral("项目组"), QStringLiteral("周报"));
    QCOMPARE(badge->text(), QStringLiteral("1"));
    QTest::qWait(200);
    QCOMPARE(m_notices->received().size(), 1);
}

void TestNoticeCentre::bookedInNewYorkGoesToTheCalendarAtItsInstant()
{
    const QTimeZone newYork("America/New_York");
    // A day the demo account has no reservation on.
    const QDate day = QDateTime::currentDateTimeUtc().toTimeZone(newYork).date().addDays(4);
    const QDateTime start(day, QTime(11, 0), newYork);
    const QString path = m_dir.filePath(QStringLiteral("booked.ics"));
    QStringList asked;
    calendarexport::setPathChooser([&](QWidget *, const QString &suggested) {
        asked << suggested;
        return path;
    });
    calendarexport::setOpenQuestion([](QWidget *, const QString &) { return false; });

    auto *form = new CReservationsMeeting;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    auto *zones = form->findChild<QComboBox *>(QStringLiteral("timearea"));
    QVERIFY(zones);
    int row = -1;
    for (std::size_t i = 0; i < timeZoneRows().size(); ++i) {
        if (timeZoneRows()[i].nameEN == QLatin1String("America/New_York"))
            row = int(i);
    }
    zones->setCurrentIndex(row);
    form->findChild<QDateEdit *>(QStringLiteral("dtEdit"))->setDate(day);
    form->findChild<QTimeEdit *>(QStringLiteral("re_time"))->setTime(QTime(11, 0));
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("hyzh")), Qt::LeftButton);
    CFindAccid *picker = topLevel<CFindAccid>();
    QVERIFY(picker);
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("确定")), Qt::LeftButton);

    // "预约成功" offers "添加到日历".
    pressInNextBox(QStringLiteral("addToCalendar"));
    QTest::mouseClick(buttonWithText(form, QStringLiteral("开始")), Qt::LeftButton);
    QTRY_VERIFY(QFileInfo::exists(path));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().endsWith(QStringLiteral("的会议.ics")), qPrintable(asked.first()));
    QCOMPARE(startOf(path), qMakePair(QStringLiteral("America/New_York"), start.toSecsSinceEpoch()));

    // The day list's "添加到日历" for that day finds the zone it was booked in.
    QFile::remove(path);
    UmettingMainForm meetings;
    meetings.show();
    meetings.dayEdit()->setDate(start.toLocalTime().date());
    QTest::mouseClick(meetings.findChild<QPushButton *>(QStringLiteral("common_left_menu_btn")), Qt::LeftButton);
    auto *menu = topLevel<QVCommonUIMenu00>();
    QVERIFY(menu);
    for (QPushButton *b : menu->entries()) {
        if (b->text() == QStringLiteral("添加到日历"))
            b->click();
    }
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(startOf(path), qMakePair(QStringLiteral("America/New_York"), start.toSecsSinceEpoch()));
}

QTEST_MAIN(TestNoticeCentre)
#include "tst_noticecentre.moc"
