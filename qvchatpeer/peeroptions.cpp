/*
 * Turns the command line into PeerOptions and decodes the escapes in lines to be sent. Parsing
 * stops at the first fault or at the help option and gives no options, with the exit code set to 2
 * for a fault and 0 for help. On success the exit code is left as the caller set it.
 */
#include "peeroptions.h"

#include "lib/hexdigit.h"

#include <cstdio>
#include <cstdlib>
#include <getopt.h>

namespace {

void usage(FILE *out)
{
    std::fputs("usage: qvchatpeer [options]\n"
               "  --port N             listen on 127.0.0.1:N (default 6666); 0 picks a free port.\n"
               "                       Once listening, one line \"PORT <n>\" is printed\n"
               "  --echo               send every arrival back to its sender unchanged\n"
               "  --log FILE           append every received byte, raw, to FILE\n"
               "  --exit-on-stdin-eof  stop when standard input closes (test harnesses)\n"
               "Each line read on standard input is sent to every connected client without\n"
               "its line end; \\xHH stands for the byte HH and \\\\ for a backslash.\n",
               out);
}

} // namespace

std::optional<PeerOptions> parsePeerOptions(int argc, char **argv, int &exitCode)
{
    enum { kPort = 1, kEcho, kLog, kStdin, kHelp };
    static const option longOptions[] = {
        {"port", required_argument, nullptr, kPort},
        {"echo", no_argument, nullptr, kEcho},
        {"log", required_argument, nullptr, kLog},
        {"exit-on-stdin-eof", no_argument, nullptr, kStdin},
        {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0},
    };
    PeerOptions options;
    // getopt keeps its position in this global, so it is set back to let the function parse from
    // the start on every call.
    optind = 1;
    int c;
    while ((c = getopt_long(argc, argv, "", longOptions, nullptr)) != -1) {
        switch (c) {
        case kPort: {
            char *end = nullptr;
            const long port = std::strtol(optarg, &end, 10);
            // strtol alone would accept an empty text or "80x". The value must be non-empty, used
            // up to its end and within 0 to 65535.
            if (*optarg == '\0' || *end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "qvchatpeer: not a port: %s\n", optarg);
                exitCode = 2;
                return std::nullopt;
            }
            options.port = int(port);
            break;
        }
        case kEcho:
            options.echo = true;
            break;
        case kLog:
            options.logFile = optarg;
            break;
        case kStdin:
            options.exitOnStdinEof = true;
            break;
        case kHelp:
            usage(stdout);
            exitCode = 0;
            return std::nullopt;
        default:
            usage(stderr);
            exitCode = 2;
            return std::nullopt;
        }
    }
    // Arguments left after the options are refused, as the peer takes none.
    if (optind < argc) {
        usage(stderr);
        exitCode = 2;
        return std::nullopt;
    }
    return options;
}

std::string unescapeLine(const std::string &line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            if (line[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            // Both digits must lie within the line. For a\x41 the backslash is at 1 and the length
            // is 5, so 1 + 3 = 4 still fits; 4 * 16 + 1 = 65 gives the letter A.
            if (line[i + 1] == 'x' && i + 3 < line.size()) {
                const int hi = hexValue(line[i + 2]);
                const int lo = hexValue(line[i + 3]);
                if (hi >= 0 && lo >= 0) {
                    out += char(hi * 16 + lo);
                    i += 3;
                    continue;
                }
            }
        }
        // Ordinary characters and incomplete or invalid escapes end up here and are copied one by
        // one, so \x4 or \q goes out unchanged.
        out += line[i];
    }
    return out;
}
