/*
 * Turns the command line into an Options value, or into an error text when it cannot be used.
 * getopt_long walks the arguments and a switch stores each value; rules that involve several
 * options are checked only after the loop, so options may come in any order. Numeric values go
 * through numberIn, which enforces their range. The usage text is a separate literal that has to
 * be kept in step with the option table and the defaults in Options by hand.
 */
#include "options.h"

#include <getopt.h>

#include <cstdlib>

// The defaults quoted here (port 0, code 123456, 120 seconds) repeat the initialisers in Options,
// so change both together.
const char *usageText()
{
    return "Usage: qvdevserver --db PATH [options]\n"
           "\n"
           "Local development service of the client: serves the service resources the\n"
           "client calls, backed by a SQLite store, on 127.0.0.1 only.\n"
           "\n"
           "  --db PATH            SQLite store; created and seeded with the demo account\n"
           "                       on first start\n"
           "  --port N             port to listen on (0, the default, picks a free one);\n"
           "                       once listening, one line \"PORT <n>\" is printed\n"
           "  --https              serve HTTPS instead of HTTP (needs --cert and --key)\n"
           "  --cert FILE          server certificate (PEM, chain allowed)\n"
           "  --key FILE           server private key (PEM)\n"
           "  --min-cversion X     sign-ins with a lower client version get 702510\n"
           "                       (versions compare by dotted numeric parts)\n"
           "  --randomcode CODE    the one-time sign-in code every code request \"sends\"\n"
           "                       (default 123456)\n"
           "  --exit-on-stdin-eof  stop when standard input closes (test harnesses)\n"
           "  --large-account      add the large account (telephone 13900000000, password\n"
           "                       demo1234) with 5,000 friends, 500 groups of 500, an\n"
           "                       enterprise of 50,000 members, 2,000 external contacts and\n"
           "                       10,000 settings, unless the store holds it already\n"
           "  --touch-large-account  change 1% of the large account's records at start\n"
           "  --large-folder       add the folder \"大量文件\" of 10,000 entries (100 folders,\n"
           "                       9,900 files) to the demo drive, unless it is there\n"
           "  --empty-meeting-timeout S  close an open meeting nobody entered in the\n"
           "                       meeting engine after S seconds (default 120)\n"
           "  -h, --help           this text\n"
           "\n"
           "Demo account: telephone 13800000000, password demo1234.\n"
           "Callers are identified by the sessionid cookie; a request without a cookie\n"
           "may name its user in the userid header instead (development only).\n"
           "Test hooks live under /_dev/ (request log, faults, records); see service.h.\n";
}

namespace {

// A whole number from `low` to `high` written alone, or nothing.
std::optional<int> numberIn(const char *text, long low, long high)
{
    // strtol leaves `end` at the first character it did not use. "80x" stops at the x and is
    // refused by *end; an empty text leaves end == text. A number too big for long comes back as
    // the largest long, which the range test refuses.
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || end == text || value < low || value > high)
        return std::nullopt;
    // The cast loses nothing as long as callers pass bounds that fit an int, as 65535 and 86400
    // do.
    return static_cast<int>(value);
}

} // namespace

// Returns at the first problem, with `error` set. When `help` is set the returned options may be
// incomplete, even without a database path, so the caller must look at `help` before using them.
std::optional<Options> parseOptions(int argc, char **argv, bool *help, std::string *error)
{
    // These codes are what getopt_long returns for the long options. They start at 1 and stay
    // small, clear of 'h' and of the '?' that reports a bad option.
    enum { kDb = 1, kPort, kHttps, kCert, kKey, kMinCversion, kRandomCode, kStdin, kLarge, kTouch, kLargeFolder, kEmptyMeeting };
    static const option longOptions[] = {
        {"db", required_argument, nullptr, kDb},
        {"port", required_argument, nullptr, kPort},
        {"https", no_argument, nullptr, kHttps},
        {"cert", required_argument, nullptr, kCert},
        {"key", required_argument, nullptr, kKey},
        {"min-cversion", required_argument, nullptr, kMinCversion},
        {"randomcode", required_argument, nullptr, kRandomCode},
        {"exit-on-stdin-eof", no_argument, nullptr, kStdin},
        {"large-account", no_argument, nullptr, kLarge},
        {"touch-large-account", no_argument, nullptr, kTouch},
        {"large-folder", no_argument, nullptr, kLargeFolder},
        {"empty-meeting-timeout", required_argument, nullptr, kEmptyMeeting},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    Options o;
    *help = false;
    // getopt keeps its position in a global; resetting it lets a second call start again at the
    // first argument.
    optind = 1;
    int c;
    while ((c = getopt_long(argc, argv, "h", longOptions, nullptr)) != -1) {
        switch (c) {
        case kDb: o.dbPath = optarg; break;
        case kPort: {
            // Port 0 is valid and means that a free port is picked, so the range starts there.
            const auto port = numberIn(optarg, 0, 65535);
            if (!port) {
                *error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            o.port = *port;
            break;
        }
        case kHttps: o.https = true; break;
        case kCert: o.certFile = optarg; break;
        case kKey: o.keyFile = optarg; break;
        case kMinCversion: o.minCversion = optarg; break;
        case kRandomCode: o.randomCode = optarg; break;
        case kStdin: o.exitOnStdinEof = true; break;
        case kLarge: o.largeAccount = true; break;
        case kTouch: o.touchLargeAccount = true; break;
        case kLargeFolder: o.largeFolder = true; break;
        case kEmptyMeeting: {
            const auto seconds = numberIn(optarg, 0, 86400);
            if (!seconds) {
                *error = "--empty-meeting-timeout needs a number of seconds from 0 to 86400";
                return std::nullopt;
            }
            o.emptyMeetingTimeout = *seconds;
            break;
        }
        // Leaves at once, before the checks below, so --help works without --db.
        case 'h': *help = true; return o;
        // Reached for an unknown option and also for one that lacks its required value.
        default: *error = "unknown option"; return std::nullopt;
        }
    }
    // Whatever is left after the options is a stray word, such as a path written without --db.
    if (optind < argc) {
        *error = std::string("unexpected argument: ") + argv[optind];
        return std::nullopt;
    }
    // An explicitly empty --db value is refused like a missing one.
    if (o.dbPath.empty()) {
        *error = "--db PATH is required";
        return std::nullopt;
    }
    // Only this combination is checked: a certificate or key given without --https is accepted and
    // stored.
    if (o.https && (o.certFile.empty() || o.keyFile.empty())) {
        *error = "--https needs --cert FILE and --key FILE";
        return std::nullopt;
    }
    return o;
}
