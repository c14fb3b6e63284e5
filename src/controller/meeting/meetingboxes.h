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

// The window flags of the meeting's small top-level windows: a title bar with
// minimize and close buttons, staying on top of other windows.
void makeTopLevel(QWidget *window);

} // namespace meetingboxes
