/*
 * A scrolling form that books a meeting for later or changes a stored reservation. buildUi()
 * creates the fields with defaults from the current user, the clock and the computer's time zone;
 * editReservation() then overwrites them from a record and switches to edit mode. A click on the
 * start button runs onStartClicked(), which checks the account, has collectCommon() gather the
 * shared values and hands them to createReservation() or saveEdit(). m_zoneId says in which zone
 * the date and time fields are read, so code that moves the zone box has to keep it in step.
 */
#include "creservationsmeeting.h"

#include "controller/meeting/calendarexport.h"
#include "controller/meeting/formrows.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingaccountchoice.h"
#include "controller/meeting/meetingboxes.h"
#include "controller/meeting/meetingoptionspanel.h"
#include "controller/meeting/timezones.h"
#include "lib/jsonwriter.h"
#include "lib/timeutil.h"
#include "view/dialogkeys.h"
#include "model/meeting/bookingzones.h"
#include "view/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

#include <chrono>
#include <iterator>

namespace {

// Pixels. The account and options panels get the same value, so their rows line up with the ones
// made by row().
constexpr int kIndent = 60;

// The zone of the starttime text: collectCommon() converts into it, and fillFromRecord() reads
// stored times back in it.
const char kChinaZone[] = "Asia/Shanghai";

struct DurationItem {
    const char *label;
    int minutes;
};

// Keep this sorted by ascending minutes: durationIndexFor() uses each entry's predecessor as its
// lower bound. The combo box is filled in the same order, so an index here is also an index there.
constexpr DurationItem kDurations[] = {
    {"30分", 30},       {"1小时", 60},  {"1小时30分", 90},  {"2小时", 120}, {"2小时30分", 150},
    {"3小时", 180},     {"3小时30分", 210}, {"4小时", 240}, {"4小时30分", 270}, {"5小时", 300},
};
constexpr int kDurationCount = int(std::size(kDurations));

// The # selectors match object names set in buildUi(), so a name changed only there silently loses
// its styling. Several widgets share a name such as fonttwo, which makes these names unfit for
// finding a single widget. The image paths are relative and depend on the working directory.
const char kStyle[] =
    "QLabel#fontone{font-family:'微软雅黑';font-size:24px;font-weight:bold;}"
    "QLabel#fonttwo,QPushButton#fonttwo{font-size:12px;font-weight:bold;}"
    "QCheckBox#fontthree,QLabel#fontthree{font-size:12px;}"
    "QTextEdit,QLineEdit,QDateEdit,QTimeEdit,QComboBox{background:#FFFFFF;border-radius:8px;"
    "border:1px solid #C7C7CC;font-size:14px;}"
    "QTextEdit:focus,QLineEdit:focus,QDateEdit:focus,QTimeEdit:focus,QComboBox:focus{border:1px solid #007AFF;}"
    "QComboBox#timearea{border:none;color:#007AFF;font-size:14px;combobox-popup:0;}"
    "QComboBox::drop-down,QDateEdit::drop-down{border:none;width:20px;}"
    "QComboBox::down-arrow,QDateEdit::down-arrow{image:url(resources/icon/folder-unactive6_4.png);}"
    "QComboBox::down-arrow:on{image:url(resources/icon/folder-active6_4.png);}"
    "QTimeEdit::up-button,QTimeEdit::down-button{border:none;width:16px;}"
    "QTimeEdit::up-arrow{image:url(resources/icon/folder-unactive_up6_4.png);}"
    "QTimeEdit::down-arrow{image:url(resources/icon/folder-unactive6_4.png);}"
    "QComboBox QAbstractItemView{background:#FFFFFF;outline:0px;}"
    "QComboBox QAbstractItemView::item{height:30px;}"
    "QComboBox QAbstractItemView::item:selected{color:#FFFFFF;background-color:#00A0FF;}"
    "QRadioButton::indicator{width:21px;height:21px;}"
    "QRadioButton::indicator:unchecked{image:url(resources/icon/radio-unactive14_14.png);}"
    "QRadioButton::indicator:checked{image:url(resources/icon/radio-active14_14.png);}"
    "QCheckBox::indicator:unchecked{image:url(resources/icon/checkbox-unactive14_14.png);}"
    "QCheckBox::indicator:checked{image:url(resources/icon/checkbox-active14_14.png);}"
    "QPushButton#cl_country{border:none;background-image:url(resources/icon/BtnImg.png);}"
    "QPushButton#hyzh{border:none;font-size:12px;text-align:left;}"
    "QPushButton#fonttwo{border:none;color:#007AFF;}";

// The label has no parent yet; it gets one when its row enters the form's layout. The object name
// picks the font rule in kStyle, and the default gives a small bold caption.
QLabel *label(const QString &text, const char *objectName = "fonttwo")
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(objectName));
    return l;
}

// A row of the form: the common indent, the widgets, then a stretch.
QHBoxLayout *row(QVBoxLayout *parent, std::initializer_list<QWidget *> widgets, int indent = kIndent)
{
    QHBoxLayout *h = indentedRow(parent, indent);
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch();
    return h;
}

} // namespace

CReservationsMeeting::CReservationsMeeting(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_reMeeting"));
    meetingboxes::makeTopLevel(this);
    resize(600, 570);
    setWindowTitle(QStringLiteral("预约会议"));
    dialogkeys::closeOnEscape(this);
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setStyleSheet(QString::fromUtf8(kStyle));
    buildUi();
}

// Builds the form from top to bottom as one column inside a scroll area. Widgets are created
// without a parent and are adopted through the layout of `frame`, so none has to be deleted by
// hand.
void CReservationsMeeting::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("arc_scrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    outer->addWidget(area);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("re_frame"));
    frame->setStyleSheet(QStringLiteral("QFrame#re_frame{background-color:#FFFFFF;}"));
    area->setWidget(frame);
    auto *v = new QVBoxLayout(frame);
    v->setAlignment(Qt::AlignVCenter);
    v->setSpacing(5);
    v->addSpacing(20);

    row(v, {label(QStringLiteral("预约会议"), "fontone")});
    row(v, {label(QStringLiteral("主题"))});

    // A text edit held to the height of one line, with both scroll bars off. Rich text is refused,
    // so pasted formatting cannot get into the theme.
    m_title = new QTextEdit;
    m_title->setObjectName(QStringLiteral("re_theme"));
    m_title->setFixedSize(446, 36);
    m_title->setAcceptRichText(false);
    m_title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_title->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // If the user name cannot be read, the error is reported and the form still opens, with an
    // empty theme.
    try {
        m_title->setPlainText(CMTC::currentUserText("username") + QStringLiteral("的会议"));
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    row(v, {m_title});

    auto *startLabel = label(QStringLiteral("开始时间"));
    startLabel->setFixedWidth(246);
    row(v, {startLabel, label(QStringLiteral("持续时间"))});

    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("dtEdit"));
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_date->setCalendarPopup(true);
    m_date->setFixedSize(150, 36);
    m_time = new QTimeEdit;
    m_time->setObjectName(QStringLiteral("re_time"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setFixedSize(90, 36);
    m_duration = new QComboBox;
    m_duration->setObjectName(QStringLiteral("re_duration"));
    m_duration->setView(new QListView);
    m_duration->setFixedSize(114, 36);
    // The minutes travel as text in the item data, which collectCommon() sends on as the duration;
    // the label is for display. "1小时30分" carries "90".
    for (const DurationItem &d : kDurations)
        m_duration->addItem(QString::fromUtf8(d.label), QString::number(d.minutes));
    m_duration->setCurrentIndex(0);
    row(v, {m_date, m_time, m_duration});

    m_zone = new QComboBox;
    m_zone->setObjectName(QStringLiteral("timearea"));
    m_zone->setView(new QListView);
    m_zone->setFixedSize(100, 36);
    // The items carry no data of their own: row n of the box stands for row n of timeZoneRows(),
    // and onZoneChanged() relies on that. Sorting or filtering only the box would make it book in
    // another zone than the one shown.
    for (const TimeZoneRow &zone : timeZoneRows())
        m_zone->addItem(zone.nameCH);
    // A list of about 15 rows that scrolls, not one as tall as the screen.
    m_zone->setMaxVisibleItems(15);
    // The box starts at the computer's zone, and the fields are read in the
    // zone it shows: what the user sees is what gets booked.
    const int computerRow = zoneRowFor(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc());
    m_zone->setCurrentIndex(computerRow);
    m_zoneId = timeZoneRows()[std::size_t(computerRow)].nameEN.toLatin1();
    // Half an hour from now, as one moment: late in the evening that is
    // tomorrow's date, never today's date with an early time.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(QvClock::now().time_since_epoch());
    // The half hour is added to the moment, and only then is it split into date and time. At 15:45
    // UTC with Asia/Shanghai the sum is 16:15 UTC, which the fields show as 00:15 on the next day.
    const QDateTime shownStart =
        QDateTime::fromMSecsSinceEpoch(now.count(), Qt::UTC).addSecs(30 * 60).toTimeZone(QTimeZone(m_zoneId));
    m_date->setDate(shownStart.date());
    m_time->setTime(shownStart.time());
    MeetingAccountLook accountLook;
    accountLook.indent = kIndent;
    accountLook.rowSpacing = v->spacing();
    accountLook.caption = [](const QString &text) { return label(text); };
    // The zone box at the right end of the captions, as far in as the rows.
    accountLook.captionsEnd = [this](QHBoxLayout *captions) {
        captions->addWidget(m_zone);
        captions->addSpacing(kIndent);
    };
    m_accountChoice = new MeetingAccountChoice(accountLook);
    m_accountChoice->typeBox()->setObjectName(QStringLiteral("re_type"));
    m_accountChoice->accountButton()->setObjectName(QStringLiteral("hyzh"));
    v->addWidget(m_accountChoice);

    MeetingOptionsLook look;
    look.indent = kIndent;
    look.rowSpacing = v->spacing();
    look.caption = [](const QString &text) { return label(text); };
    look.passwordCaption = QStringLiteral("会议密码");
    look.memberCaption = QStringLiteral("参会者");
    // The two video pairs apart, so "关闭" does not run into "参会者".
    look.videoGap = 30;
    look.advancedIndent = 45;
    m_options = new MeetingOptionsPanel(look);
    m_options->passwordBox()->setObjectName(QStringLiteral("fontthree"));
    m_options->passwordEdit()->setObjectName(QStringLiteral("re_password"));
    m_options->passwordEdit()->setStyleSheet(QStringLiteral("font-size:14px;"));
    m_options->hostOn()->setObjectName(QStringLiteral("re_host_on"));
    m_options->hostOff()->setObjectName(QStringLiteral("re_host_off"));
    m_options->memberOn()->setObjectName(QStringLiteral("re_member_on"));
    m_options->memberOff()->setObjectName(QStringLiteral("re_member_off"));
    m_options->advancedButton()->setObjectName(QStringLiteral("fonttwo"));
    m_options->advancedButton()->setFixedSize(80, 20);
    m_options->advancedPanel()->setObjectName(QStringLiteral("re_advanced"));
    m_options->muteBox()->setObjectName(QStringLiteral("fontthree"));
    m_options->recordBox()->setObjectName(QStringLiteral("fontthree"));
    v->addWidget(m_options);

    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_cancel->setFixedSize(120, 30);
    m_cancel->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn00));
    m_start = new QPushButton(QStringLiteral("开始"));
    m_start->setFixedSize(120, 30);
    m_start->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn01));
    row(v, {m_cancel, m_start});
    v->addSpacing(20);

    // Connected only after the box has its first zone. Filling it emits currentIndexChanged too,
    // and onZoneChanged() would then set m_zoneChosen although the user had picked nothing.
    connect(m_zone, qOverload<int>(&QComboBox::currentIndexChanged), this, &CReservationsMeeting::onZoneChanged);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_start, &QPushButton::clicked, this, &CReservationsMeeting::onStartClicked);
}

// Walks through the intervals (lower, minutes]. 45 fails (0, 30] but fits (30, 60] and gives index
// 1, while exactly 30 gives 0. Zero, a negative length or more than 300 fits none of them and gets
// the last index, 9.
int CReservationsMeeting::durationIndexFor(qint64 minutes)
{
    qint64 lower = 0;
    for (int i = 0; i < kDurationCount; ++i) {
        if (lower < minutes && minutes <= kDurations[i].minutes)
            return i;
        lower = kDurations[i].minutes;
    }
    return kDurationCount - 1;
}

// Replaces the date and time fields with the current moment as seen in the new zone; what was
// typed before is not converted. Code that sets the box itself must therefore block the signal, as
// fillFromRecord() does.
void CReservationsMeeting::onZoneChanged(int index)
{
    // A combo box reports -1 when no item is selected.
    if (index < 0 || index >= int(timeZoneRows().size()))
        return;
    const QByteArray id = timeZoneRows()[std::size_t(index)].nameEN.toLatin1();
    const QTimeZone zone(id);
    // Tested before m_zoneId is touched: with an id that Qt does not know, the fields go on being
    // read in the previous zone.
    if (!zone.isValid()) {
        reportServiceFailure(QStringLiteral("unknown time zone ") + QString::fromLatin1(id));
        return;
    }
    // From now on the fields are read in this zone, so that what the user
    // sees is what gets booked.
    m_zoneId = id;
    // Tells saveEdit() that m_zoneId is the user's own choice and not the China zone an edit
    // begins with.
    m_zoneChosen = true;
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(zone);
    m_date->setDate(now.date());
    m_time->setTime(now.time());
}

QDateTime CReservationsMeeting::typedStart() const
{
    // Rebuilt from the displayed text: "2030/05/06" and "09:30" become "2030-05-06 09:30:00". The
    // display formats set in buildUi() have to fit this pattern, otherwise the parse below fails
    // and the start is invalid.
    QString text = m_date->text() + QLatin1Char(' ') + m_time->text() + QStringLiteral(":00");
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    QDateTime start = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!start.isValid())
        return {};
    // fromString() yields local time of the computer. Building a new value keeps the clock reading
    // and attaches the chosen zone, whereas toTimeZone() would shift the hours.
    if (!m_zoneId.isEmpty())
        start = QDateTime(start.date(), start.time(), QTimeZone(m_zoneId));
    return start;
}

bool CReservationsMeeting::collectCommon(Record &body) const
{
    const QDateTime start = typedStart();
    if (!start.isValid()) {
        reportServiceFailure(QStringLiteral("the start time cannot be read"));
        return false;
    }
    // The same moment is sent twice: as epoch seconds, which depend on no zone, and as China time
    // with the seconds set to 00. 09:00 typed for Asia/Tokyo is 00:00 UTC, so starttime says
    // 08:00.
    const QDateTime china = start.toTimeZone(QTimeZone(kChinaZone));
    body["timestamp"] = toStd(QString::number(start.toSecsSinceEpoch()));
    body["duration"] = toStd(m_duration->currentData().toString());
    body["starttime"] = toStd(china.toString(QStringLiteral("yyyy-MM-dd HH:mm:")) + QStringLiteral("00"));
    const ServiceJson options = m_options->options().toWire();
    // at() throws when toWire() lacks one of these keys, so an incomplete request is not sent.
    for (const char *key : {"password", "isoffmasvideo", "isoffmemvideo", "memtermlimmit", "islisten", "isrecord"})
        body[key] = options.at(key);
    return true;
}

// Both checks come before a request is built: without an account or a readable start the form
// stays open and nothing is sent. m_edit is set by editReservation() and not reset, so one window
// either books or edits.
void CReservationsMeeting::onStartClicked()
{
    if (!m_accountChoice->requireAccount())
        return;
    Record common = Record::object();
    if (!collectCommon(common))
        return;
    if (m_edit)
        saveEdit(common);
    else
        createReservation(common);
}

// Builds the whole request, sends it and chooses the message by the result code. Only success
// closes the window; after a refusal or an exception the fields keep their values, and the user
// can correct them and press the button again.
void CReservationsMeeting::createReservation(const Record &common)
{
    try {
        const std::string password = common.at("password").get<std::string>();
        // Record is an ordered_json, so the keys are written out in the order in which they are
        // added here.
        Record body = Record::object();
        body["theme"] = toStd(m_title->toPlainText());
        body["timestamp"] = common.at("timestamp");
        body["duration"] = common.at("duration");
        body["conftype"] = "1";
        body["confid"] = toStd(CMTC::currentUserText("meetingid"));
        body["accid"] = toStd(m_accountChoice->accountId());
        body["accname"] = toStd(m_accountChoice->accountName());
        body["userid"] = toStd(CMTC::currentUserText("id"));
        body["usertel"] = toStd(CMTC::currentUserText("utel"));
        body["agenda"] = "";
        body["username"] = toStd(CMTC::currentUserText("username"));
        body["isoffmasvideo"] = common.at("isoffmasvideo");
        body["isoffmemvideo"] = common.at("isoffmemvideo");
        body["password"] = password;
        body["memtermlimmit"] = common.at("memtermlimmit");
        body["islisten"] = common.at("islisten");
        body["isrecord"] = common.at("isrecord");
        body["jointone"] = "1";
        body["vlayout"] = "vas";
        body["starttime"] = common.at("starttime");
        body["notifyduration"] = "15";
        body["memlist"] = Record::array();
        body["spnumber"] = MeetingOptions::dialInWire(m_options->dialIns());

        const Record answer =
            CMTC::reservations(body, QStringLiteral("/reservations"), CMTC::currentUserText("id"));
        // Codes whose cause lies in the chosen start time get a text of their own, since the user
        // can mend that in the form. Other failures share the general text.
        const qint64 code = resultCode(answer);
        if (code == qvresult::kSuccess) {
            // The service answers with the reservation it made: its id names
            // the zone it was booked in, for the calendar.
            const Record booked = answer.contains("data") && answer["data"].is_array() && !answer["data"].empty()
                                      ? answer["data"][0]
                                      : Record();
            // `booked` is null when the answer holds no filled data array. No zone is remembered
            // then, but the booking still counts as made: informBooked() is called and the form
            // closes.
            if (booked.is_object())
                bookingzones::remember(memberTextOr(booked, "seqid"), QString::fromLatin1(m_zoneId));
            calendarexport::informBooked(this, booked);
            close();
        } else if (code == qvresult::kReservationOutsideWindow) {
            meetingboxes::inform(this, QStringLiteral("请求失败，预约会议开始时间应在大于当前时间10分钟，并小于15天以内"));
        } else if (code == qvresult::kReservationsTooClose) {
            meetingboxes::inform(this, QStringLiteral("请求失败，两场预约会议的最小时间间隔为30分钟"));
        } else {
            meetingboxes::inform(this, QStringLiteral("预约会议请求失败"));
        }
    } catch (const std::exception &error) {
        // Reached by a failed request and also by a value that is missing or has the wrong type;
        // at() and get() both throw. The user sees one general text for all of them.
        reportServiceError(error);
        meetingboxes::inform(this, QStringLiteral("网络连接失败，请稍后重试"));
    }
}

// Writes the form into m_editCopy and sends the complete record, so members the form does not
// touch go back as they came. After a failure m_editCopy keeps the new values, the caller's record
// stays as it was, and the window remains open for another try.
void CReservationsMeeting::saveEdit(const Record &common)
{
    Record &r = m_editCopy;
    r["theme"] = toStd(m_title->toPlainText());
    // Without a password chosen again the stored one stays.
    if (m_options->options().password)
        r["password"] = common.at("password");
    r["accid"] = toStd(m_accountChoice->accountId());
    r["accname"] = toStd(m_accountChoice->accountName());
    // timestamp and starttime have to be replaced together, because they name the same moment.
    for (const char *key : {"isoffmasvideo", "isoffmemvideo", "memtermlimmit", "islisten", "isrecord", "timestamp",
                            "duration", "starttime"})
        r[key] = common.at(key);
    // With no dial-in numbers chosen, the record's own spnumber is kept.
    if (!m_options->dialIns().isEmpty())
        r["spnumber"] = MeetingOptions::dialInWire(m_options->dialIns());
    if (CMTC::putorderconflogs(r) == qvresult::kSuccess) {
        // Only now does the caller's record show the new values.
        if (m_editTarget)
            *m_editTarget = m_editCopy;
        // An edit begins with the zone box on China. Saving without a choice there must not
        // replace the zone remembered when the meeting was booked.
        if (m_zoneChosen)
            bookingzones::remember(memberTextOr(r, "seqid"), QString::fromLatin1(m_zoneId));
        // Sent after the caller's record was updated, so a directly connected slot already reads
        // the new values from it.
        Q_EMIT saved();
        meetingboxes::inform(this, QStringLiteral("预约会议修改成功"));
        close();
    } else {
        meetingboxes::warn(this, QStringLiteral("预约会议修改失败"));
    }
}

// The shared pointer keeps the caller's record alive while the form is open, even if its list is
// reloaded. A null record gives an empty object to edit, and saveEdit() then has no target to
// update.
void CReservationsMeeting::editReservation(const std::shared_ptr<Record> &record)
{
    m_edit = true;
    m_editTarget = record;
    m_editCopy = record ? *record : Record::object();
    fillFromRecord(m_editCopy);
}

// Theme, account caption and options are filled first, outside the try. If starttime is missing or
// unreadable, the error is reported and the date, zone, account id and duration stay as they were.
void CReservationsMeeting::fillFromRecord(const Record &record)
{
    m_title->setPlainText(memberTextOr(record, "theme"));
    const QString accname = memberTextOr(record, "accname");
    if (!accname.isEmpty())
        m_accountChoice->accountButton()->setText(accname);

    m_options->setOptions(MeetingOptions::fromWire(record));

    try {
        const QString start = memberText(record, "starttime");
        // Parsed as local time of the computer, which does not matter here: only the date and
        // clock digits are taken over, and m_zoneId gives them their meaning.
        const QDateTime when = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            throw ServiceAnswerError("the reservation's starttime cannot be read");
        m_date->setDate(when.date());
        m_time->setTime(when.time());
        // The fields hold China time, and so the zone box shows China.
        m_zoneId = kChinaZone;
        // Without the blocker the index change would run onZoneChanged(), which overwrites the
        // date and time just set with the current moment and marks the zone as chosen by the user.
        const QSignalBlocker quiet(m_zone);
        m_zone->setCurrentIndex(0);
        m_accountChoice->setAccount(memberText(record, "accid"), memberText(record, "accname"));
        // A stored 100 minutes selects "2小时". An unknown length counts as 0, which fits no
        // interval and selects the last item.
        m_duration->setCurrentIndex(durationIndexFor(CMTC::reservationMinutes(record).value_or(0)));
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
}

// closed() goes out while the window still exists, so a directly connected slot may still use it.
void CReservationsMeeting::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
