// A sparse file just over 2 GiB goes up in parts and comes down intact:
// sizes, offsets and ranges stay 64-bit from the file to the cache.

#include "base/globalconst.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "lib/timeutil.h"
#include "signin.h"
#include "stgtestenv.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

class TestStgLargeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileAboveTwoGibRoundTrips();
};

void TestStgLargeFile::fileAboveTwoGibRoundTrips()
{
    DevServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    signInAs(server);
    globalconst().set("FILE_SEGMENT_SIZE", qint64(64) << 20);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const qint64 total = (qint64(2) << 30) + 1000;
    const QString path = dir.filePath("稀疏.bin");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(total));
        // Marks at the start, across the 2 GiB line and at the end.
        for (const qint64 at : {qint64(0), (qint64(2) << 30) - 8, total - 16}) {
            QVERIFY(file.seek(at));
            QCOMPARE(file.write(patternBytes(16, int(at % 1000))), qint64(16));
        }
    }
    const StgFileFacts facts = CFiles::file_facts(path);
    QCOMPARE(facts.size, total);

    const QString folder = text(CFolders::create(QString(), "大文件"), "folderid");
    const QString id = text(CFiles::upload(folder, path), "fileid");
    QVERIFY(!id.isEmpty());
    const QStringList ranges = partRanges(server);
    QCOMPARE(ranges.size(), 33); // 32 whole parts of 64 MiB, then the last 1000 bytes
    QCOMPARE(ranges.last(), QStringLiteral("bytes 2147483648-2214592512/2147484648 #1000"));
    const Json entry = CFolders::query(folder).at("files").at(0);
    QCOMPARE(entry.value("filesize", qint64(0)), total);

    const QString target = dir.filePath("回来.bin");
    CFiles::download_to_file(id, target);
    const StgFileFacts back = CFiles::file_facts(target);
    QCOMPARE(back.size, total);
    QCOMPARE(back.md5, facts.md5);
}

QTEST_GUILESS_MAIN(TestStgLargeFile)
#include "tst_stglargefile.moc"
