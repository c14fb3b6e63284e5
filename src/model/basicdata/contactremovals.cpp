/*
 * Each function hands one lambda to the user database session, which runs the deletes under its
 * lock and commits them together. A throw from a later delete undoes the earlier ones. Rows are
 * picked by record id, by enterprise id or, for settings, by the friend's user id.
 */
#include "contactremovals.h"

#include "basicdatarows.h"
#include "basicdatatables.h"
#include "model/dbsession.h"

namespace basicdata
{

void removeFriends(const QVariantList &friendIds, const QString &settingsKind)
{
    // Read before the deletes, because settings are matched by the friend's fuserid, which can no
    // longer be looked up once the friend rows are gone.
    const std::vector<CRow> gone = get_filter(CFriendMain::tableDef(), Cond::in("id", friendIds));
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        for (const CRow &row : gone)
            deleteAllOn(db, CUserSet::tableDef(),
                        Cond::eq("stiny", row.text("fuserid")) && Cond::eq("sbig", settingsKind));
        deleteAllOn(db, CFriendMain::tableDef(), Cond::in("id", friendIds));
    });
}

void removeGroupMembers(const QVariantList &membershipIds, qint64 groupId)
{
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        deleteAllOn(db, CGroupMember::tableDef(), Cond::in("id", membershipIds));
        deleteAllOn(db, CGroupMain::tableDef(), Cond::eq("id", groupId));
    });
}

void removeEnterprise(qint64 topId)
{
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        // One condition serves all three tables because each has an orgtopid column.
        for (const TableDef *table : {&COrgMain::tableDef(), &COrgMember::tableDef(), &COrgMemberExternal::tableDef()})
            deleteAllOn(db, *table, Cond::eq("orgtopid", topId));
    });
}

void removeOrgMemberInfo(qint64 infoId, qint64 topId)
{
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        deleteAllOn(db, COrgMain::tableDef(), Cond::eq("orgtopid", topId));
        deleteAllOn(db, COrgMember::tableDef(), Cond::eq("orgminfoid", infoId));
        deleteAllOn(db, COrgMemberExternal::tableDef(), Cond::eq("orgtopid", topId));
    });
}

} // namespace basicdata
