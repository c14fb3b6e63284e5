// Synchronisation of the large account: the first synchronisation and an
// incremental one after 1% of the records changed, against a baseline that
// fetches the same answers, parses them with simdjson and bulk-inserts them
// in one transaction with prepared statements, measured in the same run.
#include "baselinesync.h"
#include "benchmemory.h"

#include "base/globalconst.h"
#include "controller/basicdata/interface/versionedsync.h"
#include "lib/qvhttp.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include "devserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Generating the large account happens before the service prints its port.
constexpr int kGenerationTimeoutMs = 10 * 60 * 1000;

const SyncCollection *const kCollections[] = {
    &contactsync::kFriends, &contactsync::kGroups,     &contactsync::kGroupMembers,       &contactsync::kOrgs,
    &contactsync::kOrgMembers, &contactsync::kOrgMemberExternals, &contactsync::kUsersets,
};

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

struct Phase {
    double seconds = 0;
    qint64 records = 0;
    qint64 largest = 0;
    qint64 peak = 0;
    qint64 before = 0;
};

void printPhase(const char *name, const Phase &p)
{
    std::printf("%-22s %8.3f s  %8lld rows  %10.0f rows/s  peak %7.1f MB (start %6.1f MB, +%6.1f MB)\n", name,
                p.seconds, static_cast<long long>(p.records), p.seconds > 0 ? double(p.records) / p.seconds : 0.0,
                mb(p.peak), mb(p.before), mb(p.peak - p.before));
}

void setService(const QString &base)
{
    globalconst().set("DEV_ENV", true);
    globalconst().set("QV_DEV_SERVER", base);
}

template <typename F> Phase measure(F &&body)
{
    Phase p;
    resetPeak();
    p.before = currentMemory();
    QElapsedTimer timer;
    timer.start();
    body(p);
    p.seconds = double(timer.nsecsElapsed()) / 1e9;
    p.peak = peakMemory();
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The synchronisation's console lines are for developers, not for these figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir dir;
    const QString store = dir.filePath("service.db");
    std::printf("Generating the large account (not measured) ...\n");
    std::fflush(stdout);
    DevServer server;
    DevServer::Options options;
    options.storePath = store;
    options.startTimeoutMs = kGenerationTimeoutMs;
    options.extraArguments = QStringList{"--large-account"};
    if (!server.start(options)) {
        std::fprintf(stderr, "bench_sync: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    globalconst().resetToBuiltins();
    setService(server.baseUrl());
    globalconst().set("PLATFORM_CODE", "QV");
    globalconst().set("CURRENT_USER_USERID", "20001");
    globalconst().set("DB_QVUDATA", dir.filePath("u%s/qvudata.db"));
    init_db_user();
    for (const SyncCollection *c : kCollections)
        set_userkv(c->kvKey, 0);

    // Warm the service's store once so neither measured run pays for it.
    for (const SyncCollection *c : kCollections)
        (void)CQvHttp::get(contactsync::requestPath(*c, 0));

    const Phase baseline = measure([&](Phase &p) {
        for (const SyncCollection *c : kCollections) {
            const BaselineResult r = baselineSync(dir.filePath("baseline.db"), *c);
            p.records += r.records;
            p.largest = std::max<qint64>(p.largest, r.bytes);
        }
    });
    bool ok = true;
    const Phase first = measure([&](Phase &p) {
        for (const SyncCollection *c : kCollections) {
            const contactsync::Outcome o = contactsync::run(*c);
            ok = ok && o.ok;
            p.records += o.records;
            p.largest = std::max<qint64>(p.largest, o.bytes);
        }
    });

    server.stop();
    std::printf("Changing 1%% of the records (not measured) ...\n");
    std::fflush(stdout);
    options.extraArguments = QStringList{"--touch-large-account"};
    if (!server.start(options)) {
        std::fprintf(stderr, "bench_sync: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    setService(server.baseUrl());
    QStringList perCollection;
    const Phase incremental = measure([&](Phase &p) {
        for (const SyncCollection *c : kCollections) {
            QElapsedTimer one;
            one.start();
            const contactsync::Outcome o = contactsync::run(*c);
            perCollection << QStringLiteral("%1 %2 ms (%3 rows)")
                                 .arg(c->table().name())
                                 .arg(one.nsecsElapsed() / 1e6, 0, 'f', 1)
                                 .arg(o.records);
            ok = ok && o.ok;
            p.records += o.records;
            p.largest = std::max<qint64>(p.largest, o.bytes);
        }
    });
    server.stop();

    std::printf("\nContacts synchronisation of the large account (7 collections)\n");
    printPhase("baseline (simdjson+bulk)", baseline);
    printPhase("first synchronisation", first);
    printPhase("incremental (1% changed)", incremental);
    std::printf("  incremental by table: %s\n", qPrintable(perCollection.join(", ")));
    const double ratio = first.seconds / baseline.seconds;
    const qint64 limit = 3 * first.largest + 50LL * 1024 * 1024;
    std::printf("\nlargest answer %.1f MB\n", mb(first.largest));
    std::printf("first / baseline      %.2f   (target <= 1.50)  %s\n", ratio, ratio <= 1.5 ? "ok" : "MISSED");
    std::printf("incremental           %.3f s (target < 0.5 s)  %s\n", incremental.seconds,
                incremental.seconds < 0.5 ? "ok" : "MISSED");
    std::printf("peak memory, first    %.1f MB (target < 3 x largest answer + 50 MB = %.1f MB)  %s\n", mb(first.peak),
                mb(limit), first.peak < limit ? "ok" : "MISSED");
    if (!ok)
        std::printf("a synchronisation reported a failure (see above)\n");
    return ok ? 0 : 1;
}
