#pragma once

#include <QString>
#include <QVariantList>

// Local removals the contacts service clients make after the service accepted
// a change: each one is a single transaction, so the tables never show half of
// it (a friend gone but its settings kept, a group's members without it).
namespace basicdata
{

// The friends with these record ids, and the settings the user keeps about
// them (settings of kind `settingsKind` whose subject is the friend's user id).
void removeFriends(const QVariantList &friendIds, const QString &settingsKind);
// The memberships with these record ids, and the group itself.
void removeGroupMembers(const QVariantList &membershipIds, qint64 groupId);
// Everything held of the enterprise `topId`: its departments, members and
// external contacts.
void removeEnterprise(qint64 topId);
// The memberships of the member details record `infoId`, with the departments
// and external contacts of the enterprise `topId` it belonged to (the next
// synchronisation brings them back as the service now holds them).
void removeOrgMemberInfo(qint64 infoId, qint64 topId);

} // namespace basicdata
