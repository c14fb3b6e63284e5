#include "contactroutes.h"

#include "contactstore.h"
#include "query.h"
#include "resultcodes.h"
#include "service.h"
#include "store.h"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cctype>

namespace {

using httplib::Request;
using httplib::Response;
using namespace contacts;

const char *const kJsonType = "application/json;charset=UTF-8";

bool isDigits(const std::string &s)
{
    return !s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool canSee(Store &store, std::int64_t user, const std::string &scope)
{
    const auto scopes = scopesOf(store, user);
    return std::find(scopes.begin(), scopes.end(), scope) != scopes.end();
}

// GET of a collection: a "+version" filter alone is answered straight from the
// version index; any other query is run over the caller's visible records.
} // namespace

void contactsList(Service &service, const std::string &resource, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    if (!user)
        return;
    try {
        const QueryParams params = queryOf(req);
        ListQuery q = ListQuery::parse(params);
        const char *field = versionField(resource);
        const auto &conds = q.conditions();
        if (field && conds.size() == 1 && conds[0].size() == 1 && conds[0][0].first == field
            && conds[0][0].second.size() > 1 && conds[0][0].second[0] == '+' && isDigits(conds[0][0].second.substr(1))
            && param(params, "nopage").value_or("") == "Y" && !param(params, "sort") && !param(params, "fields")) {
            res.set_content(changedAfterAnswer(service.store(), resource, user->id,
                                               std::stoll(conds[0][0].second.substr(1))),
                            kJsonType);
            return;
        }
        reply(res, q.answer(visible(service.store(), resource, user->id)));
    } catch (const QueryError &e) {
        refuse(res, rc::kBadRequest, e.what(), 400);
    }
}

// Merges the changes (all members but id) into a visible record; a deleted
// enterprise or department takes what hangs below it along.
namespace {

std::optional<Json> change(Store &store, std::int64_t user, const std::string &resource, const std::string &id,
                           const Json &changes);

void cascadeOrgDeletion(Store &store, const Json &node, const std::string &scope)
{
    const std::string id = valueText(node["id"]);
    const bool enterprise = valueText(node.value("orgparent", Json())) == "0";
    for (const char *resource : {"orgs", "orgmembers", "orgmemberexternals"}) {
        for (Json r : store.listByOwner(resource, scope)) {
            if (valueText(r.value("status", Json())) == "D")
                continue;
            const bool below = enterprise || (std::string(resource) == "orgs" ? valueText(r.value("orgparent", Json())) == id
                                                                             : valueText(r.value("orgid", Json())) == id);
            if (std::string(resource) == "orgmemberexternals" && !enterprise)
                continue;
            if (!below)
                continue;
            r["status"] = "D";
            putChanged(store, resource, r, scope);
        }
    }
}

std::optional<Json> change(Store &store, std::int64_t user, const std::string &resource, const std::string &id,
                           const Json &changes)
{
    auto guard = store.lock();
    auto found = find(store, resource, id);
    if (!found || !canSee(store, user, found->scope))
        return std::nullopt;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() != "id")
            found->record[it.key()] = it.value();
    }
    Json stored = putChanged(store, resource, found->record, found->scope);
    if (resource == "orgs" && valueText(stored["status"]) == "D")
        cascadeOrgDeletion(store, stored, found->scope);
    return stored;
}

} // namespace

void registerContactChanges(Service &service, const std::string &path, const std::string &resource)
{
    Service *s = &service;
    service.put(path + R"(/(\d{1,18}))", [s, resource](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        const auto stored = change(s->store(), user->id, resource, req.matches[1], *body);
        if (!stored)
            return refuse(res, rc::kNotFound, "no such record");
        reply(res, envelope(rc::kOk, Json::array({*stored})));
    });
    service.put(path + "/?", [s, resource](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        if (!body->contains("data") || !(*body)["data"].is_array())
            return refuse(res, rc::kBadRequest, "data must be a list", 400);
        Store &store = s->store();
        auto guard = store.lock();
        SQLite::Transaction tx(store.db());
        Json done = Json::array();
        for (const Json &item : (*body)["data"]) {
            const std::string id = item.is_object() ? valueText(item.value("id", Json())) : std::string();
            const auto stored = id.empty() ? std::nullopt : change(store, user->id, resource, id, item);
            if (!stored)
                return refuse(res, rc::kNotFound, "no such record: " + id);
            done.push_back(*stored);
        }
        tx.commit();
        reply(res, envelope(rc::kOk, done));
    });
}

namespace {

std::string userName(Store &store, const std::string &id, std::string *utel = nullptr, std::string *avatar = nullptr)
{
    if (!isDigits(id))
        return {};
    const auto u = accounts::byId(store, std::stoll(id));
    if (!u)
        return {};
    if (utel)
        *utel = u->utel;
    if (avatar)
        *avatar = valueText(u->record.value("avatar", Json()));
    return valueText(u->record.value("username", Json()));
}

Json newMembership(Store &store, const std::string &groupId, const std::string &userId, std::int64_t from)
{
    std::string utel, avatar;
    const std::string name = userName(store, userId, &utel, &avatar);
    return {{"id", newId(store, "groupmembers")}, {"groupid", groupId}, {"userid", userId},
            {"utel", utel}, {"username", name}, {"avatar", avatar}, {"online", ""}, {"actionfrom", "invite"},
            {"useridfrom", from}, {"musername", name}, {"addfromuserid", from}, {"port", ""}, {"ip", ""}};
}

// A new group with the creator as administrator and first member.
Json createGroup(Store &store, std::int64_t creator, std::string name, const std::string &avatar,
                 const std::vector<std::string> &members, const std::string &orgId)
{
    const std::string id = newId(store, "groups");
    std::vector<std::string> all{std::to_string(creator)};
    for (const std::string &m : members) {
        if (std::find(all.begin(), all.end(), m) == all.end())
            all.push_back(m);
    }
    if (name.empty()) {
        for (size_t i = 0; i < all.size() && i < 3; ++i)
            name += (i ? "、" : "") + userName(store, all[i]);
    }
    Json group = {{"id", id},        {"gadmin", creator}, {"gadmincheck", "N"}, {"gavatar", avatar},
                  {"gname", name},   {"gtype", 1},        {"orgid", orgId.empty() ? Json(0) : Json(orgId)},
                  {"maxnum", 500}};
    group = putChanged(store, "groups", group, groupScope(id));
    for (const std::string &m : all)
        putChanged(store, "groupmembers", newMembership(store, id, m, creator), groupScope(id));
    return group;
}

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

void registerGroups(Service &service)
{
    Service *s = &service;
    service.get("/grp/v1/groups/?", [s](const Request &req, Response &res) { contactsList(*s, "groups", req, res); });
    service.post("/grp/v1/groups/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        SQLite::Transaction tx(store.db());
        const Json group = createGroup(store, user->id, textOf(*body, "gname"), textOf(*body, "gavatar"),
                                       userIdsOf(body->value("members", Json::array())), "");
        tx.commit();
        reply(res, envelope(rc::kOk, Json::array({group})));
    });
    registerContactChanges(service, "/grp/v1/groups", "groups");

    service.get("/grp/v1/groupmembers/?", [s](const Request &req, Response &res) {
        contactsList(*s, "groupmembers", req, res);
    });
    service.post("/grp/v1/groupmembers/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        Store &store = s->store();
        auto guard = store.lock();
        SQLite::Transaction tx(store.db());
        Json done = Json::array();
        for (const Json &item : body->value("data", Json::array())) {
            const std::string groupId = item.is_object() ? valueText(item.value("groupid", Json())) : "";
            const std::string userId = item.is_object() ? valueText(item.value("userid", Json())) : "";
            if (groupId.empty() || userId.empty() || !canSee(store, user->id, groupScope(groupId)))
                return refuse(res, rc::kBadRequest, "a membership needs a group of the caller and a user");
            done.push_back(putChanged(store, "groupmembers", newMembership(store, groupId, userId, user->id),
                                      groupScope(groupId)));
        }
        tx.commit();
        reply(res, envelope(rc::kOk, done));
    });
    registerContactChanges(service, "/grp/v1/groupmembers", "groupmembers");

    service.get("/grp/v1/groupnotices/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        try {
            reply(res, ListQuery::parse(queryOf(req)).answer(visible(s->store(), "groupnotices", user->id)));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });
}

void registerFriends(Service &service)
{
    Service *s = &service;
    service.get("/grp/v1/friends/?", [s](const Request &req, Response &res) { contactsList(*s, "friends", req, res); });
    registerContactChanges(service, "/grp/v1/friends", "friends");

    service.post("/grp/v1/actionrequests/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        const auto body = user ? jsonBody(req, res) : std::nullopt;
        if (!body)
            return;
        const std::string target = textOf(*body, "touserid");
        if (textOf(*body, "actiontype") != "addfriend" || !isDigits(target)
            || !accounts::byId(s->store(), std::stoll(target)))
            return refuse(res, rc::kBadRequest, "a friend request needs an existing target user");
        Json request = *body;
        request["id"] = newId(s->store(), "actionrequests");
        request["fromuserid"] = user->id;
        request = putChanged(s->store(), "actionrequests", request, userScope(user->id));
        reply(res, envelope(rc::kOk, Json::array({request})));
    });
    service.get("/grp/v1/actionrequests/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        try {
            reply(res, ListQuery::parse(queryOf(req)).answer(s->store().listByOwner("actionrequests", userScope(user->id))));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });
}

} // namespace

void registerContactsRoutes(Service &service)
{
    ensureSchema(service.store());
    seedContacts(service.store());
    registerFriends(service);
    registerGroups(service);
    registerOrgRoutes(service);
    registerSsoContactRoutes(service);
}

// Shared with the organisation routes.
Json contactsCreateGroup(Store &store, std::int64_t creator, const std::string &name,
                         const std::vector<std::string> &members, const std::string &orgId)
{
    return createGroup(store, creator, name, "", members, orgId);
}
