#pragma once

#include <QStringList>

#include <optional>
#include <ostream>
#include <stdexcept>

// A command line that cannot be parsed.
class ParaError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Handles the arguments after the program name: options are parsed as a whole
// first (getopt_long, "+hvdD"), then acted on in the order given. Returns the
// exit status when an option ends the program (help, version); throws ParaError
// when the line cannot be parsed.
[[nodiscard]] std::optional<int> deal_para(const QStringList &args, std::ostream &out);

// Whether the command line makes a console command: help or version, or a line
// that cannot be parsed. Such a start ends before any window, and so must any
// failure on its way there: it prints and ends, it never waits in a box.
[[nodiscard]] bool isConsoleCommand(const QStringList &args);
