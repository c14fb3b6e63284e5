#include "qvhttpdeadline.h"

#include <algorithm>

namespace {
thread_local std::optional<QvHttpDeadline::Clock::time_point> t_deadline;
} // namespace

QvHttpDeadline::QvHttpDeadline(Clock::time_point deadline) : m_previous(t_deadline)
{
    t_deadline = m_previous ? std::min(*m_previous, deadline) : deadline;
}

QvHttpDeadline::~QvHttpDeadline() { t_deadline = m_previous; }

std::optional<std::chrono::milliseconds> QvHttpDeadline::remaining()
{
    if (!t_deadline)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*t_deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}
