/*
 * Keeps video meetings as JSON records in the store. Opening one writes two linked records: a
 * conference under its meeting number and a conflog, whose id the conference holds in "logid";
 * close and addAttendee follow that link to the history. A conference stays "open" until close
 * runs, and a "startedat" member exempts it from the timeout sweep. Functions that check and then
 * write hold the store lock over both steps. Callers hand in the conference they have read, and
 * that copy is what gets written back.
 */
#include "meetings.h"

#include "query.h"
#include "resultcodes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

namespace meetings {

std::vector<Json> accountsOf(Store &store, std::int64_t userId)
{
    return store.listByOwner("authentications", std::to_string(userId));
}

// Searches only this user's accounts, so an accid that belongs to someone else gives nothing.
std::optional<Json> accountOf(Store &store, std::int64_t userId, const std::string &accid)
{
    for (const Json &a : accountsOf(store, userId)) {
        if (textOf(a, "aid") == accid)
            return a;
    }
    return std::nullopt;
}

std::optional<Json> openMeetingOf(Store &store, std::int64_t hostId)
{
    for (const Json &c : store.listByOwner("conferences", std::to_string(hostId))) {
        if (textOf(c, "state") == "open")
            return c;
    }
    return std::nullopt;
}

OpenResult open(Store &store, const accounts::User &host, const Json &settings)
{
    // Held from the check for an open meeting to the last write, so two requests by one host
    // cannot both find none and open two.
    auto guard = store.lock();
    const std::string confid = textOf(settings, "confid");
    // The empty test comes first: an empty confid would otherwise equal the empty number of a host
    // that has none.
    if (confid.empty() || confid != textOf(host.record, "meetingid"))
        return {rc::kNotOwnMeetingNumber, {}};
    if (openMeetingOf(store, host.id))
        return {rc::kHostHasOpenMeeting, {}};

    static const char *const kCopied[] = {"accid", "accname", "theme", "password", "isrecord", "conftype",
                                          "isoffmasvideo", "memtermlimmit", "isoffmemvideo", "islisten",
                                          "vlayout", "spnumber"};
    // Built afresh, not from the number's previous record, so an old "startedat" cannot carry over
    // and hide this meeting from closeEmptyMeetings.
    Json conf = Json::object();
    conf["confid"] = confid;
    for (const char *key : kCopied)
        conf[key] = settings.contains(key) ? settings[key] : Json("");
    if (!conf["spnumber"].is_array())
        conf["spnumber"] = Json::array();
    if (textOf(conf, "theme").empty())
        conf["theme"] = textOf(host.record, "username") + "的会议";
    conf["userid"] = std::to_string(host.id);
    conf["usertel"] = host.utel;
    conf["username"] = textOf(host.record, "username");
    conf["state"] = "open";
    const std::time_t now = timeutil::now();
    conf["createdat"] = timeutil::formatLocal(now);
    // Kept as a number because closeEmptyMeetings subtracts it; "createdat" is the same moment as
    // text.
    conf["openedat"] = static_cast<std::int64_t>(now);
    conf["zoomuseremail"] = "host" + std::to_string(host.id) + "@meeting.qvdev.local";
    conf["zoomuserpwd"] = accounts::randomHex(8);

    const std::string logId = std::to_string(store.nextId("conflog", 1000));
    conf["logid"] = logId;
    Json log = Json::object();
    log["id"] = logId;
    log["theme"] = conf["theme"];
    log["confid"] = confid;
    log["starttime"] = timeutil::formatLocal(now);
    log["endtime"] = "";
    log["invitationtxt"] = invitation(conf["username"], conf["theme"], timeutil::formatChina(now), confid,
                                      textOf(conf, "password"));
    log["accid"] = conf["accid"];
    log["createuid"] = host.id;
    // The host counts as present from the start, so addAttendee changes nothing for the host.
    log["attendees"] = Json::array({host.id});
    store.put("conflogs", logId, std::to_string(host.id), log);
    store.put("conferences", confid, std::to_string(host.id), conf);
    return {rc::kOk, conf};
}

void close(Store &store, Json conference)
{
    auto guard = store.lock();
    // A meeting already closed keeps its first "endtime".
    if (textOf(conference, "state") != "open")
        return;
    conference["state"] = "closed";
    const std::string confid = textOf(conference, "confid");
    if (auto log = store.get("conflogs", textOf(conference, "logid"))) {
        (*log)["endtime"] = timeutil::formatLocal(timeutil::now());
        store.put("conflogs", textOf(*log, "id"), textOf(*log, "createuid"), *log);
    }
    store.put("conferences", confid, textOf(conference, "userid"), conference);
}

void markStarted(Store &store, Json conference)
{
    conference["startedat"] = timeutil::formatLocal(timeutil::now());
    store.put("conferences", textOf(conference, "confid"), textOf(conference, "userid"), conference);
}

void closeEmptyMeetings(Store &store, int timeoutSeconds)
{
    // close takes the store lock again while this guard holds it, so the lock has to be
    // re-entrant.
    auto guard = store.lock();
    const std::time_t now = timeutil::now();
    for (Json &c : store.list("conferences")) {
        if (textOf(c, "state") != "open" || c.contains("startedat"))
            continue;
        const Json opened = c.value("openedat", Json());
        // With a timeout of 120, a meeting opened at second 1000 survives at 1119 and is closed at
        // 1120.
        if (opened.is_number_integer() && now - opened.get<std::int64_t>() >= timeoutSeconds)
            close(store, c);
    }
}

bool isEngineNotice(const Json &conference, const Json &body)
{
    const std::string email = textOf(body, "zoomuseremail");
    // An empty address never matches, or a notice without credentials would fit a conference
    // without them.
    return !email.empty() && email == textOf(conference, "zoomuseremail")
        && textOf(body, "zoomuserpwd") == textOf(conference, "zoomuserpwd");
}

void addAttendee(Store &store, const Json &conference, std::int64_t userId)
{
    auto guard = store.lock();
    auto log = store.get("conflogs", textOf(conference, "logid"));
    if (!log || textOf(conference, "state") != "open")
        return;
    Json &attendees = (*log)["attendees"];
    // Someone who leaves and comes back is listed once.
    for (const Json &a : attendees) {
        if (a == userId)
            return;
    }
    attendees.push_back(userId);
    store.put("conflogs", textOf(*log, "id"), textOf(*log, "createuid"), *log);
}

std::string invitation(const std::string &host, const std::string &theme, const std::string &start,
                       const std::string &confid, const std::string &password)
{
    std::string text = host + "邀请您参加视频会议\\n";
    text += "会议主题：" + theme + "\\n";
    text += "会议时间：" + start + "（中国，北京）\\n";
    text += "会议号：" + confid + "\\n";
    text += "会议密码：" + (password.empty() ? std::string("无") : password);
    return text;
}

// Works on its own copy, so the stored conference keeps the members erased here, including the
// internal "logid" and "openedat".
Json publicView(Json conference)
{
    conference.erase("zoomuseremail");
    conference.erase("zoomuserpwd");
    conference.erase("logid");
    conference.erase("openedat");
    return conference;
}

} // namespace meetings
