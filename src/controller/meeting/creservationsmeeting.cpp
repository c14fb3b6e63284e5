#include "creservationsmeeting.h"

#include "controller/meeting/cfindaccid.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingboxes.h"
#include "controller/meeting/timezones.h"
#include "lib/jsonwriter.h"

#include <QButtonGroup>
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
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

#include <iostream>
#include <iterator>

namespace {

constexpr int kIndent = 60;

const char kChinaZone[] = "Asia/Shanghai";

struct DurationItem {
    const char *label;
    int minutes;
};

constexpr DurationItem kDurations[] = {
    {"30分", 30},       {"1小时", 60},  {"1小时30分", 90},  {"2小时", 120}, {"2小时30分", 150},
    {"3小时", 180},     {"3小时30分", 210}, {"4小时", 240}, {"4小时30分", 270}, {"5小时", 300},
};
constexpr int kDurationCount = int(std::size(kDurations));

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

QLabel *label(const QString &text, const char *objectName = "fonttwo")
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(objectName));
    return l;
}

// A row of the form: the common indent, the widgets, then a stretch.
QHBoxLayout *row(QVBoxLayout *parent, std::initializer_list<QWidget *> widgets, int indent = kIndent)
{
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->addSpacing(indent);
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch();
    parent->addLayout(h);
    return h;
}

QString textOf(const ServiceJson &record, const char *member)
{
    try {
        return memberText(record, member);
    } catch (const std::exception &) {
        return {};
    }
}

void printFailure(const std::exception &error) { reportServiceError(error); }

} // namespace

CReservationsMeeting::CReservationsMeeting(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_reMeeting"));
    meetingboxes::makeTopLevel(this);
    resize(600, 570);
    setWindowTitle(QStringLiteral("预约会议"));
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setStyleSheet(QString::fromUtf8(kStyle));
    buildUi();
}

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

    m_title = new QTextEdit;
    m_title->setObjectName(QStringLiteral("re_theme"));
    m_title->setFixedSize(446, 36);
    m_title->setAcceptRichText(false);
    m_title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_title->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    try {
        m_title->setPlainText(CMTC::currentUserText("username") + QStringLiteral("的会议"));
    } catch (const std::exception &error) {
        printFailure(error);
    }
    row(v, {m_title});

    auto *startLabel = label(QStringLiteral("开始时间"));
    startLabel->setFixedWidth(246);
    row(v, {startLabel, label(QStringLiteral("持续时间"))});

    m_date = new QDateEdit(QDate::currentDate());
    m_date->setObjectName(QStringLiteral("dtEdit"));
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_date->setCalendarPopup(true);
    m_date->setFixedSize(150, 36);
    m_time = new QTimeEdit(QTime::currentTime().addSecs(30 * 60));
    m_time->setObjectName(QStringLiteral("re_time"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setFixedSize(90, 36);
    m_duration = new QComboBox;
    m_duration->setObjectName(QStringLiteral("re_duration"));
    m_duration->setView(new QListView);
    m_duration->setFixedSize(114, 36);
    for (const DurationItem &d : kDurations)
        m_duration->addItem(QString::fromUtf8(d.label), QString::number(d.minutes));
    m_duration->setCurrentIndex(0);
    row(v, {m_date, m_time, m_duration});

    auto *typeLabel = label(QStringLiteral("会议类型"));
    typeLabel->setFixedWidth(150);
    m_zone = new QComboBox;
    m_zone->setObjectName(QStringLiteral("timearea"));
    m_zone->setView(new QListView);
    m_zone->setFixedSize(100, 36);
    for (const TimeZoneRow &zone : timeZoneRows())
        m_zone->addItem(zone.nameCH);
    // A list of about 15 rows that scrolls, not one as tall as the screen.
    m_zone->setMaxVisibleItems(15);
    // The box starts at the computer's zone, and the fields are read in the
    // zone it shows: what the user sees is what gets booked.
    const int computerRow = zoneRowFor(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc());
    m_zone->setCurrentIndex(computerRow);
    m_zoneId = timeZoneRows()[std::size_t(computerRow)].nameEN.toLatin1();
    const QDateTime shownStart =
        QDateTime(m_date->date(), m_time->time()).toTimeZone(QTimeZone(m_zoneId));
    m_date->setDate(shownStart.date());
    m_time->setTime(shownStart.time());
    {
        auto *h = row(v, {typeLabel, label(QStringLiteral("会议帐户"))});
        h->addWidget(m_zone);
        h->addSpacing(kIndent);
    }

    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("re_type"));
    m_type->setView(new QListView);
    m_type->setFixedSize(150, 36);
    m_type->addItem(QStringLiteral("视频会议"));
    m_account = new QPushButton(QIcon(QStringLiteral("resources/icon/checkbox-active14_14.png")),
                                QStringLiteral("选择会议帐户"));
    m_account->setObjectName(QStringLiteral("hyzh"));
    row(v, {m_type, m_account});

    row(v, {label(QStringLiteral("会议密码"))});
    m_pwdBox = new QCheckBox(QStringLiteral("设置会议密码"));
    m_pwdBox->setObjectName(QStringLiteral("fontthree"));
    m_pwd = new QLineEdit;
    m_pwd->setObjectName(QStringLiteral("re_password"));
    m_pwd->setEchoMode(QLineEdit::Password);
    m_pwd->setStyleSheet(QStringLiteral("font-size:14px;"));
    m_pwd->setPlaceholderText(QStringLiteral("密码（不超过15位数字）"));
    m_pwd->setMaxLength(15);
    m_pwd->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), m_pwd));
    m_pwd->setFixedHeight(36);
    m_pwd->hide();
    row(v, {m_pwdBox, m_pwd});

    row(v, {label(QStringLiteral("视频"))});
    m_hostOn = new QRadioButton(QStringLiteral("打开"));
    m_hostOff = new QRadioButton(QStringLiteral("关闭"));
    m_memberOn = new QRadioButton(QStringLiteral("打开"));
    m_memberOff = new QRadioButton(QStringLiteral("关闭"));
    m_hostOn->setObjectName(QStringLiteral("re_host_on"));
    m_hostOff->setObjectName(QStringLiteral("re_host_off"));
    m_memberOn->setObjectName(QStringLiteral("re_member_on"));
    m_memberOff->setObjectName(QStringLiteral("re_member_off"));
    auto *hostGroup = new QButtonGroup(this);
    hostGroup->addButton(m_hostOn);
    hostGroup->addButton(m_hostOff);
    auto *memberGroup = new QButtonGroup(this);
    memberGroup->addButton(m_memberOn);
    memberGroup->addButton(m_memberOff);
    m_hostOn->setChecked(true);
    m_memberOn->setChecked(true);
    row(v, {new QLabel(QStringLiteral("主持人")), m_hostOn, m_hostOff, new QLabel(QStringLiteral("参会者")),
            m_memberOn, m_memberOff});

    row(v, {label(QStringLiteral("音频"))});
    m_phone = new QRadioButton(QStringLiteral("电话"));
    m_computer = new QRadioButton(QStringLiteral("电脑音频"));
    m_both = new QRadioButton(QStringLiteral("电话和电脑音频"));
    auto *audioGroup = new QButtonGroup(this);
    for (QRadioButton *b : {m_phone, m_computer, m_both})
        audioGroup->addButton(b);
    m_both->setChecked(true);
    m_dialIn = new QPushButton;
    m_dialIn->setObjectName(QStringLiteral("cl_country"));
    m_dialIn->setFixedSize(100, 24);
    row(v, {m_phone, m_computer, m_both, m_dialIn});

    m_advanced = new QPushButton(QStringLiteral("高级选项"));
    m_advanced->setObjectName(QStringLiteral("fonttwo"));
    m_advanced->setFixedSize(80, 20);
    row(v, {m_advanced}, 45);

    m_advancedPanel = new QWidget;
    m_advancedPanel->setObjectName(QStringLiteral("re_advanced"));
    auto *panel = new QVBoxLayout(m_advancedPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    m_mute = new QCheckBox(QStringLiteral("加入会议时静音"));
    m_record = new QCheckBox(QStringLiteral("自动录制会议"));
    m_mute->setObjectName(QStringLiteral("fontthree"));
    m_record->setObjectName(QStringLiteral("fontthree"));
    panel->addWidget(m_mute);
    panel->addWidget(m_record);
    m_advancedPanel->hide();
    row(v, {m_advancedPanel});

    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_cancel->setFixedSize(120, 30);
    m_cancel->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn00));
    m_start = new QPushButton(QStringLiteral("开始"));
    m_start->setFixedSize(120, 30);
    m_start->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn01));
    row(v, {m_cancel, m_start});
    v->addSpacing(20);

    connect(m_zone, qOverload<int>(&QComboBox::currentIndexChanged), this, &CReservationsMeeting::onZoneChanged);
    connect(m_pwdBox, &QCheckBox::clicked, this, &CReservationsMeeting::onPasswordBoxClicked);
    connect(m_advanced, &QPushButton::clicked, this, &CReservationsMeeting::onAdvancedClicked);
    connect(m_account, &QPushButton::clicked, this, &CReservationsMeeting::onAccountClicked);
    connect(m_dialIn, &QPushButton::clicked, this, &CReservationsMeeting::onDialInClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_start, &QPushButton::clicked, this, &CReservationsMeeting::onStartClicked);
}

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

void CReservationsMeeting::onZoneChanged(int index)
{
    if (index < 0 || index >= int(timeZoneRows().size()))
        return;
    const QByteArray id = timeZoneRows()[std::size_t(index)].nameEN.toLatin1();
    const QTimeZone zone(id);
    if (!zone.isValid()) {
        std::cerr << "出错 unknown time zone " << id.constData() << std::endl;
        return;
    }
    // From now on the fields are read in this zone, so that what the user
    // sees is what gets booked.
    m_zoneId = id;
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(zone);
    m_date->setDate(now.date());
    m_time->setTime(now.time());
}

void CReservationsMeeting::onPasswordBoxClicked()
{
    m_pwd->clear();
    m_pwd->setVisible(m_pwdBox->isChecked());
}

void CReservationsMeeting::onAdvancedClicked()
{
    m_mute->setChecked(false);
    m_record->setChecked(false);
    m_advancedPanel->setVisible(m_advancedPanel->isHidden());
}

void CReservationsMeeting::onAccountClicked()
{
    m_accid.clear();
    m_accname.clear();
    auto *picker = new CFindAccid;
    connect(picker, &CFindAccid::accountChosen, this, [this](const QString &accid, const QString &accname) {
        m_accid = accid;
        m_accname = accname;
        if (!accname.isEmpty())
            m_account->setText(accname);
    });
    picker->show();
}

void CReservationsMeeting::onDialInClicked()
{
    auto *picker = new CFindCountry;
    connect(picker, &CFindCountry::countriesChosen, this, [this](const DialInList &countries) {
        m_dialIns = countries;
    });
    picker->show();
}

QDateTime CReservationsMeeting::typedStart() const
{
    QString text = m_date->text() + QLatin1Char(' ') + m_time->text() + QStringLiteral(":00");
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    QDateTime start = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!start.isValid())
        return {};
    if (!m_zoneId.isEmpty())
        start = QDateTime(start.date(), start.time(), QTimeZone(m_zoneId));
    return start;
}

bool CReservationsMeeting::collectCommon(Record &body) const
{
    const QDateTime start = typedStart();
    if (!start.isValid()) {
        std::cerr << "出错 the start time cannot be read" << std::endl;
        return false;
    }
    const QDateTime china = start.toTimeZone(QTimeZone(kChinaZone));
    body["timestamp"] = toStd(QString::number(start.toSecsSinceEpoch()));
    body["duration"] = toStd(m_duration->currentData().toString());
    body["starttime"] = toStd(china.toString(QStringLiteral("yyyy-MM-dd HH:mm:")) + QStringLiteral("00"));
    body["password"] =
        (m_pwdBox->isChecked() && m_pwd->isVisibleTo(this)) ? toStd(m_pwd->text()) : std::string();
    body["isoffmasvideo"] = m_hostOn->isChecked() ? "0" : "1";
    body["isoffmemvideo"] = m_memberOn->isChecked() ? "0" : "1";
    body["memtermlimmit"] = m_phone->isChecked() ? "1" : (m_computer->isChecked() ? "2" : "4");
    body["islisten"] = m_mute->isChecked() ? "1" : "0";
    body["isrecord"] = m_record->isChecked() ? "3" : "0";
    return true;
}

void CReservationsMeeting::onStartClicked()
{
    if (m_accid.isEmpty()) {
        meetingboxes::inform(this, QStringLiteral("请选择会议帐户!"));
        return;
    }
    Record common = Record::object();
    if (!collectCommon(common))
        return;
    if (m_edit)
        saveEdit(common);
    else
        createReservation(common);
}

void CReservationsMeeting::createReservation(const Record &common)
{
    try {
        const std::string password = common.at("password").get<std::string>();
        Record body = Record::object();
        body["theme"] = toStd(m_title->toPlainText());
        body["timestamp"] = common.at("timestamp");
        body["duration"] = common.at("duration");
        body["conftype"] = "1";
        body["confid"] = toStd(CMTC::currentUserText("meetingid"));
        body["accid"] = toStd(m_accid);
        body["accname"] = toStd(m_accname);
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
        Record spnumber = Record::array();
        spnumber.push_back({{"country", "中国"}, {"country_en", "China"}});
        for (const DialInCountry &c : m_dialIns)
            spnumber.push_back({{"country", toStd(c.country)}, {"country_en", toStd(c.country_en)}});
        body["spnumber"] = std::move(spnumber);

        const Record answer =
            CMTC::reservations(body, QStringLiteral("/reservations"), CMTC::currentUserText("id"));
        const qint64 code = resultCode(answer);
        if (code == qvresult::kSuccess) {
            meetingboxes::inform(this, QStringLiteral("预约成功"));
            close();
        } else if (code == qvresult::kReservationOutsideWindow) {
            meetingboxes::inform(this, QStringLiteral("请求失败，预约会议开始时间应在大于当前时间10分钟，并小于15天以内"));
        } else if (code == qvresult::kReservationsTooClose) {
            meetingboxes::inform(this, QStringLiteral("请求失败，两场预约会议的最小时间间隔为30分钟"));
        } else {
            meetingboxes::inform(this, QStringLiteral("预约会议请求失败"));
        }
    } catch (const std::exception &error) {
        printFailure(error);
    }
}

void CReservationsMeeting::saveEdit(const Record &common)
{
    Record &r = m_editCopy;
    r["theme"] = toStd(m_title->toPlainText());
    if (m_pwdBox->isChecked() && m_pwd->isVisibleTo(this))
        r["password"] = common.at("password");
    r["accid"] = toStd(m_accid);
    r["accname"] = toStd(m_accname);
    for (const char *key : {"isoffmasvideo", "isoffmemvideo", "memtermlimmit", "islisten", "isrecord", "timestamp",
                            "duration", "starttime"})
        r[key] = common.at(key);
    if (!m_dialIns.isEmpty()) {
        Record spnumber = Record::array();
        spnumber.push_back({{"country", "中国"}, {"country_en", "China"}});
        for (const DialInCountry &c : m_dialIns)
            spnumber.push_back({{"country", toStd(c.country)}, {"country_en", toStd(c.country_en)}});
        r["spnumber"] = std::move(spnumber);
    }
    if (CMTC::putorderconflogs(r) == qvresult::kSuccess) {
        // Only now does the caller's record show the new values.
        if (m_editTarget)
            *m_editTarget = m_editCopy;
        Q_EMIT saved();
        meetingboxes::inform(this, QStringLiteral("预约会议修改成功"));
        close();
    } else {
        meetingboxes::warn(this, QStringLiteral("预约会议修改失败"));
    }
}

void CReservationsMeeting::editReservation(const std::shared_ptr<Record> &record)
{
    m_edit = true;
    m_editTarget = record;
    m_editCopy = record ? *record : Record::object();
    fillFromRecord(m_editCopy);
}

void CReservationsMeeting::fillFromRecord(const Record &record)
{
    m_title->setPlainText(textOf(record, "theme"));
    const QString accname = textOf(record, "accname");
    if (!accname.isEmpty())
        m_account->setText(accname);

    // The China entry is implied by every save; keeping it here would add a
    // second one.
    m_dialIns.clear();
    const auto sp = record.find("spnumber");
    if (sp != record.end() && sp->is_array()) {
        for (const Record &entry : *sp) {
            const DialInCountry c{textOf(entry, "country"), textOf(entry, "country_en")};
            if (c.country_en == QLatin1String("China") || c.country == QStringLiteral("中国"))
                continue;
            m_dialIns.append(c);
        }
    }

    const QString password = textOf(record, "password");
    if (!password.isEmpty()) {
        m_pwd->setText(password);
        m_pwdBox->setChecked(true);
        m_pwd->show();
    }
    (textOf(record, "isoffmasvideo") == QLatin1String("0") ? m_hostOn : m_hostOff)->setChecked(true);
    (textOf(record, "isoffmemvideo") == QLatin1String("0") ? m_memberOn : m_memberOff)->setChecked(true);
    const QString audio = textOf(record, "memtermlimmit");
    (audio == QLatin1String("1") ? m_phone : audio == QLatin1String("2") ? m_computer : m_both)->setChecked(true);
    if (textOf(record, "islisten") == QLatin1String("1")) {
        m_mute->setChecked(true);
        m_advancedPanel->show();
    }
    if (textOf(record, "isrecord") == QLatin1String("3")) {
        m_record->setChecked(true);
        m_advancedPanel->show();
    }

    try {
        const QString start = memberText(record, "starttime");
        const QDateTime when = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            throw ServiceAnswerError("the reservation's starttime cannot be read");
        m_date->setDate(when.date());
        m_time->setTime(when.time());
        // The fields hold China time, and so the zone box shows China.
        m_zoneId = kChinaZone;
        const QSignalBlocker quiet(m_zone);
        m_zone->setCurrentIndex(0);
        m_accid = memberText(record, "accid");
        m_accname = memberText(record, "accname");
        m_duration->setCurrentIndex(durationIndexFor(memberText(record, "duration").toLongLong()));
    } catch (const std::exception &error) {
        printFailure(error);
    }
}

void CReservationsMeeting::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
