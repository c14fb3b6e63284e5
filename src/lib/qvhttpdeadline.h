#pragma once

#include <chrono>
#include <optional>

// While one lives, every request its thread makes ends by the deadline at the
// latest (the ordinary limits still apply); a request begun after it fails at
// once. An operation made of several requests (a sign-in and the first
// synchronisation) is bounded as a whole this way.
class QvHttpDeadline final {
public:
    using Clock = std::chrono::steady_clock;
    explicit QvHttpDeadline(Clock::time_point deadline);
    ~QvHttpDeadline();
    QvHttpDeadline(const QvHttpDeadline &) = delete;
    QvHttpDeadline &operator=(const QvHttpDeadline &) = delete;

    // The time left to this thread's innermost deadline, or nothing without one.
    [[nodiscard]] static std::optional<std::chrono::milliseconds> remaining();

    // Whether this thread's innermost deadline is reached: its time has come,
    // or a request was cut short by it (the clock may then still read a
    // moment before it). False without a deadline.
    [[nodiscard]] static bool reached();

    // Called by the HTTP client for a request that the deadline ended.
    static void noteReached();

    struct Scope {
        Clock::time_point deadline;
        bool reached = false;
    };

private:
    std::optional<Scope> m_previous;
};
