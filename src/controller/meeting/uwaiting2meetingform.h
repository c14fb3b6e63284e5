#pragma once

#include <QWidget>

class CBusyIndicator;

// "正在进入会议,请稍后......": a busy animation shown between a join request
// and the engine's answer. It has no behaviour of its own: the meetings form
// closes it when the engine reports that the user is in and hides it while
// the user waits for the host. Deletes itself when closed.
class uWaiting2meetingForm final : public QWidget
{
    Q_OBJECT

public:
    explicit uWaiting2meetingForm(QWidget *parent = nullptr);

    [[nodiscard]] CBusyIndicator *busyIndicator() const { return m_busy; }

private:
    CBusyIndicator *m_busy = nullptr;
};
