// Start of the client with a remembered session to the first paint of its
// main window, offscreen, for the demo account and for the large account with
// nothing to synchronise, paired against a bare Qt Widgets window program.
// Both end at their first paint (QV_EXIT_AFTER_FIRST_PAINT), and the time
// counted ends with that paint (QV_FIRST_PAINT_FILE). Each figure is a
// whole fresh process: one warm-up pair, then eleven counted pairs, the two
// programs alternating; medians, ranges and the pairwise ratios are printed,
// with the peak resident memory of each run (it ends at the first paint).
// After the runs the stored contacts rows are checked against the service.
//
// QV_BENCH_CLIENT names another client binary to measure (the staged one by
// default); it runs in a temporary installation folder whose resources/ is
// the staged one.
#include "largeaccount.h"
#include "spread.h"

#include "base/globalconst.h"
#include "model/initdb.h"

#include "devserver.h"
#include "rememberedsignin.h"
#include "tempinstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <ctime>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace
{

constexpr int kPairs = 11;
constexpr int kRunTimeoutMs = 5 * 60 * 1000;

struct Run {
    double ms = 0;
    double rssMb = 0;
    int status = -1;
};

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Starts the program in `dir` with the hook on, output thrown away, and waits
// for it. The time counted ends when the first paint was done (the hook writes
// that moment to a file); the program's own ending afterwards is not counted.
std::optional<Run> timeProcess(const QString &program, const QString &dir)
{
    const QByteArray path = QFile::encodeName(program);
    const QString momentFile = QDir(dir).filePath(QStringLiteral("first-paint.txt"));
    QFile::remove(momentFile);
    qputenv("QV_FIRST_PAINT_FILE", QFile::encodeName(momentFile));
    char *const argv[] = {const_cast<char *>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    QDir::setCurrent(dir);
    QElapsedTimer timer;
    timer.start();
    const long long started = monotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    QDir::setCurrent(QFile::decodeName(previous));
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s\n", path.constData());
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (timer.elapsed() > kRunTimeoutMs) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "bench_startup: %s did not reach its first paint\n", path.constData());
            return std::nullopt;
        }
        QThread::usleep(200);
    }
    Run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile moment(momentFile);
    bool ok = false;
    const long long painted = moment.open(QIODevice::ReadOnly) ? moment.readAll().trimmed().toLongLong(&ok) : 0;
    if (!ok || painted < started) {
        if (run.status == 0)
            std::fprintf(stderr, "bench_startup: %s did not note its first paint\n", path.constData());
        run.status = run.status == 0 ? -1 : run.status;
        return run;
    }
    run.ms = double(painted - started) / 1e6;
    run.rssMb = double(usage.ru_maxrss) / 1024.0;
    return run;
}

bool storedRowsAgree(const TempInstallation &installation, const QString &baseUrl, const QString &userId)
{
    globalconst().resetToBuiltins();
    largeaccount::useService(baseUrl, userId);
    globalconst().set("DB_QVUDATA", installation.filePath(QStringLiteral("data/u%s/qvudata.db")));
    init_db_user();
    const QStringList differences = largeaccount::storedRowsDifferences();
    globalconst().remove(QStringLiteral("SESSION_QVUDATA"));
    for (const QString &d : differences)
        std::printf("  STORED ROWS WRONG: %s\n", qPrintable(d));
    return differences.isEmpty();
}

// One account: priming start (the first synchronisation, not counted), a
// warm-up pair, then the counted pairs. False when a run failed.
bool measureAccount(const char *title, DevServer &server, const QString &utel, const QString &userId,
                    const QString &client, const QString &bare)
{
    TempInstallation installation;
    const QString resources = QStringLiteral(QV_BENCH_STAGE_DIR "/resources");
    if (!installation.isValid() || !installation.writeConfig(TempInstallation::devConfig(server.baseUrl())) ||
        !QFile::link(resources, installation.filePath(QStringLiteral("resources")))) {
        std::printf("%s: the installation folder cannot be made\n", title);
        return false;
    }
    globalconst().resetToBuiltins();
    largeaccount::useService(server.baseUrl(), userId);
    if (!rememberSignIn(installation.path(), utel)) {
        std::printf("%s: signing in failed\n", title);
        return false;
    }
    const QString bareDir = installation.filePath(QStringLiteral("config"));
    const std::optional<Run> priming = timeProcess(client, installation.path());
    if (!priming || priming->status != 0) {
        std::printf("%s: the client did not open its main window (status %d)\n", title, priming ? priming->status : -1);
        return false;
    }
    std::vector<double> clientMs, bareMs, ratios, clientRss, bareRss;
    for (int pair = 0; pair <= kPairs; ++pair) {
        std::optional<Run> a, b;
        if (pair % 2 == 0) {
            a = timeProcess(client, installation.path());
            b = timeProcess(bare, bareDir);
        } else {
            b = timeProcess(bare, bareDir);
            a = timeProcess(client, installation.path());
        }
        if (!a || !b || a->status != 0 || b->status != 0) {
            std::printf("%s: a run failed (client status %d, bare window status %d)\n", title, a ? a->status : -1,
                        b ? b->status : -1);
            return false;
        }
        if (pair == 0)
            continue; // warm-up
        clientMs.push_back(a->ms);
        bareMs.push_back(b->ms);
        ratios.push_back(a->ms / b->ms);
        clientRss.push_back(a->rssMb);
        bareRss.push_back(b->rssMb);
    }
    const auto row = [](const char *name, const Spread &s, const char *unit) {
        std::printf("  %-34s median %8.1f %-3s range %8.1f – %8.1f\n", name, s.median, unit, s.low, s.high);
    };
    std::printf("%s\n", title);
    row("client to main window's first paint", spread(clientMs), "ms");
    row("bare window to first paint", spread(bareMs), "ms");
    const Spread ratio = spread(ratios);
    std::printf("  %-34s median %8.2f     range %8.2f – %8.2f\n", "client / bare window (pairwise)", ratio.median,
                ratio.low, ratio.high);
    row("client peak resident memory", spread(clientRss), "MB");
    row("bare window peak resident memory", spread(bareRss), "MB");
    const bool agree = storedRowsAgree(installation, server.baseUrl(), userId);
    if (agree)
        std::printf("  stored rows agree with the service (rows per table, version keys)\n");
    std::fflush(stdout);
    return agree;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QString fromEnvironment = qEnvironmentVariable("QV_BENCH_CLIENT");
    const QString client = fromEnvironment.isEmpty() ? QStringLiteral(QV_BENCH_STAGE_DIR "/qvclient")
                                                     : QFileInfo(fromEnvironment).absoluteFilePath();
    const QString bare = QStringLiteral(QV_BENCH_BARE_WINDOW);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QV_EXIT_AFTER_FIRST_PAINT", "1");
    std::printf("Start to first paint, offscreen, remembered session; client %s\n", qPrintable(client));
    std::printf("%d counted pairs after one warm-up pair, each run a fresh process\n\n", kPairs);
    std::fflush(stdout);

    bool ok = true;
    {
        DevServer demo;
        if (!demo.start()) {
            std::fprintf(stderr, "bench_startup: %s\n", qPrintable(demo.errorString()));
            return 1;
        }
        ok = measureAccount("demo account", demo, QString::fromLatin1(DevServer::kDemoUtel),
                            QString::fromLatin1(DevServer::kDemoUserId), client, bare) &&
             ok;
    }
    {
        DevServer large;
        if (!largeaccount::start(large))
            return 1;
        ok = measureAccount("large account, nothing to synchronise", large, QString::fromLatin1(largeaccount::kUtel),
                            QString::fromLatin1(largeaccount::kUserId), client, bare) &&
             ok;
    }
    std::printf("\ntargets: client / bare window <= 2 (demo), <= 2.5 (large account), medians of the pairs\n");
    if (!ok)
        std::printf("FAILED: a run failed or the stored rows are wrong (see above)\n");
    return ok ? 0 : 1;
}
