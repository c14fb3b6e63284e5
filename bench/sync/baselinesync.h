#pragma once

#include <cstdint>

struct SyncCollection;

namespace SQLite {
class Database;
}

// The bare cost the synchronisation is measured against: fetch the same
// answer, parse it with simdjson and insert every record with one prepared
// statement in one transaction, into a database of the same schema (made
// beforehand, outside the timing).
struct BaselineResult {
    std::int64_t records = 0;
    std::int64_t bytes = 0;
};

[[nodiscard]] BaselineResult baselineSync(SQLite::Database &db, const SyncCollection &collection);
