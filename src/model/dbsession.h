#pragma once

#include <QMetaType>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <memory>
#include <mutex>

// One database session: a single SQLite connection shared by all code of all
// threads. A unit of work holds the session's lock for its whole length, so
// two threads' transactions never interleave on the one connection.
class DbSession final {
public:
    explicit DbSession(const QString &path); // throws SQLite::Exception
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }

    // Runs f(SQLite::Database&) under the session's lock; each statement commits on its own.
    template <typename F> auto run(F &&f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_guard);
        return f(m_db);
    }

    // Runs f(SQLite::Database&) as one transaction under the session's lock; commits when
    // f returns, rolls back when it throws.
    template <typename F> void transaction(F &&f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_guard);
        SQLite::Transaction tx(m_db);
        f(m_db);
        tx.commit();
    }

private:
    QString m_path;
    std::recursive_mutex m_guard;
    SQLite::Database m_db;
};

using DbSessionPtr = std::shared_ptr<DbSession>;
Q_DECLARE_METATYPE(DbSessionPtr)

// The sessions kept in the registry; throw ConstMissingError before they are opened.
[[nodiscard]] DbSessionPtr sessionQvsys();
[[nodiscard]] DbSessionPtr sessionQvudata();
