// Per-user settings, the profile change and the region tree.
#include "contactcommon.h"
#include "contactroutes.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

#include <SQLiteCpp/Statement.h>

namespace {

using namespace contacts;

// Profile change of the caller: name, telephone, signature, gender, birthday, region.
void changeProfile(Call &call)
{
    const Json &body = call.body;
    // Works on a copy, so a refusal further down leaves the caller's record untouched.
    Json record = call.user->record;
    std::string utel = call.user->utel;
    // Apart from sex and utel, only these fields are taken from the body; anything else sent, such
    // as id or status, is ignored.
    for (const char *field : {"userdesc", "username", "birthday", "regionid", "regionname"}) {
        if (body.contains(field))
            record[field] = body[field];
    }
    // The client sends sex, the record calls it gender.
    if (body.contains("sex"))
        record["gender"] = textOf(body, "sex");
    if (body.contains("utel")) {
        utel = textOf(body, "utel");
        // Finding the caller's own account is fine, so sending the present number again passes; an
        // empty number or one held by another account is refused.
        const auto other = accounts::byUtel(call.store, utel);
        if (utel.empty() || (other && other->id != call.user->id))
            return call.refuse(rc::kBadRequest, "the telephone number is taken");
        record["utel"] = utel;
    }
    // utel lives both in its column and inside the body; writing the two in one statement keeps
    // them equal.
    SQLite::Statement q(call.store.db(), "UPDATE users SET utel = ?, body = ? WHERE id = ?");
    q.bind(1, utel);
    q.bind(2, record.dump());
    q.bind(3, static_cast<int64_t>(call.user->id));
    q.exec();
    call.ok(Json::array({record}));
}

void addSettings(Call &call)
{
    if (!call.body.contains("data") || !call.body["data"].is_array())
        return call.refuse(rc::kBadRequest, "data must be a list", 400);
    Json done = Json::array();
    for (const Json &item : call.body["data"]) {
        if (!item.is_object() || textOf(item, "sbig").empty() || textOf(item, "ssmall").empty())
            return call.refuse(rc::kBadRequest, "a setting needs sbig and ssmall");
        // Copies named fields only, with id and userid set by the server, so an entry can neither
        // pick its owner nor name a stored setting to overwrite.
        Json setting = {{"id", newId(call.store, "usersets")},
                        {"userid", call.user->id},
                        {"sbig", item["sbig"]},
                        {"ssmall", item["ssmall"]},
                        {"stiny", item.value("stiny", Json(""))},
                        {"sinfo", item.value("sinfo", Json(""))}};
        done.push_back(putChanged(call.store, "usersets", setting, userScope(call.user->id)));
    }
    call.ok(done);
}

} // namespace

void registerSsoContactRoutes(Service &service)
{
    service.get("/sso/v1/usersets/?", route(service, kCaller, [](Call &call) { listVisible(call, "usersets"); }));
    service.post("/sso/v1/usersets/?", route(service, kCaller | kBody | kTransaction, addSettings));
    registerContactChanges(service, "/sso/v1/usersets", "usersets");

    service.put("/sso/v1/users/?", route(service, kCaller | kBody | kLocked, changeProfile));

    // Regions have an empty owner, so they are listed directly rather than by scope, and the
    // handler needs no call.user.
    service.get("/sso/v1/regions/?",
                route(service, kAnyone, [](Call &call) { call.replyList(call.store.list("regions")); }));
}
