#pragma once

#include "model/basicdata/synccollections.h"

#include <QString>

#include <cstdint>

// The versioned synchronisation shared by the seven mirrored collections
// (model/basicdata/synccollections):
// ask for the records changed after the highest version held, merge them
// into the table in one transaction (deleted records remove rows), and keep
// the new highest version in user_kv.

namespace contactsync {

// What one run did, for diagnostics and the benchmark.
struct Outcome {
    bool ok = false;          // the answer was stored (or held nothing new)
    bool purged = false;      // the collection was older than 90 days and reloaded
    qint64 records = 0;       // records received
    qint64 bytes = 0;         // size of the answer body
    qint64 storedVersion = -1; // the version kept afterwards (-1: unchanged)
    QString failure;           // what a user is told when it failed (empty when ok)
};

// Runs one synchronisation. Never throws: every failure is written to the
// console ("出错" and the error), leaves table and stored version as they were
// and gives the failure text a form shows (an answer that is not UTF-8 or not
// JSON the same as any other invalid answer).
Outcome run(const SyncCollection &collection);
// run, for callers that only need it done (the runner of the sign-in bootstrap).
void synchronise(const SyncCollection &collection);

// The request path with its version filter, as sent before encoding.
[[nodiscard]] QString requestPath(const SyncCollection &collection, qint64 version);

// Whether a stored version's timestamp (its first twelve digits, when it has
// more than twelve) lies more than 90 whole days before now. Throws
// std::runtime_error when those digits are not a valid date and time.
[[nodiscard]] bool isExpired(const QString &storedVersion);

} // namespace contactsync
