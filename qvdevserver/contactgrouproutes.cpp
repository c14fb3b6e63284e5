// Friends, friend requests, groups, group members and group notices.
#include "contactcommon.h"
#include "contactroutes.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

namespace
{

using namespace contacts;

// Accepts plain ids and objects with a userid, mixed: [5, {"userid": "7"}, {}] gives "5" and "7".
// Entries without an id are dropped, and anything but a list gives no ids.
std::vector<std::string> userIdsOf(const Json &list)
{
    std::vector<std::string> ids;
    if (!list.is_array())
        return ids;
    for (const Json &m : list) {
        const std::string id = m.is_object() ? valueText(m.value("userid", Json())) : valueText(m);
        if (!id.empty())
            ids.push_back(id);
    }
    return ids;
}

// The empty organisation id makes createGroup store orgid 0. A missing gname leads to a name built
// from the members.
void newGroup(Call &call)
{
    call.ok(Json::array(
        {createGroup(call.store, call.user->id, textOf(call.body, "gname"),
                     userIdsOf(call.body.value("members", Json::array())), "", textOf(call.body, "gavatar"))}));
}

void addMembers(Call &call)
{
    Json done = Json::array();
    for (const Json &item : call.body.value("data", Json::array())) {
        const std::string groupId = item.is_object() ? valueText(item.value("groupid", Json())) : "";
        const std::string userId = item.is_object() ? valueText(item.value("userid", Json())) : "";
        // The group must be in one of the caller's scopes, or anyone could add members to a group
        // by guessing its id. The first bad item ends the request after earlier ones were written,
        // hence kTransaction on the route.
        if (groupId.empty() || userId.empty() || !canSee(call.store, call.user->id, groupScope(groupId)))
            return call.refuse(rc::kBadRequest, "a membership needs a group of the caller and a user");
        done.push_back(addMembership(call.store, groupId, userId, call.user->id));
    }
    call.ok(done);
}

void requestFriend(Call &call)
{
    const std::string target = textOf(call.body, "touserid");
    // The order of the tests matters: isIdText has to pass before std::stoll sees the text.
    if (textOf(call.body, "actiontype") != "addfriend" || !isIdText(target) ||
        !accounts::byId(call.store, std::stoll(target)))
        return call.refuse(rc::kBadRequest, "a friend request needs an existing target user");
    Json request = call.body;
    // Set after the body is copied, so that a caller cannot choose the record id or pose as
    // another sender. Other members stay as sent.
    request["id"] = newId(call.store, "actionrequests");
    request["fromuserid"] = call.user->id;
    call.ok(Json::array({putChanged(call.store, "actionrequests", request, userScope(call.user->id))}));
}

void listNotices(Call &call)
{
    call.replyList(visible(call.store, "groupnotices", call.user->id));
}

void listFriendRequests(Call &call)
{
    // Reads the scope requestFriend writes to, that of the sender, so these are the caller's own
    // requests.
    call.replyList(call.store.listByOwner("actionrequests", userScope(call.user->id)));
}

} // namespace

void registerGroupRoutes(Service &service)
{
    service.get("/grp/v1/groups/?", route(service, kCaller, [](Call &call) { listVisible(call, "groups"); }));
    // Creating a group writes the group and then one record per member, so it runs with
    // kTransaction.
    service.post("/grp/v1/groups/?", route(service, kCaller | kBody | kTransaction, newGroup));
    registerContactChanges(service, "/grp/v1/groups", "groups");

    service.get("/grp/v1/groupmembers/?",
                route(service, kCaller, [](Call &call) { listVisible(call, "groupmembers"); }));
    service.post("/grp/v1/groupmembers/?", route(service, kCaller | kBody | kTransaction, addMembers));
    registerContactChanges(service, "/grp/v1/groupmembers", "groupmembers");

    service.get("/grp/v1/groupnotices/?", route(service, kCaller, listNotices));
}

void registerFriendRoutes(Service &service)
{
    service.get("/grp/v1/friends/?", route(service, kCaller, [](Call &call) { listVisible(call, "friends"); }));
    registerContactChanges(service, "/grp/v1/friends", "friends");

    service.post("/grp/v1/actionrequests/?", route(service, kCaller | kBody, requestFriend));
    service.get("/grp/v1/actionrequests/?", route(service, kCaller, listFriendRequests));
}
