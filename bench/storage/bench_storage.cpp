// The drive's transfers and its largest listing, each against a baseline
// measured in the same run:
//   upload of a 1 GiB file the service does not hold (the resumable path)
//     against md5sum of the file and the same part requests sent by curl,
//     the parts cut into files before the clock starts;
//   download of that file into a local file against curl -o, three of each
//     alternating, medians compared;
//   listing of the folder of 10,000 entries: request and parse time, and the
//     cache write against a bare prepared INSERT of the same rows in one
//     transaction.
// Targets: upload and download at least 0.8 x the baseline's throughput with
// a peak resident memory of this process under 100 MB (each from a reset
// peak); the cache write at most 2 x its baseline.

#include "benchmemory.h"
#include "spread.h"

#include "base/globalconst.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "lib/qvhttp.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/storage/stgcache.h"

#include "devserver.h"
#include "signin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kFileSize = qint64(1) << 30;
constexpr qint64 kSegment = 20971520;
constexpr qint64 kMemoryLimit = 100 * 1024 * 1024;
constexpr int kDownloadPairs = 3;

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// A file of pseudo-random bytes (new content every run), written in blocks.
bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(QRandomGenerator::system()->generate());
    for (qint64 written = 0; written < size; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

bool run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

struct Measure {
    double seconds = 0;
    qint64 peak = 0;
};

template <typename F> Measure measure(F &&f)
{
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    f();
    return Measure{timer.nsecsElapsed() / 1e9, peakMemory()};
}

void report(const char *what, qint64 bytes, const Measure &ours, const Measure &baseline, double ratioTarget)
{
    const double oursRate = mb(bytes) / ours.seconds;
    const double baseRate = mb(bytes) / baseline.seconds;
    const double ratio = oursRate / baseRate;
    std::printf("%-10s client %8.1f MB/s (%6.2f s)  baseline %8.1f MB/s (%6.2f s)  ratio %.2f (target >= %.1f) %s\n",
                what, oursRate, ours.seconds, baseRate, baseline.seconds, ratio, ratioTarget,
                ratio >= ratioTarget ? "ok" : "MISSED");
    std::printf("%-10s peak resident memory %.1f MB (target < 100 MB) %s\n", what, mb(ours.peak),
                ours.peak >= 0 && ours.peak < kMemoryLimit ? "ok" : "MISSED");
}

// Several runs of each side: the medians are compared, the ranges shown, and
// the highest peak of the client's runs counts.
void report(const char *what, qint64 bytes, const QVector<Measure> &ours, const QVector<Measure> &baseline,
            double ratioTarget)
{
    auto rates = [&](const QVector<Measure> &runs) {
        std::vector<double> r;
        for (const Measure &m : runs)
            r.push_back(mb(bytes) / m.seconds);
        return spread(r);
    };
    const Spread oursRate = rates(ours), baseRate = rates(baseline);
    std::printf("%-10s client runs %.1f-%.1f MB/s, baseline runs %.1f-%.1f MB/s (%d each, medians below)\n", what,
                oursRate.low, oursRate.high, baseRate.low, baseRate.high, int(ours.size()));
    Measure oursMedian{mb(bytes) / oursRate.median, 0};
    for (const Measure &m : ours)
        oursMedian.peak = std::max(oursMedian.peak, m.peak);
    report(what, bytes, oursMedian, Measure{mb(bytes) / baseRate.median, 0}, ratioTarget);
}

// The part requests of the resumable upload, sent by curl: the same fields
// and Content-Range, one part file each.
bool baselineUpload(const DevServer &server, const QString &path, const QString &partsDir, Measure *out)
{
    const qint64 total = QFileInfo(path).size();
    QList<QPair<QString, qint64>> parts; // part file, begin
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        for (qint64 begin = 0; begin <= total; begin += kSegment) {
            const QString part = partsDir + QStringLiteral("/part%1").arg(parts.size());
            QFile piece(part);
            if (!piece.open(QIODevice::WriteOnly) || piece.write(in.read(kSegment)) < 0)
                return false;
            parts.append({part, begin});
        }
    }
    const QString name = QFileInfo(path).fileName();
    const QString url = server.baseUrl() + QStringLiteral("zuul/stg/v1/bigfileupload/");
    bool ok = true;
    *out = measure([&] {
        QByteArray digest;
        ok = run("md5sum", {path}, &digest);
        const QString md5 = QString::fromLatin1(digest.left(32)).toUpper();
        for (const auto &[part, begin] : parts) {
            QStringList args{"-s", "-f", "-o", "/dev/null", "-H", "userid: 10001", "-H",
                             QStringLiteral("Content-Range: bytes %1-%2/%3").arg(begin).arg(begin + kSegment).arg(total),
                             "-F", "name=" + name, "-F", "md5=" + md5, "-F", QStringLiteral("size=%1").arg(total),
                             "-F", "folderid=", "-F", "description=" + name};
            if (QFileInfo(part).size() > 0)
                args << "-F" << "files=@" + part;
            args << url;
            ok = ok && run("curl", args);
        }
    });
    return ok;
}

// Rows of the listing inserted with one prepared statement in one transaction.
double baselineCacheWrite(const QString &dbPath, const Json &listing)
{
    SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    init_db_stg(db);
    QElapsedTimer timer;
    timer.start();
    SQLite::Transaction tx(db);
    SQLite::Statement folders(db, "INSERT INTO userfolders (id, foldername, modifytime, owner, parentfolderid, system, "
                                  "creater, createtime, icontype, recycle, meetinginfo) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    SQLite::Statement files(db, "INSERT INTO userfiles (id, canflag, filetype, srcid, filename, parentfolder, creater, "
                                "filesize, modifytime, owner, createtime, pages, recycle, description) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const Json &f : listing.at("folders")) {
        folders.reset();
        folders.bind(1, f.value("folderid", std::string()));
        folders.bind(2, f.value("foldername", std::string()));
        folders.bind(3, f.value("modifytime", 0.0));
        folders.bind(4, f.value("owner", std::string()));
        folders.bind(5, f.value("parentfolderid", std::string()));
        folders.bind(6, f.value("system", 0));
        folders.bind(7, f.value("creater", std::string()));
        folders.bind(8, f.value("createtime", 0.0));
        folders.bind(9, f.value("icontype", 0));
        folders.bind(10, f.value("recycle", 0));
        folders.bind(11, f.value("meetinginfo", std::string()));
        folders.exec();
    }
    for (const Json &f : listing.at("files")) {
        files.reset();
        files.bind(1, f.value("fileid", std::string()));
        files.bind(2, f.value("canflag", 0));
        files.bind(3, f.value("filetype", std::string()));
        files.bind(4, f.value("srcid", std::string()));
        files.bind(5, f.value("filename", std::string()));
        files.bind(6, f.value("parentfolder", std::string()));
        files.bind(7, f.value("creater", std::string()));
        files.bind(8, static_cast<int64_t>(f.value("filesize", qint64(0))));
        files.bind(9, f.value("modifytime", 0.0));
        files.bind(10, f.value("owner", std::string()));
        files.bind(11, f.value("createtime", 0.0));
        files.bind(12, f.value("pages", 1.0));
        files.bind(13, f.value("recycle", 0));
        files.bind(14, f.value("description", std::string()));
        files.exec();
    }
    tx.commit();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DevServer server;
    DevServer::Options options;
    options.extraArguments = QStringList{QStringLiteral("--large-folder")};
    options.startTimeoutMs = 5 * 60 * 1000;
    if (!dir.isValid() || !server.start(options)) {
        std::fprintf(stderr, "the service did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    signInAs(server);

    // Transfers.
    const QString file = dir.filePath(QStringLiteral("大文件.bin"));
    const QString other = dir.filePath(QStringLiteral("基线.bin"));
    QDir().mkpath(dir.filePath("parts"));
    if (!writeRandomFile(file, kFileSize) || !writeRandomFile(other, kFileSize)) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    Measure baseUp;
    if (!baselineUpload(server, other, dir.filePath("parts"), &baseUp))
        return 1;
    QDir(dir.filePath("parts")).removeRecursively();
    QString fileId;
    const Measure up = measure([&] { fileId = QString::fromStdString(CFiles::upload(QString(), file).value("fileid", "")); });
    if (fileId.isEmpty()) {
        std::fprintf(stderr, "the upload made no file\n");
        return 1;
    }
    report("upload", kFileSize, up, baseUp, 0.8);

    // Downloads alternate with the baseline, which goes first every other
    // time, so that neither side always meets a disk still busy with the
    // other's writing; each run writes a new file.
    const QString target = dir.filePath(QStringLiteral("下载.bin"));
    const QString url = server.baseUrl() + CFiles::get_file_download_url(fileId).mid(1);
    QVector<Measure> downs, baseDowns;
    for (int pair = 0; pair < kDownloadPairs; ++pair) {
        for (int side = 0; side < 2; ++side) {
            QFile::remove(target);
            if ((side == 0) == (pair % 2 == 0)) {
                downs.append(measure([&] { CFiles::download_to_file(fileId, target); }));
            } else {
                baseDowns.append(measure([&] { run("curl", {"-s", "-f", "-H", "userid: 10001", "-o", target, url}); }));
            }
            if (QFileInfo(target).size() != kFileSize) {
                std::fprintf(stderr, "a download did not bring the whole file\n");
                return 1;
            }
        }
    }
    report("download", kFileSize, downs, baseDowns, 0.8);

    // Over a file that is there already, the download is flushed to the disk
    // before it replaces it; curl -o has no counterpart, so no ratio.
    std::vector<double> replacing;
    for (int i = 0; i < kDownloadPairs; ++i)
        replacing.push_back(mb(kFileSize) / measure([&] { CFiles::download_to_file(fileId, target); }).seconds);
    QFile::remove(target);
    const Spread over = spread(replacing);
    std::printf("download   over an existing file (flushed before the rename): %.1f MB/s, runs %.1f-%.1f MB/s\n",
                over.median, over.low, over.high);

    // The folder of 10,000 entries.
    QString bigId;
    const Json root = CFolders::query();
    for (const Json &f : root.at("folders"))
        if (f.value("foldername", std::string()) == "大量文件")
            bigId = QString::fromStdString(f.value("folderid", std::string()));
    Json listing;
    const Measure list = measure([&] { listing = CFolders::query(bigId); });
    const std::size_t entries = listing.at("folders").size() + listing.at("files").size();
    std::printf("listing    %zu entries, request and parse %.3f s, peak %.1f MB\n", entries, list.seconds, mb(list.peak));

    globalconst().set("CURRENT_USER_USERID", "10001");
    globalconst().set("DB_QVUDATA", dir.path() + "/u%s/qvudata.db");
    init_db_user();
    const Measure cache = measure([&] { save_folder(listing); });
    const double baseCache = baselineCacheWrite(dir.filePath("baseline.db"), listing);
    const double ratio = cache.seconds / baseCache;
    std::printf("cache      write %.3f s  baseline insert %.3f s  ratio %.2f (target <= 2) %s\n", cache.seconds,
                baseCache, ratio, ratio <= 2.0 ? "ok" : "MISSED");
    return 0;
}
