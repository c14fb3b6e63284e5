// Accounts and sessions: sign-in (password or one-time code), session
// refresh, user records, one-time codes and published client versions.

#include "accounts.h"
#include "digest.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <cctype>
#include <cstdio>

namespace {

// All three limits are in seconds: seven days for a session by default, thirty days at the
// longest, five minutes for a one-time code.
constexpr std::time_t kDefaultSessionSeconds = 7 * 24 * 3600;
constexpr std::time_t kMaxSessionSeconds = 30 * 24 * 3600;
constexpr std::time_t kRandomCodeSeconds = 5 * 60;

// Dotted versions compare part by part, numerically where both parts are
// numbers ("1.10" is newer than "1.9").
int compareVersions(const std::string &a, const std::string &b)
{
    // i and j mark where the next part starts in each string. The loop runs until both are used
    // up, and a side that ends early supplies "0", so "1.2" equals "1.2.0" and an empty version
    // counts as 0.
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const std::size_t ei = std::min(a.find('.', i), a.size());
        const std::size_t ej = std::min(b.find('.', j), b.size());
        const std::string pa = i < a.size() ? a.substr(i, ei - i) : "0";
        const std::string pb = j < b.size() ? b.substr(j, ej - j) : "0";
        // Fewer than ten digits keeps std::stol in range even where long has 32 bits. Anything
        // longer, empty or with a letter makes the pair compare as text, so "10" comes before
        // "9a".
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
    // The client's wish counts only when it parses and lies in the future; a past time gets the
    // default instead of an expired session. Asking for 60 days gives 30.
    if (const auto asked = timeutil::parseLocal(textOf(body, "expireat"))) {
        if (*asked > now)
            return std::min(*asked, now + kMaxSessionSeconds);
    }
    return now + kDefaultSessionSeconds;
}

// Keeps the first three and last four characters, so "12345678901" becomes "123****8901". Shorter
// values than seven would make the two pieces overlap and are hidden whole.
std::string maskedUtel(const std::string &utel)
{
    if (utel.size() < 7)
        return "***";
    return utel.substr(0, 3) + "****" + utel.substr(utel.size() - 4);
}

// Checks run in the order version, user, credential, and the first failure answers. A session is
// opened only after all of them pass.
void login(Call &call)
{
    Store &store = call.store;
    const Json &body = call.body;
    const std::string &minimum = call.service.options().minCversion;
    if (!minimum.empty() && compareVersions(textOf(body, "cversion"), minimum) < 0)
        return call.refuse(rc::kUpgradeRequired, "this client version must be upgraded");
    const auto user = accounts::byUtel(store, textOf(body, "utel"));
    if (!user)
        return call.refuse(rc::kUnknownUser, "no such user");
    // A missing key becomes a null Json, which fails is_string() and is treated like an empty
    // string. A non-empty password decides alone: the code is then neither checked nor consumed.
    const Json password = body.value("password", Json());
    const Json code = body.value("randomcode", Json());
    if (password.is_string() && !password.get<std::string>().empty()) {
        // Compared directly with the stored digest, so the client has to send the MD5 and not the
        // plain password.
        if (password.get<std::string>() != user->passwordMd5)
            return call.refuse(rc::kWrongPassword, "wrong password");
    } else if (code.is_string() && !code.get<std::string>().empty()) {
        if (!accounts::consumeRandomCode(store, user->utel, code.get<std::string>()))
            return call.refuse(rc::kWrongCode, "wrong or expired code");
    } else {
        return call.refuse(rc::kWrongPassword, "no password");
    }

    const accounts::Session session =
        accounts::openSession(store, user->id, sessionEnd(body), textOf(body, "machineid"));
    // A copy, so the session fields and the replaced password go into the answer without changing
    // the user that was read.
    Json record = user->record;
    record["sessionid"] = session.id;
    // Taken from the session, since sessionEnd may have shortened or replaced the time the client
    // asked for.
    record["expireat"] = timeutil::formatLocal(session.expireAt);
    // A derived value, never the digest that signs in.
    record["password"] = digest::md5Hex("qvdevserver:" + user->passwordMd5);
    call.ok(Json::array({record}));
}

// Identifies the user by the session cookie alone and swaps that session for a new one. The new
// end is counted from now or from the request's expireat; time left on the old session is not
// carried over.
void refresh(Call &call)
{
    Store &store = call.store;
    const std::string cookie = sessionCookie(call.req);
    const auto old = cookie.empty() ? std::nullopt : accounts::findSession(store, cookie);
    const auto user = old ? accounts::byId(store, old->userId) : std::nullopt;
    if (!user)
        return call.refuse(rc::kNotSignedIn, "unknown or expired session");
    const accounts::Session fresh =
        accounts::openSession(store, user->id, sessionEnd(call.body), textOf(call.body, "machineid"));
    // old can be dereferenced here because user is only found through it. Closing comes last, so
    // the old id stays valid until its replacement exists.
    accounts::closeSession(store, old->id);
    Json record = Json::object();
    record["id"] = fresh.id;
    record["userid"] = user->id;
    record["utel"] = user->utel;
    record["expireat"] = timeutil::formatLocal(fresh.expireAt);
    record["machineid"] = textOf(call.body, "machineid");
    call.ok(Json::array({record}));
}

void randomCode(Call &call)
{
    const auto user = accounts::byUtel(call.store, textOf(call.body, "utel"));
    if (!user)
        return call.refuse(rc::kUnknownUser, "no such user");
    // Any value other than "voice", including none, becomes "message".
    const std::string sendType = textOf(call.body, "sendtype") == "voice" ? "voice" : "message";
    // The code comes from the service options and is stored under the user's utel, where login
    // looks for it. Neither the log line nor the answer contains it.
    accounts::storeRandomCode(call.store, user->utel, call.service.options().randomCode,
                              timeutil::now() + kRandomCodeSeconds);
    std::fprintf(stderr, "qvdevserver: sign-in code sent to %s by %s\n", maskedUtel(user->utel).c_str(),
                 sendType.c_str());
    call.ok(Json::array({{{"utel", user->utel}, {"sendtype", sendType}}}));
}

void oneUser(Call &call)
{
    // An unknown id gives an empty list, not a refusal.
    std::vector<Json> records;
    if (const auto user = accounts::byId(call.store, std::stoll(call.match(1))))
        records.push_back(user->record);
    call.replyList(std::move(records));
}

void allUsers(Call &call)
{
    std::vector<Json> records;
    for (const accounts::User &u : accounts::all(call.store))
        records.push_back(u.record);
    call.replyList(std::move(records));
}

} // namespace

void registerSsoRoutes(Service &service)
{
    // These three run without kCaller, because a client that signs in, refreshes or asks for a
    // code has yet to prove who it is.
    service.put("/sso/v1/users/login", route(service, kBody, login));
    service.put("/sso/v1/sessions/refresh", route(service, kBody | kLocked, refresh));
    service.post("/sso/v1/randomcodes", route(service, kBody, randomCode));

    // Eighteen digits at most always fit a long long, so std::stoll in oneUser cannot overflow or
    // meet a non-digit.
    service.get(R"(/sso/v1/users/(\d{1,18}))", route(service, kCaller, oneUser));
    service.get("/sso/v1/users/?", route(service, kCaller, allUsers));
    service.get("/sso/v1/cversions/?",
                route(service, kAnyone, [](Call &call) { call.replyList(call.store.list("cversions")); }));
}
