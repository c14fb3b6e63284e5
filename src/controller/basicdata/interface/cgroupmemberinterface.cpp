/*
 * Reads group memberships from the local table and has the service create or delete them. Creation
 * ends in a new synchronisation through finishChange, while an accepted deletion is applied
 * straight to the local tables by removeGroupMembers.
 */
#include "cgroupmemberinterface.h"

#include "contactsclient.h"
#include "model/basicdata/contactremovals.h"
#include "model/dbsession.h"
#include "versionedsync.h"

using namespace contactsclient;

namespace {
const char *const kUrl = "GRP_GROUPMEMBERS_URL";
} // namespace

void CGroupMemberInterface::get_online_groupmembers() { (void)contactsync::run(contactsync::kGroupMembers); }

QVariantList CGroupMemberInterface::get_native_groupmembers(const QString &groupid)
{
    return guarded([&] {
               if (groupid.isEmpty())
                   return rowMaps(basicdata::get_all(CGroupMember::tableDef()));
               return rowMaps(basicdata::get_filter(CGroupMember::tableDef(), Cond::eq("groupid", groupid), "id"));
           })
        .value_or(QVariantList());
}

std::optional<QVariantList> CGroupMemberInterface::get_native_getMemberID(const QString &groupid,
                                                                          const QString &userid)
{
    if (groupid.isEmpty() || userid.isEmpty())
        return std::nullopt;
    // No match gives an empty list, which differs from nothing: nothing means an empty argument or
    // a failed run.
    return guarded([&] {
        return rowMaps(basicdata::get_filter(CGroupMember::tableDef(),
                                             Cond::eq("groupid", groupid) && Cond::eq("userid", userid), "id"));
    });
}

std::optional<QString> CGroupMemberInterface::create_groupmembers(const QVariantList &memberships)
{
    return guarded([&] {
        Json data = Json::array();
        for (const QVariant &membership : memberships)
            data.push_back(fromVariant(membership));
        const QString url = registryPath(kUrl);
        // The groups are synchronised along with the memberships, so that a group the user has
        // just joined can appear locally too.
        return finishChange(postJson(url, Json{{"data", data}}), url,
                            {&contactsync::kGroupMembers, &contactsync::kGroups}, "创建成功", "创建失败");
    });
}

std::optional<QString> CGroupMemberInterface::delete_groupmembers(const QString &groupid, const QStringList &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    return guarded([&]() -> QString {
        // The membership ids and the group id are converted before the request. A malformed one
        // therefore throws while nothing has changed yet, and not between the service's acceptance
        // and the local removal.
        QVariantList numbers;
        for (const QString &id : ids)
            numbers << idNumber(id);
        const qint64 group = idNumber(groupid);
        const Deletion deletion = putDeletion(kUrl, ids);
        const qint64 code = resultCode(deletion.answer);
        // On refusal the local rows stay as they are and the caller gets the code itself, for
        // example "7" for code 7.
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(deletion.url, code);
            return QString::number(code);
        }
        basicdata::removeGroupMembers(numbers, group);
        return QStringLiteral("success");
    });
}
