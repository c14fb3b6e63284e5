// Organisation nodes, members, member details and external contacts.
#include "contactcommon.h"
#include "contactroutes.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

namespace {

using namespace contacts;

// A member detail record and the placement of that person in a node.
Json placeMember(Store &store, const Json &node, Json info)
{
    const std::string top = valueText(node["orgtopid"]);
    info["id"] = newId(store, "orgmemberinfos");
    info["orgtopid"] = top;
    std::string userId = valueText(info.value("userid", Json()));
    // A userid in the details wins; the account is looked up by utel only when none was given. A
    // person without a matching account is stored as "0", the value createNodeGroup later filters
    // out.
    if (userId.empty()) {
        const auto known = accounts::byUtel(store, valueText(info.value("utel", Json())));
        userId = known ? std::to_string(known->id) : "0";
    }
    info["userid"] = userId;
    info = putChanged(store, "orgmemberinfos", info, orgScope(top));
    // The placement copies the name, number and job and points back to the details through
    // orgminfoid, the link changeMemberInfo and deleteMemberInfo follow.
    Json member = {{"id", newId(store, "orgmembers")},
                   {"orgid", node["id"]},
                   {"orgtopid", top},
                   {"orgminfoid", info["id"]},
                   {"userid", userId},
                   {"utel", info.value("utel", Json(""))},
                   {"username", info.value("username", info.value("musername", Json("")))},
                   {"avatar", userId},
                   {"musername", info.value("musername", Json(""))},
                   {"orgjobs", info.value("orgjobs", Json(""))}};
    // Storing an orgmembers record also indexes the enterprise's scope for userId, which is what
    // lets that user see it.
    return putChanged(store, "orgmembers", member, orgScope(top));
}

// Adds a department when orgparent names a node the caller can see, or a new enterprise when it is
// empty or "0". Only the second case reads orgenterprise and members from the body.
void createNode(Call &call)
{
    Store &store = call.store;
    const Json &body = call.body;
    const std::string parentId = textOf(body, "orgparent");
    Json node = {{"id", newId(store, "orgs")},
                 {"orgname", textOf(body, "orgname")},
                 {"orgadmin", call.user->id},
                 {"orgeid", 0},
                 {"gadmincheck", "N"},
                 {"orgavatar", ""},
                 {"isauth", "N"},
                 {"groupid", 0},
                 {"maxnum", 500},
                 {"seqid", 0},
                 {"orglevels", ""}};
    if (!parentId.empty() && parentId != "0") {
        const auto parent = findVisible(store, call.user->id, "orgs", parentId);
        if (!parent)
            return call.refuse(rc::kNotFound, "no such parent node");
        // A department inherits orgtopid and scope from its parent at whatever depth: below
        // 1100000001, whose orgtopid is 1000000001, the new node also gets 1000000001 and lands in
        // "o:1000000001".
        node["orgparent"] = parentId;
        node["orgtopid"] = parent->record["orgtopid"];
        node["orgtype"] = "D";
        node["orgshortname"] = textOf(body, "orgname");
        node = putChanged(store, "orgs", node, parent->scope);
    } else {
        const std::string id = valueText(node["id"]);
        node["orgparent"] = "0";
        node["orgtopid"] = id;
        node["orgtype"] = "E";
        node["orgshortname"] = textOf(body, "orgshortname");
        node = putChanged(store, "orgs", node, orgScope(id));
        Json enterprise = body.value("orgenterprise", Json::object());
        if (!enterprise.is_object())
            enterprise = Json::object();
        // The enterprise details share the node's id; setting it here overrides an id sent in the
        // body.
        enterprise["id"] = id;
        enterprise["orgid"] = id;
        putChanged(store, "orgenterprises", enterprise, orgScope(id));
        // placeMember reads id and orgtopid from node, so both must be set by now. Entries without
        // an orgmemberinfo object are passed over and do not fail the request, unlike in
        // placeMembers.
        for (const Json &m : body.value("members", Json::array())) {
            if (m.is_object() && m.contains("orgmemberinfo") && m["orgmemberinfo"].is_object())
                placeMember(store, node, m["orgmemberinfo"]);
        }
    }
    call.ok(Json::array({node}));
}

// The group of a node's members, named after the node.
void createNodeGroup(Call &call)
{
    auto node = findVisible(call.store, call.user->id, "orgs", call.match(1));
    if (!node)
        return call.refuse(rc::kNotFound, "no such node");
    std::vector<std::string> members;
    for (const Json &m : call.store.listByOwner("orgmembers", node->scope)) {
        // The scope holds the placements of the whole enterprise, so orgid narrows them to this
        // node; people of its sub-departments are left out. Comparing through valueText matters
        // because ids occur as text and as numbers: placeMember writes userid as text, the seed as
        // a number.
        if (valueText(m["orgid"]) == valueText(node->record["id"]) && valueText(m["status"]) != "D" &&
            valueText(m["userid"]) != "0")
            members.push_back(valueText(m["userid"]));
    }
    const Json group = createGroup(call.store, call.user->id, valueText(node->record["orgname"]), members,
                                   valueText(node->record["id"]));
    // The link lives in a single groupid, so another call replaces it. Storing the node gives it a
    // new orgver, by which clients asking for changes learn of the group.
    node->record["groupid"] = group["id"];
    putChanged(call.store, "orgs", node->record, node->scope);
    call.ok(Json::array({group}));
}

void placeMembers(Call &call)
{
    Json done = Json::array();
    for (const Json &item : call.body.value("data", Json::array())) {
        // An entry that is not an object yields no node, so the check below stops before it looks
        // inside the entry.
        const auto node = item.is_object()
                              ? findVisible(call.store, call.user->id, "orgs", valueText(item.value("orgid", Json())))
                              : std::nullopt;
        if (!node || !item.contains("orgmemberinfo") || !item["orgmemberinfo"].is_object())
            return call.refuse(rc::kBadRequest, "a member needs a node of the caller and its details");
        done.push_back(placeMember(call.store, node->record, item["orgmemberinfo"]));
    }
    call.ok(done);
}

// One visible record by id, as a list of none or one.
void getVisible(Call &call, const std::string &resource)
{
    // An unknown id and one outside the caller's scopes look the same to the client: an empty
    // list, not a refusal.
    const auto found = findVisible(call.store, call.user->id, resource, call.match(1));
    call.ok(found ? Json::array({found->record}) : Json::array());
}

void changeMemberInfo(Call &call)
{
    auto info = findVisible(call.store, call.user->id, "orgmemberinfos", call.match(1));
    if (!info)
        return call.refuse(rc::kNotFound, "no such member");
    // id stays as stored because putChanged files the record under it; a sent id would write to
    // another record.
    for (auto it = call.body.begin(); it != call.body.end(); ++it) {
        if (it.key() != "id")
            info->record[it.key()] = it.value();
    }
    const Json stored = putChanged(call.store, "orgmemberinfos", info->record, info->scope);
    // The placements show the person's name, number and job.
    for (Json m : call.store.listByOwner("orgmembers", info->scope)) {
        if (valueText(m["orgminfoid"]) != call.match(1))
            continue;
        for (const char *field : {"musername", "utel", "orgjobs"}) {
            // Only fields in the body are copied: with just orgjobs sent, musername and utel of
            // the placement stay.
            if (call.body.contains(field))
                m[field] = call.body[field];
        }
        // Runs for each matching placement even if none of the three fields was sent.
        // orgmemberinfos has no version field, so the new orgmver is the sign of a change that
        // clients can ask for by version.
        putChanged(call.store, "orgmembers", m, info->scope);
    }
    call.ok(Json::array({stored}));
}

void deleteMemberInfo(Call &call)
{
    auto info = findVisible(call.store, call.user->id, "orgmemberinfos", call.match(1));
    if (!info)
        return call.refuse(rc::kNotFound, "no such member");
    info->record["status"] = "D";
    putChanged(call.store, "orgmemberinfos", info->record, info->scope);
    for (Json m : call.store.listByOwner("orgmembers", info->scope)) {
        // Placements already deleted are left alone, or they would get a new orgmver and be sent
        // to clients again.
        if (valueText(m["orgminfoid"]) == call.match(1) && valueText(m["status"]) != "D") {
            m["status"] = "D";
            putChanged(call.store, "orgmembers", m, info->scope);
        }
    }
    call.ok();
}

void addExternals(Call &call)
{
    Json done = Json::array();
    for (Json item : call.body.value("data", Json::array())) {
        const std::string top = item.is_object() ? valueText(item.value("orgtopid", Json())) : "";
        // orgtopid comes from the client and selects the scope written to, so it must be one the
        // caller can see. An entry that is not an object has an empty top and is refused here as
        // well.
        if (top.empty() || !canSee(call.store, call.user->id, orgScope(top)))
            return call.refuse(rc::kBadRequest, "an external contact needs an enterprise of the caller");
        item["id"] = newId(call.store, "orgmemberexternals");
        // Set whatever the client sent: an external contact is tied to no account and no member
        // details.
        for (const char *field : {"orgminfoid", "userid"})
            item[field] = 0;
        for (const char *field : {"username", "avatar", "mmsn", "mqq", "mrem", "mweix", "department", "depposition"}) {
            if (!item.contains(field))
                item[field] = "";
        }
        done.push_back(putChanged(call.store, "orgmemberexternals", item, orgScope(top)));
    }
    call.ok(done);
}

} // namespace

void registerOrgRoutes(Service &service)
{
    // resource is captured as a pointer, so these helpers need strings that outlive the routes,
    // such as literals.
    const auto list = [&service](const char *resource) {
        return route(service, kCaller, [resource](Call &call) { listVisible(call, resource); });
    };
    const auto byId = [&service](const char *resource) {
        return route(service, kCaller, [resource](Call &call) { getVisible(call, resource); });
    };
    const unsigned writes = kCaller | kBody | kTransaction;

    service.get("/grp/v1/orgs/?", list("orgs"));
    service.post("/grp/v1/orgs/?", route(service, writes, createNode));
    // No kBody here, as createNodeGroup works from the path and the stored placements alone.
    service.put(R"(/grp/v1/orgs/creategroup/(\d{1,18}))", route(service, kCaller | kTransaction, createNodeGroup));
    registerContactChanges(service, "/grp/v1/orgs", "orgs");

    service.get("/grp/v1/orgmembers/?", list("orgmembers"));
    service.post("/grp/v1/orgmembers/?", route(service, writes, placeMembers));
    registerContactChanges(service, "/grp/v1/orgmembers", "orgmembers");

    service.get(R"(/grp/v1/orgmemberinfos/(\d{1,18}))", byId("orgmemberinfos"));
    service.put(R"(/grp/v1/orgmemberinfos/(\d{1,18}))", route(service, writes, changeMemberInfo));
    service.del(R"(/grp/v1/orgmemberinfos/(\d{1,18}))", route(service, kCaller | kTransaction, deleteMemberInfo));

    service.get("/grp/v1/orgmemberexternals/?", list("orgmemberexternals"));
    service.get(R"(/grp/v1/orgmemberexternals/(\d{1,18}))", byId("orgmemberexternals"));
    service.post("/grp/v1/orgmemberexternals/?", route(service, writes, addExternals));
    registerContactChanges(service, "/grp/v1/orgmemberexternals", "orgmemberexternals");
}
