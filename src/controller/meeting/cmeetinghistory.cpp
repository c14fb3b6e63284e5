/*
 * Fetches the log of past meetings and lists it by date in the shared meeting list window. open()
 * is the usual way in: it makes the request and creates a window only for a successful answer. The
 * constructor turns the answer into tree rows, and rowClicked() then fills the detail pane from
 * the record kept with the clicked row.
 */
#include "cmeetinghistory.h"

#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/meetingboxes.h"
#include "lib/jsonwriter.h"
#include "view/windowplacement.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace meetinglist;

namespace {

// The values are matched to the members of Look by position, so a reordering there has to be
// repeated here.
Look historyLook()
{
    QFont dateFont(QStringLiteral("微软雅黑"));
    dateFont.setPixelSize(16);
    return Look{QStringLiteral("会议历史"),
                QStringLiteral("我主持的会议"),
                false,
                false,
                true,
                dateFont,
                QStringLiteral(" | 已结束"),
                QStringLiteral("font-family:'微软雅黑';font-size:14px;font-weight:bold;"),
                QStringLiteral("font-size:14px;"),
                QStringLiteral("font-family:'微软雅黑';font-size:8px;")};
}

} // namespace

CMeetingHistory *CMeetingHistory::open(QWidget *parent)
{
    const EnvelopeResult answer = CMTC::getconflogs();
    if (answer.envelope.is_null() || answer.status != qvresult::kSuccess) {
        // A null envelope means there was no answer to read, any other status that the service
        // refused. The two are reported differently, but the user sees the same message.
        if (answer.envelope.is_null())
            reportServiceFailure(QStringLiteral("the meeting history could not be read"));
        else
            reportServiceRefusal(registryPath("MTC_CONFLOGS_URL"), answer.status);
        meetingboxes::inform(parent, QStringLiteral("会议查询失败，请稍后重试"));
        return nullptr;
    }
    auto *window = new CMeetingHistory(answer.envelope, parent);
    windowplacement::showCentredOn(window, parent);
    return window;
}

CMeetingHistory::CMeetingHistory(const nlohmann::ordered_json &answer, QWidget *parent)
    : CMeetingListWindow(historyLook(), parent)
{
    m_deleteButton->hide();
    // These two have nothing to do in the history; they only follow the
    // visibility rule of the clicked meetings.
    m_startButton->setEnabled(false);
    m_editButton->setEnabled(false);
    try {
        // Checked again because the constructor is public and may be given an answer that did not
        // pass through open().
        if (resultCode(answer) != qvresult::kSuccess)
            return;
        for (const ServiceJson &group : dataList(answer)) {
            QTreeWidgetItem *date = addDate(memberText(group, "date"));
            for (const ServiceJson &record : group.at("list")) {
                // Each row gets its own copy of the record, as the answer need not outlive this
                // constructor.
                auto shared = std::make_shared<Record>(record);
                // In "yyyy-MM-dd HH:mm:ss" the time starts at position 11, so five characters from
                // there give "HH:mm". A missing time leaves its side of the dash empty.
                const QString time = QStringLiteral("时间：") + memberTextOr(record, "starttime").mid(11, 5) +
                                     QLatin1Char('-') + memberTextOr(record, "endtime").mid(11, 5);
                addRow(date, shared, time);
            }
        }
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    // Also reached after an exception, so rows added before the error are still laid out.
    applyDateExpansion();
}

void CMeetingHistory::rowClicked(QVListView *row)
{
    const Record &r = *row->record();
    fillPane(row, QStringLiteral("开始时间：") + memberTextOr(r, "starttime") + QStringLiteral("中国，北京"));
    QString me;
    try {
        me = CMTC::currentUserText("id");
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    if (!CMTC::isEnterpriseAccount(memberTextOr(r, "accid")) || memberTextOr(r, "createuid") == me)
        m_actionsHidden = true;
    // The flag is not reset between clicks: after one row has set it, a later row that would not
    // set it still finds both buttons hidden.
    m_startButton->setVisible(!m_actionsHidden);
    m_editButton->setVisible(!m_actionsHidden);
}
