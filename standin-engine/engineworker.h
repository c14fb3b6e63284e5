#pragma once

#include "zaduzi.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// An event ready to fire: every text already fits a callback buffer.
struct EngineEvent
{
    std::string code;
    std::string hostFlag;
    std::string meetingId;
    long delayMs = 0;
};

// The engine's own thread: fires the events of the current meeting when they are
// due and polls the control file. The callback is always made without the lock
// held, so a callback that calls back into the engine cannot deadlock it.
class EngineWorker final
{
public:
    // Called on the engine's thread, without the lock, when "102" ends the
    // current meeting, before the client's callback hears of it.
    using EndedHook = std::function<void(const std::string& meetingId)>;

    EngineWorker(ZaduziCallback callback, std::string controlPath, EndedHook onEnded = {});
    ~EngineWorker();
    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;

    // Makes meetingId the current meeting and schedules its events, dropping
    // whatever was still pending. Returns how many events were dropped.
    std::size_t startMeeting(const std::string& meetingId, const std::vector<EngineEvent>& events);

    // Ends the current meeting as the control file's "end" does: "102" at once.
    // Returns false when no meeting is on.
    bool endCurrentMeeting();

    // Stops and joins the thread; no callback follows. Returns the dropped count.
    std::size_t stop();

    [[nodiscard]] bool isEngineThread() const;

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void fire(std::unique_lock<std::mutex>& lock, const EngineEvent& event);
    [[nodiscard]] std::vector<std::string> readControlLines();
    void applyControl(const std::string& line);
    void schedule(const EngineEvent& event, Clock::time_point from);

    ZaduziCallback m_callback;
    EndedHook m_onEnded;
    std::string m_controlPath;
    long long m_controlOffset = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, EngineEvent> m_pending; // equal times keep their order
    std::string m_meetingId;
    bool m_inMeeting = false;
    bool m_stopping = false;

    // Handed to the callback and wiped when it returns.
    char m_code[ZADUZI_TEXT_SIZE] = {};
    char m_hostFlag[ZADUZI_TEXT_SIZE] = {};
    char m_meeting[ZADUZI_TEXT_SIZE] = {};

    std::thread m_thread;
};

} // namespace standin
