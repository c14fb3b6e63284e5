#pragma once

#include <QString>

class QWidget;

// The message boxes of the meeting windows, all titled "提醒". They are modal
// and run their own loop, so a test answers them through
// QApplication::activeModalWidget().
namespace meetingboxes {

void inform(QWidget *parent, const QString &text);
void warn(QWidget *parent, const QString &text);
// Yes and No, Yes preselected; true for Yes.
[[nodiscard]] bool askYesNo(QWidget *parent, const QString &text);

// Whether the meeting engine can take a join. When it cannot, says why in a
// box and gives false: a meeting must not be asked of the service (and left
// open there) for an engine that cannot enter it.
[[nodiscard]] bool engineReadyOrInform(QWidget *parent);
// The text shown when the engine cannot take a join.
[[nodiscard]] QString engineNotReadyText();

// The window flags of the meeting's small top-level windows: a title bar with
// minimize and close buttons, staying on top of other windows.
void makeTopLevel(QWidget *window);

// The widget fills its background with white.
void paintWhite(QWidget *widget);

} // namespace meetingboxes
