// Meetings: look-up, instant meetings, entering, start and end notices,
// history, billing accounts, organisations' names, dial-in countries and
// the conference-control actions.

#include "meetings.h"
#include "query.h"
#include "resultcodes.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <algorithm>

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// Answers a list query, or a 400 for a malformed one.
template <typename Fn>
void withQuery(const Request &req, Response &res, Fn fn)
{
    try {
        ListQuery q = ListQuery::parse(queryOf(req));
        fn(q);
    } catch (const QueryError &e) {
        refuse(res, rc::kBadRequest, e.what(), 400);
    }
}

void createConference(Service &service, const Request &req, Response &res)
{
    const auto host = service.caller(req, res);
    const auto body = host ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = service.store();
    if (!meetings::accountOf(store, host->id, textOf(*body, "accid"))) {
        refuse(res, rc::kNotOwnAccount, "the billing account is not the host's");
        return;
    }
    const meetings::OpenResult opened = meetings::open(store, *host, *body);
    if (opened.result != rc::kOk) {
        refuse(res, opened.result,
               opened.result == rc::kHostHasOpenMeeting ? "the host already has a meeting open"
                                                        : "not the host's meeting number");
        return;
    }
    Json record = {{"confid", opened.conference["confid"]},
                   {"zoomuseremail", opened.conference["zoomuseremail"]},
                   {"zoomuserpwd", opened.conference["zoomuserpwd"]}};
    reply(res, envelope(rc::kOk, Json::array({record})));
}

void enterConference(Service &service, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    const auto body = user ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = service.store();
    const auto conf = store.get("conferences", textOf(*body, "confid"));
    if (!conf) {
        refuse(res, rc::kNoSuchMeeting, "no such meeting");
        return;
    }
    const std::string password = textOf(*conf, "password");
    if (!password.empty() && textOf(*body, "password") != password) {
        refuse(res, rc::kWrongMeetingPassword, "wrong meeting password");
        return;
    }
    const bool isHost = textOf(*conf, "userid") == std::to_string(user->id);
    meetings::addAttendee(store, *conf, user->id);
    Json record = Json::object();
    record["confid"] = (*conf)["confid"];
    record["createuid"] = std::stoll(textOf(*conf, "userid"));
    // Only the host signs in to the engine; guests join without an account.
    record["zoomuseremail"] = isHost ? (*conf)["zoomuseremail"] : Json("");
    record["zoomuserpwd"] = isHost ? (*conf)["zoomuserpwd"] : Json("");
    record["theme"] = (*conf)["theme"];
    reply(res, envelope(rc::kOk, Json::array({record})));
}

// The start and end notices and the conference controls share this shape:
// {"confid": …} naming a meeting the caller hosts (started: any caller).
void conferenceAction(Service &service, const Request &req, Response &res, const std::string &action)
{
    const auto user = service.caller(req, res);
    const auto body = user ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = service.store();
    auto guard = store.lock();
    auto conf = store.get("conferences", textOf(*body, "confid"));
    if (!conf) {
        refuse(res, rc::kNoSuchMeeting, "no such meeting");
        return;
    }
    const bool isHost = textOf(*conf, "userid") == std::to_string(user->id);
    if (action == "started") {
        (*conf)["startedat"] = timeutil::formatLocal(timeutil::now());
        store.put("conferences", textOf(*conf, "confid"), textOf(*conf, "userid"), *conf);
    } else if (!isHost) {
        refuse(res, rc::kNotHost, "only the host may do this");
        return;
    } else if (action == "released") {
        meetings::close(store, *conf);
    } else {
        (*conf)["control_" + action] = timeutil::formatLocal(timeutil::now());
        store.put("conferences", textOf(*conf, "confid"), textOf(*conf, "userid"), *conf);
    }
    reply(res, envelope(rc::kOk, Json::array({{{"confid", (*conf)["confid"]}}})));
}

void listConferences(Service &service, const Request &req, Response &res)
{
    if (!service.caller(req, res))
        return;
    withQuery(req, res, [&](ListQuery &q) {
        std::vector<Json> records;
        for (Json &c : service.store().list("conferences"))
            records.push_back(meetings::publicView(std::move(c)));
        reply(res, q.answer(std::move(records)));
    });
}

// History of meetings the caller hosted or entered, newest first. With
// "dataset": "list" in the filter the records come grouped by date:
// data = [{"date": "%Y-%m-%d", "list": [...]}, …]. The filter's "userid" can
// only name the caller; "details" is accepted and ignored.
void listConflogs(Service &service, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    if (!user)
        return;
    withQuery(req, res, [&](ListQuery &q) {
        const bool grouped = q.take("dataset").value_or("") == "list";
        q.take("details");
        const auto asked = q.take("userid");
        if (asked && *asked != std::to_string(user->id)) {
            reply(res, envelope(rc::kOk));
            return;
        }
        std::vector<Json> records;
        for (Json &log : service.store().list("conflogs")) {
            if (textOf(log, "endtime").empty())
                continue;
            const Json &att = log["attendees"];
            if (std::find(att.begin(), att.end(), Json(user->id)) == att.end())
                continue;
            log.erase("attendees");
            records.push_back(std::move(log));
        }
        std::stable_sort(records.begin(), records.end(), [](const Json &a, const Json &b) {
            return textOf(a, "starttime") > textOf(b, "starttime");
        });
        Json answer = q.answer(std::move(records));
        if (!grouped) {
            reply(res, answer);
            return;
        }
        Json groups = Json::array();
        for (const Json &r : answer["data"]) {
            const std::string date = textOf(r, "starttime").substr(0, 10);
            if (groups.empty() || textOf(groups.back(), "date") != date)
                groups.push_back({{"date", date}, {"list", Json::array()}});
            groups.back()["list"].push_back(r);
        }
        answer["data"] = groups;
        reply(res, answer);
    });
}

} // namespace

void registerMeetingRoutes(Service &service)
{
    Service *s = &service;
    service.get("/mtc/v1/conferences/?", [s](const Request &req, Response &res) { listConferences(*s, req, res); });
    service.post("/mtc/v1/conferences/?", [s](const Request &req, Response &res) { createConference(*s, req, res); });
    service.put("/mtc/v1/memberincomings/?", [s](const Request &req, Response &res) { enterConference(*s, req, res); });
    service.put("/mtc/v1/zoomconfstartednotifys/?",
                [s](const Request &req, Response &res) { conferenceAction(*s, req, res, "started"); });
    service.put("/mtc/v1/zoomconfreleasednotifys/?",
                [s](const Request &req, Response &res) { conferenceAction(*s, req, res, "released"); });
    for (const char *control : {"conflistens", "confcancellistens", "conflocks", "confcancellocks", "confrecords",
                                "confcancelrecords", "confpermitpaints", "confforbidpaints",
                                "confpermittextchats", "confforbidtextchats"}) {
        const std::string action = control;
        service.put("/mtc/v1/" + action + "/?",
                    [s, action](const Request &req, Response &res) { conferenceAction(*s, req, res, action); });
    }
    service.get("/mtc/v1/conflogs/?", [s](const Request &req, Response &res) { listConflogs(*s, req, res); });

    service.get("/mtc/v1/spnumberinvitelist/?", [s](const Request &req, Response &res) {
        if (!s->caller(req, res))
            return;
        std::vector<Json> groups = s->store().list("spnumbers");
        reply(res, envelope(rc::kOk, Json(groups)));
    });

    // Billing accounts of the user named by `uid` (only the caller's own).
    service.get("/aaa/v2/authentications/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        const std::string uid = param(queryOf(req), "uid").value_or(std::to_string(user->id));
        if (uid != std::to_string(user->id)) {
            reply(res, envelope(rc::kOk));
            return;
        }
        withQuery(req, res, [&](ListQuery &q) {
            reply(res, q.answer(meetings::accountsOf(s->store(), user->id)));
        });
    });

    service.get(R"(/grp/v1/orgs/(\d{1,18}))", [s](const Request &req, Response &res) {
        if (!s->caller(req, res))
            return;
        std::vector<Json> records;
        if (auto org = s->store().get("orgs", req.matches[1]))
            records.push_back(std::move(*org));
        withQuery(req, res, [&](ListQuery &q) { reply(res, q.answer(std::move(records))); });
    });
}
