#pragma once

// The first paint of a window: something to do once it is done, and the
// start-up timing hook. With QV_EXIT_AFTER_FIRST_PAINT in the environment, the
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
#include <functional>
#include <utility>

namespace firstpaint {

// Calls `then` once, from the event loop, after the first paint of `window`
// (and the flush that follows it) is done.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window), m_then(std::move(then))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            QTimer::singleShot(0, qApp, std::move(m_then));
            m_then = nullptr;
            watched->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

inline void whenPainted(QWidget *window, std::function<void()> then)
{
    window->installEventFilter(new AfterFirstPaint(window, std::move(then)));
}

inline bool exitRequested() { return qEnvironmentVariableIsSet("QV_EXIT_AFTER_FIRST_PAINT"); }

// Writes the present moment to the file QV_FIRST_PAINT_FILE names, if any.
inline void noteTheMoment()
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

// Installs the hook on the window when the environment asks for it.
inline void exitAfterFirstPaint(QWidget *window, int status)
{
    if (exitRequested())
        whenPainted(window, [status] {
            noteTheMoment();
            QCoreApplication::exit(status);
        });
}

} // namespace firstpaint
