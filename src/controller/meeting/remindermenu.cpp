/*
 * Pops up the reminder choices, waits for the user and stores the pick before returning it, so a
 * caller that gets a number knows it is already saved.
 */
#include "controller/meeting/remindermenu.h"

#include "controller/meeting/interface/meetingreminders.h"
#include "controller/meeting/meetingboxes.h"

#include <QActionGroup>
#include <QMenu>

#include <exception>

namespace remindermenu
{

QString labelOf(int minutes)
{
    return minutes == 0 ? QStringLiteral("不提醒") : QStringLiteral("%1分钟").arg(minutes);
}

std::optional<int> choose(QWidget *parent, const QPoint &at)
{
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("reminderMenu"));
    menu.setTitle(QStringLiteral("会议提醒"));
    menu.addSection(QStringLiteral("会议提醒"));
    auto *group = new QActionGroup(&menu);
    // If the stored value is none of the listed choices, no entry is checked.
    const int stored = MeetingReminders::storedLead();
    for (int minutes : MeetingReminders::kLeadChoices) {
        QAction *action = menu.addAction(labelOf(minutes));
        action->setCheckable(true);
        action->setChecked(minutes == stored);
        action->setData(minutes);
        group->addAction(action);
    }
    const QAction *chosen = menu.exec(at);
    if (!chosen)
        return std::nullopt;
    // The minutes come from the action's data, not its label, so labels can change freely.
    const int minutes = chosen->data().toInt();
    try {
        MeetingReminders::storeLead(minutes);
    } catch (const std::exception &error) {
        // A failed save returns nothing, just like a dismissed menu, so callers do not act on a
        // value that was not kept.
        reportServiceError(error);
        meetingboxes::warn(parent, QStringLiteral("设置保存失败"));
        return std::nullopt;
    }
    return minutes;
}

} // namespace remindermenu
