#pragma once

// The steps every route handler shares, written once. A handler names the
// steps it needs and gets a Call with their results:
//
//   kCaller       the signed-in caller (Service::caller); a request without
//                 one is refused before the handler runs
//   kBody         the body as a JSON object; anything else is answered 400
//   kLocked       the store lock, held until the handler returns, for
//                 handlers whose reads and writes must act as one
//   kTransaction  the store lock and one SQLite transaction, committed when
//                 the handler returns without refusing; a refusal or an
//                 exception rolls everything back
//
// Steps run in that order. The handler then answers through the Call: ok()
// for the standard envelope, replyList() for records narrowed by the
// request's list query (filter, sort, paging, fields), reply() for an answer
// built otherwise, refuse() for a refusal. A malformed list query (call.query()
// throws QueryError) is answered 400 by the wrapper.
//
//     service.post("/grp/v1/things/?", route(service, kCaller | kBody | kTransaction, [](Call &call) {
//         if (textOf(call.body, "name").empty())
//             return call.refuse(rc::kBadRequest, "a thing needs a name");
//         call.ok(Json::array({storeThing(call.store, call.user->id, call.body)}));
//     }));

#include "accounts.h"
#include "json.h"
#include "query.h"
#include "service.h"

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Store;

enum RouteStep : unsigned {
    kAnyone = 0,
    kCaller = 1u << 0,
    kBody = 1u << 1,
    kLocked = 1u << 2,
    kTransaction = 1u << 3,
};

// One request on its way through a route.
class Call final
{
public:
    Call(Service &service, const httplib::Request &req, httplib::Response &res);

    Service &service;
    Store &store;
    const httplib::Request &req;
    httplib::Response &res;
    std::optional<accounts::User> user; // with kCaller
    Json body;                          // with kBody

    // Group `i` of the route's pattern ("" when it has none).
    [[nodiscard]] std::string match(std::size_t i) const { return i < req.matches.size() ? req.matches[i].str() : ""; }
    // The decoded query parameters, and the list query they make.
    [[nodiscard]] QueryParams params() const;
    [[nodiscard]] ListQuery query() const;

    // {"result": 0, "data": data, "totalelements": …}.
    void ok(const Json &data = Json::array());
    void replyList(std::vector<Json> records);
    void reply(const Json &answer);
    void refuse(int result, const std::string &message, int status = 200);
    [[nodiscard]] bool refused() const { return m_refused; }

private:
    bool m_refused = false;
};

using RouteHandler = std::function<void(Call &)>;

// The httplib handler that runs `steps` (RouteStep flags) and then `handler`.
[[nodiscard]] Service::Handler route(Service &service, unsigned steps, RouteHandler handler);
