#pragma once

#include "model/basicdata/basicdatatables.h"

#include <QString>
#include <QStringList>

#include <vector>

// The contacts collections the client mirrors from the service, each written
// once: where it is asked for, the table it fills, the user_kv key of the
// version held, the console lines of a save, and the order of the first
// synchronisation after a sign-in.

struct SyncCollection {
    enum class Rule {
        None,
        DropGroupType2, // group records of type 2 are never stored
        DropJobs,       // the member "jobs" has no column
        DropUserId,     // the member "userid" has no column, and every record carries it
    };
    const char *urlKey; // registry key of the collection's path
    const TableDef &(*table)();
    const char *kvKey; // user_kv key of the stored version
    const char *savedLine;
    const char *versionLine;
    Rule rule;
};

namespace contactsync
{

extern const SyncCollection kFriends;
extern const SyncCollection kGroups;
extern const SyncCollection kGroupMembers;
extern const SyncCollection kOrgs;
extern const SyncCollection kOrgMembers;
extern const SyncCollection kOrgMemberExternals;
extern const SyncCollection kUsersets;

// One contacts version key: a collection's, or one the service has no
// collection behind yet (kept so that the key exists).
struct VersionSlot {
    QString key;
    const SyncCollection *collection;
};

// Every contacts version key, in the order the first synchronisation handles them.
[[nodiscard]] const std::vector<VersionSlot> &versionSlots();
// The seven collections in that order.
[[nodiscard]] const std::vector<const SyncCollection *> &collectionsInOrder();

} // namespace contactsync
