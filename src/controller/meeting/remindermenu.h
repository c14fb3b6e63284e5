#pragma once

#include <QString>

#include <optional>

class QPoint;
class QWidget;

// The choices of "会议提醒" (不提醒, 5, 10 or 15 分钟 before a meeting) as a
// pop-up menu with the stored one checked; a choice is stored in the system
// key-value table at once.
namespace remindermenu
{

[[nodiscard]] QString labelOf(int minutes);
// The chosen minutes, or nothing when the menu was dismissed.
[[nodiscard]] std::optional<int> choose(QWidget *parent, const QPoint &at);

} // namespace remindermenu
