// Organisation nodes, members, member details and external contacts.
#include "contactroutes.h"
#include "contactstore.h"
#include "query.h"
#include "resultcodes.h"
#include "service.h"
#include "store.h"

#include <SQLiteCpp/Transaction.h>

namespace {

using httplib::Request;
using httplib::Response;
using namespace contacts;

bool visibleTo(Store &store, std::int64_t user, const std::string &scope)
{
    for (const std::string &s : scopesOf(store, user)) {
        if (s == scope)
            return true;
    }
    return false;
}

std::optional<Scoped> findVisible(Store &store, std::int64_t user, const std::string &resource, const std::string &id)
{
    auto found = find(store, resource, id);
    if (!found || !visibleTo(store, user, found->scope))
        return std::nullopt;
    return found;
}

// A member detail record and the placement of that person in a node.
Json placeMember(Store &store, const Json &node, Json info)
{
    const std::string top = valueText(node["orgtopid"]);
    info["id"] = newId(store, "orgmemberinfos");
    info["orgtopid"] = top;
    std::string userId = valueText(info.value("userid", Json()));
    if (userId.empty()) {
        const auto known = accounts::byUtel(store, valueText(info.value("utel", Json())));
        userId = known ? std::to_string(known->id) : "0";
    }
    info["userid"] = userId;
    info = putChanged(store, "orgmemberinfos", info, orgScope(top));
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
    return putChanged(store, "orgmembers", member, orgScope(top));
}

void createNode(Service &s, const Request &req, Response &res)
{
    const auto user = s.caller(req, res);
    const auto body = user ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = s.store();
    auto guard = store.lock();
    SQLite::Transaction tx(store.db());
    const std::string parentId = textOf(*body, "orgparent");
    Json node = {{"id", newId(store, "orgs")}, {"orgname", textOf(*body, "orgname")}, {"orgadmin", user->id},
                 {"orgeid", 0}, {"gadmincheck", "N"}, {"orgavatar", ""}, {"isauth", "N"}, {"groupid", 0},
                 {"maxnum", 500}, {"seqid", 0}, {"orglevels", ""}};
    if (!parentId.empty() && parentId != "0") {
        const auto parent = findVisible(store, user->id, "orgs", parentId);
        if (!parent)
            return refuse(res, rc::kNotFound, "no such parent node");
        node["orgparent"] = parentId;
        node["orgtopid"] = parent->record["orgtopid"];
        node["orgtype"] = "D";
        node["orgshortname"] = textOf(*body, "orgname");
        node = putChanged(store, "orgs", node, parent->scope);
    } else {
        const std::string id = valueText(node["id"]);
        node["orgparent"] = "0";
        node["orgtopid"] = id;
        node["orgtype"] = "E";
        node["orgshortname"] = textOf(*body, "orgshortname");
        node = putChanged(store, "orgs", node, orgScope(id));
        Json enterprise = body->value("orgenterprise", Json::object());
        if (!enterprise.is_object())
            enterprise = Json::object();
        enterprise["id"] = id;
        enterprise["orgid"] = id;
        putChanged(store, "orgenterprises", enterprise, orgScope(id));
        for (const Json &m : body->value("members", Json::array())) {
            if (m.is_object() && m.contains("orgmemberinfo") && m["orgmemberinfo"].is_object())
                placeMember(store, node, m["orgmemberinfo"]);
        }
    }
    tx.commit();
    reply(res, envelope(rc::kOk, Json::array({node})));
}

} // namespace

void registerOrgRoutes(Service &service)
{
    Service *s = &service;
    service.get("/grp/v1/orgs/?", [s](const Request &req, Response &res) { contactsList(*s, "orgs", req, res); });
    service.post("/grp/v1/orgs/?", [s](const Request &req, Response &res) { createNode(*s, req, res); });
    service.put(R"(/grp/v1/orgs/creategroup/(\d{1,18}))", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        auto node = findVisible(store, user->id, "orgs", req.matches[1]);
        if (!node)
            return refuse(res, rc::kNotFound, "no such node");
        SQLite::Transaction tx(store.db());
        std::vector<std::string> members;
        for (const Json &m : store.listByOwner("orgmembers", node->scope)) {
            if (valueText(m["orgid"]) == valueText(node->record["id"]) && valueText(m["status"]) != "D"
                && valueText(m["userid"]) != "0")
                members.push_back(valueText(m["userid"]));
        }
        const Json group = contactsCreateGroup(store, user->id, valueText(node->record["orgname"]), members,
                                               valueText(node->record["id"]));
        node->record["groupid"] = group["id"];
        putChanged(store, "orgs", node->record, node->scope);
        tx.commit();
        reply(res, envelope(rc::kOk, Json::array({group})));
    });
    registerContactChanges(service, "/grp/v1/orgs", "orgs");

    service.get("/grp/v1/orgmembers/?", [s](const Request &req, Response &res) {
        contactsList(*s, "orgmembers", req, res);
    });
    service.post("/grp/v1/orgmembers/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        SQLite::Transaction tx(store.db());
        Json done = Json::array();
        for (const Json &item : body->value("data", Json::array())) {
            const auto node = item.is_object() ? findVisible(store, user->id, "orgs", valueText(item.value("orgid", Json())))
                                               : std::nullopt;
            if (!node || !item.contains("orgmemberinfo") || !item["orgmemberinfo"].is_object())
                return refuse(res, rc::kBadRequest, "a member needs a node of the caller and its details");
            done.push_back(placeMember(store, node->record, item["orgmemberinfo"]));
        }
        tx.commit();
        reply(res, envelope(rc::kOk, done));
    });
    registerContactChanges(service, "/grp/v1/orgmembers", "orgmembers");

    service.get(R"(/grp/v1/orgmemberinfos/(\d{1,18}))", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        const auto info = findVisible(s->store(), user->id, "orgmemberinfos", req.matches[1]);
        reply(res, envelope(rc::kOk, info ? Json::array({info->record}) : Json::array()));
    });
    service.put(R"(/grp/v1/orgmemberinfos/(\d{1,18}))", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        auto info = findVisible(store, user->id, "orgmemberinfos", req.matches[1]);
        if (!info)
            return refuse(res, rc::kNotFound, "no such member");
        SQLite::Transaction tx(store.db());
        for (auto it = body->begin(); it != body->end(); ++it) {
            if (it.key() != "id")
                info->record[it.key()] = it.value();
        }
        const Json stored = putChanged(store, "orgmemberinfos", info->record, info->scope);
        // The placements show the person's name, number and job.
        for (Json m : store.listByOwner("orgmembers", info->scope)) {
            if (valueText(m["orgminfoid"]) != req.matches[1].str())
                continue;
            for (const char *field : {"musername", "utel", "orgjobs"}) {
                if (body->contains(field))
                    m[field] = (*body)[field];
            }
            putChanged(store, "orgmembers", m, info->scope);
        }
        tx.commit();
        reply(res, envelope(rc::kOk, Json::array({stored})));
    });
    service.del(R"(/grp/v1/orgmemberinfos/(\d{1,18}))", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        auto info = findVisible(store, user->id, "orgmemberinfos", req.matches[1]);
        if (!info)
            return refuse(res, rc::kNotFound, "no such member");
        SQLite::Transaction tx(store.db());
        info->record["status"] = "D";
        putChanged(store, "orgmemberinfos", info->record, info->scope);
        for (Json m : store.listByOwner("orgmembers", info->scope)) {
            if (valueText(m["orgminfoid"]) == req.matches[1].str() && valueText(m["status"]) != "D") {
                m["status"] = "D";
                putChanged(store, "orgmembers", m, info->scope);
            }
        }
        tx.commit();
        reply(res, envelope(rc::kOk));
    });

    service.get("/grp/v1/orgmemberexternals/?", [s](const Request &req, Response &res) {
        contactsList(*s, "orgmemberexternals", req, res);
    });
    service.get(R"(/grp/v1/orgmemberexternals/(\d{1,18}))", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        const auto ext = findVisible(s->store(), user->id, "orgmemberexternals", req.matches[1]);
        reply(res, envelope(rc::kOk, ext ? Json::array({ext->record}) : Json::array()));
    });
    service.post("/grp/v1/orgmemberexternals/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        SQLite::Transaction tx(store.db());
        Json done = Json::array();
        for (Json item : body->value("data", Json::array())) {
            const std::string top = item.is_object() ? valueText(item.value("orgtopid", Json())) : "";
            if (top.empty() || !visibleTo(store, user->id, orgScope(top)))
                return refuse(res, rc::kBadRequest, "an external contact needs an enterprise of the caller");
            item["id"] = newId(store, "orgmemberexternals");
            for (const char *field : {"orgminfoid", "userid"})
                item[field] = 0;
            for (const char *field : {"username", "avatar", "mmsn", "mqq", "mrem", "mweix", "department", "depposition"}) {
                if (!item.contains(field))
                    item[field] = "";
            }
            done.push_back(putChanged(store, "orgmemberexternals", item, orgScope(top)));
        }
        tx.commit();
        reply(res, envelope(rc::kOk, done));
    });
    registerContactChanges(service, "/grp/v1/orgmemberexternals", "orgmemberexternals");
}
