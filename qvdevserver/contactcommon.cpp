/*
 * Reads, changes and creates contact records on behalf of the calling user. Changes by id pass
 * through findVisible, which treats a record outside the caller's scopes like a missing one. The
 * change is merged into the stored record, written with putChanged under its old scope and, when
 * it deletes an organisation node, carried on to the records that depend on it. New groups and
 * memberships go through putChanged as well. The helpers take no lock themselves, so the routes
 * using them ask for one through their flags.
 */
#include "contactcommon.h"

#include "accounts.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

#include <algorithm>
#include <cctype>

namespace contacts
{

namespace
{

const char *const kJsonType = "application/json;charset=UTF-8";

// A deleted enterprise or department takes what hangs below it along.
void cascadeOrgDeletion(Store &store, const Json &node, const std::string &scope)
{
    const std::string id = valueText(node["id"]);
    // An orgparent of 0 marks the top node, and then the whole scope goes. For a department,
    // records must name its id in orgparent or orgid.
    const bool enterprise = valueText(node.value("orgparent", Json())) == "0";
    for (const char *resource : {"orgs", "orgmembers", "orgmemberexternals"}) {
        for (Json r : store.listByOwner(resource, scope)) {
            // Deleted records are not written again. This also passes over the node itself, which
            // change() has stored with status D before calling here.
            if (valueText(r.value("status", Json())) == "D")
                continue;
            const bool below =
                enterprise || (std::string(resource) == "orgs" ? valueText(r.value("orgparent", Json())) == id
                                                               : valueText(r.value("orgid", Json())) == id);
            // External contacts belong to the enterprise rather than to a department, so they go
            // only with the top node.
            if (std::string(resource) == "orgmemberexternals" && !enterprise)
                continue;
            if (!below)
                continue;
            r["status"] = "D";
            putChanged(store, resource, r, scope);
        }
    }
}

// Merges the changes (all members but id) into a visible record. Call with
// the store locked.
std::optional<Json> change(Store &store, std::int64_t user, const std::string &resource, const std::string &id,
                           const Json &changes)
{
    auto found = findVisible(store, user, resource, id);
    if (!found)
        return std::nullopt;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The id is skipped so that a body cannot redirect the change to another record.
        if (it.key() != "id")
            found->record[it.key()] = it.value();
    }
    Json stored = putChanged(store, resource, found->record, found->scope);
    if (resource == "orgs" && valueText(stored["status"]) == "D")
        cascadeOrgDeletion(store, stored, found->scope);
    return stored;
}

// An id that is not numeric or has no user gives an empty name and leaves both outputs untouched,
// so callers start them empty.
std::string userName(Store &store, const std::string &id, std::string *utel = nullptr, std::string *avatar = nullptr)
{
    if (!isIdText(id))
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

} // namespace

bool isIdText(const std::string &text)
{
    // The limit of 18 digits keeps std::stoll from throwing: 999999999999999999 is still below
    // 2^63. Taking each character as unsigned matters because isdigit is undefined for negative
    // values, which UTF-8 bytes could give.
    return !text.empty() && text.size() < 19 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool canSee(Store &store, std::int64_t user, const std::string &scope)
{
    const auto scopes = scopesOf(store, user);
    return std::find(scopes.begin(), scopes.end(), scope) != scopes.end();
}

std::optional<Scoped> findVisible(Store &store, std::int64_t user, const std::string &resource, const std::string &id)
{
    auto found = find(store, resource, id);
    if (!found || !canSee(store, user, found->scope))
        return std::nullopt;
    return found;
}

void listVisible(Call &call, const std::string &resource)
{
    const QueryParams params = call.params();
    const ListQuery q = ListQuery::parse(params);
    const char *field = versionField(resource);
    const auto &conds = q.conditions();
    // The shortcut needs exactly one condition with one alternative, such as the version field
    // with "+123", which asks for changes after 123. The length is tested before the first
    // character is read, and isIdText before std::stoll. A value like "+12a", or a request with
    // sort or fields, takes the general path below.
    if (field && conds.size() == 1 && conds[0].size() == 1 && conds[0][0].first == field &&
        conds[0][0].second.size() > 1 && conds[0][0].second[0] == '+' && isIdText(conds[0][0].second.substr(1)) &&
        param(params, "nopage").value_or("") == "Y" && !param(params, "sort") && !param(params, "fields")) {
        // This answer is already serialised text, so it is sent directly instead of through
        // reply().
        call.res.set_content(
            changedAfterAnswer(call.store, resource, call.user->id, std::stoll(conds[0][0].second.substr(1))),
            kJsonType);
        return;
    }
    call.reply(q.answer(visible(call.store, resource, call.user->id)));
}

void registerContactChanges(Service &service, const std::string &path, const std::string &resource)
{
    service.put(path + R"(/(\d{1,18}))", route(service, kCaller | kBody | kLocked, [resource](Call &call) {
                    const auto stored = change(call.store, call.user->id, resource, call.match(1), call.body);
                    if (!stored)
                        return call.refuse(rc::kNotFound, "no such record");
                    call.ok(Json::array({*stored}));
                }));
    // Items are written one by one, so a refusal at the third comes after two writes. That is why
    // this route asks for kTransaction, where the single change asks for kLocked.
    service.put(path + "/?", route(service, kCaller | kBody | kTransaction, [resource](Call &call) {
                    if (!call.body.contains("data") || !call.body["data"].is_array())
                        return call.refuse(rc::kBadRequest, "data must be a list", 400);
                    Json done = Json::array();
                    for (const Json &item : call.body["data"]) {
                        // An item that is not an object counts as having no id and is refused,
                        // because value() would throw on it.
                        const std::string id = item.is_object() ? valueText(item.value("id", Json())) : std::string();
                        const auto stored =
                            id.empty() ? std::nullopt : change(call.store, call.user->id, resource, id, item);
                        if (!stored)
                            return call.refuse(rc::kNotFound, "no such record: " + id);
                        done.push_back(*stored);
                    }
                    call.ok(done);
                }));
}

namespace
{

Json newMembership(Store &store, const std::string &groupId, const std::string &userId, std::int64_t from)
{
    // An unknown user leaves these empty, and the membership is still built with blank name, utel
    // and avatar.
    std::string utel, avatar;
    const std::string name = userName(store, userId, &utel, &avatar);
    return {{"id", newId(store, "groupmembers")},
            {"groupid", groupId},
            {"userid", userId},
            {"utel", utel},
            {"username", name},
            {"avatar", avatar},
            {"online", ""},
            {"actionfrom", "invite"},
            {"useridfrom", from},
            {"musername", name},
            {"addfromuserid", from},
            {"port", ""},
            {"ip", ""}};
}

} // namespace

Json addMembership(Store &store, const std::string &groupId, const std::string &userId, std::int64_t from)
{
    return putChanged(store, "groupmembers", newMembership(store, groupId, userId, from), groupScope(groupId));
}

Json createGroup(Store &store, std::int64_t creator, std::string name, const std::vector<std::string> &members,
                 const std::string &orgId, const std::string &avatar)
{
    const std::string id = newId(store, "groups");
    // The creator comes first and repeated ids are dropped: creator 7 with members 5, 7, 5 gives
    // 7, 5.
    std::vector<std::string> all{std::to_string(creator)};
    for (const std::string &m : members) {
        if (std::find(all.begin(), all.end(), m) == all.end())
            all.push_back(m);
    }
    if (name.empty()) {
        for (size_t i = 0; i < all.size() && i < 3; ++i)
            name += (i ? "、" : "") + userName(store, all[i]);
    }
    Json group = {{"id", id},
                  {"gadmin", creator},
                  {"gadmincheck", "N"},
                  {"gavatar", avatar},
                  {"gname", name},
                  {"gtype", 1},
                  {"orgid", orgId.empty() ? Json(0) : Json(orgId)},
                  {"maxnum", 500}};
    // The stored form replaces the draft, so the caller gets back what putChanged returned.
    group = putChanged(store, "groups", group, groupScope(id));
    for (const std::string &m : all)
        addMembership(store, id, m, creator);
    return group;
}

} // namespace contacts
