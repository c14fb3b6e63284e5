/*
 * Runs a thread that hands timed events to a client callback. startMeeting and endCurrentMeeting
 * queue events under m_mutex and wake the thread; run delivers the earliest one due through fire
 * and, when a control file is named, polls it for lines that applyControl turns into further
 * events. The lock is released around file reading, the end hook and the callback, so client code
 * can call back into the worker. stop discards what is still queued and joins the thread, unless
 * it is called on that thread.
 */
#include "engineworker.h"

#include "enginelog.h"
#include "enginescript.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace standin {

namespace {

constexpr auto kControlPollInterval = std::chrono::milliseconds(20);

void copyText(char (&buffer)[ZADUZI_TEXT_SIZE], const std::string& text)
{
    // Text that is too long is cut one byte short of the buffer, so the last zero stays as
    // terminator.
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer - 1));
}

// A client that kept the pointers instead of copying the texts now reads this.
void wipeText(char (&buffer)[ZADUZI_TEXT_SIZE])
{
    std::memset(buffer, 'X', sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
}

// A missing file counts as empty, so one created later is read from its first byte.
long long fileSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : size;
}

} // namespace

EngineWorker::EngineWorker(ZaduziCallback callback, std::string controlPath, EndedHook onEnded)
    : m_callback(callback), m_onEnded(std::move(onEnded)), m_controlPath(std::move(controlPath))
{
    // Commands left over from an earlier run are not meant for this one.
    if (!m_controlPath.empty())
        m_controlOffset = fileSize(m_controlPath);
    // Started last: the thread uses the control path and offset without the lock.
    m_thread = std::thread(&EngineWorker::run, this);
}

EngineWorker::~EngineWorker()
{
    stop();
    // Only when the process exits from inside the callback: the thread cannot join itself.
    if (m_thread.joinable())
        m_thread.detach();
}

// Replaces whatever was queued, so events left from the previous meeting do not reach the client;
// returns how many were dropped.
std::size_t EngineWorker::startMeeting(const std::string& meetingId,
                                       const std::vector<EngineEvent>& events)
{
    // One start time for the whole list: delays of 100 and 500 fire 100 and 500 ms from now, not
    // 500 ms after each other.
    const Clock::time_point now = Clock::now();
    std::size_t dropped = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        dropped = m_pending.size();
        m_pending.clear();
        m_meetingId = meetingId;
        m_inMeeting = true;
        for (const EngineEvent& event : events)
            schedule(event, now);
    }
    m_wake.notify_one();
    return dropped;
}

bool EngineWorker::endCurrentMeeting()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_inMeeting || m_stopping)
            return false;
        // Goes through the queue so that the callback runs on the engine thread, not the caller's.
        // Events already queued for later stay there and still fire after this one.
        schedule({"102", "", m_meetingId, 0}, Clock::now());
    }
    m_wake.notify_one();
    return true;
}

std::size_t EngineWorker::stop()
{
    std::size_t dropped = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped = m_pending.size();
        m_pending.clear();
    }
    m_wake.notify_one();
    // Once the join returns, no callback is running or will run. Called from inside the callback,
    // stop skips the join, and the loop ends after the callback returns.
    if (m_thread.joinable() && !isEngineThread())
        m_thread.join();
    return dropped;
}

bool EngineWorker::isEngineThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void EngineWorker::schedule(const EngineEvent& event, Clock::time_point from)
{
    m_pending.emplace(from + std::chrono::milliseconds(event.delayMs), event);
}

void EngineWorker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (!m_controlPath.empty()) {
            // File access is slow, so other threads are not kept waiting for the lock meanwhile.
            lock.unlock();
            const std::vector<std::string> lines = readControlLines();
            lock.lock();
            for (const std::string& line : lines)
                applyControl(line);
            // stop may have come while the lock was free; without this check, a command just read
            // could still fire.
            if (m_stopping)
                break;
        }

        const Clock::time_point now = Clock::now();
        if (!m_pending.empty() && m_pending.begin()->first <= now) {
            const EngineEvent event = m_pending.begin()->second;
            m_pending.erase(m_pending.begin());
            fire(lock, event);
            // Back to the top without waiting, as the next event may be due already.
            continue;
        }

        if (!m_controlPath.empty()) {
            // An event due in 5 ms ends the wait after 5 ms, one due in 500 ms leaves the 20 ms
            // poll in charge. Waking early does no harm, since the loop checks everything again.
            Clock::time_point wakeAt = now + kControlPollInterval;
            if (!m_pending.empty() && m_pending.begin()->first < wakeAt)
                wakeAt = m_pending.begin()->first;
            m_wake.wait_until(lock, wakeAt);
        } else if (!m_pending.empty()) {
            m_wake.wait_until(lock, m_pending.begin()->first);
        } else {
            m_wake.wait(lock);
        }
    }
}

// Entered and left with the lock held, though it is released in between.
void EngineWorker::fire(std::unique_lock<std::mutex>& lock, const EngineEvent& event)
{
    // A "102" that carries another meeting's id is still delivered but does not end the current
    // meeting.
    const bool ends = event.code == "102" && m_inMeeting && event.meetingId == m_meetingId;
    if (ends)
        m_inMeeting = false;
    if (ends && m_onEnded) {
        // The hook runs before the client hears of the end; if stop is called during it, the
        // callback is skipped.
        lock.unlock();
        m_onEnded(event.meetingId);
        lock.lock();
        if (m_stopping)
            return;
    }

    copyText(m_code, event.code);
    copyText(m_hostFlag, event.hostFlag);
    copyText(m_meeting, event.meetingId);
    writeLog("event code=" + quoted(m_code) + " host=" + quoted(m_hostFlag)
             + " meeting=" + quoted(m_meeting));

    lock.unlock();
    m_callback(m_code, m_hostFlag, m_meeting);
    wipeText(m_code);
    wipeText(m_hostFlag);
    wipeText(m_meeting);
    lock.lock();
}

std::vector<std::string> EngineWorker::readControlLines()
{
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(m_controlPath.c_str(), "rb");
    if (!file)
        return lines;

    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    // Compared with the offset of the last read, so a file that has shrunk is read again from its
    // start.
    if (size < m_controlOffset)
        m_controlOffset = 0; // replaced or truncated: a new set of commands
    if (size > m_controlOffset) {
        std::string data(static_cast<std::size_t>(size - m_controlOffset), '\0');
        std::fseek(file, static_cast<long>(m_controlOffset), SEEK_SET);
        data.resize(std::fread(&data[0], 1, data.size(), file));

        // Only complete lines: the writer may be half-way through the last one.
        std::size_t start = 0;
        for (std::size_t end = data.find('\n'); end != std::string::npos;
             end = data.find('\n', start)) {
            lines.push_back(data.substr(start, end - start));
            start = end + 1;
        }
        // Moves past the last newline only. From offset 10, reading "end\n10" gives the line "end"
        // and offset 14, so the unfinished "10" is read again on the next poll.
        m_controlOffset += static_cast<long long>(start);
    }
    std::fclose(file);
    return lines;
}

// Called with the lock held, as it reads the meeting state and adds to the queue.
void EngineWorker::applyControl(const std::string& line)
{
    if (line.find_first_not_of(" \t\r") == std::string::npos)
        return;
    const std::string logged = "control " + quoted(line.c_str());
    const std::optional<ScriptEvent> command = parseCommand(line);
    if (!command) {
        writeLog(logged + " ignored: not a command");
        return;
    }
    if (!m_inMeeting) {
        writeLog(logged + " ignored: no current meeting");
        return;
    }
    writeLog(logged);
    // The command applies to the meeting current now, its delay counts from now, and an absent
    // host flag is passed on as empty text.
    schedule({command->code, command->hostFlag.value_or(std::string()), m_meetingId,
              command->delayMs},
             Clock::now());
}

} // namespace standin
