#pragma once

#include <optional>
#include <string>

struct PeerOptions {
    int port = 6666;            // 0: any free port
    bool echo = false;          // send every arrival back to its sender
    std::string logFile;        // append every received byte here (empty: none)
    bool exitOnStdinEof = false;
};

// Parses the command line; prints the usage or the fault and gives nothing
// when the peer should not start (exitCode tells with what code to leave).
[[nodiscard]] std::optional<PeerOptions> parsePeerOptions(int argc, char **argv, int &exitCode);

// One line of standard input as the bytes to send: "\\" stands for a
// backslash and "\xHH" for the byte HH; any other backslash stays as it is.
[[nodiscard]] std::string unescapeLine(const std::string &line);
