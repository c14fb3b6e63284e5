#include "qvhttpdeadline.h"

#include <algorithm>

namespace {
thread_local std::optional<QvHttpDeadline::Scope> t_scope;
} // namespace

QvHttpDeadline::QvHttpDeadline(Clock::time_point deadline) : m_previous(t_scope)
{
    // An outer deadline that comes first still bounds, and may already be reached.
    if (m_previous && m_previous->deadline <= deadline)
        t_scope = m_previous;
    else
        t_scope = Scope{deadline, false};
}

QvHttpDeadline::~QvHttpDeadline()
{
    // A request ended by the outer deadline reached it for the outer scope too.
    if (m_previous && t_scope && t_scope->reached && t_scope->deadline == m_previous->deadline)
        m_previous->reached = true;
    t_scope = m_previous;
}

std::optional<std::chrono::milliseconds> QvHttpDeadline::remaining()
{
    if (!t_scope)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t_scope->deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

bool QvHttpDeadline::reached()
{
    return t_scope && (t_scope->reached || Clock::now() >= t_scope->deadline);
}

void QvHttpDeadline::noteReached()
{
    if (t_scope)
        t_scope->reached = true;
}
