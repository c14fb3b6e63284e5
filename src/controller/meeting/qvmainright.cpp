/*
 * Shows one reservation of the day list and carries out its actions: start, copy, edit, delete and
 * export. The constructor copies the record and works out whether the user may act on it; the
 * widgets and the menu are made later, on first need. Every action reads the shared m_record at
 * the moment it runs, so it sees changes made since the row was built. The member list is added to
 * that record afterwards, either by a background look-up or just before an edit.
 */
#include "qvmainright.h"

#include "controller/meeting/calendarexport.h"
#include "controller/meeting/creservationsmeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/meetingboxes.h"
#include "lib/joinlink.h"
#include "lib/jsonwriter.h"
#include "view/iconbuttonname.h"
#include "view/qvcommonuimenu.h"
#include "view/windowplacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Hours and minutes of a "%Y-%m-%d %H:%M:%S" text.
QString hhmm(const QString &dateTime)
{
    // The date takes ten characters and the blank one, so the hours start at index 11 and five
    // characters give "09:30". A text shorter than 12 characters gives an empty string.
    return dateTime.mid(11, 5);
}

} // namespace

// The rules select by object name, so the names, spelling included, must stay equal to those set
// in ensureBuilt.
const char *const QVMainRight::kRowStyle =
    "QLabel#lable_theme{font-size:12px;border:none;}"
    "QLabel#lable_date{font-size:12px;color:gray;}"
    "QPushButton#Btnmemu01{background-color:#FFFFFF;border:1px solid #C7C7CC;border-radius:8px;}"
    "QPushButton#Btnmemu01:disabled{color:#C7C7CC;}"
    "QPushButton#Btnks00{background-color:#00A0FF;color:#FFFFFF;border:none;border-radius:8px;}"
    "QPushButton#Btnks00:hover{background-color:#91D1F7;color:#00A0FF;}"
    "QPushButton#Btnks00:disabled{background-color:#C7C7CC;}";

QVMainRight::QVMainRight(const Record &record, QWidget *parent, const QString &me, Content content)
    : QWidget(parent), m_record(std::make_shared<Record>(record))
{
    QString user = me;
    // Only a null name makes the row look up the current user; an empty but non-null one is taken
    // as given. If the look-up throws, the error is reported and construction goes on.
    if (user.isNull()) {
        try {
            user = CMTC::currentUserText("id");
        } catch (const std::exception &error) {
            reportServiceError(error);
        }
    }
    // Both must hold: an enterprise account and the user's own reservation. The result enables the
    // buttons and decides whether members are fetched at all.
    m_mine = CMTC::isEnterpriseAccount(memberTextOr(*m_record, "accid")) && memberTextOr(*m_record, "userid") == user;
    if (content == Content::Now)
        ensureBuilt();
}

void QVMainRight::ensureBuilt()
{
    // The start button doubles as the "already built" mark, so repeated calls cost nothing and no
    // second layout is put on the widget.
    if (m_startButton)
        return;
    auto *h = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    auto *theme = new QLabel(memberTextOr(*m_record, "theme"));
    theme->setObjectName(QStringLiteral("lable_theme"));
    auto *date = new QLabel(hhmm(memberTextOr(*m_record, "starttime_tmp")) + QLatin1Char('-') +
                            hhmm(memberTextOr(*m_record, "enddate_tmp")));
    date->setObjectName(QStringLiteral("lable_date"));
    texts->addWidget(theme);
    texts->addSpacing(5);
    texts->addWidget(date);
    texts->addSpacing(8);
    h->addLayout(texts);
    h->addStretch();

    // Three dots: the button opens the row's menu.
    m_menuButton = new QPushButton(QStringLiteral("···"));
    m_menuButton->setObjectName(QStringLiteral("Btnmemu01"));
    m_menuButton->setFixedSize(24, 24);
    nameIconButton(m_menuButton, QStringLiteral("更多操作"));
    m_startButton = new QPushButton(QStringLiteral("开始"));
    m_startButton->setObjectName(QStringLiteral("Btnks00"));
    m_startButton->setFixedSize(60, 24);
    h->addWidget(m_menuButton);
    h->addWidget(m_startButton);

    m_menuButton->setEnabled(m_mine);
    m_startButton->setEnabled(m_mine);
    connect(m_menuButton, &QPushButton::clicked, this, &QVMainRight::showMenu);
    connect(m_startButton, &QPushButton::clicked, this, &QVMainRight::startMeeting);

    // A row already on screen shows its new content at once, not a frame later.
    if (isVisible()) {
        for (QWidget *child : {static_cast<QWidget *>(theme), static_cast<QWidget *>(date),
                               static_cast<QWidget *>(m_menuButton), static_cast<QWidget *>(m_startButton)})
            child->show();
    }
}

QVMainRight::~QVMainRight() = default;

QVCommonUIMenu00 *QVMainRight::menu()
{
    // The menu is handed m_menuButton, which is null until the row's content is built.
    ensureBuilt();
    if (!m_menu) {
        // Labels and actions are matched by position, so an entry must be added, moved or removed
        // in both lists. The menu is kept and reused after the first call.
        m_menu = new QVCommonUIMenu00(
            80, 30, std::nullopt, std::nullopt, m_menuButton,
            {QStringLiteral("复制邀请信息"), QStringLiteral("编辑"), QStringLiteral("删除"),
             QStringLiteral("添加到日历")},
            {[this] { copyInvitation(); }, [this] { editReservation(); }, [this] { deleteReservation(); },
             [this] { (void)calendarexport::save(this, {*m_record}, memberTextOr(*m_record, "theme")); }});
        m_menu->hide();
    }
    return m_menu;
}

bool QVMainRight::needsMembers() const
{
    // Tests for the key, not its content: a reservation whose member list is empty counts as known
    // and is not asked about again.
    return m_mine && !m_record->contains("memlist");
}

QString QVMainRight::seqid() const
{
    return memberTextOr(*m_record, "seqid");
}

void QVMainRight::setMembers(const Record &members)
{
    (*m_record)["memlist"] = members;
}

// Runs on a pool thread when MemberLookups calls it, so it must not touch widgets or a row's
// state.
QVMainRight::Record QVMainRight::fetchMembers(const QString &seqid)
{
    const EnvelopeResult members = CMTC::getreservationmembers(CMTC::reservationMembersQuery(seqid));
    if (members.status != qvresult::kSuccess) {
        reportServiceRefusal(registryPath("MTC_RESERVATIONMEMBERS_URL"), members.status);
        // Thrown so that a refusal cannot be taken for an empty member list and stored as one.
        throw ServiceAnswerError("the members of the reservation were refused");
    }
    return dataList(members.envelope);
}

void QVMainRight::showMenu()
{
    menu()->move(QCursor::pos());
    menu()->show();
}

void QVMainRight::startMeeting()
{
    // Checked before the service is asked, so no meeting is started there that the engine could
    // not join.
    if (!meetingboxes::engineReadyOrInform(this))
        return;
    try {
        const MeetingEntry entry = CMTC::startyuehuiyi(memberText(*m_record, "seqid"));
        if (entry.status != qvresult::kSuccess) {
            meetingboxes::warn(this, QStringLiteral("开启预约会议失败！"));
            return;
        }
        const Record &r = *m_record;
        const QString islisten = memberTextOr(r, "islisten", QStringLiteral("1"));
        const QString isoffmasvideo = memberTextOr(r, "isoffmasvideo", QStringLiteral("1"));
        // The two flags read in opposite directions: audio is on unless "islisten" is "0", video
        // is off unless "isoffmasvideo" is "0". A record with neither field therefore joins with
        // audio and without video.
        const bool audio = islisten != QLatin1String("0");
        const bool video = isoffmasvideo == QLatin1String("0");
        // The record's own name wins; otherwise the current user's is looked up, inside the try
        // block because that call can throw.
        const QString username =
            r.contains("username") ? memberTextOr(r, "username") : CMTC::currentUserText("username");
        // The join request goes out before the wait request, and the row closes last. On a refusal
        // or an exception before this point nothing is emitted and the row stays.
        Q_EMIT joinRequested(memberTextOr(r, "confid"), memberTextOr(r, "password"), entry.zoomuseremail,
                             entry.zoomuserpwd, username, audio, video);
        Q_EMIT waitRequested();
        close();
    } catch (const std::exception &error) {
        reportServiceError(error);
        meetingboxes::inform(this, QStringLiteral("网络请求失败!"));
    }
}

void QVMainRight::copyInvitation()
{
    // The row copies the text as the service sent it, with the meeting's
    // join link added under its number.
    QApplication::clipboard()->setText(
        joinlink::withLinkLine(memberTextOr(*m_record, "invitationtxt"), memberTextOr(*m_record, "confid")));
}

void QVMainRight::editReservation()
{
    // The members go back with the edit: without them the edit would drop them.
    if (!m_record->contains("memlist")) {
        // Fetched here on the calling thread, since the form needs the list before it opens. On
        // failure no form is shown.
        try {
            setMembers(fetchMembers(seqid()));
        } catch (const std::exception &error) {
            reportServiceError(error);
            meetingboxes::inform(this, QStringLiteral("网络连接失败，请稍后重试"));
            return;
        }
    }
    // Made without a parent, so deleting the row, for instance when the list is rebuilt, does not
    // delete an open form; Qt only drops the connection below.
    auto *form = new CReservationsMeeting;
    connect(form, &CReservationsMeeting::saved, this, &QVMainRight::refreshRequested);
    // The form gets the shared record itself rather than a copy, with the member list already in
    // it.
    form->editReservation(m_record);
    windowplacement::showCentredOn(form, this);
}

// Nothing is sent without a yes. The row closes only once the service reports success; otherwise
// it stays and the user can try again.
void QVMainRight::deleteReservation()
{
    if (!meetingboxes::askYesNo(this, QStringLiteral("是否确定删除本条预约会议")))
        return;
    if (CMTC::delyuyuehuiyi(memberTextOr(*m_record, "seqid")) == qvresult::kSuccess) {
        meetingboxes::inform(this, QStringLiteral("预约会议删除成功！"));
        close();
    } else {
        meetingboxes::inform(this, QStringLiteral("预约会议删除失败！"));
    }
}
