#pragma once

#include <QDateTime>
#include <QElapsedTimer>

// A clock for the reminder and notice tests: set to a fixed moment, it runs on
// from there with real time (so that a timer set by it comes due), or stands
// still when told to.
class TestClock final
{
public:
    void set(const QDateTime &moment, bool running = true)
    {
        m_base = moment.toUTC();
        m_running = running;
        m_since.restart();
    }
    [[nodiscard]] QDateTime now() const { return m_running ? m_base.addMSecs(m_since.elapsed()) : m_base; }
    [[nodiscard]] auto function() const
    {
        return [this] { return now(); };
    }

private:
    QDateTime m_base = QDateTime::currentDateTimeUtc();
    QElapsedTimer m_since;
    bool m_running = true;
};
