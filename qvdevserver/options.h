#pragma once

#include <optional>
#include <string>

struct Options
{
    std::string dbPath;
    int port = 0;
    bool https = false;
    std::string certFile;
    std::string keyFile;
    std::string minCversion; // empty: every client version may sign in
    std::string randomCode = "123456";
    bool exitOnStdinEof = false;
    bool largeAccount = false;      // generate the large account (once per store)
    bool touchLargeAccount = false; // change 1% of the large account's records
    bool largeFolder = false;       // the demo drive's folder of 10,000 entries (once per store)
    // An open meeting nobody has entered in the engine (no start notice) is
    // closed after this many seconds.
    int emptyMeetingTimeout = 120;
};

[[nodiscard]] const char *usageText();

// Parses the command line. Returns nothing and sets `error` when it is
// unusable; sets `help` when --help was asked for.
[[nodiscard]] std::optional<Options> parseOptions(int argc, char **argv, bool *help, std::string *error);
