/*
 * Reads an enterprise's external contacts from the local table and sends changes to them to the
 * service as JSON. The writes hand finishChange the service's answer, the path, the collection to
 * sync and the two result texts, so the local reads see a change once that sync has run. Failures
 * inside guarded become an empty optional, which the list read turns into an empty list.
 */
#include "corgmemberexternalinterface.h"

#include "contactgrouping.h"
#include "contactsclient.h"
#include "orgrecordchange.h"
#include "versionedsync.h"

using namespace contactsclient;

namespace {
// The key that registryPath and recordPath take to build a request path, not a path in itself.
const char *const kUrl = "GRP_ORGMEMBEREXTERNALS_URL";
} // namespace

void COrgMemberExternalInterface::get_online_orgmemberexternals()
{
    (void)contactsync::run(contactsync::kOrgMemberExternals);
}

QVariantList COrgMemberExternalInterface::get_native_sub_memberExternalsByID(const QString &orgtopid)
{
    return guarded([&] {
               std::vector<QVariantMap> entries;
               // "musername" has to stay among the picked fields, because groupByInitial is told
               // to group the finished entries by it.
               for (const CRow &row :
                    basicdata::get_filter(COrgMemberExternal::tableDef(), Cond::eq("orgtopid", orgtopid), "id"))
                   entries.push_back(pick(row, {"id", "orgtopid", "username", "avatar", "musername", "company"}));
               return groupByInitial(entries, QStringLiteral("musername"));
           })
        .value_or(QVariantList());
}

std::optional<QVariantMap> COrgMemberExternalInterface::get_native_orgMemberExternalByID(const QString &id)
{
    // The lambda returns an optional of its own, so guarded yields a nested one. The closing
    // value_or flattens it, and a caller can't tell a missing row from a failed read.
    return guarded([&]() -> std::optional<QVariantMap> {
               const auto rows = basicdata::get_filter(COrgMemberExternal::tableDef(), Cond::eq("id", id));
               if (rows.empty())
                   return std::nullopt;
               return rowMap(rows.front());
           })
        .value_or(std::nullopt);
}

std::optional<QString> COrgMemberExternalInterface::create_orgMemberExternal(
    const QString &orgtopid, const QString &musername, const QString &utel, const QString &madd, const QString &mcadd,
    const QString &memail, const QString &mtellist, const QString &company)
{
    return guarded([&] {
        const Json item = {{"musername", toStd(musername)}, {"utel", toStd(utel)},         {"madd", toStd(madd)},
                           {"memail", toStd(memail)},       {"mcadd", toStd(mcadd)},       {"mtellist", toStd(mtellist)},
                           {"orgtopid", idNumber(orgtopid)}, {"company", toStd(company)}};
        const QString url = registryPath(kUrl);
        // The service takes a list under "data", so the single contact is wrapped in an array of
        // one.
        return finishChange(postJson(url, Json{{"data", Json::array({item})}}), url,
                            {&contactsync::kOrgMemberExternals}, "组织外部成员添加成功", "组织外部成员添加失败");
    });
}

std::optional<QString> COrgMemberExternalInterface::update_orgMemberExternal(
    const QString &id, const QString &musername, const QString &utel, const QString &madd, const QString &mcadd,
    const QString &memail, const QString &mtellist, const QString &company)
{
    return guarded([&] {
        const OrgRecordChange change{kUrl, "company", id, musername, utel, madd, mcadd, memail, mtellist, company};
        const auto answer = change.send();
        // An empty answer means there is nothing to judge, so the failure text is returned here
        // without a sync.
        if (!answer)
            return QStringLiteral("组织外部成员修改失败");
        return finishChange(*answer, recordPath(kUrl, id), {&contactsync::kOrgMemberExternals},
                            "组织外部成员修改成功", "组织外部成员修改失败");
    });
}

std::optional<QString> COrgMemberExternalInterface::delete_orgMemberExternal(const QStringList &ids)
{
    // Without ids there is no change to send. The caller gets nothing, neither the success nor the
    // failure text.
    if (ids.isEmpty())
        return std::nullopt;
    return guarded([&] {
        const QString url = registryPath(kUrl);
        // Deletion is a status change to "D" for each id, sent as one PUT to the collection.
        return finishChange(putJson(url, OrgRecordChange::perId(ids, "status", "D")), url,
                            {&contactsync::kOrgMemberExternals}, "删除成功", "删除失败");
    });
}
