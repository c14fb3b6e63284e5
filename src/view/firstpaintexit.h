#pragma once

// Start-up timing: with QV_EXIT_AFTER_FIRST_PAINT in the environment, the
// program quits with `status` once `window` has been painted for the first
// time. Without it nothing is installed and nothing changes. Header-only so
// that the bare window program of the start-up benchmark uses the very same
// hook without linking anything of the client.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace firstpaint {

inline bool exitRequested() { return qEnvironmentVariableIsSet("QV_EXIT_AFTER_FIRST_PAINT"); }

class ExitFilter final : public QObject {
public:
    ExitFilter(QWidget *window, int status)
        : QObject(window), m_status(status)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Leaves once this paint (and the flush that follows it) is done.
            const int status = m_status;
            QTimer::singleShot(0, qApp, [status] { QCoreApplication::exit(status); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_status;
    bool m_seen = false;
};

// Installs the hook on the window when the environment asks for it.
inline void exitAfterFirstPaint(QWidget *window, int status)
{
    if (exitRequested())
        window->installEventFilter(new ExitFilter(window, status));
}

} // namespace firstpaint
