// The user database on disk: a client killed in the middle of a
// synchronisation leaves the collection it held before, and a file made by an
// earlier build (rollback journal) opens and works.
#include "contactstestenv.h"

#include "controller/basicdata/interface/versionedsync.h"
#include "devserver.h"
#include "lib/qvhttp.h"

#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <map>

#include <unistd.h>

namespace {

const SyncCollection &kCollection = contactsync::kFriends;
// Environment of the child that synchronises until it is killed.
const char *const kChildDatabase = "QV_TEST_KILLED_SYNC_DB";
const char *const kChildService = "QV_TEST_KILLED_SYNC_SERVICE";
constexpr int kKillAtRow = 6;

std::map<qint64, QString> heldNames()
{
    std::map<qint64, QString> names;
    for (const CRow &row : basicdata::get_all(kCollection.table()))
        names[row.id()] = row.text("username");
    return names;
}

QString storedVersion() { return get_userkv(QString::fromLatin1(kCollection.kvKey)).value_or("absent"); }

void closeUserDatabase() { globalconst().remove(QStringLiteral("SESSION_QVUDATA")); }

// The child: the real synchronisation of the collection, killed (SIGKILL, no
// clean-up of any kind) when it has written kKillAtRow rows of its transaction.
int synchroniseUntilKilled()
{
    globalconst().resetToBuiltins();
    globalconst().set("DEV_ENV", true);
    globalconst().set("QV_DEV_SERVER", qEnvironmentVariable(kChildService));
    globalconst().set("PLATFORM_CODE", "QV");
    globalconst().set("CURRENT_USER_USERID", "10001");
    globalconst().set("DB_QVUDATA", qEnvironmentVariable(kChildDatabase));
    init_db_user();
    sessionQvudata()->run([](SQLite::Database &db) {
        // The smallest page cache: written pages reach the files before the
        // commit, as they do in a synchronisation of many thousand rows.
        db.exec("PRAGMA cache_size = 1");
        sqlite3_update_hook(
            db.getHandle(),
            [](void *, int, const char *, const char *, sqlite3_int64) {
                static int rows = 0;
                if (++rows == kKillAtRow)
                    ::kill(::getpid(), SIGKILL);
            },
            nullptr);
    });
    (void)contactsync::run(kCollection);
    return 0; // only when fewer rows than expected were written
}

} // namespace

class TstUserDatabase : public QObject {
    Q_OBJECT
    DevServer m_server;
    QTemporaryDir m_dir;

    void renameEveryFriend(const QString &prefix)
    {
        // Names long enough that each row takes pages of its own.
        const QString filler(3000, QLatin1Char('x'));
        for (const auto &[id, name] : heldNames()) {
            Q_UNUSED(name)
            const auto answer = CQvHttp::put_json(QStringLiteral("grp/v1/friends/%1").arg(id),
                                                  {{"username", (prefix + QString::number(id) + filler).toStdString()}});
            QCOMPARE(int(answer["result"].get<qint64>()), 0);
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void cleanup() { closeUserDatabase(); }

    void killedSynchronisationKeepsThePreviousCollection()
    {
        openFreshUserDatabase(m_dir, m_server.baseUrl());
        QVERIFY(contactsync::run(kCollection).ok);
        const std::map<qint64, QString> before = heldNames();
        const QString versionBefore = storedVersion();
        QVERIFY(before.size() > size_t(kKillAtRow));
        renameEveryFriend(QStringLiteral("新"));
        closeUserDatabase();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildDatabase, globalconst().text(QStringLiteral("DB_QVUDATA")));
        environment.insert(kChildService, m_server.baseUrl());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, "the synchronisation ended before it was killed");

        init_db_user();
        QCOMPARE(heldNames(), before);
        QCOMPARE(storedVersion(), versionBefore);
        // The file still works: the next synchronisation brings the changes.
        const contactsync::Outcome again = contactsync::run(kCollection);
        QVERIFY(again.ok);
        QCOMPARE(again.records, qint64(before.size()));
        for (const auto &[id, name] : heldNames())
            QVERIFY2(name.startsWith(QStringLiteral("新") + QString::number(id)), qPrintable(name.left(40)));
        QVERIFY(storedVersion().toLongLong() > versionBefore.toLongLong());
    }

    // The user database file, made anew the way an earlier build made it:
    // SQLite's default rollback journal and the contacts tables without their
    // version indexes. `fill` writes into it before it is closed.
    QString earlierFile(const std::function<void(SQLite::Database &)> &fill)
    {
        openFreshUserDatabase(m_dir, m_server.baseUrl());
        const QString pattern = globalconst().text(QStringLiteral("DB_QVUDATA"));
        const QString path = QString(pattern).replace(QStringLiteral("%s"), QStringLiteral("10001"));
        closeUserDatabase();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        SQLite::Database old(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        init_user_db_base(old);
        for (const TableDef *table : basicdataTables())
            old.exec(table->createStatement().toStdString());
        fill(old);
        return path;
    }

    // The highest held version is read after every synchronisation that
    // stored something. In a large collection that must not read the whole
    // table, also in a file of an earlier build.
    void highestVersionIsFoundWithoutReadingTheTable()
    {
        const TableDef &table = kCollection.table();
        constexpr qint64 kRows = 20000;
        earlierFile([&table](SQLite::Database &old) {
            SQLite::Transaction transaction(old);
            RowWriter writer(old, table);
            for (qint64 id = 1; id <= kRows; ++id) {
                CRow row(table);
                row.set("id", id);
                // Versions not in the order of the ids.
                row.set(table.versionColumn(), (id * 7919) % kRows + 1000);
                row.set("username", QStringLiteral("name %1").arg(id));
                writer.apply(row);
            }
            transaction.commit();
        });
        init_db_user();
        closeUserDatabase();
        // A new connection: nothing of the file in its page cache.
        init_db_user();
        const auto pagesRead = [] {
            return sessionQvudata()->run([](SQLite::Database &db) {
                int current = 0;
                int highest = 0;
                sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
                return current;
            });
        };
        const int before = pagesRead();
        const std::optional<CRow> newest = basicdata::get_max(table, table.versionColumn());
        const int read = pagesRead() - before;
        QVERIFY(newest);
        QCOMPARE(newest->number(table.versionColumn()), kRows - 1 + 1000);
        QVERIFY2(read < 20, qPrintable(QStringLiteral("%1 pages read").arg(read)));
    }

    // An earlier build made its files with SQLite's default rollback journal.
    void earlierFileOpensAndWorks()
    {
        const QString path = earlierFile([](SQLite::Database &old) {
            set_userkvOn(old, QString::fromLatin1(kCollection.kvKey), 0);
            set_userkvOn(old, QStringLiteral("KEPT"), QStringLiteral("from before"));
        });
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

        init_db_user();
        QCOMPARE(get_userkv(QStringLiteral("KEPT")), std::optional<QString>(QStringLiteral("from before")));
        const contactsync::Outcome outcome = contactsync::run(kCollection);
        QVERIFY(outcome.ok);
        QVERIFY(outcome.records > 0);
        QCOMPARE(qint64(heldNames().size()), outcome.records);
        // Switched to the write-ahead log while open.
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        closeUserDatabase();

        // And the switched file opens again with everything in it.
        init_db_user();
        QCOMPARE(qint64(heldNames().size()), outcome.records);
        QCOMPARE(get_userkv(QStringLiteral("KEPT")), std::optional<QString>(QStringLiteral("from before")));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildDatabase))
        return synchroniseUntilKilled();
    TstUserDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_userdatabase.moc"
