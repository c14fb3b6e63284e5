#pragma once

#include "basicdatarows.h"

#include <QString>

#include <functional>
#include <optional>

namespace basicdata
{

// What the records of one answer told while they were applied: how many came,
// and the version to keep when the records alone show it (the highest live
// version applied, known to be the table's highest after the save).
struct SyncRows {
    qint64 count = 0;
    std::optional<qint64> knownHighest;
};

// One synchronisation's answer stored as one unit. With `purge` the versioned
// rows (version above 0) go first and the version key is set to 0; `apply`
// then gives the answer's records to the writer; when any record came, the
// version key is set to the highest version held (knownHighest, else read from
// the table). Everything rolls back when `apply` throws. Returns the version
// stored, or nothing when the key keeps its value (no record, or no row left
// to take it from).
std::optional<qint64> storeSyncAnswer(const TableDef &table, const QString &versionKey, bool purge,
                                      const std::function<SyncRows(RowWriter &)> &apply);

} // namespace basicdata
