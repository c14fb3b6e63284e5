#pragma once

// Start-up timing: with QV_EXIT_AFTER_FIRST_PAINT in the environment, the
// program quits with `status` once `window` has been painted for the first
// time; with QV_FIRST_PAINT_FILE too, it first writes the moment that paint
// was done (CLOCK_MONOTONIC, in nanoseconds) to that file, so that the time
// the program takes to end is not counted. Without them nothing is
// installed and nothing changes. Header-only so
// that the bare window program of the start-up benchmark uses the very same
// hook without linking anything of the client.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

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
            QTimer::singleShot(0, qApp, [status] {
                noteTheMoment();
                QCoreApplication::exit(status);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void noteTheMoment()
    {
        const QByteArray path = qgetenv("QV_FIRST_PAINT_FILE");
        if (path.isEmpty())
            return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (FILE *f = std::fopen(path.constData(), "w")) {
            std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(f);
        }
    }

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
