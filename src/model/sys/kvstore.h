#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace SQLite
{
class Database;
}

// Rows of the key-value tables qv_kv (system) and user_kv (per user).
struct CQvKv {
    QString key;
    QString value;
};
struct CUserKv {
    QString key;
    QString value;
};

// qv_kv through SESSION_QVSYS. Values are stored as text (a number 0 reads back "0").
[[nodiscard]] std::optional<QString> get_qvkv(const QString &key);
void set_qvkv(const QString &key, const QVariant &value);
// Every row of qv_kv into the registry, under the upper-cased key.
void get_allqvkv_to_const();

// user_kv through SESSION_QVUDATA.
[[nodiscard]] std::optional<QString> get_userkv(const QString &key);
void set_userkv(const QString &key, const QVariant &value);
// The same on a given connection of the user's database, for callers that hold a transaction.
void set_userkvOn(SQLite::Database &db, const QString &key, const QVariant &value);
