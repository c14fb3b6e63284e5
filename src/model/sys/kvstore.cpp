/*
 * Reads and writes text values by key in two tables of the same shape, one in the system database
 * and one in the user's. The public functions only choose the session and the table; getKv and
 * setKvOn do the work for both. A further function copies the whole system table into the global
 * registry.
 */
#include "kvstore.h"

#include "base/globalconst.h"
#include "model/dbsession.h"

#include <SQLiteCpp/Statement.h>

namespace {

// The two tables share one layout; their names come only from here.
enum class KvTable { System, User };

// A table name cannot be a bound parameter, so the whole statement is chosen here and only the key
// is bound.
const char *selectSql(KvTable t)
{
    return t == KvTable::System ? "SELECT value FROM qv_kv WHERE key = ?" : "SELECT value FROM user_kv WHERE key = ?";
}

// Updates the value in place when the key exists. SQLite accepts ON CONFLICT(key) only if key is a
// primary key or has a unique index.
const char *upsertSql(KvTable t)
{
    return t == KvTable::System
               ? "INSERT INTO qv_kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"
               : "INSERT INTO user_kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
}

std::optional<QString> getKv(const DbSessionPtr &session, KvTable table, const QString &key)
{
    return session->run([&](SQLite::Database &db) -> std::optional<QString> {
        SQLite::Statement q(db, selectSql(table));
        q.bind(1, key.toStdString());
        // No row means the key was never stored; a stored empty text comes back as an empty string
        // instead.
        if (!q.executeStep())
            return std::nullopt;
        return QString::fromStdString(q.getColumn(0).getString());
    });
}

void setKvOn(SQLite::Database &db, KvTable table, const QString &key, const QVariant &value)
{
    SQLite::Statement q(db, upsertSql(table));
    q.bind(1, key.toStdString());
    // An invalid QVariant converts to empty text, so setting one stores an empty value and does
    // not remove the key.
    q.bind(2, value.toString().toStdString());
    q.exec();
}

void setKv(const DbSessionPtr &session, KvTable table, const QString &key, const QVariant &value)
{
    session->run([&](SQLite::Database &db) { setKvOn(db, table, key, value); });
}

} // namespace

std::optional<QString> get_qvkv(const QString &key) { return getKv(sessionQvsys(), KvTable::System, key); }

void set_qvkv(const QString &key, const QVariant &value) { setKv(sessionQvsys(), KvTable::System, key, value); }

std::optional<QString> get_userkv(const QString &key) { return getKv(sessionQvudata(), KvTable::User, key); }

void set_userkv(const QString &key, const QVariant &value) { setKv(sessionQvudata(), KvTable::User, key, value); }

void set_userkvOn(SQLite::Database &db, const QString &key, const QVariant &value)
{
    setKvOn(db, KvTable::User, key, value);
}

void get_allqvkv_to_const()
{
    sessionQvsys()->run([](SQLite::Database &db) {
        SQLite::Statement q(db, "SELECT key, value FROM qv_kv");
        while (q.executeStep()) {
            // Keys differing only in case, such as "lang" and "LANG", share one registry key.
            // Registry entries without a row in the table are not touched.
            const QString key = QString::fromStdString(q.getColumn(0).getString()).toUpper();
            globalconst().set(key, QString::fromStdString(q.getColumn(1).getString()));
        }
    });
}
