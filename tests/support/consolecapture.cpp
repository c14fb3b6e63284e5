/*
 * Installs a Qt message handler that stores each text and hands it on. The handler is a plain
 * function pointer, so it finds its object through g_current.
 */
#include "consolecapture.h"

namespace
{

ConsoleCapture *g_current = nullptr;

} // namespace

ConsoleCapture::ConsoleCapture()
{
    Q_ASSERT(!g_current);
    g_current = this;
    m_previous = qInstallMessageHandler(&ConsoleCapture::handler);
}

ConsoleCapture::~ConsoleCapture()
{
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

QStringList ConsoleCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_guard);
    return m_lines;
}

void ConsoleCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_lines.clear();
}

void ConsoleCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    ConsoleCapture *self = g_current;
    if (!self)
        return;
    {
        // The lock ends before the older handler runs, so that handler may call lines() or clear()
        // without a deadlock.
        std::lock_guard<std::mutex> lock(self->m_guard);
        self->m_lines.append(text);
    }
    if (self->m_previous)
        self->m_previous(type, context, text);
}
