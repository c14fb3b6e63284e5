// Accounts and sessions: sign-in (password or one-time code), session
// refresh, user records, one-time codes and published client versions.

#include "accounts.h"
#include "query.h"
#include "resultcodes.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr std::time_t kDefaultSessionSeconds = 7 * 24 * 3600;
constexpr std::time_t kMaxSessionSeconds = 30 * 24 * 3600;
constexpr std::time_t kRandomCodeSeconds = 5 * 60;

// Dotted versions compare part by part, numerically where both parts are
// numbers ("1.10" is newer than "1.9").
int compareVersions(const std::string &a, const std::string &b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const std::size_t ei = std::min(a.find('.', i), a.size());
        const std::size_t ej = std::min(b.find('.', j), b.size());
        const std::string pa = i < a.size() ? a.substr(i, ei - i) : "0";
        const std::string pb = j < b.size() ? b.substr(j, ej - j) : "0";
        const auto numeric = [](const std::string &s) {
            return !s.empty() && s.size() < 10
                   && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
        };
        int cmp;
        if (numeric(pa) && numeric(pb)) {
            const long va = std::stol(pa), vb = std::stol(pb);
            cmp = va < vb ? -1 : (va > vb ? 1 : 0);
        } else {
            cmp = pa.compare(pb);
        }
        if (cmp != 0)
            return cmp < 0 ? -1 : 1;
        i = ei + 1;
        j = ej + 1;
    }
    return 0;
}

// The session end asked for by the client, within reason.
std::time_t sessionEnd(const Json &body)
{
    const std::time_t now = timeutil::now();
    if (const auto asked = timeutil::parseLocal(textOf(body, "expireat"))) {
        if (*asked > now)
            return std::min(*asked, now + kMaxSessionSeconds);
    }
    return now + kDefaultSessionSeconds;
}

std::string maskedUtel(const std::string &utel)
{
    if (utel.size() < 7)
        return "***";
    return utel.substr(0, 3) + "****" + utel.substr(utel.size() - 4);
}

void login(Service &service, const httplib::Request &req, httplib::Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body)
        return;
    Store &store = service.store();
    const std::string &minimum = service.options().minCversion;
    if (!minimum.empty() && compareVersions(textOf(*body, "cversion"), minimum) < 0) {
        refuse(res, rc::kUpgradeRequired, "this client version must be upgraded");
        return;
    }
    const auto user = accounts::byUtel(store, textOf(*body, "utel"));
    if (!user) {
        refuse(res, rc::kUnknownUser, "no such user");
        return;
    }
    const Json password = body->value("password", Json());
    const Json code = body->value("randomcode", Json());
    if (password.is_string() && !password.get<std::string>().empty()) {
        if (password.get<std::string>() != user->passwordMd5) {
            refuse(res, rc::kWrongPassword, "wrong password");
            return;
        }
    } else if (code.is_string() && !code.get<std::string>().empty()) {
        if (!accounts::consumeRandomCode(store, user->utel, code.get<std::string>())) {
            refuse(res, rc::kWrongCode, "wrong or expired code");
            return;
        }
    } else {
        refuse(res, rc::kWrongPassword, "no password");
        return;
    }

    const accounts::Session session =
        accounts::openSession(store, user->id, sessionEnd(*body), textOf(*body, "machineid"));
    Json record = user->record;
    record["sessionid"] = session.id;
    record["expireat"] = timeutil::formatLocal(session.expireAt);
    // A derived value, never the digest that signs in.
    record["password"] = accounts::md5Hex("qvdevserver:" + user->passwordMd5);
    reply(res, envelope(rc::kOk, Json::array({record})));
}

void refresh(Service &service, const httplib::Request &req, httplib::Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body)
        return;
    Store &store = service.store();
    const std::string cookie = sessionCookie(req);
    const auto old = cookie.empty() ? std::nullopt : accounts::findSession(store, cookie);
    const auto user = old ? accounts::byId(store, old->userId) : std::nullopt;
    if (!user) {
        refuse(res, rc::kNotSignedIn, "unknown or expired session");
        return;
    }
    auto guard = store.lock();
    const accounts::Session fresh =
        accounts::openSession(store, user->id, sessionEnd(*body), textOf(*body, "machineid"));
    accounts::closeSession(store, old->id);
    Json record = Json::object();
    record["id"] = fresh.id;
    record["userid"] = user->id;
    record["utel"] = user->utel;
    record["expireat"] = timeutil::formatLocal(fresh.expireAt);
    record["machineid"] = textOf(*body, "machineid");
    reply(res, envelope(rc::kOk, Json::array({record})));
}

void randomCode(Service &service, const httplib::Request &req, httplib::Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body)
        return;
    const auto user = accounts::byUtel(service.store(), textOf(*body, "utel"));
    if (!user) {
        refuse(res, rc::kUnknownUser, "no such user");
        return;
    }
    const std::string sendType = textOf(*body, "sendtype") == "voice" ? "voice" : "message";
    accounts::storeRandomCode(service.store(), user->utel, service.options().randomCode,
                              timeutil::now() + kRandomCodeSeconds);
    std::fprintf(stderr, "qvdevserver: sign-in code sent to %s by %s\n", maskedUtel(user->utel).c_str(),
                 sendType.c_str());
    reply(res, envelope(rc::kOk, Json::array({{{"utel", user->utel}, {"sendtype", sendType}}})));
}

} // namespace

void registerSsoRoutes(Service &service)
{
    service.put("/sso/v1/users/login", [&service](const httplib::Request &req, httplib::Response &res) {
        login(service, req, res);
    });
    service.put("/sso/v1/sessions/refresh", [&service](const httplib::Request &req, httplib::Response &res) {
        refresh(service, req, res);
    });
    service.post("/sso/v1/randomcodes", [&service](const httplib::Request &req, httplib::Response &res) {
        randomCode(service, req, res);
    });

    service.get(R"(/sso/v1/users/(\d{1,18}))", [&service](const httplib::Request &req, httplib::Response &res) {
        if (!service.caller(req, res))
            return;
        std::vector<Json> records;
        if (const auto user = accounts::byId(service.store(), std::stoll(req.matches[1])))
            records.push_back(user->record);
        try {
            reply(res, ListQuery::parse(queryOf(req)).answer(records));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });
    service.get("/sso/v1/users/?", [&service](const httplib::Request &req, httplib::Response &res) {
        if (!service.caller(req, res))
            return;
        std::vector<Json> records;
        for (const accounts::User &u : accounts::all(service.store()))
            records.push_back(u.record);
        try {
            reply(res, ListQuery::parse(queryOf(req)).answer(records));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });

    service.get("/sso/v1/cversions/?", [&service](const httplib::Request &req, httplib::Response &res) {
        try {
            reply(res, ListQuery::parse(queryOf(req)).answer(service.store().list("cversions")));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });
}
