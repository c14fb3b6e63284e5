/*
 * Shows a small meeting window from calls that may come from any thread. show, hide and destroy
 * only post work to the application's event loop, where the single window is created on first use,
 * updated, hidden or deleted. The leave action travels with show into the window, and the button
 * and the title bar both end in the same one-time call of it. Leaving does not hide the window; a
 * later hide does.
 */
#include "enginewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace standin {
namespace enginewindow {

namespace {

// Closing the window by its title bar leaves the meeting too.
class MeetingWindow final : public QWidget
{
public:
    MeetingWindow() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("standin_meeting"));
        setWindowTitle(QStringLiteral("视频会议"));
        // Without this, the window would count when Qt decides whether the last window has closed
        // and the application should quit.
        setAttribute(Qt::WA_QuitOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        m_number = addLabel(layout, "standin_number");
        m_user = addLabel(layout, "standin_user");
        m_host = addLabel(layout, "standin_host");
        m_leave = new QPushButton(QStringLiteral("离开会议"), this);
        m_leave->setObjectName(QStringLiteral("standin_leave"));
        m_leave->setStyleSheet(QStringLiteral("QPushButton{background-color:#FF3B30;color:#FFFFFF;border:none;"
                                              "border-radius:6px;padding:6px 16px;}"));
        layout->addWidget(m_leave, 0, Qt::AlignHCenter);
        QObject::connect(m_leave, &QPushButton::clicked, this, [this] { leave(); });
        setFixedSize(260, 160);
    }

    // Each call installs a new leave action, so a reused window can be left again in its next
    // meeting.
    void setMeeting(const QString& number, const QString& user, bool host, std::function<void()> leaveAction)
    {
        m_number->setText(QStringLiteral("会议号：") + number);
        m_user->setText(QStringLiteral("用户：") + user);
        m_host->setText(host ? QStringLiteral("主持人：是") : QStringLiteral("主持人：否"));
        m_leaveAction = std::move(leaveAction);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        leave();
        event->ignore(); // hidden when the meeting's end arrives
    }

private:
    QLabel* addLabel(QVBoxLayout* layout, const char* name)
    {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
        return label;
    }

    void leave()
    {
        // Empty before the first meeting and after the user has left: closing the window then does
        // nothing.
        if (!m_leaveAction)
            return;
        // Once: a second click before the end arrives changes nothing.
        const std::function<void()> action = std::move(m_leaveAction);
        // A moved-from std::function has an unspecified state, so it is cleared explicitly, and
        // before the call, in case the action leads back here.
        m_leaveAction = nullptr;
        action();
    }

    QLabel* m_number = nullptr;
    QLabel* m_user = nullptr;
    QLabel* m_host = nullptr;
    QPushButton* m_leave = nullptr;
    std::function<void()> m_leaveAction;
};

// Touched on the GUI thread only.
QPointer<MeetingWindow> g_window;

// Queued even when the caller is on the GUI thread: the call returns before the work is done, and
// work posted from one thread runs in the order posted. Without an application object the work is
// dropped.
template <typename F> void onGuiThread(F&& f)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

// "0" wins over everything; "1" overrides only the platform check, since a widget cannot exist
// without a QApplication.
bool isWanted()
{
    const char* forced = std::getenv("QV_ENGINE_WINDOW");
    if (forced && std::strcmp(forced, "0") == 0)
        return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    if (forced && std::strcmp(forced, "1") == 0)
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}

// The texts are converted to QStrings here and captured by value, because the caller's strings may
// be gone when the posted work runs.
void show(const std::string& meetingId, const std::string& userName, bool host, std::function<void()> leave)
{
    const QString number = QString::fromStdString(meetingId);
    // The client may hand the name over in GBK: show what decodes, never fail.
    const QString user = QString::fromUtf8(userName.c_str());
    onGuiThread([number, user, host, leave = std::move(leave)]() mutable {
        if (!g_window)
            g_window = new MeetingWindow;
        g_window->setMeeting(number, user, host, std::move(leave));
        g_window->show();
        g_window->raise();
    });
}

void hide()
{
    onGuiThread([] {
        if (g_window)
            g_window->hide();
    });
}

void destroy()
{
    // The pointer is read when the work runs, not when it is posted. Deleting the window resets
    // the QPointer, so a later show makes a new one, and deleting null does nothing.
    onGuiThread([] { delete g_window.data(); });
}

} // namespace enginewindow
} // namespace standin
