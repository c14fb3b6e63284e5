/*
 * Keeps the service's data in one SQLite database: JSON records addressed by resource and id,
 * blobs, counters, meta values and the tables for accounts. The constructor sets up the connection
 * and creates the schema before any other method can run. Every method then takes lock() first and
 * holds it until it returns, so statements on the shared connection do not interleave. Records are
 * stored as JSON text and parsed again on each read. Writes are upserts, and a lookup that finds
 * nothing returns an empty optional.
 */
#include "store.h"

#include "timeutil.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>

Store::Store(const std::string &path)
    : m_db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
{
    // SQLite cannot switch to or from WAL inside a transaction, so this runs before createSchema
    // opens one. WAL also keeps the database consistent under the synchronous setting below.
    m_db.exec("PRAGMA journal_mode=WAL");
    // Commits stay atomic and survive the service being killed; only a loss
    // of power could take the last ones, which a development service can
    // bear. Waiting for the disk at every commit made each sign-in and
    // refresh (several commits) cost the client more than all it does itself.
    m_db.exec("PRAGMA synchronous=NORMAL");
    // SQLite holds this setting per connection and ignores it inside a transaction. Without it the
    // REFERENCES clause of the sessions table would not be enforced.
    m_db.exec("PRAGMA foreign_keys=ON");
    // Waits up to five seconds for a lock held by another connection before a statement fails.
    m_db.setBusyTimeout(5000);
    createSchema();
}

void Store::createSchema()
{
    auto guard = lock();
    // Either the whole schema is created or none of it: if a statement throws, the transaction
    // rolls back on destruction. IF NOT EXISTS leaves existing tables as they are, so a column
    // added here does not reach an older database.
    SQLite::Transaction tx(m_db);
    // The primary key is the conflict target of the upsert in put. The table also has SQLite's
    // implicit rowid, which the listings sort by, so it must not become WITHOUT ROWID.
    m_db.exec("CREATE TABLE IF NOT EXISTS records ("
              " resource TEXT NOT NULL, id TEXT NOT NULL, owner TEXT NOT NULL DEFAULT '',"
              " version INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL,"
              " PRIMARY KEY (resource, id))");
    m_db.exec("CREATE INDEX IF NOT EXISTS records_owner ON records (resource, owner, version)");
    // What changed after a version, over all owners (contacts synchronisation).
    m_db.exec("CREATE INDEX IF NOT EXISTS records_changes ON records (resource, version)");
    m_db.exec("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    m_db.exec("CREATE TABLE IF NOT EXISTS blobs ("
              " resource TEXT NOT NULL, id TEXT NOT NULL, bytes BLOB NOT NULL,"
              " PRIMARY KEY (resource, id))");
    m_db.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    m_db.exec("CREATE TABLE IF NOT EXISTS users ("
              " id INTEGER PRIMARY KEY, utel TEXT NOT NULL UNIQUE, pwdmd5 TEXT NOT NULL,"
              " body TEXT NOT NULL)");
    // With foreign keys on, a session needs an existing user, and a user who still has sessions
    // cannot be deleted.
    m_db.exec("CREATE TABLE IF NOT EXISTS sessions ("
              " id TEXT PRIMARY KEY, userid INTEGER NOT NULL REFERENCES users(id),"
              " expireat INTEGER NOT NULL, machineid TEXT NOT NULL DEFAULT '')");
    // With utel as the key there is at most one code per user.
    m_db.exec("CREATE TABLE IF NOT EXISTS randomcodes ("
              " utel TEXT PRIMARY KEY, code TEXT NOT NULL, expireat INTEGER NOT NULL)");
    tx.commit();
}

std::optional<Json> Store::get(const std::string &resource, const std::string &id)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "SELECT body FROM records WHERE resource = ? AND id = ?");
    q.bind(1, resource);
    q.bind(2, id);
    if (!q.executeStep())
        return std::nullopt;
    return Json::parse(q.getColumn(0).getString());
}

// Returns records in order of first creation; a resource without records gives an empty vector.
std::vector<Json> Store::list(const std::string &resource)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "SELECT body FROM records WHERE resource = ? ORDER BY rowid");
    q.bind(1, resource);
    std::vector<Json> out;
    while (q.executeStep())
        out.push_back(Json::parse(q.getColumn(0).getString()));
    return out;
}

std::vector<Json> Store::listByOwner(const std::string &resource, const std::string &owner)
{
    auto guard = lock();
    SQLite::Statement q(m_db,
                        "SELECT body FROM records WHERE resource = ? AND owner = ? ORDER BY rowid");
    q.bind(1, resource);
    q.bind(2, owner);
    std::vector<Json> out;
    while (q.executeStep())
        out.push_back(Json::parse(q.getColumn(0).getString()));
    return out;
}

// Replaces owner, version and body together. The version is stored as given, so a caller that
// wants a new one takes it from nextVersion first.
void Store::put(const std::string &resource, const std::string &id, const std::string &owner,
                const Json &record, std::int64_t version)
{
    auto guard = lock();
    // An upsert keeps the rowid, so listings keep the order of first creation.
    SQLite::Statement q(m_db, "INSERT INTO records (resource, id, owner, version, body)"
                              " VALUES (?, ?, ?, ?, ?)"
                              " ON CONFLICT (resource, id) DO UPDATE SET"
                              " owner = excluded.owner, version = excluded.version,"
                              " body = excluded.body");
    q.bind(1, resource);
    q.bind(2, id);
    q.bind(3, owner);
    q.bind(4, static_cast<int64_t>(version));
    q.bind(5, record.dump());
    q.exec();
}

// True when a record was deleted, false when there was none. A record stored again afterwards gets
// a new rowid and moves to the end of the listings.
bool Store::remove(const std::string &resource, const std::string &id)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "DELETE FROM records WHERE resource = ? AND id = ?");
    q.bind(1, resource);
    q.bind(2, id);
    return q.exec() > 0;
}

// Returns the larger of first and the last value plus one, and saves it. With first 1000 a new
// counter gives 1000, then 1001; raising first to 5000 jumps to 5000, and lowering it later still
// gives 5001.
std::int64_t Store::nextId(const std::string &counter, std::int64_t first)
{
    // Held over both the read and the write; otherwise two threads could read the same value and
    // hand out the same id.
    auto guard = lock();
    SQLite::Statement read(m_db, "SELECT value FROM counters WHERE name = ?");
    read.bind(1, counter);
    std::int64_t next = first;
    if (read.executeStep())
        next = std::max(first, read.getColumn(0).getInt64() + 1);
    SQLite::Statement write(m_db, "INSERT INTO counters (name, value) VALUES (?, ?)"
                                  " ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    write.bind(1, counter);
    write.bind(2, static_cast<int64_t>(next));
    write.exec();
    return next;
}

std::int64_t Store::nextVersion()
{
    auto guard = lock();
    // Versions are YYMMDDhhmmss followed by four counter digits; when more than
    // 10000 changes fall into one second the counter borrows the next second,
    // which keeps the sequence strictly increasing.
    const std::int64_t floor = timeutil::versionPrefix(timeutil::now()) * 10000;
    // nextId takes lock() again while this method holds it, so the lock must allow nesting in one
    // thread. The stored value wins over a lower floor, so versions keep rising even if the clock
    // is set back.
    return nextId("version", floor);
}

void Store::putBlob(const std::string &resource, const std::string &id, const std::string &bytes)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "INSERT INTO blobs (resource, id, bytes) VALUES (?, ?, ?)"
                              " ON CONFLICT (resource, id) DO UPDATE SET bytes = excluded.bytes");
    q.bind(1, resource);
    q.bind(2, id);
    // Bound with an explicit length, so zero bytes inside the data are kept.
    q.bind(3, bytes.data(), static_cast<int>(bytes.size()));
    q.exec();
}

std::optional<std::string> Store::getBlob(const std::string &resource, const std::string &id)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "SELECT bytes FROM blobs WHERE resource = ? AND id = ?");
    q.bind(1, resource);
    q.bind(2, id);
    if (!q.executeStep())
        return std::nullopt;
    const SQLite::Column col = q.getColumn(0);
    // The column's memory belongs to the statement, so the bytes are copied into a string before q
    // is destroyed.
    return std::string(static_cast<const char *>(col.getBlob()), static_cast<size_t>(col.getBytes()));
}

// An empty optional means the key was never set, which differs from a key set to an empty text.
std::optional<std::string> Store::meta(const std::string &key)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "SELECT value FROM meta WHERE key = ?");
    q.bind(1, key);
    if (!q.executeStep())
        return std::nullopt;
    return q.getColumn(0).getString();
}

void Store::setMeta(const std::string &key, const std::string &value)
{
    auto guard = lock();
    SQLite::Statement q(m_db, "INSERT INTO meta (key, value) VALUES (?, ?)"
                              " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    q.bind(1, key);
    q.bind(2, value);
    q.exec();
}
