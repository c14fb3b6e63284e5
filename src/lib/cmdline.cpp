/*
 * Turns the command line into a list of option letters and an optional meeting number, then acts
 * on them. parse() reads the line with getopt_long and throws at the first failure; deal_para(),
 * isConsoleCommand() and joinNumberOf() each run it afresh and differ in what they do with the
 * result. Of these, deal_para() alone writes to the registry. getopt_long keeps its position in
 * global variables, so two parses must not run at the same time.
 */
#include "cmdline.h"

#include "base/globalconst.h"
#include "help/help.h"
#include "lib/joinlink.h"

#include <getopt.h>

#include <vector>

namespace
{

// getopt_long's value for "--join"; it has no short form.
constexpr int kJoin = 'j';

// Apart from --join, the values are the short letters, so both spellings reach the same case. The
// null entry ends the table for getopt_long and for the loop in describeFailure().
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'v'},
    {"debug", no_argument, nullptr, 'D'},        {"devenv", no_argument, nullptr, 'd'},
    {"join", required_argument, nullptr, kJoin}, {nullptr, 0, nullptr, 0},
};

struct ParsedLine {
    std::vector<char> actions;
    std::optional<QString> joinNumber;
};

QString describeFailure(const QByteArray &arg, int unknownShort)
{
    if (arg.startsWith("--")) {
        const QByteArray name = arg.mid(2).split('=').first();
        // When a known option lacks its argument, getopt_long puts that option's value in optopt;
        // for an unknown or ambiguous long name optopt is 0.
        if (unknownShort == kJoin)
            return QStringLiteral("option --join requires an argument");
        int matches = 0;
        for (const option *o = kLongOptions; o->name; ++o) {
            if (QByteArray(o->name).startsWith(name))
                ++matches;
        }
        // getopt_long accepts unique prefixes: --de fits debug and devenv and ends up here, while
        // --deb is taken as --debug.
        if (matches > 1)
            return QStringLiteral("option --%1 not a unique prefix").arg(QString::fromUtf8(name));
        return QStringLiteral("option --%1 not recognized").arg(QString::fromUtf8(name));
    }
    return QStringLiteral("option -%1 not recognized").arg(QChar(unknownShort));
}

// Refused text goes to the console: a bounded, printable copy of it.
QString quoted(const QString &text)
{
    constexpr int kShown = 64;
    QString shown = text.left(kShown);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    // A text of 70 characters comes out as its first 64, the ellipsis and the two quotes.
    if (text.size() > kShown)
        shown += QStringLiteral("…");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString numberOfJoinOption(const QString &value)
{
    if (joinlink::isMeetingNumber(value))
        return value;
    if (const auto number = joinlink::numberFromLink(value))
        return *number;
    throw JoinLinkError(QStringLiteral("--join: not a meeting number: %1 (1 to %2 digits)")
                            .arg(quoted(value))
                            .arg(joinlink::kMaxNumberLength)
                            .toStdString());
}

std::optional<QString> numberOfOperand(const QString &operand)
{
    if (!joinlink::looksLikeLink(operand))
        return std::nullopt;
    if (const auto number = joinlink::numberFromLink(operand))
        return number;
    throw JoinLinkError(QStringLiteral("not a meeting link: %1 (qvmeet:NUMBER or qvmeet://join/NUMBER, 1 to %2 digits)")
                            .arg(quoted(operand))
                            .arg(joinlink::kMaxNumberLength)
                            .toStdString());
}

ParsedLine parse(const QStringList &args)
{
    std::vector<QByteArray> storage;
    storage.push_back(QByteArrayLiteral("qvclient"));
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    // getopt_long wants writable, null-terminated strings. argv and optarg point into storage,
    // which must stay unchanged until the loop ends.
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    ParsedLine line;
    optind = 0; // make glibc start afresh on every call
    opterr = 0; // we report failures ourselves
    for (;;) {
        const int current = optind == 0 ? 1 : optind;
        const int c = getopt_long(int(storage.size()), argv.data(), "+hvdD", kLongOptions, nullptr);
        if (c == -1)
            break;
        if (c == '?') {
            // optind has moved past the failing argument unless it was a short option cluster.
            const int index = (optind > current || optind >= int(storage.size())) ? optind - 1 : optind;
            // For "-xv" as the only argument optind is still 1, the cluster itself; for "-x" it
            // has moved to 2, and 2 - 1 gives 1 again. The bounds keep the program name at 0 out
            // of the message.
            const QByteArray failing = storage.at(std::max(1, std::min(index, int(storage.size()) - 1)));
            throw ParaError(describeFailure(failing, optopt).toStdString());
        }
        if (c == kJoin)
            line.joinNumber = numberOfJoinOption(QString::fromLocal8Bit(optarg));
        else
            line.actions.push_back(char(c));
    }
    // Operands were ignored; a join link as the first one is what the desktop
    // passes for a link the user opened.
    if (optind < int(storage.size())) {
        // storage has the program name in front, so optind is one ahead of args: for "-d
        // qvmeet:123" optind is 2 and the link is args.at(1). A link here replaces a number given
        // by --join.
        if (const auto number = numberOfOperand(args.at(optind - 1)))
            line.joinNumber = number;
    }
    return line;
}

} // namespace

bool isConsoleCommand(const QStringList &args)
{
    if (args.isEmpty())
        return false;
    try {
        for (const char a : parse(args).actions) {
            if (a == 'h' || a == 'v')
                return true;
        }
    } catch (const ParaError &) {
        return true;
    }
    return false;
}

std::optional<int> deal_para(const QStringList &args, std::ostream &out)
{
    if (args.isEmpty())
        return std::nullopt;

    // Parse everything before acting on anything.
    const ParsedLine line = parse(args);
    // The first help or version ends the run: "-d -h" sets DEV_ENV and prints the help, "-h -d"
    // leaves DEV_ENV alone. In both cases a join number is not stored.
    for (const char a : line.actions) {
        switch (a) {
        case 'h':
            show_usage(out);
            return 0;
        case 'v':
            show_version(out);
            return 0;
        case 'D':
            globalconst().set(QStringLiteral("DEBUG_MODE"), true);
            break;
        case 'd':
            globalconst().set(QStringLiteral("DEV_ENV"), true);
            break;
        }
    }
    if (line.joinNumber)
        globalconst().set(QStringLiteral("JOIN_MEETING_NUMBER"), *line.joinNumber);
    return std::nullopt;
}

std::optional<QString> joinNumberOf(const QStringList &args)
{
    if (args.isEmpty())
        return std::nullopt;
    return parse(args).joinNumber;
}
