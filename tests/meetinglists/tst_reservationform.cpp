/*
 * Drives the reservation window the way a user would, finding its widgets by object name or button
 * text, and checks what it shows, what it sends and whether it stays open. The requests go to a
 * test server owned by the test class, which logs them and can be told to refuse or drop a call. A
 * typical test fills the form, presses the start button under a BoxAnswerer, then compares the
 * message text with the body found in the server's log. Time zones are set per test, because the
 * form's fields and the times it sends depend on the computer's zone. The faults and the log are
 * cleared before each test, so a logged body belongs to the test that reads it.
 */
#include "controller/meeting/cfindaccid.h"
#include "controller/meeting/cfindcountry.h"
#include "controller/meeting/creservationsmeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/timezones.h"
#include "lib/jsonwriter.h"
#include "lib/timeutil.h"
#include "meetlisttestutil.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimeZone>
#include "computerzone.h"

#include <QtTest>

#include <ctime>

using Json = nlohmann::ordered_json;

namespace {

// Clicks a check box on its indicator, where a user would.
void tick(QCheckBox *box)
{
    // QVERIFY returns from this helper alone: a null box marks the test as failed, yet the calling
    // test runs on after the call.
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// The text must match exactly, and the first match in findChildren order wins. With no match the
// result is null, and some callers use it directly, so a changed label shows up there.
QCheckBox *checkBoxWithText(QWidget *root, const QString &text)
{
    for (QCheckBox *b : root->findChildren<QCheckBox *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Like checkBoxWithText, but for push buttons. Passing the picker or the form as root matters,
// since several windows carry a button with the same text.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Opens the account picker from the form and confirms its preselection
// (the demo user's first enterprise account).
void chooseDefaultAccount(CReservationsMeeting *form)
{
    // The picker is looked up after the click has returned, so it has to open without blocking. A
    // picker run in its own event loop would hold the test here.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("hyzh")), Qt::LeftButton);
    CFindAccid *picker = topLevel<CFindAccid>();
    QVERIFY(picker);
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("确定")), Qt::LeftButton);
}

// Sets plain wall-clock values with no zone attached. The form reads them in the zone its zone box
// shows, so the caller must pass a date and time meant for that zone.
void setStart(CReservationsMeeting *form, const QDate &date, const QTime &time)
{
    form->findChild<QDateEdit *>(QStringLiteral("dtEdit"))->setDate(date);
    form->findChild<QTimeEdit *>(QStringLiteral("re_time"))->setTime(time);
}

// Json is the ordered variant, so the keys come back in the order they were written, which is what
// the body test compares. With plain nlohmann::json they would come back sorted.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << fromStd(it.key());
    return keys;
}

// at() throws on a missing key and get throws on a value that is not a string. A check through
// this helper therefore also proves the type: a duration must be "90", not 90.
QString str(const Json &object, const char *key) { return fromStd(object.at(key).get<std::string>()); }

// The result is used as an index into the zone box, which holds as long as the box lists the rows
// in table order. An unknown name gives -1, and setCurrentIndex(-1) would clear the selection.
int zoneIndex(const QString &nameEN)
{
    const auto &rows = timeZoneRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].nameEN == nameEN)
            return int(i);
    }
    return -1;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row. The private section below holds plain helpers
// that must stay out of the slots, or they would be taken for tests.
class TestReservationForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { globalconst().resetToBuiltins(); }

    void zoneTableRows();
    void durationRule_data();
    void durationRule();
    void zoneBoxPutsThatZonesPresentIntoTheFields();
    void zoneBoxStartsAtTheComputersZone_data();
    void zoneBoxStartsAtTheComputersZone();
    void startLateInTheEveningIsTomorrow();
    void zoneListScrollsFifteenRows();
    void videoPairsStandApart();

    void bookingSendsTheBodyInOrder_data();
    void bookingSendsTheBodyInOrder();
    void bookingWithoutAccountAsksForOne();
    void bookingRefusals_data();
    void bookingRefusals();
    void failedBookingCallKeepsTheWindow();

    void editFillsTheFormFromTheRecord();
    void savingAnEditUpdatesTheCallersRecord_data();
    void savingAnEditUpdatesTheCallersRecord();
    void refusedSaveLeavesTheCallersRecordAlone();

private:
    [[nodiscard]] Json reservation(const QString &theme);
    [[nodiscard]] Json lastBody(const QByteArray &method);

    // One server serves the whole run. It must be up before init() signs in, which is why it is
    // started in initTestCase().
    DevServer m_server;
};

// A failure here makes Qt Test skip the test functions, so they do not each fail on a server that
// is not there.
void TestReservationForm::initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

void TestReservationForm::init()
{
    // The tests that set a fault do not remove it, so clearing here keeps it from reaching the
    // next test. The log is cleared last, so nothing requested during sign-in is left in it.
    signInAs(m_server);
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
}

void TestReservationForm::cleanup()
{
    // Runs after a failed test too, when an early return may have left a form or picker open. A
    // leftover window could be the one topLevel() finds in the next test.
    closeTopLevelWindows();
}

// Asks for the user's list through CMTC and returns a copy of the first record with this theme. A
// failed call, a non-zero status or no match gives a null Json, which callers check with is_null()
// before reading fields.
Json TestReservationForm::reservation(const QString &theme)
{
    // The filter reads {"and":[{"userid":"10001","dataset":"list"}]}. Json::array keeps the single
    // condition inside a list.
    const auto answer = CMTC::getorderconflogs(
        QStringLiteral("?filter=") + toJsonString(Json{{"and", Json::array({Json{{"userid", "10001"}, {"dataset", "list"}}})}}));
    if (!answer || answer->status != 0)
        return nullptr;
    for (const Json &r : answer->envelope.at("data")) {
        // value() supplies an empty theme for a record without one, where at() would throw and end
        // the search.
        if (r.value("theme", "") == toStd(theme))
            return r;
    }
    return nullptr;
}

// Walks the log and overwrites the result on each match, so the last request of that method wins.
// The method separates a new booking (POST) from a saved edit (PUT) on the same path. With no
// match the result stays null, which bookingWithoutAccountAsksForOne uses to show that nothing was
// sent.
Json TestReservationForm::lastBody(const QByteArray &method)
{
    Json body;
    for (const RequestLogEntry &e : m_server.requestLog("/mtc/v1/reservations")) {
        if (e.method == method)
            body = Json::parse(e.body.toStdString());
    }
    return body;
}

// Samples five rows by position and checks totals over the whole table. Positions matter because
// other tests use a row's index as its place in the zone box.
void TestReservationForm::zoneTableRows()
{
    const auto &rows = timeZoneRows();
    QCOMPARE(int(rows.size()), 81);
    // number counts from 1, so check(81, ...) reads rows[80], the last one. The comparison covers
    // the texts exactly, including the blank that ends names such as "圣约翰 ".
    const auto check = [&](int number, const QStringList &values) {
        const TimeZoneRow &r = rows[std::size_t(number - 1)];
        QCOMPARE((QStringList{r.firstLetterCH, r.gmt, r.firstLetterEN, r.nameEN, r.nameCH}), values);
    };
    check(1, {"B", "GMT+08:00", "S", "Asia/Shanghai", "时区：上海"});
    check(3, {"T", "GMT+08:00", "T", "Asia/Taipei", "台北北时间 (台北)"});
    check(24, {"S", "GMT-03:30", "S", "America/St_Johns", "圣约翰 "});
    check(62, {"J", "GMT+05:45", "K", "Asia/Katmandu", "加德满都 "});
    check(81, {"D", "GMT+13:00", "T", "Pacific/Tongatapu", "东加塔布"});
    // Counts names that end in exactly one blank: the condition adds 1 for "加德满都 " and 0 for
    // "东加塔布" or a name ending in two. Trimming the names would break this count and the lookups
    // that expect the blank.
    int blankEnded = 0;
    for (const TimeZoneRow &r : rows) {
        blankEnded += r.nameCH.endsWith(QLatin1Char(' ')) && !r.nameCH.endsWith(QStringLiteral("  "));
        // The zone box looks every row up by this name.
        QVERIFY2(QTimeZone(r.nameEN.toLatin1()).isValid(), qPrintable(r.nameEN));
    }
    QCOMPARE(blankEnded, 72);
    // time_zone() offers the zones a second time as a variant map, and its list must have the same
    // length as the table.
    QCOMPARE(time_zone().value(QStringLiteral("list")).toList().size(), 81);
}

// The rows expect lengths to go up to the next half-hour step: 1 gives 30 minutes, 45 gives an
// hour, 299 gives five hours. Anything the steps do not cover, such as 301, 0 or -30, ends at the
// longest entry, not the shortest.
void TestReservationForm::durationRule_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("label");
    QTest::newRow("45") << qint64(45) << "1小时";
    QTest::newRow("60") << qint64(60) << "1小时";
    QTest::newRow("30") << qint64(30) << "30分";
    QTest::newRow("1") << qint64(1) << "30分";
    QTest::newRow("299") << qint64(299) << "5小时";
    QTest::newRow("301") << qint64(301) << "5小时";
    QTest::newRow("0") << qint64(0) << "5小时";
    QTest::newRow("negative") << qint64(-30) << "5小时";
}

void TestReservationForm::durationRule()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, label);
    CReservationsMeeting form;
    QCOMPARE(form.size(), QSize(600, 570));
    QCOMPARE(form.objectName(), QStringLiteral("qv_reMeeting"));
    QCOMPARE(form.windowTitle(), QStringLiteral("预约会议"));
    auto *box = form.findChild<QComboBox *>(QStringLiteral("re_duration"));
    QCOMPARE(box->count(), 10);
    // The index is checked through the text at that place in the box, so the rule and the order in
    // which the box is filled have to agree.
    QCOMPARE(box->itemText(CReservationsMeeting::durationIndexFor(minutes)), label);
}

void TestReservationForm::zoneBoxPutsThatZonesPresentIntoTheFields()
{
    ComputerZone zoneScope("Asia/Shanghai");
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    auto *zone = form->findChild<QComboBox *>(QStringLiteral("timearea"));
    QCOMPARE(zone->count(), 81);
    QCOMPARE(zone->currentText(), QStringLiteral("时区：上海"));
    auto *date = form->findChild<QDateEdit *>(QStringLiteral("dtEdit"));
    auto *time = form->findChild<QTimeEdit *>(QStringLiteral("re_time"));

    // Compares the fields with the zone's present time, allowing for a minute
    // turning over while the check runs.
    const auto showsNowIn = [&](const QByteArray &id) {
        // The first condition limits how far the fields may lag, the second refuses a time still
        // to come. Fields at 10:05:00 with before at 10:05:40 give 40 seconds and pass; fields an
        // hour behind give over 3600 and fail.
        const QDateTime before = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(id));
        const QDateTime shown(date->date(), time->time(), QTimeZone(id));
        const QDateTime after = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(id));
        return shown.secsTo(before) < 60 && shown <= after;
    };
    // Tongatapu and St John's are more than 15 hours apart, so at most times of day the date field
    // has to move as well as the time.
    zone->setCurrentIndex(zoneIndex(QStringLiteral("Pacific/Tongatapu")));
    QVERIFY(showsNowIn("Pacific/Tongatapu"));
    zone->setCurrentIndex(zoneIndex(QStringLiteral("America/St_Johns")));
    QVERIFY(showsNowIn("America/St_Johns"));
    // Index 0 is the Shanghai row, so this also checks the way back to the zone the form started
    // with.
    zone->setCurrentIndex(0);
    QVERIFY(showsNowIn("Asia/Shanghai"));
}

void TestReservationForm::zoneBoxStartsAtTheComputersZone_data()
{
    QTest::addColumn<QByteArray>("computerZone");
    QTest::addColumn<QString>("shown");
    QTest::newRow("China") << QByteArray("Asia/Shanghai") << "时区：上海";
    QTest::newRow("New York") << QByteArray("America/New_York") << "纽约 ";
    // Not in the list under this name: the first row as far from UTC.
    QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << "加德满都 ";
    // Singapore shares UTC+8 with Shanghai in row 1 and Taipei in row 3, and the earlier row is
    // taken.
    QTest::newRow("Singapore") << QByteArray("Asia/Singapore") << "时区：上海";
    // No row as far from UTC (-09:30 all year): the nearest, the first of equals.
    QTest::newRow("Marquesas") << QByteArray("Pacific/Marquesas") << "檀香山 ";
}

void TestReservationForm::zoneBoxStartsAtTheComputersZone()
{
    QFETCH(QByteArray, computerZone);
    QFETCH(QString, shown);
    ComputerZone zoneScope(computerZone);
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    auto *zone = form->findChild<QComboBox *>(QStringLiteral("timearea"));
    QCOMPARE(zone->currentText(), shown);

    // The fields show a time in the zone the box shows, half an hour from now.
    const QByteArray rowZone = timeZoneRows()[std::size_t(zone->currentIndex())].nameEN.toLatin1();
    // The fields are read in the zone of the row shown, not the computer's. For Marquesas the row
    // is at -10:00 and the computer at -09:30, so reading them as computer time would land 30
    // minutes early and make ahead about zero.
    const QDateTime fields(form->findChild<QDateEdit *>(QStringLiteral("dtEdit"))->date(),
                           form->findChild<QTimeEdit *>(QStringLiteral("re_time"))->time(), QTimeZone(rowZone));
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(fields);
    // The target is 1800 seconds. The lower bound of 1500 leaves room for dropped seconds and a
    // slow run, and the upper bound of 1860 allows one minute over.
    QVERIFY2(ahead > 25 * 60 && ahead <= 31 * 60, qPrintable(QString::number(ahead)));
}

void TestReservationForm::startLateInTheEveningIsTomorrow()
{
    ComputerZone zoneScope("Asia/Shanghai");
    // 23:45 in China: half an hour later is 00:15 of the next day.
    QvClock::setFixed(localMoment(2026, 12, 31, 23, 45));
    // The form is not shown here, so the fields must already be filled by the constructor, while
    // the clock is fixed.
    auto form = std::make_unique<CReservationsMeeting>();
    // The real clock is put back before the first comparison, because a failing QCOMPARE returns
    // at once and would leave later tests with the fixed time.
    QvClock::setFixed(std::nullopt);
    QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("dtEdit"))->date(), QDate(2027, 1, 1));
    QCOMPARE(form->findChild<QTimeEdit *>(QStringLiteral("re_time"))->time(), QTime(0, 15));
}

void TestReservationForm::zoneListScrollsFifteenRows()
{
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    auto *zone = form->findChild<QComboBox *>(QStringLiteral("timearea"));
    zone->showPopup();
    QAbstractItemView *list = zone->view();
    // The popup may need some events before it is visible, and its height is only worth measuring
    // after that.
    QTRY_VERIFY(list->isVisible());
    // With rows 20 pixels high the limit below is 15 * 20 + 10 = 310, so the frame has half a row
    // to spare while a sixteenth full row would fail.
    const int rowHeight = list->sizeHintForRow(0);
    QVERIFY(rowHeight > 0);
    // At most 15 rows (fewer where the screen ends), the rest by scrolling.
    QVERIFY2(list->height() <= 15 * rowHeight + rowHeight / 2,
             qPrintable(QStringLiteral("%1 rows of %2").arg(list->height()).arg(rowHeight)));
    // A maximum above zero means that some of the 81 rows are out of view and can be scrolled to.
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    grabIfAsked(list->window(), QStringLiteral("zone-list"));
    zone->hidePopup();
}

// Checks the layout from left to right: the end of the host pair, a gap of at least 20 pixels, the
// label for the members, then the members' first button.
void TestReservationForm::videoPairsStandApart()
{
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    QWidget *hostOff = form->findChild<QRadioButton *>(QStringLiteral("re_host_off"));
    QWidget *memberOn = form->findChild<QRadioButton *>(QStringLiteral("re_member_on"));
    QLabel *members = nullptr;
    for (QLabel *l : form->findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("参会者"))
            members = l;
    }
    QVERIFY(hostOff && memberOn && members);
    // Both positions are mapped into the form, since x values of widgets with different parents
    // cannot be compared directly.
    const int hostEnd = hostOff->mapTo(form.get(), QPoint(hostOff->width(), 0)).x();
    const int membersStart = members->mapTo(form.get(), QPoint()).x();
    QVERIFY2(membersStart - hostEnd >= 20, qPrintable(QStringLiteral("%1 to %2").arg(hostEnd).arg(membersStart)));
    QVERIFY(members->mapTo(form.get(), QPoint()).x() < memberOn->mapTo(form.get(), QPoint()).x());
}

// readIn is the zone the typed time must be understood in: the chosen zone if there is one,
// otherwise the computer's. Each row books a different day, so the bookings keep clear of the
// 30-minute minimum between two meetings, and all stay inside the 15-day limit.
void TestReservationForm::bookingSendsTheBodyInOrder_data()
{
    QTest::addColumn<QByteArray>("computerZone");
    QTest::addColumn<QString>("chosenZone"); // empty: the zone box is not touched
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QByteArray>("readIn");
    QTest::newRow("China time") << QByteArray("Asia/Shanghai") << QString() << 2 << QByteArray("Asia/Shanghai");
    QTest::newRow("New York computer") << QByteArray("America/New_York") << QString() << 4
                                       << QByteArray("America/New_York");
    QTest::newRow("Tokyo chosen on a China computer")
        << QByteArray("Asia/Shanghai") << QStringLiteral("Asia/Tokyo") << 5 << QByteArray("Asia/Tokyo");
    QTest::newRow("China chosen on a London computer")
        << QByteArray("Europe/London") << QStringLiteral("Asia/Shanghai") << 7 << QByteArray("Asia/Shanghai");
}

void TestReservationForm::bookingSendsTheBodyInOrder()
{
    QFETCH(QByteArray, computerZone);
    QFETCH(QString, chosenZone);
    QFETCH(int, daysAhead);
    QFETCH(QByteArray, readIn);
    ComputerZone zoneScope(computerZone);

    // Held by a plain pointer because the form deletes itself after a successful booking; a
    // unique_ptr would delete it a second time. The QPointer turns null when that happens.
    CReservationsMeeting *form = new CReservationsMeeting;
    form->show();
    QPointer<CReservationsMeeting> alive(form);
    int closedSignals = 0;
    connect(form, &CReservationsMeeting::closed, this, [&] { ++closedSignals; });
    if (!chosenZone.isEmpty()) {
        auto *zone = form->findChild<QComboBox *>(QStringLiteral("timearea"));
        // Shanghai is reached by way of Taipei, so the last change is between two rows with the
        // same offset. For Tokyo both calls pick the same row and the second changes nothing.
        zone->setCurrentIndex(zoneIndex(chosenZone == QLatin1String("Asia/Shanghai") ? QStringLiteral("Asia/Taipei")
                                                                                   : chosenZone));
        zone->setCurrentIndex(zoneIndex(chosenZone));
    }
    chooseDefaultAccount(form);

    // Dial-in: Japan on top of the implied China.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cl_country")), Qt::LeftButton);
    CFindCountry *countries = topLevel<CFindCountry>();
    QVERIFY(countries);
    tick(countries->findChild<QCheckBox *>(QStringLiteral("Japan")));
    QTest::mouseClick(buttonWithText(countries, QStringLiteral("确定")), Qt::LeftButton);

    // Today is taken in readIn, because the date can differ from the computer's: at 20:00 UTC it
    // is already 04:00 of the next day in Shanghai.
    const QDate day = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(readIn)).date().addDays(daysAhead);
    // Must come after the zone is chosen, since choosing a zone writes that zone's present time
    // over both fields.
    setStart(form, day, QTime(11, 0));
    // The steps are half an hour each, so index 2 is 90 minutes, sent as "90" below.
    form->findChild<QComboBox *>(QStringLiteral("re_duration"))->setCurrentIndex(2);
    form->findChild<QRadioButton *>(QStringLiteral("re_member_off"))->setChecked(true);
    grabIfAsked(form, QStringLiteral("reservation-form"));

    // Created before the click, because the message box comes up and is answered while the click
    // is being handled.
    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form, QStringLiteral("开始")), Qt::LeftButton);
    QCOMPARE(box.seen().text, QStringLiteral("预约成功"));
    QCOMPARE(box.seen().title, QStringLiteral("提醒"));
    // Deletion may wait for the event loop, so this polls. The closed signal must have come
    // exactly once by then.
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(closedSignals, 1);

    const Json body = lastBody("POST");
    QCOMPARE(keysOf(body),
             (QStringList{"theme", "timestamp", "duration", "conftype", "confid", "accid", "accname", "userid",
                          "usertel", "agenda", "username", "isoffmasvideo", "isoffmemvideo", "password",
                          "memtermlimmit", "islisten", "isrecord", "jointone", "vlayout", "starttime",
                          "notifyduration", "memlist", "spnumber"}));
    // The start is sent in China time whatever zone it was typed in, with the same instant as
    // epoch seconds beside it. For example, 11:00 in Tokyo is sent as 10:00, and 11:00 in New York
    // as 23:00 in summer or 00:00 of the next day in winter.
    const QDateTime start(day, QTime(11, 0), QTimeZone(readIn));
    QCOMPARE(str(body, "starttime"),
             start.toTimeZone(QTimeZone("Asia/Shanghai")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QCOMPARE(str(body, "timestamp"), QString::number(start.toSecsSinceEpoch()));
    QCOMPARE(str(body, "theme"), QStringLiteral("张伟的会议"));
    QCOMPARE(str(body, "duration"), QStringLiteral("90"));
    QCOMPARE(str(body, "confid"), QStringLiteral("8001000001"));
    QCOMPARE(str(body, "accid"), QStringLiteral("1000000001"));
    QCOMPARE(str(body, "accname"), QStringLiteral("澄汇科技有限公司"));
    QCOMPARE(str(body, "usertel"), QStringLiteral("13800000000"));
    // The host buttons were left alone and give "0"; switching the members' video off gives "1".
    QCOMPARE(str(body, "isoffmasvideo"), QStringLiteral("0"));
    QCOMPARE(str(body, "isoffmemvideo"), QStringLiteral("1"));
    QCOMPARE(str(body, "password"), QString());
    QCOMPARE(str(body, "memtermlimmit"), QStringLiteral("4"));
    QCOMPARE(str(body, "islisten"), QStringLiteral("0"));
    QCOMPARE(str(body, "isrecord"), QStringLiteral("0"));
    QVERIFY(body.at("memlist").is_array() && body.at("memlist").empty());
    // Compared as compact text, so the order of entries and keys counts too: the implied China
    // comes first, then the ticked Japan.
    QCOMPARE(fromStd(body.at("spnumber").dump()),
             QStringLiteral(R"([{"country":"中国","country_en":"China"},{"country":"日本","country_en":"Japan"}])"));
}

void TestReservationForm::bookingWithoutAccountAsksForOne()
{
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    // A cancelled picker leaves no account either.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("hyzh")), Qt::LeftButton);
    CFindAccid *picker = topLevel<CFindAccid>();
    QVERIFY(picker);
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("取消")), Qt::LeftButton);

    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form.get(), QStringLiteral("开始")), Qt::LeftButton);
    QCOMPARE(box.seen().text, QStringLiteral("请选择会议帐户!"));
    // A null body means that no POST was logged, so the form stopped before calling the service.
    QVERIFY(lastBody("POST").is_null());
    QVERIFY(form->isVisible());
}

// Starts 600 minutes ahead satisfy the service's rule, so those rows are refused by the fault
// alone; 5 minutes breaks the 10-minute rule without one. A code with no text of its own, here 1,
// gives the general message.
void TestReservationForm::bookingRefusals_data()
{
    QTest::addColumn<int>("faultResult"); // -1: the service's own rule
    QTest::addColumn<int>("minutesAhead");
    QTest::addColumn<QString>("message");
    QTest::newRow("five minutes ahead") << -1 << 5
                                        << "请求失败，预约会议开始时间应在大于当前时间10分钟，并小于15天以内";
    QTest::newRow("too close") << 335325 << 600 << "请求失败，两场预约会议的最小时间间隔为30分钟";
    QTest::newRow("outside window") << 335326 << 600
                                    << "请求失败，预约会议开始时间应在大于当前时间10分钟，并小于15天以内";
    QTest::newRow("other") << 1 << 600 << "预约会议请求失败";
}

void TestReservationForm::bookingRefusals()
{
    QFETCH(int, faultResult);
    QFETCH(int, minutesAhead);
    QFETCH(QString, message);
    if (faultResult >= 0) {
        DevServerFault fault;
        fault.result = faultResult;
        QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservations"), fault));
    }
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    chooseDefaultAccount(form.get());
    // Taken in the computer's zone, because the untouched zone box starts from that zone too.
    const QDateTime start = QDateTime::currentDateTime().addSecs(minutesAhead * 60);
    setStart(form.get(), start.date(), start.time());

    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form.get(), QStringLiteral("开始")), Qt::LeftButton);
    QCOMPARE(box.seen().text, message);
    // The window stays with its entries.
    QVERIFY(form->isVisible());
    QCOMPARE(form->findChild<QTextEdit *>(QStringLiteral("re_theme"))->toPlainText(), QStringLiteral("张伟的会议"));
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("hyzh"))->text(), QStringLiteral("澄汇科技有限公司"));
}

void TestReservationForm::failedBookingCallKeepsTheWindow()
{
    DevServerFault fault;
    fault.drop = true;
    QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservations"), fault));
    auto form = std::make_unique<CReservationsMeeting>();
    form->show();
    chooseDefaultAccount(form.get());
    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form.get(), QStringLiteral("开始")), Qt::LeftButton);
    // Comparing the whole list shows that there was one box only: the connection message is not
    // followed by a general booking failure.
    QCOMPARE(box.texts(), QStringList{QStringLiteral("网络连接失败，请稍后重试")});
    QVERIFY(form->isVisible());
}

void TestReservationForm::editFillsTheFormFromTheRecord()
{
    const Json record = reservation(QStringLiteral("客户需求沟通"));
    QVERIFY(!record.is_null());
    auto form = std::make_unique<CReservationsMeeting>();
    // The form gets its own copy, so record stays as fetched for the comparisons below.
    form->editReservation(std::make_shared<Json>(record));
    form->show();
    grabIfAsked(form.get(), QStringLiteral("reservation-edit"));

    QCOMPARE(form->findChild<QTextEdit *>(QStringLiteral("re_theme"))->toPlainText(), QStringLiteral("客户需求沟通"));
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("hyzh"))->text(), QStringLiteral("澄汇科技有限公司"));
    auto *pwd = form->findChild<QLineEdit *>(QStringLiteral("re_password"));
    QVERIFY(pwd->isVisible());
    QCOMPARE(pwd->text(), QStringLiteral("135790"));
    QVERIFY(form->findChild<QRadioButton *>(QStringLiteral("re_host_on"))->isChecked());
    QVERIFY(form->findChild<QRadioButton *>(QStringLiteral("re_member_off"))->isChecked());
    // Nothing here clicks the advanced button, so the form has to open this part itself for this
    // record.
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("re_advanced"))->isVisible());
    QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("re_duration"))->currentText(), QStringLiteral("1小时30分"));
    // The stored start is China time, and the fields must show those same digits. Only the date
    // and time parts are used, so the zone that fromString assumes plays no role.
    const QDateTime stored = QDateTime::fromString(str(record, "starttime"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("dtEdit"))->date(), stored.date());
    QCOMPARE(form->findChild<QTimeEdit *>(QStringLiteral("re_time"))->time(), stored.time());
}

// Each row edits a record of its own, so neither depends on a theme that the other has already
// renamed.
void TestReservationForm::savingAnEditUpdatesTheCallersRecord_data()
{
    QTest::addColumn<QByteArray>("computerZone");
    QTest::addColumn<QString>("theme");
    QTest::newRow("China time") << QByteArray("Asia/Shanghai") << QStringLiteral("季度规划会");
    QTest::newRow("Los Angeles computer") << QByteArray("America/Los_Angeles") << QStringLiteral("技术评审会");
}

void TestReservationForm::savingAnEditUpdatesTheCallersRecord()
{
    QFETCH(QByteArray, computerZone);
    QFETCH(QString, theme);
    ComputerZone zoneScope(computerZone);
    // The test and the form share this one object, which is how a save reaches the caller. The
    // separate copy in before is needed because the shared record is changed on success.
    const auto record = std::make_shared<Json>(reservation(theme));
    QVERIFY(!record->is_null());
    const Json before = *record;

    CReservationsMeeting *form = new CReservationsMeeting;
    form->editReservation(record);
    form->show();
    QPointer<CReservationsMeeting> alive(form);
    int savedSignals = 0;
    connect(form, &CReservationsMeeting::saved, this, [&] {
        ++savedSignals;
        // Whoever listens sees the saved values already.
        QCOMPARE(str(*record, "isrecord"), QStringLiteral("3"));
    });
    const QString newTheme = theme + QStringLiteral("（改）");
    form->findChild<QTextEdit *>(QStringLiteral("re_theme"))->setPlainText(newTheme);
    QTest::mouseClick(buttonWithText(form, QStringLiteral("高级选项")), Qt::LeftButton);
    checkBoxWithText(form, QStringLiteral("自动录制会议"))->setChecked(true);

    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form, QStringLiteral("开始")), Qt::LeftButton);
    QCOMPARE(box.seen().text, QStringLiteral("预约会议修改成功"));
    // Checked straight after the click, before the wait for deletion, so saved has to be emitted
    // while the form is still handling the save.
    QCOMPARE(savedSignals, 1);
    QTRY_VERIFY(alive.isNull());

    const Json body = lastBody("PUT");
    QCOMPARE(str(body, "theme"), newTheme);
    QCOMPARE(str(body, "isrecord"), QStringLiteral("3"));
    // Untouched start: the same instant, whatever the computer's zone.
    QCOMPARE(str(body, "starttime"), str(before, "starttime"));
    QCOMPARE(str(body, "timestamp"), str(before, "timestamp"));
    QCOMPARE(str(body, "password"), str(before, "password"));
    // The dial-in list is rebuilt without a second China.
    QCOMPARE(fromStd(body.at("spnumber").dump()),
             QStringLiteral(R"([{"country":"中国","country_en":"China"},{"country":"日本","country_en":"Japan"}])"));
    QCOMPARE(str(*record, "theme"), newTheme);
    // After a save the record equals the sent body in full. With ordered Json the comparison
    // covers key order as well.
    QCOMPARE(*record, body);
}

void TestReservationForm::refusedSaveLeavesTheCallersRecordAlone()
{
    const auto record = std::make_shared<Json>(reservation(QStringLiteral("客户需求沟通")));
    QVERIFY(!record->is_null());
    const Json before = *record;
    DevServerFault fault;
    fault.result = 335325;
    QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservations"), fault));

    auto form = std::make_unique<CReservationsMeeting>();
    form->editReservation(record);
    form->show();
    int savedSignals = 0;
    connect(form.get(), &CReservationsMeeting::saved, this, [&] { ++savedSignals; });
    form->findChild<QTextEdit *>(QStringLiteral("re_theme"))->setPlainText(QStringLiteral("不会保存"));
    // Unticking the password box keeps the stored password in what is sent.
    tick(checkBoxWithText(form.get(), QStringLiteral("设置会议密码")));
    QVERIFY(!form->findChild<QLineEdit *>(QStringLiteral("re_password"))->isVisible());

    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form.get(), QStringLiteral("开始")), Qt::LeftButton);
    // The same code has a text of its own when booking, but a refused edit shows the general
    // failure message.
    QCOMPARE(box.seen().text, QStringLiteral("预约会议修改失败"));
    QCOMPARE(box.seen().icon, QMessageBox::Warning);
    QCOMPARE(savedSignals, 0);
    QVERIFY(form->isVisible());
    // Together with the body check below, this shows that the new theme was sent but goes into the
    // shared record only once the service accepts it.
    QCOMPARE(*record, before);
    const Json body = lastBody("PUT");
    QCOMPARE(str(body, "theme"), QStringLiteral("不会保存"));
    QCOMPARE(str(body, "password"), QStringLiteral("135790"));
}

// The class with Q_OBJECT is defined in a source file, so its moc file has to be included after
// it; without that its meta-object would be undefined at link time.
QTEST_MAIN(TestReservationForm)
#include "tst_reservationform.moc"
