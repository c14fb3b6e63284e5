#include "cmdline.h"

#include "base/globalconst.h"
#include "help/help.h"

#include <getopt.h>

#include <vector>

namespace {

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {"debug", no_argument, nullptr, 'D'},
    {"devenv", no_argument, nullptr, 'd'},
    {nullptr, 0, nullptr, 0},
};

QString describeFailure(const QByteArray &arg, int unknownShort)
{
    if (arg.startsWith("--")) {
        const QByteArray name = arg.mid(2).split('=').first();
        int matches = 0;
        for (const option *o = kLongOptions; o->name; ++o) {
            if (QByteArray(o->name).startsWith(name))
                ++matches;
        }
        if (matches > 1)
            return QStringLiteral("option --%1 not a unique prefix").arg(QString::fromUtf8(name));
        return QStringLiteral("option --%1 not recognized").arg(QString::fromUtf8(name));
    }
    return QStringLiteral("option -%1 not recognized").arg(QChar(unknownShort));
}

// The options in the order given; throws ParaError when the line cannot be parsed.
std::vector<char> parseOptions(const QStringList &args)
{
    std::vector<QByteArray> storage;
    storage.push_back(QByteArrayLiteral("qvclient"));
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<char> actions;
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
            const QByteArray failing = storage.at(std::max(1, std::min(index, int(storage.size()) - 1)));
            throw ParaError(describeFailure(failing, optopt).toStdString());
        }
        actions.push_back(char(c));
    }
    return actions;
}

} // namespace

bool isConsoleCommand(const QStringList &args)
{
    if (args.isEmpty())
        return false;
    try {
        for (const char a : parseOptions(args)) {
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
    const std::vector<char> actions = parseOptions(args);
    for (const char a : actions) {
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
    return std::nullopt;
}
