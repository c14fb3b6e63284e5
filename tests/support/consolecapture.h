#pragma once

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Keeps every console line the process writes while it lives (and passes it
// on to the handler before it), so a test can look for a product line or make
// sure no secret reached the console. Make it inside the test (initTestCase or
// later): QtTest installs its own handler when it starts and would replace one
// made earlier. One at a time.
class ConsoleCapture final
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    [[nodiscard]] QStringList lines() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_guard;
    QStringList m_lines;
};
