#pragma once

#include "json.h"

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The service's SQLite store. Most resources live in one generic table of
// JSON records keyed by (resource, id), with an owner and a version column
// for narrowing; accounts and sessions have tables of their own because every
// resource family identifies its caller through them.
//
// One connection, shared by the server's worker threads: every public call
// takes the store lock, and a handler that needs several calls to act as one
// unit holds lock() around them (the lock is recursive).
class Store final
{
public:
    explicit Store(const std::string &path);

    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }
    [[nodiscard]] SQLite::Database &db() { return m_db; }

    // Generic records.
    [[nodiscard]] std::optional<Json> get(const std::string &resource, const std::string &id);
    [[nodiscard]] std::vector<Json> list(const std::string &resource);
    [[nodiscard]] std::vector<Json> listByOwner(const std::string &resource, const std::string &owner);
    void put(const std::string &resource, const std::string &id, const std::string &owner,
             const Json &record, std::int64_t version = 0);
    bool remove(const std::string &resource, const std::string &id);

    // A new record version: YYMMDDhhmmss of now followed by a 4-digit counter,
    // strictly greater than every version handed out before.
    [[nodiscard]] std::int64_t nextVersion();
    // A new number from the named counter, starting after `first - 1`.
    [[nodiscard]] std::int64_t nextId(const std::string &counter, std::int64_t first = 1);

    // Binary payloads (uploaded pictures).
    void putBlob(const std::string &resource, const std::string &id, const std::string &bytes);
    [[nodiscard]] std::optional<std::string> getBlob(const std::string &resource, const std::string &id);

    // Small settings of the store itself ("seeded" …).
    [[nodiscard]] std::optional<std::string> meta(const std::string &key);
    void setMeta(const std::string &key, const std::string &value);

private:
    void createSchema();

    std::recursive_mutex m_mutex;
    SQLite::Database m_db;
};
