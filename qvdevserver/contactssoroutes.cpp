// Per-user settings, the profile change and the region tree.
#include "contactroutes.h"
#include "contactstore.h"
#include "query.h"
#include "resultcodes.h"
#include "service.h"
#include "store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

using httplib::Request;
using httplib::Response;
using namespace contacts;

// Profile change of the caller: name, telephone, signature, gender, birthday, region.
void changeProfile(Service &s, const Request &req, Response &res)
{
    const auto user = s.caller(req, res);
    const auto body = user ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = s.store();
    auto guard = store.lock();
    Json record = user->record;
    std::string utel = user->utel;
    for (const char *field : {"userdesc", "username", "birthday", "regionid", "regionname"}) {
        if (body->contains(field))
            record[field] = (*body)[field];
    }
    if (body->contains("sex"))
        record["gender"] = textOf(*body, "sex");
    if (body->contains("utel")) {
        utel = textOf(*body, "utel");
        const auto other = accounts::byUtel(store, utel);
        if (utel.empty() || (other && other->id != user->id))
            return refuse(res, rc::kBadRequest, "the telephone number is taken");
        record["utel"] = utel;
    }
    SQLite::Statement q(store.db(), "UPDATE users SET utel = ?, body = ? WHERE id = ?");
    q.bind(1, utel);
    q.bind(2, record.dump());
    q.bind(3, static_cast<int64_t>(user->id));
    q.exec();
    reply(res, envelope(rc::kOk, Json::array({record})));
}

} // namespace

void registerSsoContactRoutes(Service &service)
{
    Service *s = &service;
    service.get("/sso/v1/usersets/?", [s](const Request &req, Response &res) { contactsList(*s, "usersets", req, res); });
    service.post("/sso/v1/usersets/?", [s](const Request &req, Response &res) {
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
            if (!item.is_object() || textOf(item, "sbig").empty() || textOf(item, "ssmall").empty())
                return refuse(res, rc::kBadRequest, "a setting needs sbig and ssmall");
            Json setting = {{"id", newId(store, "usersets")}, {"userid", user->id}, {"sbig", item["sbig"]},
                            {"ssmall", item["ssmall"]},       {"stiny", item.value("stiny", Json(""))},
                            {"sinfo", item.value("sinfo", Json(""))}};
            done.push_back(putChanged(store, "usersets", setting, userScope(user->id)));
        }
        tx.commit();
        reply(res, envelope(rc::kOk, done));
    });
    registerContactChanges(service, "/sso/v1/usersets", "usersets");

    service.put("/sso/v1/users/?", [s](const Request &req, Response &res) { changeProfile(*s, req, res); });

    service.get("/sso/v1/regions/?", [s](const Request &req, Response &res) {
        try {
            reply(res, ListQuery::parse(queryOf(req)).answer(s->store().list("regions")));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });
}
