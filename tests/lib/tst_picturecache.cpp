/*
 * Checks a cache of downloaded pictures that is keyed by method and URL and backed by an SQLite
 * store on disk. Each test, and each data row, gets a new temporary directory from init() and
 * builds a PictureCache over the store that store() opens there, so nothing carries over between
 * them. The tests cover which answers are kept, replacement under the same key, reopening the
 * store, and use from several threads. The last one shows the order callers must follow to fetch a
 * picture once: claim the address, look it up, store the answer, then let the claim go.
 */
#include "lib/picturecache.h"
#include "model/sys/sqlitepicturestore.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class TestPictureCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keepsOnlySuccessfulAnswers_data();
    void keepsOnlySuccessfulAnswers();
    void keyIsMethodAndUrl();
    void survivesReopening();
    void concurrentLookupsAndInsertions();
    void claimMakesSecondCallerSeeFirstResult();

private:
    // A pointer, so that init() can swap in a new directory. Assigning the new one destroys the
    // old one and removes its files, which means no cache may still be open at that point. The
    // caches are locals of the tests, so they are closed by then.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The "data" subdirectory does not exist in a new temporary directory, so opening the store
    // has to create it. keepsOnlySuccessfulAnswers checks that the file appears under this name
    // with ".sqlite" added.
    QString base() const { return m_dir->filePath(QStringLiteral("data/qvpic")); }
    // The store start-up installs.
    std::unique_ptr<PictureStore> store() const { return std::make_unique<SqlitePictureStore>(base()); }
};

void TestPictureCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPictureCache::keepsOnlySuccessfulAnswers_data()
{
    QTest::addColumn<long>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("kept");
    // The length is given because the bytes end in two zeros: 8 bytes of PNG signature plus 2
    // makes 10. Without it the array would stop at the first zero, and the test would not show
    // that zeros survive storage.
    QTest::newRow("picture") << 200L << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << true;
    // Status 200 alone is not enough, since an empty body must not be remembered as the picture.
    QTest::newRow("empty 200") << 200L << QByteArray() << false;
    QTest::newRow("error page") << 404L << QByteArray("<html>not found</html>") << false;
    QTest::newRow("server error") << 500L << QByteArray("{\"result\": 1}") << false;
    QTest::newRow("no content") << 204L << QByteArray() << false;
}

void TestPictureCache::keepsOnlySuccessfulAnswers()
{
    QFETCH(long, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, kept);
    PictureCache cache(store());
    QVERIFY(QFileInfo::exists(base() + QStringLiteral(".sqlite")));
    const QString url = QStringLiteral("https://svc.example/stg/v1/avatars/1/?card=2");
    // store() reports whether it kept the answer, and the lookup below must agree with that
    // report.
    QCOMPARE(cache.store(QStringLiteral("GET"), url, status, body), kept);
    const auto found = cache.lookup(QStringLiteral("GET"), url);
    QCOMPARE(found.has_value(), kept);
    if (kept)
        QCOMPARE(*found, body);
}

void TestPictureCache::keyIsMethodAndUrl()
{
    PictureCache cache(store());
    const QString url = QStringLiteral("https://svc.example/a?x=1");
    QVERIFY(cache.store(QStringLiteral("GET"), url, 200, "one"));
    // The same URL under another method, and in the next line the same path with another query,
    // must both miss.
    QVERIFY(!cache.lookup(QStringLiteral("HEAD"), url));
    QVERIFY(!cache.lookup(QStringLiteral("GET"), QStringLiteral("https://svc.example/a?x=2")));
    // Storing under an existing key replaces the body and adds no second entry, so the count stays
    // at 1.
    QVERIFY(cache.store(QStringLiteral("GET"), url, 200, "two"));
    QCOMPARE(*cache.lookup(QStringLiteral("GET"), url), QByteArray("two"));
    QCOMPARE(cache.count(), qint64(1));
}

void TestPictureCache::survivesReopening()
{
    {
        // The inner block destroys the first cache, so the one opened below can have the bytes
        // only from the file on disk.
        PictureCache cache(store());
        QVERIFY(cache.store(QStringLiteral("GET"), QStringLiteral("https://svc.example/p"), 200, "bytes"));
    }
    PictureCache reopened(store());
    QCOMPARE(reopened.lookup(QStringLiteral("GET"), QStringLiteral("https://svc.example/p")).value_or("miss"),
             QByteArray("bytes"));
}

void TestPictureCache::concurrentLookupsAndInsertions()
{
    PictureCache cache(store());
    constexpr int kThreads = 6;
    constexpr int kKeys = 40;
    // The workers count mismatches instead of using QCOMPARE, which returns only from the function
    // it stands in and would end just the worker's lambda.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int k = 0; k < kKeys; ++k) {
                    // Each thread starts 7 keys after the one before it: thread 0 at key 0, thread
                    // 5 at key 35. Every thread still visits all 40 keys, but lookups and
                    // insertions of one key overlap with work on others.
                    const int key = (k + t * 7) % kKeys;
                    const QString url = QStringLiteral("https://svc.example/pic/%1").arg(key);
                    const QByteArray body = QByteArray("picture-") + QByteArray::number(key);
                    // Two threads may both miss the same key and both store it. The second store
                    // must succeed as well, which is why a false result counts as wrong.
                    if (const auto found = cache.lookup(QStringLiteral("GET"), url)) {
                        if (*found != body)
                            ++wrong;
                    } else if (!cache.store(QStringLiteral("GET"), url, 200, body)) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    // 6 threads with 3 rounds of 40 keys make 720 lookups, yet 40 entries remain, because double
    // insertions land on the same key.
    QCOMPARE(cache.count(), qint64(kKeys));
}

void TestPictureCache::claimMakesSecondCallerSeeFirstResult()
{
    PictureCache cache(store());
    const QString url = QStringLiteral("https://svc.example/pic/shared");
    // Written by the second thread and read only after join(), so it needs no lock.
    std::optional<QByteArray> seenBySecond;
    std::atomic<bool> secondStarted{false};
    std::thread second;
    {
        // The claim lasts until the end of this block. The thread is declared outside the block so
        // that it can be joined after the release; joining it inside would wait forever, since the
        // thread itself waits for this claim.
        const PictureCache::Claim first = cache.claim(QStringLiteral("GET"), url);
        second = std::thread([&] {
            secondStarted = true;
            const PictureCache::Claim mine = cache.claim(QStringLiteral("GET"), url);
            seenBySecond = cache.lookup(QStringLiteral("GET"), url);
        });
        QTRY_VERIFY(secondStarted.load());
        // While we hold the claim the second caller cannot look; when it can,
        // the picture is there.
        QVERIFY(cache.store(QStringLiteral("GET"), url, 200, "fetched once"));
    }
    second.join();
    QCOMPARE(seenBySecond.value_or("miss"), QByteArray("fetched once"));

    // A claim on another address does not wait.
    const PictureCache::Claim a = cache.claim(QStringLiteral("GET"), QStringLiteral("https://svc.example/x"));
    // One thread holds both claims at once. If all addresses shared one ordinary lock, the test
    // would not get past this line.
    const PictureCache::Claim b = cache.claim(QStringLiteral("GET"), QStringLiteral("https://svc.example/y"));
}

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
