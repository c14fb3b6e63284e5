/*
 * Manages the placements of people in organisation nodes. List reads come from the local table,
 * while the full view of one member joins a local row with the detail record fetched live through
 * COrgMemberInfoInterface. Updates go the same way, by the detail record's id, and the placements
 * are synced afterwards. Deleting and moving share changeMembers, which sends one prepared body
 * for all the ids.
 */
#include "corgmemberinterface.h"

#include "contactgrouping.h"
#include "contactsclient.h"
#include "corgmemberinfointerface.h"
#include "orgrecordchange.h"
#include "versionedsync.h"

using namespace contactsclient;

namespace {
const char *const kUrl = "GRP_ORGMEMBERS_URL";

// Shared end of deleting and moving: sends the body to the collection and lets finishChange choose
// between the two texts. The body must already be complete, since no ids are checked here.
std::optional<QString> changeMembers(const Json &body, const char *success, const char *failure)
{
    return guarded([&] {
        const QString url = registryPath(kUrl);
        return finishChange(putJson(url, body), url, {&contactsync::kOrgMembers}, success, failure);
    });
}
} // namespace

void COrgMemberInterface::get_online_orgmembers() { (void)contactsync::run(contactsync::kOrgMembers); }

QVariantList COrgMemberInterface::get_native_sub_membersByID(const QString &orgid, const QString &mark)
{
    return guarded([&] {
               std::vector<QVariantMap> entries;
               for (const CRow &row :
                    basicdata::get_filter(COrgMember::tableDef(), Cond::eq("orgid", orgid), "id")) {
                   QVariantMap entry = pick(row, {"id", "avatar", "orgid", "userid", "utel", "username", "musername",
                                                  "orgjobs"});
                   // The mark is the caller's and is the same for the whole node. It is not read
                   // from the member's row.
                   entry.insert(QStringLiteral("isadmin"), mark);
                   entries.push_back(std::move(entry));
               }
               return groupByInitial(entries, QStringLiteral("musername"));
           })
        .value_or(QVariantList());
}

std::optional<QVariantMap> COrgMemberInterface::get_native_orgMemberByOrgMInfoID(const QString &orgminfoid)
{
    return guarded([&]() -> std::optional<QVariantMap> {
               const auto rows = basicdata::get_filter(COrgMember::tableDef(), Cond::eq("orgminfoid", orgminfoid));
               if (rows.empty())
                   return std::nullopt;
               return rowMap(rows.front());
           })
        .value_or(std::nullopt);
}

std::optional<QVariantMap> COrgMemberInterface::get_native_orgMemberByID(const QString &id)
{
    return guarded([&]() -> std::optional<QVariantMap> {
               const auto rows = basicdata::get_filter(COrgMember::tableDef(), Cond::eq("id", id));
               // Checked before rows.front() is used below, which is undefined on an empty vector.
               // It also spares a request for an unknown id.
               if (rows.empty())
                   return std::nullopt;
               const auto info = COrgMemberInfoInterface::get_native_orgMemberInfoByID(rows.front().text("orgminfoid"));
               // Covers both outcomes of the live read: no value after a failure, an empty map
               // after a refusal. Either way no half-filled member is returned.
               if (!info || info->isEmpty())
                   return std::nullopt;
               QVariantMap member = pick(rows.front(), {"id", "orgid", "orgtopid", "userid", "utel", "username",
                                                        "avatar", "musername", "orgjobs"});
               // These four fields are taken from the detail record alone. The fields picked
               // above, "musername" and "utel" among them, keep the values of the local row.
               for (const char *field : {"madd", "mcadd", "memail", "mtellist"})
                   member.insert(QString::fromLatin1(field), info->value(QString::fromLatin1(field)));
               return member;
           })
        .value_or(std::nullopt);
}

std::optional<QString> COrgMemberInterface::create_orgMember(const QString &orgid, const QString &musername,
                                                             const QString &utel, const QString &madd,
                                                             const QString &mcadd, const QString &memail,
                                                             const QString &mtellist, const QString &orgjobs)
{
    return guarded([&] {
        const Json info = {{"musername", toStd(musername)}, {"utel", toStd(utel)},         {"madd", toStd(madd)},
                           {"memail", toStd(memail)},       {"mcadd", toStd(mcadd)},       {"mtellist", toStd(mtellist)},
                           {"orgjobs", toStd(orgjobs)}};
        // The person's details are nested under "orgmemberinfo" and the node id stands beside
        // them, so one request carries both the placement and its detail record.
        const Json body = {{"data", Json::array({{{"orgid", idNumber(orgid)}, {"orgmemberinfo", info}}})}};
        const QString url = registryPath(kUrl);
        return finishChange(postJson(url, body), url, {&contactsync::kOrgMembers}, "组织成员添加成功",
                            "组织成员添加失败");
    });
}

std::optional<QString> COrgMemberInterface::update_orgMember(const QString &orgminfoid, const QString &musername,
                                                             const QString &utel, const QString &madd,
                                                             const QString &mcadd, const QString &memail,
                                                             const QString &mtellist, const QString &orgjobs)
{
    const auto code = COrgMemberInfoInterface::update_orgMemberInfo(orgminfoid, musername, utel, madd, mcadd, memail,
                                                                    mtellist, orgjobs);
    // Comparing an empty optional with a value counts as unequal, so a missing code and a refusing
    // code both end in the failure text.
    if (code != qvresult::kSuccess)
        return QStringLiteral("组织成员修改失败");
    // The update went to the detail record's path, so the placements collection has to be synced
    // separately for the local rows to pick up the change.
    resync({&contactsync::kOrgMembers});
    return QStringLiteral("组织成员修改成功");
}

std::optional<QString> COrgMemberInterface::delete_orgMember(const QStringList &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    // Building the body needs its own guard, because it happens before changeMembers enters its
    // guarded part. If it fails, nothing is sent and the caller gets nothing.
    const auto body = guarded([&] { return OrgRecordChange::perId(ids, "status", "D"); });
    return body ? changeMembers(*body, "删除成功", "删除失败") : std::nullopt;
}

std::optional<QString> COrgMemberInterface::remove_orgMember(const QStringList &ids, const QString &orgid)
{
    if (ids.isEmpty())
        return std::nullopt;
    // A move is a new "orgid" on each placement. With ids 5 and 6 and orgid 9, both placements are
    // sent with node 9, and their own ids stay the same.
    const auto body = guarded([&] { return OrgRecordChange::perId(ids, "orgid", idNumber(orgid)); });
    return body ? changeMembers(*body, "移动成功", "移动失败") : std::nullopt;
}
