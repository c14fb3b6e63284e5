#pragma once

#include "model/basicdata/basicdatatables.h"

#include <QString>

#include <cstdint>

// The versioned synchronisation shared by the seven mirrored collections:
// ask for the records changed after the highest version held, merge them
// into the table in one transaction (deleted records remove rows), and keep
// the new highest version in user_kv.

struct SyncCollection {
    enum class Rule {
        None,
        DropGroupType2, // group records of type 2 are never stored
        DropJobs,       // the member "jobs" has no column
        DropUserId,     // the member "userid" has no column, and every record carries it
    };
    const char *urlKey;   // registry key of the collection's path
    const TableDef &(*table)();
    const char *kvKey;    // user_kv key of the stored version
    const char *savedLine;
    const char *versionLine;
    Rule rule;
};

namespace contactsync {

extern const SyncCollection kFriends;
extern const SyncCollection kGroups;
extern const SyncCollection kGroupMembers;
extern const SyncCollection kOrgs;
extern const SyncCollection kOrgMembers;
extern const SyncCollection kOrgMemberExternals;
extern const SyncCollection kUsersets;

// What one run did, for diagnostics and the benchmark.
struct Outcome {
    bool ok = false;          // the answer was stored (or held nothing new)
    bool purged = false;      // the collection was older than 90 days and reloaded
    qint64 records = 0;       // records received
    qint64 bytes = 0;         // size of the answer body
    qint64 storedVersion = -1; // the version kept afterwards (-1: unchanged)
};

// Runs one synchronisation. Never throws: every failure is written to the
// console ("出错" and the error) and leaves table and stored version as they were.
Outcome run(const SyncCollection &collection);

// The request path with its version filter, as sent before encoding.
[[nodiscard]] QString requestPath(const SyncCollection &collection, qint64 version);

// Whether a stored version's timestamp (its first twelve digits, when it has
// more than twelve) lies more than 90 whole days before now. Throws
// std::runtime_error when those digits are not a valid date and time.
[[nodiscard]] bool isExpired(const QString &storedVersion);

} // namespace contactsync
