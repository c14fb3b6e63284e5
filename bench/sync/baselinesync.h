#pragma once

#include <QString>

#include <cstdint>

struct SyncCollection;

// The bare cost the synchronisation is measured against: fetch the same
// answer, parse it with simdjson and insert every record with one prepared
// statement in one transaction, into a database of the same schema.
struct BaselineResult {
    std::int64_t records = 0;
    std::int64_t bytes = 0;
};

[[nodiscard]] BaselineResult baselineSync(const QString &databasePath, const SyncCollection &collection);
