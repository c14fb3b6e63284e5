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
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Both lead limits are exclusive in checkRules(). With now at 1000000, a start of 1000600 is
// refused and 1000601 passes; 2296000 is refused and 2295999 passes. For kMinGap a distance of
// exactly 1800 seconds is enough.
constexpr std::time_t kMinLead = 10 * 60;
constexpr std::time_t kMaxLead = 15 * 24 * 3600;
constexpr std::time_t kMinGap = 30 * 60;

// Keys the client adds to records for its own display.
const char *const kClientKeys[] = {"startdate", "starttime_tmp", "enddate_tmp", "memlist"};

// Reads the start through its text form, so the number 1700000000 and the string "1700000000" mean
// the same. Missing, signed or fractional values give nothing, and each caller decides what that
// means: bookedStart() refuses, checkRules() skips the record, the sort takes 0.
std::optional<std::time_t> startOf(const Json &record)
{
    const std::string ts = textOf(record, "timestamp");
    // The limit of 12 digits keeps std::stoll below from overflowing, which would throw. The
    // lambda takes unsigned char because std::isdigit is undefined for negative char values.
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
        // Without this skip, moving a reservation by ten minutes would clash with its own stored
        // start.
        if (textOf(other, "seqid") == except)
            continue;
        const auto otherStart = startOf(other);
        // The distance counts in both directions. Next to a reservation at 10:00, both 09:31 and
        // 10:29 are refused, while 09:30 and 10:30 pass. A stored record without a readable start
        // blocks nothing.
        if (otherStart && std::llabs(static_cast<long long>(*otherStart - start)) < kMinGap)
            return rc::kReservationsTooClose;
    }
    return rc::kOk;
}

// Expects one of the two failure codes of checkRules(); any code but kReservationsTooClose gets
// the message about the time window.
void refuseRule(Call &call, int code)
{
    call.refuse(code, code == rc::kReservationsTooClose
                          ? "two reservations must start at least 30 minutes apart"
                          : "a reservation starts more than 10 minutes and less than 15 days ahead");
}

// Copies just these fields, so anything else in a member object sent by the client is dropped. A
// missing field is stored as "" and a numeric userid as text.
Json memberOf(const std::string &seqid, const Json &member)
{
    Json m = Json::object();
    m["confseqid"] = seqid;
    m["userid"] = textOf(member, "userid");
    m["username"] = textOf(member, "username");
    m["usertel"] = textOf(member, "usertel");
    return m;
}

// Deletes the reservation's member rows and then writes the new list under fresh ids; an empty
// list therefore only deletes. The steps are separate store calls, so callers need the store lock
// to keep others from seeing a half-replaced list.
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

// The start of a booking or a change, after checking its form and that the
// billing account is the caller's; nothing (and the call refused) otherwise.
std::optional<std::time_t> bookedStart(Call &call)
{
    const auto start = startOf(call.body);
    if (!start) {
        call.refuse(rc::kBadRequest, "timestamp must be whole seconds since the epoch");
        return std::nullopt;
    }
    // The account is looked up for the caller's own user id, so an accid that exists only for
    // somebody else is refused too.
    if (!meetings::accountOf(call.store, call.user->id, textOf(call.body, "accid"))) {
        call.refuse(rc::kNotOwnAccount, "the billing account is not the user's");
        return std::nullopt;
    }
    return start;
}

// The caller's reservation named by `seqid`; nothing (and the call refused)
// when there is none.
std::optional<Json> ownReservation(Call &call, const std::string &seqid)
{
    // A missing reservation and one of another user get the same answer. The ids are compared as
    // text, so a stored userid may be a number or a string.
    auto record = call.store.get("reservations", seqid);
    if (!record || textOf(*record, "userid") != std::to_string(call.user->id)) {
        call.refuse(rc::kNoSuchReservation, "no such reservation");
        return std::nullopt;
    }
    return record;
}

// Runs under kLocked, so no other locked request can book between the rule check and the put.
// Refusals come before the first write.
void create(Call &call)
{
    Store &store = call.store;
    const auto &user = *call.user;
    const auto start = bookedStart(call);
    if (!start)
        return;
    if (const int code = checkRules(store, user.id, *start, ""); code != rc::kOk)
        return refuseRule(call, code);
    // Drawn only after the checks have passed, so a refused booking uses up no number.
    const std::string seqid = std::to_string(store.nextId("reservation", 5000001));
    Json record = Json::object();
    record["seqid"] = seqid;
    for (auto it = call.body.begin(); it != call.body.end(); ++it) {
        if (std::none_of(std::begin(kClientKeys), std::end(kClientKeys),
                         [&](const char *k) { return it.key() == k; }))
            record[it.key()] = it.value();
    }
    // These assignments come after the copy of the body, so a userid, confid, starttime, createdat
    // or invitationtxt sent by the client is overwritten.
    record["userid"] = std::to_string(user.id);
    record["confid"] = textOf(user.record, "meetingid");
    record["starttime"] = timeutil::formatChina(*start);
    record["createdat"] = timeutil::formatLocal(timeutil::now());
    // Built last because it reads the theme, password, confid and starttime back from the finished
    // record.
    record["invitationtxt"] =
        meetings::invitation(textOf(user.record, "username"), textOf(record, "theme"), textOf(record, "starttime"),
                             textOf(record, "confid"), textOf(record, "password"));
    store.put("reservations", seqid, std::to_string(user.id), record);
    // A new reservation starts with the caller as its only member. A memlist in the body is left
    // out by kClientKeys; change() is where one takes effect.
    replaceMembers(store, seqid,
                   Json::array({{{"userid", user.id}, {"username", user.record["username"]}, {"usertel", user.utel}}}));
    call.ok(Json::array({record}));
}

// Merges the body into the stored record: keys the body leaves out keep their old value. The
// timestamp and accid must be sent every time, since bookedStart() refuses without them.
void change(Call &call)
{
    Store &store = call.store;
    const auto &user = *call.user;
    const std::string seqid = textOf(call.body, "seqid");
    auto record = ownReservation(call, seqid);
    if (!record)
        return;
    const auto start = bookedStart(call);
    if (!start)
        return;
    // The rules apply only when the start moves. A reservation that begins in five minutes can
    // still get a new theme, but shifting it by one second brings the full check. A stored record
    // without a readable start counts as 0 and so is checked for any start but 0.
    if (*start != startOf(*record).value_or(0)) {
        if (const int code = checkRules(store, user.id, *start, seqid); code != rc::kOk)
            return refuseRule(call, code);
    }
    // Values of these keys in the body are ignored without an error. A starttime is not held back
    // here, but it is recomputed from the timestamp after the loop.
    static const char *const kFixed[] = {"seqid", "userid", "confid", "createdat", "invitationtxt"};
    for (auto it = call.body.begin(); it != call.body.end(); ++it) {
        const std::string &key = it.key();
        const auto is = [&](const char *k) { return key == k; };
        if (std::none_of(std::begin(kClientKeys), std::end(kClientKeys), is)
            && std::none_of(std::begin(kFixed), std::end(kFixed), is))
            (*record)[key] = it.value();
    }
    (*record)["starttime"] = timeutil::formatChina(*start);
    (*record)["invitationtxt"] =
        meetings::invitation(textOf(user.record, "username"), textOf(*record, "theme"), textOf(*record, "starttime"),
                             textOf(*record, "confid"), textOf(*record, "password"));
    store.put("reservations", seqid, std::to_string(user.id), *record);
    // A missing, null or empty memlist leaves the members alone; a filled one replaces the whole
    // list. value() returns a copy, which the const reference keeps alive to the end of the
    // function.
    const Json &members = call.body.value("memlist", Json());
    if (members.is_array() && !members.empty())
        replaceMembers(store, seqid, members);
    call.ok(Json::array({*record}));
}

void removeReservation(Call &call)
{
    const std::string seqid = call.match(1);
    if (!ownReservation(call, seqid))
        return;
    call.store.remove("reservations", seqid);
    // Writes nothing for the empty array, so this only clears the member rows, which would
    // otherwise stay behind without a reservation.
    replaceMembers(call.store, seqid, Json::array());
    call.ok(Json::array({{{"seqid", seqid}}}));
}

// Opens a meeting with the reservation record as its settings. launch() itself does not change or
// remove the reservation.
void launch(Call &call)
{
    const auto record = ownReservation(call, call.match(1));
    if (!record)
        return;
    // Comes before open(), so that open() works on the store as this cleanup leaves it.
    meetings::closeEmptyMeetings(call.store, call.service.options().emptyMeetingTimeout);
    const meetings::OpenResult opened = meetings::open(call.store, *call.user, *record);
    // The conference is read only after success; otherwise the result code of open() goes to the
    // client unchanged.
    if (opened.result != rc::kOk)
        return call.refuse(opened.result, "the meeting cannot be opened");
    call.ok(Json::array({{{"seqid", (*record)["seqid"]},
                          {"confid", opened.conference["confid"]},
                          {"zoomuseremail", opened.conference["zoomuseremail"]},
                          {"zoomuserpwd", opened.conference["zoomuserpwd"]}}}));
}

// The caller's reservations, earliest start first unless sorted otherwise;
// "dataset" in the filter is accepted and ignored.
void listReservations(Call &call)
{
    ListQuery q = call.query();
    // Must happen before answer(), or "dataset" would be matched as a field of the records.
    q.take("dataset");
    std::vector<Json> records = call.store.listByOwner("reservations", std::to_string(call.user->id));
    // This is the order before the query's own sort, which answer() applies later. Equal starts
    // keep the store's order, and records without a readable start come first.
    std::stable_sort(records.begin(), records.end(),
                     [](const Json &a, const Json &b) { return startOf(a).value_or(0) < startOf(b).value_or(0); });
    call.reply(q.answer(std::move(records)));
}

// Member rows do not name the reservation's user, so each row is joined to its reservation to find
// out. Rows whose reservation is gone are left out.
void listMembers(Call &call)
{
    const ListQuery q = call.query();
    std::vector<Json> records;
    for (Json &m : call.store.list("reservationmembers")) {
        const auto owner = call.store.get("reservations", textOf(m, "confseqid"));
        if (owner && textOf(*owner, "userid") == std::to_string(call.user->id))
            records.push_back(std::move(m));
    }
    call.reply(q.answer(std::move(records)));
}

} // namespace

// The routes that write take kLocked. None asks for kTransaction, so the wrapper rolls nothing
// back: a new handler here must finish its checks before its first write or add that flag.
void registerReservationRoutes(Service &service)
{
    service.post("/mtc/v1/reservations/?", route(service, kCaller | kBody | kLocked, create));
    service.put("/mtc/v1/reservations/?", route(service, kCaller | kBody | kLocked, change));
    service.del(R"(/mtc/v1/reservations/([0-9A-Za-z_-]+))", route(service, kCaller | kLocked, removeReservation));
    service.post(R"(/mtc/v1/reservationlaunchs/([0-9A-Za-z_-]+))", route(service, kCaller | kLocked, launch));
    service.get("/mtc/v1/reservations/?", route(service, kCaller, listReservations));
    service.get("/mtc/v1/reservationmembers/?", route(service, kCaller, listMembers));
}
