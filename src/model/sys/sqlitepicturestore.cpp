/*
 * Keeps response bodies in an SQLite file, one row per method and URL. The constructor opens the
 * file and creates the table, and its errors reach the caller. After that, find and keep turn
 * database errors into a miss or false, so callers can carry on without the cache. One mutex
 * serialises the use of the single connection.
 */
#include "sqlitepicturestore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <SQLiteCpp/SQLiteCpp.h>

Q_LOGGING_CATEGORY(lcPictureCache, "qv.http.piccache")

QString SqlitePictureStore::fileNameFor(const QString &baseName)
{
    return baseName + QStringLiteral(".sqlite");
}

SqlitePictureStore::SqlitePictureStore(const QString &baseName) : m_fileName(fileNameFor(baseName))
{
    // SQLite creates a missing file but not a missing directory, so the folder has to exist before
    // the database is opened.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // The last argument is the busy timeout: a locked database is retried for up to 5000 ms before
    // the call fails.
    m_db = std::make_unique<SQLite::Database>(m_fileName.toStdString(),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
    // With write-ahead logging, readers on other connections are not blocked by a writer.
    m_db->exec("PRAGMA journal_mode=WAL");
    m_db->exec("CREATE TABLE IF NOT EXISTS responses ("
               " method TEXT NOT NULL,"
               " url TEXT NOT NULL,"
               " status INTEGER NOT NULL,"
               " body BLOB NOT NULL,"
               " stored_at INTEGER NOT NULL,"
               " PRIMARY KEY (method, url))");
}

SqlitePictureStore::~SqlitePictureStore() = default;

std::optional<QByteArray> SqlitePictureStore::find(const QString &method, const QString &url) const
{
    try {
        // Declared before the statement, so the statement is finalised while the lock is still
        // held.
        const std::lock_guard<std::mutex> lock(m_dbGuard);
        SQLite::Statement query(*m_db, "SELECT body FROM responses WHERE method = ? AND url = ?");
        query.bind(1, method.toStdString());
        query.bind(2, url.toStdString());
        if (!query.executeStep())
            return std::nullopt;
        const SQLite::Column body = query.getColumn(0);
        // Copies the bytes, because the blob pointer belongs to the statement and ends with it. A
        // stored empty body gives an empty array, which still counts as found.
        return QByteArray(static_cast<const char *>(body.getBlob()), body.getBytes());
    } catch (const SQLite::Exception &e) {
        qCWarning(lcPictureCache) << "look-up failed:" << e.what();
        return std::nullopt;
    }
}

bool SqlitePictureStore::keep(const QString &method, const QString &url, long status, const QByteArray &body)
{
    try {
        const std::lock_guard<std::mutex> lock(m_dbGuard);
        // The primary key is method and URL together, so a repeated request replaces its old row,
        // status and time included, while the same URL under another method has its own.
        SQLite::Statement insert(*m_db, "INSERT OR REPLACE INTO responses (method, url, status, body, stored_at)"
                                        " VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, method.toStdString());
        insert.bind(2, url.toStdString());
        insert.bind(3, static_cast<int>(status));
        insert.bind(4, static_cast<const void *>(body.constData()), body.size());
        insert.bind(5, static_cast<int64_t>(QDateTime::currentSecsSinceEpoch()));
        insert.exec();
        return true;
    } catch (const SQLite::Exception &e) {
        // A full disk or a locked file costs a second download later, nothing more.
        qCWarning(lcPictureCache) << "store failed:" << e.what();
        return false;
    }
}

// Unlike find and keep, this lets a database error through to the caller.
qint64 SqlitePictureStore::count() const
{
    const std::lock_guard<std::mutex> lock(m_dbGuard);
    return m_db->execAndGet("SELECT COUNT(*) FROM responses").getInt64();
}
