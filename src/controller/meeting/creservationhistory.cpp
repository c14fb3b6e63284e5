/*
 * Lists the user's upcoming reservations by date and lets him start, edit or delete the selected
 * one. The constructor loads the rows; rowClicked() stores the clicked row in m_current, fills the
 * pane and decides which buttons appear. The three actions work on m_current and do nothing while
 * it is null. Starting a meeting emits joinRequested and then waitRequested before the window
 * closes, and a successful deletion takes the row out and resets m_current.
 */
#include "creservationhistory.h"

#include "controller/meeting/creservationsmeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingboxes.h"
#include "controller/meeting/timezones.h"
#include "lib/jsonwriter.h"
#include "view/windowplacement.h"

#include <QDateTime>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QTreeWidget>

using namespace meetinglist;

namespace {

// The values are matched to the members of Look by position, so their order has to follow its
// declaration.
Look scheduleLook()
{
    QFont dateFont;
    dateFont.setPointSize(12);
    return Look{QStringLiteral("会议日程"),
                QStringLiteral("我主持的"),
                true,
                true,
                false,
                dateFont,
                QStringLiteral(" | 未开始"),
                QStringLiteral("font-size:24px;"),
                QStringLiteral("font-size:12pt;"),
                QStringLiteral("font-size:12pt;")};
}

// Local start of a reservation from its timestamp, and its end after
// `duration` minutes, both "yyyy-MM-dd HH:mm:ss"; empty when not known.
std::pair<QString, QString> localSpan(const Record &record)
{
    // A reservation starting at 09:30 local time with 90 minutes gives 09:30:00 and 11:00:00 of
    // that day. Without a start both texts are empty, without a duration only the end is.
    const std::optional<qint64> seconds = CMTC::reservationStart(record);
    if (!seconds)
        return {};
    const QDateTime start = QDateTime::fromSecsSinceEpoch(*seconds);
    const std::optional<qint64> minutes = CMTC::reservationMinutes(record);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return {start.toString(format), minutes ? start.addSecs(*minutes * 60).toString(format) : QString()};
}

// The invitation's start line names China's time, so it shows the instant in
// China's zone whatever the computer's own.
QString chinaStart(const Record &record)
{
    const std::optional<qint64> seconds = CMTC::reservationStart(record);
    if (!seconds)
        return QString();
    // Relies on the first entry of timeZoneRows() carrying China's zone id in nameEN; putting
    // another row first would shift each start line shown in the pane.
    const QDateTime start =
        QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone(timeZoneRows().front().nameEN.toLatin1()));
    return start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

CReservationHistory::CReservationHistory(QWidget *parent) : CMeetingListWindow(scheduleLook(), parent)
{
    m_startButton->setObjectName(QStringLiteral("Btn00"));
    m_startButton->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn00));
    for (QPushButton *b : {m_copyButton, m_editButton, m_deleteButton, m_roomButton}) {
        b->setObjectName(QStringLiteral("Btnedit"));
        // Appends to the style the button already has, whereas the start button above gets its
        // style replaced.
        b->setStyleSheet(b->styleSheet() + QString::fromUtf8(fMeetInterface::strStyleSheet));
    }
    connect(m_startButton, &QPushButton::clicked, this, &CReservationHistory::startMeeting);
    connect(m_editButton, &QPushButton::clicked, this, &CReservationHistory::editReservation);
    connect(m_deleteButton, &QPushButton::clicked, this, &CReservationHistory::deleteReservation);
    loadReservations();
}

// Each failure before the loop returns with an empty tree. An error inside the loop is reported
// instead, and rows added up to then stay.
void CReservationHistory::loadReservations()
{
    const std::optional<QString> query = guarded([] { return CMTC::ownReservationsQuery(); });
    if (!query)
        return;
    const auto answer = CMTC::getorderconflogs(*query);
    if (!answer) {
        reportServiceFailure(QStringLiteral("the reservations could not be read"));
        meetingboxes::inform(this, QStringLiteral("请求失败，请稍后重试！"));
        return;
    }
    if (answer->status != qvresult::kSuccess) {
        meetingboxes::inform(this, QStringLiteral("请求失败，请稍后重试！"));
        return;
    }
    try {
        for (const ServiceJson &group : answer->groups) {
            QTreeWidgetItem *date = addDate(memberText(group, "date"));
            // at() throws when a group has no "list", which ends the loading at that group rather
            // than skipping it.
            for (const ServiceJson &record : group.at("list")) {
                auto shared = std::make_shared<Record>(record);
                const auto [start, end] = localSpan(*shared);
                // Position 11 is where the time begins in the text from localSpan(), so the row
                // reads like "时间：09:30-11:00". An unknown end leaves nothing after the dash.
                addRow(date, shared,
                       QStringLiteral("时间：") + start.mid(11, 5) + QLatin1Char('-') + end.mid(11, 5));
            }
        }
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    applyDateExpansion();
}

// The pane shows the start in China's time while the tree row shows local time. On a computer set
// to UTC, a row marked 01:00 reads 09:00 here.
void CReservationHistory::rowClicked(QVListView *row)
{
    m_current = row;
    const Record &r = *row->record();
    QString start;
    try {
        start = chinaStart(r);
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    fillPane(row, QStringLiteral("开始时间：") + start + QStringLiteral("中国，北京"));

    // Stays false if a look-up throws, so in doubt the buttons are hidden. All three conditions
    // must hold: the record uses the user's own meeting number, belongs to his id and is charged
    // to an enterprise account.
    bool mine = false;
    try {
        mine = memberTextOr(r, "confid") == CMTC::currentUserText("meetingid") &&
               memberTextOr(r, "userid") == CMTC::currentUserText("id") &&
               CMTC::isEnterpriseAccount(memberTextOr(r, "accid"));
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    m_startButton->setVisible(mine);
    m_editButton->setVisible(mine);
    m_deleteButton->setVisible(mine);
}

void CReservationHistory::startMeeting()
{
    // The engine is checked before the service is told to start the meeting, so none is started
    // that this computer could not enter.
    if (!m_current || !meetingboxes::engineReadyOrInform(this))
        return;
    try {
        const Record &r = *m_current->record();
        const MeetingEntry entry = CMTC::startyuehuiyi(memberText(r, "seqid"));
        if (entry.status != qvresult::kSuccess) {
            meetingboxes::inform(this, QStringLiteral("开启预约会议失败！"));
            return;
        }
        // The two settings are read in opposite senses: "0" makes the first flag false but the
        // second true. When both fields are missing the default "1" gives true and false.
        const QString islisten = memberTextOr(r, "islisten", QStringLiteral("1"));
        const QString isoffmasvideo = memberTextOr(r, "isoffmasvideo", QStringLiteral("1"));
        const QString username =
            r.contains("username") ? memberTextOr(r, "username") : CMTC::currentUserText("username");
        Q_EMIT joinRequested(memberTextOr(r, "confid"), memberTextOr(r, "password"), entry.zoomuseremail,
                             entry.zoomuserpwd, username, islisten != QLatin1String("0"),
                             isoffmasvideo == QLatin1String("0"));
        Q_EMIT waitRequested();
        // Reached only after a successful start; a refusal or an exception leaves the window open
        // for another try.
        close();
    } catch (const std::exception &error) {
        reportServiceError(error);
        meetingboxes::inform(this, QStringLiteral("网络请求失败!"));
    }
}

void CReservationHistory::editReservation()
{
    if (!m_current)
        return;
    // The form saves into the row's own record, so the row shows the saved
    // values when it is clicked again.
    auto *form = new CReservationsMeeting;
    form->editReservation(m_current->record());
    windowplacement::showCentredOn(form, this);
}

void CReservationHistory::deleteReservation()
{
    if (!m_current)
        return;
    if (!meetingboxes::askYesNo(this, QStringLiteral("是否确定删除本条预约会议")))
        return;
    // The service deletes first, and the tree is touched only after it reports success, so a
    // failed request leaves the row in place.
    if (CMTC::delyuyuehuiyi(memberTextOr(*m_current->record(), "seqid")) != qvresult::kSuccess) {
        meetingboxes::inform(this, QStringLiteral("预约会议删除失败！"));
        return;
    }
    meetingboxes::inform(this, QStringLiteral("预约会议删除成功！"));
    // Date items stay even when their last row goes.
    for (QTreeWidgetItem *item : m_tree->selectedItems()) {
        if (item->parent())
            delete item;
    }
    // Until another row is clicked, start, edit and delete now return at once instead of using the
    // removed row.
    m_current = nullptr;
    // No row stays highlighted without its pane.
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);
    showPane(false);
}
