#include "base/globalconst.h"
#include "lib/file/filehelp.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include <QtTest>

#include <SQLiteCpp/Statement.h>

#include <sys/stat.h>

#include <thread>

namespace {

QStringList tables(const DbSessionPtr &session)
{
    return session->run([](SQLite::Database &db) {
        QStringList names;
        SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (q.executeStep())
            names << QString::fromStdString(q.getColumn(0).getString());
        return names;
    });
}

int fileMode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class TstLocalStores : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_oldCwd;

private Q_SLOTS:
    void initTestCase()
    {
        m_oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        ensurePrivateDir("./data");
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void systemDatabase()
    {
        globalconst().resetToBuiltins();
        init_db_qvsys();
        QCOMPARE(fileMode("data/qvsys.db"), 0600);
        QCOMPARE(tables(sessionQvsys()), QStringList{"qv_kv"});

        QVERIFY(!get_qvkv("CURRENT_USER_UTEL").has_value());
        set_qvkv("CURRENT_USER_UTEL", "1");
        set_qvkv("CURRENT_USER_UTEL", "13800000000");
        set_qvkv("current_user_autologin", "Y");
        QCOMPARE(get_qvkv("CURRENT_USER_UTEL").value(), QStringLiteral("13800000000"));
        const int rows = sessionQvsys()->run([](SQLite::Database &db) {
            return db.execAndGet("SELECT COUNT(*) FROM qv_kv WHERE key = 'CURRENT_USER_UTEL'").getInt();
        });
        QCOMPARE(rows, 1);

        get_allqvkv_to_const();
        QCOMPARE(globalconst().text("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
        QCOMPARE(globalconst().text("CURRENT_USER_UTEL"), QStringLiteral("13800000000"));
    }

    // A file left without its tables (a start killed between making the file and
    // its tables) is completed; what it holds stays.
    void systemDatabaseWithoutTablesIsCompleted_data()
    {
        QTest::addColumn<QByteArray>("ddl"); // what the file holds; empty: a file of 0 bytes
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("other table") << QByteArray("CREATE TABLE other (x); INSERT INTO other VALUES ('kept')");
    }
    void systemDatabaseWithoutTablesIsCompleted()
    {
        QFETCH(QByteArray, ddl);
        globalconst().resetToBuiltins();
        const QString path = QStringLiteral("data/broken-%1.db").arg(QTest::currentDataTag()).replace(' ', '_');
        globalconst().set("DB_QVSYS", "./" + path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (!ddl.isEmpty()) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(ddl.toStdString());
        }
        init_db_qvsys();
        QVERIFY(tables(sessionQvsys()).contains("qv_kv"));
        set_qvkv("CURRENT_USER_UTEL", "13800000000");
        QCOMPARE(get_qvkv("CURRENT_USER_UTEL").value(), QStringLiteral("13800000000"));
        if (!ddl.isEmpty()) {
            const QString kept = sessionQvsys()->run([](SQLite::Database &db) {
                return QString::fromStdString(db.execAndGet("SELECT x FROM other").getString());
            });
            QCOMPARE(kept, QStringLiteral("kept"));
        }
    }

    void userDatabase()
    {
        globalconst().resetToBuiltins();
        QVERIFY_EXCEPTION_THROWN(init_db_user(), ConstMissingError);
        globalconst().set("CURRENT_USER_USERID", QStringLiteral("1001"));
        init_db_user();
        QCOMPARE(fileMode("data/u1001/qvudata.db"), 0600);
        const QStringList created = tables(sessionQvudata());
        for (const char *t : {"user_kv", "msgmain", "userfolders", "userfiles", "comments", "replys"})
            QVERIFY2(created.contains(QLatin1String(t)), t);

        QVERIFY(!get_userkv("CURRENT_USER_FRIENDMAIN_VERSION").has_value());
        set_userkv("CURRENT_USER_FRIENDMAIN_VERSION", 0);
        QCOMPARE(get_userkv("CURRENT_USER_FRIENDMAIN_VERSION").value(), QStringLiteral("0"));

        // A second opening reuses the file and makes what it lacks; stored rows stay.
        sessionQvudata()->run([](SQLite::Database &db) { db.exec("DROP TABLE replys"); });
        init_db_user();
        QCOMPARE(get_userkv("CURRENT_USER_FRIENDMAIN_VERSION").value(), QStringLiteral("0"));
        QCOMPARE(tables(sessionQvudata()), created);
    }

    void unsafeUserIdsCreateNothing_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::newRow("parent") << "../x";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("empty") << "";
        QTest::newRow("space") << "a b";
        QTest::newRow("dot") << ".";
    }
    void unsafeUserIdsCreateNothing()
    {
        QFETCH(QString, userId);
        globalconst().resetToBuiltins();
        globalconst().set("CURRENT_USER_USERID", userId);
        const QStringList before = QDir("data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY_EXCEPTION_THROWN(init_db_user(), DbOpenError);
        QCOMPARE(QDir("data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!globalconst().has("SESSION_QVUDATA"));
        QVERIFY(!QFileInfo::exists("x"));
    }

    void transactionsOfTwoThreadsDoNotInterleave()
    {
        globalconst().resetToBuiltins();
        globalconst().set("CURRENT_USER_USERID", QStringLiteral("2002"));
        init_db_user();
        const DbSessionPtr session = sessionQvudata();
        session->run([](SQLite::Database &db) { db.exec("CREATE TABLE t (n INTEGER)"); });
        std::atomic<int> failures{0};
        const auto worker = [&](int base) {
            for (int i = 0; i < 200; ++i) {
                try {
                    session->transaction([&](SQLite::Database &db) {
                        SQLite::Statement q(db, "INSERT INTO t (n) VALUES (?)");
                        q.bind(1, base + i);
                        q.exec();
                        SQLite::Statement again(db, "INSERT INTO t (n) VALUES (?)");
                        again.bind(1, base + i);
                        again.exec();
                    });
                } catch (const std::exception &) {
                    ++failures;
                }
            }
        };
        std::thread a(worker, 0), b(worker, 1000);
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        const int rows = session->run([](SQLite::Database &db) { return db.execAndGet("SELECT COUNT(*) FROM t").getInt(); });
        QCOMPARE(rows, 800);
    }
};

QTEST_GUILESS_MAIN(TstLocalStores)
#include "tst_localstores.moc"
