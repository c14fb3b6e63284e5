// Meetings: look-up, instant meetings, entering, start and end notices,
// history, billing accounts, organisations' names, dial-in countries and
// the conference-control actions.

#include "meetings.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <algorithm>

namespace {

// Run first by the handlers that open or list meetings, so that what they read from the store
// already reflects the sweep.
void closeEmptyMeetings(Call &call)
{
    meetings::closeEmptyMeetings(call.store, call.service.options().emptyMeetingTimeout);
}

void createConference(Call &call)
{
    closeEmptyMeetings(call);
    // The account named in the body has to be one of the caller's own, checked before anything is
    // opened.
    if (!meetings::accountOf(call.store, call.user->id, textOf(call.body, "accid")))
        return call.refuse(rc::kNotOwnAccount, "the billing account is not the host's");
    const meetings::OpenResult opened = meetings::open(call.store, *call.user, call.body);
    // Any failure other than an open meeting is reported as a wrong meeting number, so a new
    // result code from open() needs its own text here.
    if (opened.result != rc::kOk) {
        return call.refuse(opened.result, opened.result == rc::kHostHasOpenMeeting
                                              ? "the host already has a meeting open"
                                              : "not the host's meeting number");
    }
    // Even a single result is sent as a list. The nested braces matter: with one pair fewer, each
    // name and value would become an array of two instead of a member of one object.
    call.ok(Json::array({{{"confid", opened.conference["confid"]},
                          {"zoomuseremail", opened.conference["zoomuseremail"]},
                          {"zoomuserpwd", opened.conference["zoomuserpwd"]}}}));
}

void enterConference(Call &call)
{
    const auto conf = call.store.get("conferences", textOf(call.body, "confid"));
    if (!conf)
        return call.refuse(rc::kNoSuchMeeting, "no such meeting");
    const std::string password = textOf(*conf, "password");
    // A meeting without a password ignores whatever was sent. The host gets no exemption and must
    // send it too.
    if (!password.empty() && textOf(call.body, "password") != password)
        return call.refuse(rc::kWrongMeetingPassword, "wrong meeting password");
    const bool isHost = textOf(*conf, "userid") == std::to_string(call.user->id);
    // Reached only after both checks, so a refused caller is not entered as an attendee.
    meetings::addAttendee(call.store, *conf, call.user->id);
    Json record = Json::object();
    record["confid"] = (*conf)["confid"];
    // Sent as a number, unlike the text comparison above; std::stoll() throws if the stored id
    // does not start with digits.
    record["createuid"] = std::stoll(textOf(*conf, "userid"));
    // Only the host signs in to the engine; guests join without an account.
    record["zoomuseremail"] = isHost ? (*conf)["zoomuseremail"] : Json("");
    // Guests get empty strings rather than missing members, so the record has the same shape for
    // everyone.
    record["zoomuserpwd"] = isHost ? (*conf)["zoomuserpwd"] : Json("");
    record["theme"] = (*conf)["theme"];
    call.ok(Json::array({record}));
}

// The start and end notices and the conference controls share this shape:
// {"confid": …} naming a meeting the caller hosts (started: any caller).
void conferenceAction(Call &call, const std::string &action)
{
    Store &store = call.store;
    auto conf = store.get("conferences", textOf(call.body, "confid"));
    if (!conf)
        return call.refuse(rc::kNoSuchMeeting, "no such meeting");
    const bool isHost = textOf(*conf, "userid") == std::to_string(call.user->id);
    // Tested before the host check because any signed-in caller may send it; each branch after
    // that check is for the host alone. Actions other than "started" and "released" only note when
    // they were last used: "conflocks" sets "control_conflocks" to the current time, and
    // "confcancellocks" sets a member of its own without removing the first.
    if (action == "started") {
        meetings::markStarted(store, *conf);
    } else if (!isHost) {
        return call.refuse(rc::kNotHost, "only the host may do this");
    } else if (action == "released") {
        meetings::close(store, *conf);
    } else {
        (*conf)["control_" + action] = timeutil::formatLocal(timeutil::now());
        store.put("conferences", textOf(*conf, "confid"), textOf(*conf, "userid"), *conf);
    }
    call.ok(Json::array({{{"confid", (*conf)["confid"]}}}));
}

// The end notice comes from the host's client, or from the meeting engine's
// own cloud (the stand-in engine, told this service's address), which has no
// session and names the engine account instead.
void releaseNotice(Call &call)
{
    // The headers only choose the path; caller() does the checking. The route is registered
    // without kCaller, so call.user has to be set here before conferenceAction() dereferences it.
    const bool signedIn = call.req.has_header("Cookie") || call.req.has_header("userid");
    if (signedIn) {
        call.user = call.service.caller(call.req, call.res);
        if (!call.user)
            return;
        return conferenceAction(call, "released");
    }
    const auto conf = call.store.get("conferences", textOf(call.body, "confid"));
    if (!conf)
        return call.refuse(rc::kNoSuchMeeting, "no such meeting");
    // Without a session, the body has to match the stored meeting before it may be closed.
    if (!meetings::isEngineNotice(*conf, call.body))
        return call.refuse(rc::kNotSignedIn, "not signed in");
    meetings::close(call.store, *conf);
    call.ok(Json::array({{{"confid", (*conf)["confid"]}}}));
}

void listConferences(Call &call)
{
    closeEmptyMeetings(call);
    const ListQuery q = call.query();
    std::vector<Json> records;
    // The query is answered from the public views, so a filter cannot match a member that
    // publicView() leaves out.
    for (Json &c : call.store.list("conferences"))
        records.push_back(meetings::publicView(std::move(c)));
    call.reply(q.answer(std::move(records)));
}

// History of meetings the caller hosted or entered, newest first. With
// "dataset": "list" in the filter the records come grouped by date:
// data = [{"date": "%Y-%m-%d", "list": [...]}, …]. The filter's "userid" can
// only name the caller; "details" is accepted and ignored.
void listConflogs(Call &call)
{
    closeEmptyMeetings(call);
    const std::int64_t userId = call.user->id;
    ListQuery q = call.query();
    // These three steer the handler and are not members to match, so they are taken out of the
    // query before answer() sees it.
    const bool grouped = q.take("dataset").value_or("") == "list";
    q.take("details");
    const auto asked = q.take("userid");
    // Asking for someone else's history gives an empty success, not a refusal; listAccounts() does
    // the same.
    if (asked && *asked != std::to_string(userId))
        return call.ok();
    std::vector<Json> records;
    for (Json &log : call.store.list("conflogs")) {
        // A meeting without an end time is not history yet.
        if (textOf(log, "endtime").empty())
            continue;
        const Json &att = log["attendees"];
        // Ids are compared as JSON numbers; a stored string "7" would not equal the number 7.
        if (std::find(att.begin(), att.end(), Json(userId)) == att.end())
            continue;
        // `att` refers to the member removed here and must not be used after this line. Clients do
        // not get the list of attendees.
        log.erase("attendees");
        records.push_back(std::move(log));
    }
    // Comparing as text gives time order because the times start with year, month and day.
    // Meetings with equal start times keep the store's order.
    std::stable_sort(records.begin(), records.end(),
                     [](const Json &a, const Json &b) { return textOf(a, "starttime") > textOf(b, "starttime"); });
    Json answer = q.answer(std::move(records));
    if (!grouped)
        return call.reply(answer);
    Json groups = Json::array();
    // Only neighbouring records are joined, which relies on the order by start time: two meetings
    // on 2024-05-02 followed by one on 2024-05-01 give two groups, of two and one. In another
    // order a date could appear twice.
    for (const Json &r : answer["data"]) {
        const std::string date = textOf(r, "starttime").substr(0, 10);
        if (groups.empty() || textOf(groups.back(), "date") != date)
            groups.push_back({{"date", date}, {"list", Json::array()}});
        groups.back()["list"].push_back(r);
    }
    answer["data"] = groups;
    call.reply(answer);
}

// Billing accounts of the user named by `uid` (only the caller's own).
void listAccounts(Call &call)
{
    // Without `uid` the caller is meant.
    const std::string uid = param(call.params(), "uid").value_or(std::to_string(call.user->id));
    if (uid != std::to_string(call.user->id))
        return call.ok();
    call.replyList(meetings::accountsOf(call.store, call.user->id));
}

// An unknown id gives an empty list, not an error.
void getOrg(Call &call)
{
    std::vector<Json> records;
    if (auto org = call.store.get("orgs", call.match(1)))
        records.push_back(std::move(*org));
    call.replyList(std::move(records));
}

} // namespace

void registerMeetingRoutes(Service &service)
{
    service.get("/mtc/v1/conferences/?", route(service, kCaller, listConferences));
    service.post("/mtc/v1/conferences/?", route(service, kCaller | kBody, createConference));
    service.put("/mtc/v1/memberincomings/?", route(service, kCaller | kBody, enterConference));
    // No kCaller here, since the engine's notice carries no session; releaseNotice() looks up the
    // caller itself when there is one.
    service.put("/mtc/v1/zoomconfreleasednotifys/?", route(service, kBody | kLocked, releaseNotice));
    for (const char *control : {"zoomconfstartednotifys", "conflistens", "confcancellistens",
                                "conflocks", "confcancellocks", "confrecords", "confcancelrecords", "confpermitpaints",
                                "confforbidpaints", "confpermittextchats", "confforbidtextchats"}) {
        // The path's last part doubles as the action name, except for the start notice. "released"
        // is not in this list, so only releaseNotice() can pass it on.
        std::string action = control;
        if (action == "zoomconfstartednotifys")
            action = "started";
        // `action` is captured by value because the handler is used long after this loop has
        // ended.
        service.put(
            std::string("/mtc/v1/") + control + "/?",
            route(service, kCaller | kBody | kLocked, [action](Call &call) { conferenceAction(call, action); }));
    }
    service.get("/mtc/v1/conflogs/?", route(service, kCaller, listConflogs));
    service.get("/mtc/v1/spnumberinvitelist/?",
                route(service, kCaller, [](Call &call) { call.ok(Json(call.store.list("spnumbers"))); }));
    service.get("/aaa/v2/authentications/?", route(service, kCaller, listAccounts));
    // At most 18 digits, so an accepted id fits a signed 64-bit integer.
    service.get(R"(/grp/v1/orgs/(\d{1,18}))", route(service, kCaller, getOrg));
}
