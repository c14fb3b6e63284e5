#pragma once

#include <QString>

#include <stdexcept>
#include <string>
#include <utility>

// What kind of failure an error stands for, so that a box or a toast can say
// something a user can act on (userfailure.h) while the console keeps the
// developer's text (what()).
enum class FailureKind {
    Other,         // nothing more is known: the user can only try again
    Transport,     // the service was not reached, a time limit passed, the connection dropped
    InvalidAnswer, // the answer is not JSON, or lacks what the caller relies on
    HttpStatus,    // the service answered with an HTTP error status (detail: the status)
    Refused,       // the service answered with a result code other than 0 (detail: the code)
    LocalRefusal,  // the client would not send the request (a value it cannot carry)
    Cancelled,     // the user (or the client on the user's behalf) stopped it
};

// Base of the errors that know their kind. The detail is the HTTP status or
// the result code, as digits; empty for the other kinds.
class ClassifiedError : public std::runtime_error
{
public:
    ClassifiedError(FailureKind kind, const std::string &what, QString detail = {})
        : std::runtime_error(what), m_kind(kind), m_detail(std::move(detail))
    {
    }

    [[nodiscard]] FailureKind kind() const { return m_kind; }
    [[nodiscard]] const QString &detail() const { return m_detail; }

private:
    FailureKind m_kind;
    QString m_detail;
};
