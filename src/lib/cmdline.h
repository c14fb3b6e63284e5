#pragma once

#include <QStringList>

#include <optional>
#include <ostream>
#include <stdexcept>

// A command line that cannot be parsed.
class ParaError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A join link or "--join" number that is not a meeting number. Start-up tells
// the user too: links mostly come from the desktop, where no console is seen.
class JoinLinkError final : public ParaError
{
public:
    using ParaError::ParaError;
};

// Handles the arguments after the program name: options are parsed as a whole
// first (getopt_long, "+hvdD", and the long option "--join NUMBER"), then acted
// on in the order given. The first argument that is not an option ends the
// options; when it is a join link ("qvmeet:NUMBER", "qvmeet://join/NUMBER")
// its number is the one to join, anything after it is ignored. The number to
// join goes to the registry as JOIN_MEETING_NUMBER. Returns the exit status
// when an option ends the program (help, version); throws ParaError when the
// line cannot be parsed, JoinLinkError when the number or link is refused.
[[nodiscard]] std::optional<int> deal_para(const QStringList &args, std::ostream &out);

// Whether the command line makes a console command: help or version, or a line
// that cannot be parsed. Such a start ends before any window, and so must any
// failure on its way there: it prints and ends, it never waits in a box.
[[nodiscard]] bool isConsoleCommand(const QStringList &args);

// The meeting number a command line asks to join, parsed as deal_para does but
// without acting on anything: for command lines handed over by a later start.
// Throws like deal_para.
[[nodiscard]] std::optional<QString> joinNumberOf(const QStringList &args);
