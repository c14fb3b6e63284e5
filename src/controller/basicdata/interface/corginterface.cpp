/*
 * Reads the organisation tree from the local table and sends changes of its nodes to the service.
 * Top nodes have orgparent 0, and children are found by their parent's id, one level per call.
 * Each node handed out carries an "isadmin" mark worked out from the signed-in user's id. Most
 * single-field changes share putNode, and changes end in a new synchronisation, except
 * dismiss_org, which removes the enterprise from the local tables directly.
 */
#include "corginterface.h"

#include "base/globalconst.h"
#include "contactsclient.h"
#include "corgmemberinterface.h"
#include "model/basicdata/contactremovals.h"
#include "model/dbsession.h"
#include "versionedsync.h"

using namespace contactsclient;

namespace {

const char *const kUrl = "GRP_ORGS_URL";

QString mark(bool admin) { return admin ? QStringLiteral("Y") : QStringLiteral("N"); }

// The mark is passed in rather than computed here, because a child's rights also depend on its
// parent, which this row alone does not show.
QVariantMap nodeEntry(const CRow &row, const QString &isadmin)
{
    QVariantMap entry = pick(row, {"id", "orgadmin", "orgeid", "orgavatar", "orgname", "orgparent", "orgtype",
                                   "isauth", "groupid", "orgshortname", "orgtopid", "orglevels"});
    entry.insert(QStringLiteral("isadmin"), isadmin);
    return entry;
}

// Without a signed-in id nothing is administered; otherwise an empty id would match rows whose
// orgadmin is empty.
bool administers(const CRow &row, const QString &me) { return !me.isEmpty() && row.text("orgadmin") == me; }

// PUT path/id with {"id": id, field: value}; numeric values are sent as numbers.
std::optional<QString> putNode(const QString &id, const char *field, const QString &value, bool numeric,
                               const char *success, const char *failure, bool withMembers)
{
    return guarded([&] {
        Json body = {{"id", idNumber(id)}};
        // For example, moving node "12" below "5" sends {"id": 12, "orgparent": 5} to the path
        // ending in /12. A numeric value that does not parse throws before the request is sent.
        body[field] = numeric ? Json(idNumber(value)) : Json(toStd(value));
        const QString url = recordPath(kUrl, id);
        const Json answer = putJson(url, body);
        // Moving, deleting or changing the admin of a node can affect its members too, so those
        // callers ask for both collections; a rename needs only the nodes.
        if (withMembers)
            return finishChange(answer, url, {&contactsync::kOrgs, &contactsync::kOrgMembers}, success, failure);
        return finishChange(answer, url, {&contactsync::kOrgs}, success, failure);
    });
}

} // namespace

void COrgInterface::get_online_orgs() { (void)contactsync::run(contactsync::kOrgs); }

QVariantList COrgInterface::get_native_orgs()
{
    return guarded([] {
               const QString me = ownUserId();
               QVariantList entries;
               for (const CRow &row : basicdata::get_filter(COrgMain::tableDef(), Cond::eq("orgparent", 0), "id"))
                   entries << nodeEntry(row, mark(administers(row, me)));
               return entries;
           })
        .value_or(QVariantList());
}

QVariantMap COrgInterface::get_native_subsByID(const QString &id)
{
    return guarded([&] {
               QVariantMap subs;
               const auto nodes = basicdata::get_filter(COrgMain::tableDef(), Cond::eq("id", id));
               // An unknown id gives an empty map, the same result as a node with neither children
               // nor members.
               if (nodes.empty())
                   return subs;
               const QString me = ownUserId();
               const bool nodeAdmin = administers(nodes.front(), me);
               QVariantList children;
               for (const CRow &row : basicdata::get_filter(COrgMain::tableDef(), Cond::eq("orgparent", id), "id"))
                   children << nodeEntry(row, mark(nodeAdmin || administers(row, me)));
               // Both keys are left out when their list is empty, so callers must treat a missing
               // "orgs" or "members" as none.
               if (!children.isEmpty())
                   subs.insert(QStringLiteral("orgs"), children);
               // Members have no admin test of their own at this point: they are all fetched with
               // the mark of the node they belong to.
               const QVariantList members = COrgMemberInterface::get_native_sub_membersByID(id, mark(nodeAdmin));
               if (!members.isEmpty())
                   subs.insert(QStringLiteral("members"), members);
               return subs;
           })
        .value_or(QVariantMap());
}

qint64 COrgInterface::get_orgs_count()
{
    return guarded([] {
               // Uses the same condition as get_native_orgs, so the count matches the top nodes
               // listed there; keep the two in step.
               return basicdata::get_count_filter(COrgMain::tableDef(), "id", Cond::eq("orgparent", 0));
           })
        .value_or(0);
}

std::optional<QString> COrgInterface::create_org(const QString &orgname, const QString &orgshortname,
                                                 const QVariantMap &orgenterprise)
{
    return guarded([&] {
        const QVariantMap user = globalconst().has(QStringLiteral("CURRENT_USER"))
                                     ? globalconst().get(QStringLiteral("CURRENT_USER")).toMap()
                                     : QVariantMap();
        const QString name = user.value(QStringLiteral("username")).toString();
        // The number in the user's map comes first, and the separately stored one is used only
        // when that is empty.
        QString utel = user.value(QStringLiteral("utel")).toString();
        if (utel.isEmpty())
            utel = globalconst().textOr(QStringLiteral("CURRENT_USER_UTEL"));
        // The creator's own number, written compactly as the service keeps telephone lists.
        const QString tellist = QStringLiteral("[{\"phone\":\"") + utel + QStringLiteral("\",\"phoneType\":\"手机\"}]");
        // mtellist is sent as a string that itself contains JSON, not as a nested array, which is
        // why tellist is assembled as text.
        const Json info = {{"userid", toStd(ownUserId())}, {"username", toStd(name)}, {"musername", toStd(name)},
                           {"utel", toStd(utel)},          {"mtellist", toStd(tellist)}};
        // The creator is the only member sent with a new organisation, so the members are
        // synchronised along with the nodes afterwards.
        const Json body = {{"orgname", toStd(orgname)},
                           {"orgshortname", toStd(orgshortname)},
                           {"orgenterprise", fromVariant(orgenterprise.isEmpty() ? QVariant(QVariantMap())
                                                                                  : QVariant(orgenterprise))},
                           {"members", Json::array({{{"orgmemberinfo", info}}})}};
        const QString url = registryPath(kUrl);
        return finishChange(postJson(url, body), url, {&contactsync::kOrgs, &contactsync::kOrgMembers},
                            "组织创建成功", "组织创建失败");
    });
}

std::optional<QString> COrgInterface::create_org_dept(const QString &orgparent, const QString &orgname)
{
    return guarded([&] {
        const QString url = registryPath(kUrl);
        return finishChange(postJson(url, Json{{"orgparent", idNumber(orgparent)}, {"orgname", toStd(orgname)}}), url,
                            {&contactsync::kOrgs}, "部门创建成功", "部门创建失败");
    });
}

std::optional<QString> COrgInterface::update_org_dept(const QString &id, const QString &orgname)
{
    return putNode(id, "orgname", orgname, false, "部门修改成功", "部门修改失败", false);
}

// Moves the node below another parent; despite the name, nothing is deleted. The new parent's id
// is sent as a number.
std::optional<QString> COrgInterface::remove_org(const QString &id, const QString &orgparent)
{
    return putNode(id, "orgparent", orgparent, true, "移动成功", "移动失败", true);
}

std::optional<QString> COrgInterface::change_admin(const QString &id, const QString &userid)
{
    return putNode(id, "orgadmin", userid, true, "更换管理员成功", "更换管理员失败", true);
}

// The deletion is an update that sets status to "D". The local rows are left to the
// synchronisation that follows.
std::optional<QString> COrgInterface::delete_org(const QString &id)
{
    return putNode(id, "status", QStringLiteral("D"), false, "删除成功", "删除失败", true);
}

// Sends the same "D" update as delete_org, but on success clears the local tables through
// removeEnterprise instead of synchronising.
std::optional<QString> COrgInterface::dismiss_org(const QString &id)
{
    return guarded([&]() -> QString {
        // Converted first, since the number is needed both in the body and for the local removal;
        // a malformed id stops everything before the request.
        const qint64 top = idNumber(id);
        const QString url = recordPath(kUrl, id);
        const qint64 code = resultCode(putJson(url, Json{{"id", top}, {"status", "D"}}));
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(url, code);
            return QStringLiteral("删除失败");
        }
        basicdata::removeEnterprise(top);
        return QStringLiteral("删除成功");
    });
}

std::optional<QString> COrgInterface::create_groupByOrg(const QString &id)
{
    return guarded([&] {
        const QString url = registryPath(kUrl) + QStringLiteral("/creategroup/") + QString::number(idNumber(id));
        // The path already names the node, so the body is JSON null. The new group brings
        // memberships with it, hence the three collections.
        return finishChange(putJson(url, nullptr), url,
                            {&contactsync::kOrgs, &contactsync::kGroups, &contactsync::kGroupMembers},
                            "组织创建群成功", "组织创建群失败");
    });
}
