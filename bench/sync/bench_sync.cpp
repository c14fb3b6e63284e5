// Synchronisation of the large account: the first synchronisation against a
// baseline that fetches the same answers, parses them with simdjson and
// bulk-inserts them in one transaction with prepared statements, and an
// incremental synchronisation after 1% of the records changed.
//
// Every measured run is a fresh process (this program started with --run)
// with its own database, whose tables are made before the clock starts.
// Product and baseline alternate, one warm-up pair first, then five counted
// pairs; medians and ranges are printed. After the first and the incremental
// synchronisation the stored rows are checked against the service, and the
// benchmark fails when they differ.
#include "baselinesync.h"
#include "benchmemory.h"
#include "largeaccount.h"
#include "spread.h"

#include "base/globalconst.h"
#include "controller/basicdata/interface/versionedsync.h"
#include "lib/qvhttp.h"
#include "model/basicdata/basicdataschema.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include "devserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kPairs = 5;
// Ten minutes, 600000 ms, for one child to finish.
constexpr int kChildTimeoutMs = 10 * 60 * 1000;

double mb(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// One measured run, as the child reports it on its last line.
struct Figures {
    double seconds = 0;
    qint64 records = 0;
    qint64 largest = 0;
    qint64 peak = 0;
};

// The %s stays in the string as a placeholder for the user. copyUserDatabase spells out the same
// u<id>/qvudata.db layout by hand, so the two must change together.
QString userDbPattern(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("u%s/qvudata.db"));
}

// The pattern is set first, so that init_db_user runs with the given directory. Both the measured
// child and the checking parent come through here.
void openUserDatabase(const QString &dir)
{
    globalconst().set("DB_QVUDATA", userDbPattern(dir));
    init_db_user();
}

// ---------------------------------------------------------------- child

int runChild(const QString &mode, const QString &baseUrl, const QString &dir)
{
    // A child inherits none of the parent's settings in memory, so it sets up the constants and
    // the service address itself from its arguments.
    globalconst().resetToBuiltins();
    largeaccount::useService(baseUrl, QString::fromLatin1(largeaccount::kUserId));
    const auto &collections = contactsync::collectionsInOrder();
    Figures f;
    bool ok = true;
    QElapsedTimer timer;
    // Called once the tables exist. The peak is reset before the timer starts, so neither figure
    // includes the preparation and the reset itself is not timed.
    const auto start = [&] {
        resetPeak();
        timer.start();
    };
    if (mode == QLatin1String("baseline")) {
        DbSession session(QDir(dir).filePath(QStringLiteral("baseline.db")));
        session.run([&](SQLite::Database &db) {
            for (const QString &ddl : basicdataSchema())
                db.exec(ddl.toStdString());
            start();
            for (const SyncCollection *c : collections) {
                const BaselineResult r = baselineSync(db, *c);
                f.records += r.records;
                f.largest = std::max<qint64>(f.largest, r.bytes);
            }
        });
    } else {
        openUserDatabase(dir);
        // Only a first run puts the version keys to 0, the same version the baseline asks for in
        // its request. An incremental run keeps the keys that came with the copied database.
        if (mode == QLatin1String("first")) {
            for (const SyncCollection *c : collections)
                set_userkv(QString::fromLatin1(c->kvKey), 0);
        }
        start();
        for (const SyncCollection *c : collections) {
            const contactsync::Outcome o = contactsync::run(*c);
            // The run comes before the test of ok, so the remaining collections are still
            // synchronised after one has failed; the failure shows in the last figure and in the
            // exit code.
            ok = ok && o.ok;
            f.records += o.records;
            // Keeps the largest single answer, not the sum: answers of 10, 40 and 25 MB give 40
            // MB. The parent derives its memory limit from this.
            f.largest = std::max<qint64>(f.largest, o.bytes);
        }
    }
    // Read after the branch has closed, so the end of the baseline's database session counts in
    // its time.
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    f.peak = peakMemory();
    // spawn parses this line by position: the word FIGURES, seconds, records, largest answer, peak
    // and the ok flag, six parts separated by single spaces. A change here needs the same change
    // there.
    std::printf("FIGURES %.6f %lld %lld %lld %d\n", f.seconds, static_cast<long long>(f.records),
                static_cast<long long>(f.largest), static_cast<long long>(f.peak), ok ? 1 : 0);
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------- parent

std::optional<Figures> spawn(const QString &mode, const QString &baseUrl, const QString &dir)
{
    // Runs this same program as a child and reads its figures from standard output. Errors go
    // straight to the parent's standard error, so they cannot mix with the figures. Nothing is
    // returned when the child times out, crashes, reports a failure or prints no figures.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), mode, baseUrl, dir});
    if (!child.waitForFinished(kChildTimeoutMs) || child.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "bench_sync: the %s run did not finish\n", qPrintable(mode));
        // After a timeout the child is still running. It is killed and waited for before the
        // QProcess object is destroyed.
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // Other output of the child is passed over, so the figures need not stand on the first
        // line.
        if (!line.startsWith("FIGURES "))
            continue;
        const QList<QByteArray> v = line.split(' ');
        // The ok flag and the exit code must both report success. A line such as "FIGURES 1.5 200
        // 4096 8192 0" has six parts but ends in 0, so it is refused.
        if (v.size() != 6 || v[5] != "1" || child.exitCode() != 0)
            break;
        return Figures{v[1].toDouble(), v[2].toLongLong(), v[3].toLongLong(), v[4].toLongLong()};
    }
    std::fprintf(stderr, "bench_sync: the %s run failed (status %d)\n", qPrintable(mode), child.exitCode());
    return std::nullopt;
}

// The scale turns stored units into printed ones: a peak in bytes is multiplied by 1/(1024*1024),
// so 104857600 prints as 100.000 MB.
void printSpread(const char *name, const Spread &s, const char *unit, double scale = 1.0)
{
    std::printf("%-30s median %9.3f %s  range %9.3f – %9.3f\n", name, s.median * scale, unit, s.low * scale,
                s.high * scale);
}

// Opens the user database in `dir` in this process and compares it with the service.
bool storedRowsAgree(const char *when, const QString &dir)
{
    // This runs in the parent, after the child that wrote the database has ended, so the check
    // reads what was really stored and not what the child held in memory.
    openUserDatabase(dir);
    const QStringList differences = largeaccount::storedRowsDifferences();
    // The session entry is removed before the result is looked at, so it is gone on both return
    // paths. The parent calls this function for two different directories in turn.
    globalconst().remove(QStringLiteral("SESSION_QVUDATA"));
    if (differences.isEmpty()) {
        std::printf("stored rows after the %s agree with the service (rows per table, version keys)\n", when);
        return true;
    }
    std::printf("STORED ROWS WRONG after the %s:\n", when);
    for (const QString &d : differences)
        std::printf("  %s\n", qPrintable(d));
    return false;
}

// Copies the main file and, if there is one, the write-ahead log, because committed rows can still
// be only in the log. SQLite rebuilds the shared-memory file from the log, so that one is not
// copied. QFile::copy does not overwrite, which is why the target must be a fresh directory.
bool copyUserDatabase(const QString &from, const QString &to)
{
    const QString sub = QStringLiteral("u%1").arg(QLatin1String(largeaccount::kUserId));
    QDir(to).mkpath(sub);
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        const QString source = QDir(from).filePath(sub + QStringLiteral("/qvudata.db") + suffix);
        if (QFile::exists(source) &&
            !QFile::copy(source, QDir(to).filePath(sub + QStringLiteral("/qvudata.db") + suffix)))
            return false;
    }
    return true;
}

// Runs the first synchronisations, checks their result, restarts the service with changed records
// and then runs the incremental ones. The flag ok carries a failure through the phases: later work
// is skipped, but the figures gathered so far are still printed. A service that does not start
// ends the function at once with 1.
int runParent()
{
    std::printf("Starting the service with the large account (generated once per store, not measured) ...\n");
    // Starting the service can take long, so the message is pushed out even when standard output
    // is a pipe or a file.
    std::fflush(stdout);
    DevServer server;
    if (!largeaccount::start(server))
        return 1;
    globalconst().resetToBuiltins();
    largeaccount::useService(server.baseUrl(), QString::fromLatin1(largeaccount::kUserId));
    // Warm the service's store once so no measured run pays for it.
    for (const SyncCollection *c : contactsync::collectionsInOrder())
        (void)CQvHttp::get(contactsync::requestPath(*c, 0));

    QTemporaryDir work;
    int serial = 0;
    // Directories are numbered through all phases. Six pairs use 1 to 12, so the first incremental
    // run gets 13. The temporary directory removes whatever is left when the function returns.
    const auto freshDir = [&] {
        const QString dir = work.filePath(QString::number(++serial));
        QDir().mkpath(dir);
        return dir;
    };

    // First synchronisation: baseline and product alternate, each pair
    // starting with the other one than the pair before.
    std::vector<double> baseSeconds, firstSeconds, ratios, firstPeak;
    qint64 largest = 0;
    QString lastFirstDir;
    bool ok = true;
    // Pair 0 is the warm-up, so kPairs = 5 gives six turns. Of the counted pairs, 1, 3 and 5 start
    // with the product and 2 and 4 with the baseline, which spreads any advantage of running
    // second over both sides.
    for (int pair = 0; pair <= kPairs && ok; ++pair) {
        std::optional<Figures> base, first;
        const QString baseDir = freshDir(), firstDir = freshDir();
        if (pair % 2 == 0) {
            base = spawn(QStringLiteral("baseline"), server.baseUrl(), baseDir);
            first = spawn(QStringLiteral("first"), server.baseUrl(), firstDir);
        } else {
            first = spawn(QStringLiteral("first"), server.baseUrl(), firstDir);
            base = spawn(QStringLiteral("baseline"), server.baseUrl(), baseDir);
        }
        // The baseline's database is needed by nobody after its run, while the product's is kept
        // for the check and the copies.
        QDir(baseDir).removeRecursively();
        if (!base || !first) {
            ok = false;
            break;
        }
        // Both sides must have received the same number of records, or their times would not
        // compare the same work. The mismatch clears ok, which ends the loop after this turn.
        if (base->records != first->records) {
            std::printf("the baseline received %lld records, the product %lld\n", static_cast<long long>(base->records),
                        static_cast<long long>(first->records));
            ok = false;
        }
        // Only the newest product database is kept, so the disk holds one finished copy of the
        // large account at a time and not six.
        if (!lastFirstDir.isEmpty())
            QDir(lastFirstDir).removeRecursively();
        lastFirstDir = firstDir;
        if (pair == 0)
            continue; // warm-up
        baseSeconds.push_back(base->seconds);
        firstSeconds.push_back(first->seconds);
        // Divides the two times of one pair, so a slow spell of the machine that hits both runs
        // largely cancels out: 1.2 s against 1.0 s and 2.4 s against 2.0 s both give 1.2.
        ratios.push_back(first->seconds / base->seconds);
        firstPeak.push_back(double(first->peak));
        largest = std::max(largest, first->largest);
    }
    // After a failed run the check is skipped, so an empty lastFirstDir never reaches
    // storedRowsAgree.
    ok = ok && storedRowsAgree("first synchronisation", lastFirstDir);

    // Incremental: the service changes 1% of the records; each run starts from
    // a copy of the database the last first synchronisation left.
    std::vector<double> incrementalSeconds;
    qint64 incrementalRecords = 0;
    QString lastIncrementalDir;
    if (ok) {
        // The service is restarted with the extra argument that changes the records. The
        // synchronised database in lastFirstDir still holds the state before that change.
        server.stop();
        std::printf("Changing 1%% of the records (not measured) ...\n");
        std::fflush(stdout);
        if (!largeaccount::start(server, {QStringLiteral("--touch-large-account")}))
            return 1;
        // The address is taken again from the restarted service, because the check after the loop
        // runs in this process.
        largeaccount::useService(server.baseUrl(), QString::fromLatin1(largeaccount::kUserId));
        for (int run = 0; run <= kPairs && ok; ++run) {
            const QString dir = freshDir();
            // Each run works on its own copy, so lastFirstDir stays unchanged and every run finds
            // the same amount of work. Running again on one database would find the changes
            // already stored.
            if (!copyUserDatabase(lastFirstDir, dir)) {
                std::printf("the synchronised database cannot be copied\n");
                ok = false;
                break;
            }
            const std::optional<Figures> f = spawn(QStringLiteral("incremental"), server.baseUrl(), dir);
            if (!f) {
                ok = false;
                break;
            }
            if (!lastIncrementalDir.isEmpty())
                QDir(lastIncrementalDir).removeRecursively();
            lastIncrementalDir = dir;
            if (run == 0)
                continue; // warm-up
            incrementalSeconds.push_back(f->seconds);
            // Holds the count of the last counted run.
            incrementalRecords = f->records;
        }
        ok = ok && storedRowsAgree("incremental synchronisation", lastIncrementalDir);
    }
    server.stop();

    std::printf("\nContacts synchronisation of the large account (7 collections), %d runs each after one warm-up,\n"
                "every run in a fresh process, tables made before the clock starts\n",
                kPairs);
    // With no counted pair, for instance after a failed warm-up, there is nothing to take a median
    // of and the block is left out.
    if (!firstSeconds.empty()) {
        printSpread("baseline (simdjson+bulk)", spread(baseSeconds), "s");
        printSpread("first synchronisation", spread(firstSeconds), "s");
        printSpread("first / baseline (pairwise)", spread(ratios), " ");
        printSpread("peak memory, first", spread(firstPeak), "MB", 1.0 / (1024.0 * 1024.0));
        // Computed in bytes like the peaks it is compared with. A largest answer of 40 MB allows 3
        // x 40 + 50 = 170 MB.
        const double limit = 3.0 * double(largest) + 50.0 * 1024 * 1024;
        const Spread r = spread(ratios);
        const Spread peak = spread(firstPeak);
        std::printf("largest answer %.1f MB\n", mb(largest));
        // A missed target is only printed. The exit code depends on ok alone, that is on failed
        // runs, differing record counts and wrong stored rows.
        std::printf("first / baseline median %.2f (target <= 1.2)  %s\n", r.median, r.median <= 1.2 ? "met" : "MISSED");
        std::printf("peak memory median %.1f MB (target <= 3 x largest answer + 50 MB = %.1f MB)  %s\n",
                    peak.median / (1024.0 * 1024.0), limit / (1024.0 * 1024.0),
                    peak.median <= limit ? "met" : "MISSED");
    }
    if (!incrementalSeconds.empty()) {
        const Spread s = spread(incrementalSeconds);
        printSpread("incremental (1% changed)", s, "s");
        std::printf("incremental: %lld records per run; median %.3f s (target < 0.3 s)  %s\n",
                    static_cast<long long>(incrementalRecords), s.median, s.median < 0.3 ? "met" : "MISSED");
    }
    if (!ok)
        std::printf("\nFAILED: a run failed or the stored rows are wrong (see above)\n");
    return ok ? 0 : 1;
}

} // namespace

// One program plays both parts: with --run it measures once as a child, otherwise it is the parent
// that starts the children.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The synchronisation's console lines are for developers, not for these figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Informational messages are dropped. The others go to standard error, which keeps
        // standard output for the figures the parent parses.
        if (type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QStringList args = app.arguments();
    // Five arguments are the program name, --run, the mode, the service address and the directory,
    // in the order spawn passes them.
    if (args.size() == 5 && args.at(1) == QLatin1String("--run"))
        return runChild(args.at(2), args.at(3), args.at(4));
    return runParent();
}
