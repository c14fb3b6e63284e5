// Scheduled meetings: booking, listing, changing, deleting and launching,
// and the members of a reservation.
//
// Booking rules, checked on create and on a change of the start:
// - the start (`timestamp`, Unix seconds) lies more than 10 minutes and less
//   than 15 days ahead, else 335326;
// - two reservations of one user start at least 30 minutes apart (start to
//   start, whatever their durations), else 335325.

#include "meetings.h"
#include "query.h"
#include "resultcodes.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

constexpr std::time_t kMinLead = 10 * 60;
constexpr std::time_t kMaxLead = 15 * 24 * 3600;
constexpr std::time_t kMinGap = 30 * 60;

// Keys the client adds to records for its own display.
const char *const kClientKeys[] = {"startdate", "starttime_tmp", "enddate_tmp", "memlist"};

std::optional<std::time_t> startOf(const Json &record)
{
    const std::string ts = textOf(record, "timestamp");
    if (ts.empty() || ts.size() > 12 || !std::all_of(ts.begin(), ts.end(), [](unsigned char c) {
            return std::isdigit(c) != 0;
        })) {
        return std::nullopt;
    }
    return static_cast<std::time_t>(std::stoll(ts));
}

// Checks both booking rules for `start`, ignoring the reservation `except`.
int checkRules(Store &store, std::int64_t userId, std::time_t start, const std::string &except)
{
    const std::time_t now = timeutil::now();
    if (start <= now + kMinLead || start >= now + kMaxLead)
        return rc::kReservationOutsideWindow;
    for (const Json &other : store.listByOwner("reservations", std::to_string(userId))) {
        if (textOf(other, "seqid") == except)
            continue;
        const auto otherStart = startOf(other);
        if (otherStart && std::llabs(static_cast<long long>(*otherStart - start)) < kMinGap)
            return rc::kReservationsTooClose;
    }
    return rc::kOk;
}

void refuseRule(Response &res, int code)
{
    refuse(res, code, code == rc::kReservationsTooClose
                          ? "two reservations must start at least 30 minutes apart"
                          : "a reservation starts more than 10 minutes and less than 15 days ahead");
}

Json memberOf(const std::string &seqid, const Json &member)
{
    Json m = Json::object();
    m["confseqid"] = seqid;
    m["userid"] = textOf(member, "userid");
    m["username"] = textOf(member, "username");
    m["usertel"] = textOf(member, "usertel");
    return m;
}

void replaceMembers(Store &store, const std::string &seqid, const Json &members)
{
    for (const Json &old : store.list("reservationmembers")) {
        if (textOf(old, "confseqid") == seqid)
            store.remove("reservationmembers", textOf(old, "id"));
    }
    for (const Json &member : members) {
        const std::string id = std::to_string(store.nextId("reservationmember", 1));
        Json m = {{"id", id}};
        m.update(memberOf(seqid, member));
        store.put("reservationmembers", id, seqid, m);
    }
}

void create(Service &service, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    auto body = user ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = service.store();
    auto guard = store.lock();
    const auto start = startOf(*body);
    if (!start) {
        refuse(res, rc::kBadRequest, "timestamp must be whole seconds since the epoch");
        return;
    }
    if (!meetings::accountOf(store, user->id, textOf(*body, "accid"))) {
        refuse(res, rc::kNotOwnAccount, "the billing account is not the user's");
        return;
    }
    if (const int code = checkRules(store, user->id, *start, ""); code != rc::kOk) {
        refuseRule(res, code);
        return;
    }
    const std::string seqid = std::to_string(store.nextId("reservation", 5000001));
    Json record = Json::object();
    record["seqid"] = seqid;
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (std::none_of(std::begin(kClientKeys), std::end(kClientKeys),
                         [&](const char *k) { return it.key() == k; }))
            record[it.key()] = it.value();
    }
    record["userid"] = std::to_string(user->id);
    record["confid"] = textOf(user->record, "meetingid");
    record["starttime"] = timeutil::formatChina(*start);
    record["createdat"] = timeutil::formatLocal(timeutil::now());
    record["invitationtxt"] = meetings::invitation(textOf(user->record, "username"), textOf(record, "theme"),
                                                   textOf(record, "starttime"), textOf(record, "confid"),
                                                   textOf(record, "password"));
    store.put("reservations", seqid, std::to_string(user->id), record);
    replaceMembers(store, seqid,
                   Json::array({{{"userid", user->id}, {"username", user->record["username"]},
                                 {"usertel", user->utel}}}));
    reply(res, envelope(rc::kOk, Json::array({record})));
}

void change(Service &service, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    auto body = user ? jsonBody(req, res) : std::nullopt;
    if (!body)
        return;
    Store &store = service.store();
    auto guard = store.lock();
    const std::string seqid = textOf(*body, "seqid");
    auto record = store.get("reservations", seqid);
    if (!record || textOf(*record, "userid") != std::to_string(user->id)) {
        refuse(res, rc::kNoSuchReservation, "no such reservation");
        return;
    }
    const auto start = startOf(*body);
    if (!start) {
        refuse(res, rc::kBadRequest, "timestamp must be whole seconds since the epoch");
        return;
    }
    if (!meetings::accountOf(store, user->id, textOf(*body, "accid"))) {
        refuse(res, rc::kNotOwnAccount, "the billing account is not the user's");
        return;
    }
    if (*start != startOf(*record).value_or(0)) {
        if (const int code = checkRules(store, user->id, *start, seqid); code != rc::kOk) {
            refuseRule(res, code);
            return;
        }
    }
    static const char *const kFixed[] = {"seqid", "userid", "confid", "createdat", "invitationtxt"};
    for (auto it = body->begin(); it != body->end(); ++it) {
        const std::string &key = it.key();
        const auto is = [&](const char *k) { return key == k; };
        if (std::none_of(std::begin(kClientKeys), std::end(kClientKeys), is)
            && std::none_of(std::begin(kFixed), std::end(kFixed), is))
            (*record)[key] = it.value();
    }
    (*record)["starttime"] = timeutil::formatChina(*start);
    (*record)["invitationtxt"] =
        meetings::invitation(textOf(user->record, "username"), textOf(*record, "theme"),
                             textOf(*record, "starttime"), textOf(*record, "confid"), textOf(*record, "password"));
    store.put("reservations", seqid, std::to_string(user->id), *record);
    if (body->contains("memlist") && (*body)["memlist"].is_array() && !(*body)["memlist"].empty())
        replaceMembers(store, seqid, (*body)["memlist"]);
    reply(res, envelope(rc::kOk, Json::array({*record})));
}

void removeReservation(Service &service, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    if (!user)
        return;
    Store &store = service.store();
    auto guard = store.lock();
    const std::string seqid = req.matches[1];
    const auto record = store.get("reservations", seqid);
    if (!record || textOf(*record, "userid") != std::to_string(user->id)) {
        refuse(res, rc::kNoSuchReservation, "no such reservation");
        return;
    }
    store.remove("reservations", seqid);
    replaceMembers(store, seqid, Json::array());
    reply(res, envelope(rc::kOk, Json::array({{{"seqid", seqid}}})));
}

void launch(Service &service, const Request &req, Response &res)
{
    const auto user = service.caller(req, res);
    if (!user)
        return;
    Store &store = service.store();
    auto guard = store.lock();
    const auto record = store.get("reservations", req.matches[1]);
    if (!record || textOf(*record, "userid") != std::to_string(user->id)) {
        refuse(res, rc::kNoSuchReservation, "no such reservation");
        return;
    }
    const meetings::OpenResult opened = meetings::open(store, *user, *record);
    if (opened.result != rc::kOk) {
        refuse(res, opened.result, "the meeting cannot be opened");
        return;
    }
    Json answer = {{"seqid", (*record)["seqid"]},
                   {"confid", opened.conference["confid"]},
                   {"zoomuseremail", opened.conference["zoomuseremail"]},
                   {"zoomuserpwd", opened.conference["zoomuserpwd"]}};
    reply(res, envelope(rc::kOk, Json::array({answer})));
}

} // namespace

void registerReservationRoutes(Service &service)
{
    Service *s = &service;
    service.post("/mtc/v1/reservations/?", [s](const Request &req, Response &res) { create(*s, req, res); });
    service.put("/mtc/v1/reservations/?", [s](const Request &req, Response &res) { change(*s, req, res); });
    service.del(R"(/mtc/v1/reservations/([0-9A-Za-z_-]+))",
                [s](const Request &req, Response &res) { removeReservation(*s, req, res); });
    service.post(R"(/mtc/v1/reservationlaunchs/([0-9A-Za-z_-]+))",
                 [s](const Request &req, Response &res) { launch(*s, req, res); });

    // The caller's reservations, earliest start first unless sorted
    // otherwise; "dataset" in the filter is accepted and ignored.
    service.get("/mtc/v1/reservations/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        try {
            ListQuery q = ListQuery::parse(queryOf(req));
            q.take("dataset");
            std::vector<Json> records = s->store().listByOwner("reservations", std::to_string(user->id));
            std::stable_sort(records.begin(), records.end(), [](const Json &a, const Json &b) {
                return startOf(a).value_or(0) < startOf(b).value_or(0);
            });
            reply(res, q.answer(std::move(records)));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });

    service.get("/mtc/v1/reservationmembers/?", [s](const Request &req, Response &res) {
        const auto user = s->caller(req, res);
        if (!user)
            return;
        try {
            const ListQuery q = ListQuery::parse(queryOf(req));
            std::vector<Json> records;
            for (Json &m : s->store().list("reservationmembers")) {
                const auto owner = s->store().get("reservations", textOf(m, "confseqid"));
                if (owner && textOf(*owner, "userid") == std::to_string(user->id))
                    records.push_back(std::move(m));
            }
            reply(res, q.answer(std::move(records)));
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    });
}
