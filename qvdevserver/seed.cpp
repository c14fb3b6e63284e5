// The demo account and its surroundings, seeded once into a new store.
//
// Users (password "demo1234" for all):
//   10001 张伟 13800000000  the demo account, meeting number 8001000001
//   10002 王芳 13800000001  hosts an open meeting 8001000002 with password 246810
//   10003 李明 13800000002  hosts an open meeting 8001000003 without password
//   10004 赵强 13800000003  hosts an open meeting 8001000004 on a personal account

#include "accounts.h"
#include "digest.h"
#include "meetings.h"
#include "resultcodes.h"
#include "routes.h"
#include "service.h"
#include "store.h"
#include "timeutil.h"

#include <SQLiteCpp/Transaction.h>

namespace {

// One row of the table below. The pointers refer to string literals, so nothing has to be freed.
struct SeedUser
{
    std::int64_t id;
    const char *utel;
    const char *name;
    const char *meetingid;
    const char *gender;
    const char *region;
    const char *desc;
};

// The ids, meeting numbers and names are repeated as literals in the functions below. A change
// here has to be carried over there, above all the ids, because accounts::byId() results are
// dereferenced without a check.
const SeedUser kUsers[] = {
    {10001, "13800000000", "张伟", "8001000001", "1", "广东 深圳", "专注视频会议体验"},
    {10002, "13800000001", "王芳", "8001000002", "2", "北京 北京", "市场部"},
    {10003, "13800000002", "李明", "8001000003", "1", "上海 上海", "研发中心"},
    {10004, "13800000003", "赵强", "8001000004", "1", "浙江 杭州", ""},
};

const char *const kDemoPassword = "demo1234";

// Stores the id twice, as the number in the User and inside its JSON record, and also uses it as
// text for the avatar. The creation date lies 400 days before the seeding.
void seedUsers(Store &store, std::time_t now)
{
    for (const SeedUser &s : kUsers) {
        accounts::User u;
        u.id = s.id;
        u.utel = s.utel;
        u.passwordMd5 = digest::md5Hex(kDemoPassword);
        u.record = Json::object();
        u.record["id"] = s.id;
        u.record["utel"] = s.utel;
        u.record["username"] = s.name;
        u.record["avatar"] = std::to_string(s.id);
        u.record["userdesc"] = s.desc;
        u.record["gender"] = s.gender;
        u.record["regionname"] = s.region;
        u.record["meetingid"] = s.meetingid;
        u.record["email"] = "user" + std::to_string(s.id) + "@example.com";
        u.record["status"] = "A";
        u.record["createdat"] = timeutil::formatLocal(now - 400 * 86400);
        accounts::create(store, u);
    }
}

// Gives the organisations one common version, which goes both into orgver and to the store, so
// that the record and its row agree.
void seedOrgsAndAccounts(Store &store, std::int64_t version)
{
    const struct
    {
        const char *id;
        const char *name;
        const char *shortName;
    } orgs[] = {{"1000000001", "澄汇科技有限公司", "澄汇科技"},
                {"1000000002", "星河文化传媒有限公司", "星河文化"},
                {"1000000003", "北辰物流集团", "北辰物流"}};
    // Each organisation is the top of its own tree: orgtopid is its own id and orgparent is "0".
    for (const auto &o : orgs) {
        Json org = {{"id", o.id},           {"orgname", o.name}, {"orgshortname", o.shortName},
                    {"orgtopid", o.id},     {"orgparent", "0"},  {"orgtype", "E"},
                    {"orglevels", "1"},     {"isauth", "Y"},     {"status", "A"},
                    {"orgver", version}};
        store.put("orgs", o.id, "", org, version);
    }

    // The row id joins user and account, because several users can share one organisation:
    // "10001:1000000001" and "10002:1000000001" are two rows. In the calls below, is_bc is 0 where
    // aid is the user's own id and 1 where it is an organisation.
    const auto account = [&](std::int64_t owner, const char *aid, int isBc, long long money, int v, int a, int b,
                             int gn, int gw) {
        Json r = {{"aid", aid}, {"uid", std::to_string(owner)}, {"is_bc", isBc}, {"money", money},
                  {"v", v},     {"a", a},                       {"b", b},        {"is_gn", gn},
                  {"is_gw", gw}};
        store.put("authentications", std::to_string(owner) + ":" + aid, std::to_string(owner), r);
    };
    account(10001, "10001", 0, 0, 3, 3, 0, 0, 0);
    account(10001, "1000000001", 1, 1234567, 100, 200, 50, 1, 1);
    account(10001, "1000000003", 1, -5000, 25, 50, 0, 1, 0);
    account(10002, "10002", 0, 800, 3, 3, 0, 0, 0);
    // Repeats the figures user 10001 has for the same organisation. The two rows are independent,
    // so a change to one does not reach the other.
    account(10002, "1000000001", 1, 1234567, 100, 200, 50, 1, 1);
    account(10003, "1000000002", 1, 56789, 50, 100, 10, 1, 0);
    account(10004, "10004", 0, 0, 3, 3, 0, 0, 0);
}

void seedCatalogues(Store &store, std::time_t now)
{
    int id = 1;
    for (const char *costype : {"31", "32", "33"}) {
        // Ids run on across both loops: costype "31" gets 1 and 2, "32" gets 3 and 4, "33" gets 5
        // and 6. The second number of each pair is the age in days, so 1.0.0 is the newer entry.
        for (const auto &[version, age] : {std::pair{"0.9.0", 120}, std::pair{"1.0.0", 30}}) {
            Json r = {{"id", std::to_string(id)},
                      {"costype", costype},
                      {"cversion", version},
                      {"forcesign", "N"},
                      {"createdat", timeutil::formatLocal(now - age * 86400)},
                      {"remark", std::string("版本 ") + version}};
            store.put("cversions", std::to_string(id), "", r);
            ++id;
        }
    }

    const struct
    {
        const char *region;
        std::vector<std::pair<const char *, const char *>> countries;
    } groups[] = {
        {"亚洲", {{"中国香港", "Hong Kong"}, {"日本", "Japan"}, {"新加坡", "Singapore"}, {"韩国", "South Korea"}}},
        {"欧洲", {{"英国", "United Kingdom"}, {"德国", "Germany"}, {"法国", "France"}}},
        {"美洲", {{"美国", "United States"}, {"加拿大", "Canada"}}},
    };
    int gid = 1;
    // One row per region, with its countries nested in the row as a list rather than stored on
    // their own.
    for (const auto &g : groups) {
        Json list = Json::array();
        for (const auto &[cn, en] : g.countries)
            list.push_back({{"country", cn}, {"country_en", en}});
        store.put("spnumbers", std::to_string(gid), "", {{"id", std::to_string(gid)}, {"region", g.region}, {"list", list}});
        ++gid;
    }
}

// Builds the settings object that meetings::open() takes. It uses the same keys as a reservation
// record, which launching passes to open() in the same way. Flags and numbers are strings here, as
// they are there.
Json meetingSettings(const char *confid, const char *accid, const char *accname, const char *theme,
                     const char *password)
{
    return {{"confid", confid},     {"accid", accid},          {"accname", accname},
            {"theme", theme},       {"password", password},    {"isrecord", "0"},
            {"conftype", "1"},      {"isoffmasvideo", "0"},    {"memtermlimmit", "4"},
            {"isoffmemvideo", "0"}, {"islisten", "0"},         {"vlayout", "vas"},
            {"spnumber", Json::array({{{"country", "中国"}, {"country_en", "China"}}})}};
}

void seedOpenMeetings(Store &store)
{
    // Dereferences the lookup directly, so seedUsers() must have run before.
    const auto host = [&](std::int64_t id) { return *accounts::byId(store, id); };
    // Under way: their hosts are in them, so they never count as left empty.
    const auto openStarted = [&](std::int64_t id, const Json &settings) {
        // If open() refuses, that meeting is skipped silently and the seeding goes on.
        const meetings::OpenResult opened = meetings::open(store, host(id), settings);
        if (opened.result == rc::kOk)
            meetings::markStarted(store, opened.conference);
    };
    // Each confid is the host's own meetingid from kUsers, and each accid is one of the accounts
    // seeded for that host. The demo user 10001 gets no open meeting.
    openStarted(10002, meetingSettings("8001000002", "1000000001", "澄汇科技有限公司", "市场推广周会", "246810"));
    openStarted(10003, meetingSettings("8001000003", "1000000002", "星河文化传媒有限公司", "新品发布彩排", ""));
    openStarted(10004, meetingSettings("8001000004", "10004", "赵强", "个人交流", ""));
}

// Past meetings of the demo user, hosted by them or by others.
void seedHistory(Store &store, std::time_t now)
{
    // Start of the current day in local time. tm_isdst of -1 lets mktime work out whether summer
    // time applies at midnight, which can differ from its state now.
    const std::time_t midnight = [&] {
        std::tm tm{};
        localtime_r(&now, &tm);
        tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    }();
    const struct
    {
        int daysAgo, hour, minute, minutes;
        std::int64_t host;
        const char *confid;
        const char *accid;
        const char *theme;
    } past[] = {
        {1, 20, 0, 30, 10001, "8001000001", "10001", "临时沟通"},
        {2, 10, 0, 60, 10001, "8001000001", "1000000001", "产品周会"},
        {2, 15, 0, 40, 10002, "8001000002", "1000000001", "市场方案讨论"},
        {5, 9, 30, 45, 10001, "8001000001", "1000000001", "项目启动会"},
        {9, 14, 0, 120, 10003, "8001000003", "1000000002", "季度总结"},
    };
    for (const auto &p : past) {
        // For {5, 9, 30, 45} this is midnight - 432000 + 32400 + 1800, that is 09:30 five days
        // ago, and the end 2700 seconds later is 10:15.
        const std::time_t start = midnight - p.daysAgo * 86400 + p.hour * 3600 + p.minute * 60;
        const auto host = accounts::byId(store, p.host);
        const std::string id = std::to_string(store.nextId("conflog", 1000));
        // The same start appears in two forms: formatLocal() for the log fields and formatChina()
        // inside the invitation text.
        Json log = {{"id", id},
                    {"theme", p.theme},
                    {"confid", p.confid},
                    {"starttime", timeutil::formatLocal(start)},
                    {"endtime", timeutil::formatLocal(start + p.minutes * 60)},
                    {"invitationtxt", meetings::invitation(textOf(host->record, "username"), p.theme,
                                                           timeutil::formatChina(start), p.confid, "")},
                    {"accid", p.accid},
                    {"createuid", p.host},
                    {"attendees", Json::array({p.host, 10001})}};
        // With the demo user as host, the default list of host and 10001 would name 10001 twice,
        // so 10002 takes the second place.
        if (p.host == 10001)
            log["attendees"] = Json::array({10001, 10002});
        // Stored under the host as owner. The two meetings hosted by 10002 and 10003 are therefore
        // tied to the demo user only through attendees.
        store.put("conflogs", id, std::to_string(p.host), log);
    }
}

// Reservations of the demo user over the coming days.
void seedReservations(Store &store, std::time_t now)
{
    const auto demo = *accounts::byId(store, 10001);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Works on calendar fields, not on seconds, so the clock time holds across a change to summer
    // time. mktime carries days past the end of a month over: the 30th plus 3 days becomes the 2nd
    // or 3rd of the next month.
    const auto at = [&](int days, int hour, int minute) {
        std::tm t = tm;
        t.tm_mday += days;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = 0;
        t.tm_isdst = -1;
        return std::mktime(&t);
    };
    // The first one lies two to two and a half hours ahead, on a half hour.
    const std::time_t soon = ((now + 2 * 3600) / 1800 + 1) * 1800;
    // These rows are stored without the booking check, yet they meet its rules. The first start
    // falls at about 02:30 tomorrow at the latest, hours before the 10:00 one, and the last is
    // less than 14 days ahead. Keep to that when adding rows: more than 10 minutes and less than
    // 15 days ahead, and 30 minutes apart.
    const struct
    {
        std::time_t start;
        int minutes;
        const char *theme;
        const char *accid;
        const char *accname;
        const char *password;
    } items[] = {
        {soon, 60, "技术评审会", "1000000001", "澄汇科技有限公司", ""},
        {at(1, 10, 0), 90, "客户需求沟通", "1000000001", "澄汇科技有限公司", "135790"},
        {at(3, 14, 30), 120, "季度规划会", "1000000003", "北辰物流集团", ""},
        {at(6, 9, 0), 30, "部门例会", "10001", "张伟", ""},
        {at(13, 16, 0), 60, "年度总结预备会", "1000000001", "澄汇科技有限公司", ""},
    };
    for (const auto &it : items) {
        // Uses the same counter name and first value as a real booking, so seeded and later
        // reservations share one number sequence.
        const std::string seqid = std::to_string(store.nextId("reservation", 5000001));
        const std::string starttime = timeutil::formatChina(it.start);
        // The timestamp is stored as plain digits, the form the booking code reads back, and
        // starttime is the readable form of the same instant.
        Json r = {{"seqid", seqid},
                  {"theme", it.theme},
                  {"timestamp", std::to_string(it.start)},
                  {"duration", std::to_string(it.minutes)},
                  {"conftype", "1"},
                  {"confid", "8001000001"},
                  {"accid", it.accid},
                  {"accname", it.accname},
                  {"userid", "10001"},
                  {"usertel", demo.utel},
                  {"agenda", ""},
                  {"username", demo.record["username"]},
                  {"isoffmasvideo", "0"},
                  {"isoffmemvideo", "1"},
                  {"password", it.password},
                  {"memtermlimmit", "4"},
                  {"islisten", "1"},
                  {"isrecord", "0"},
                  {"jointone", "1"},
                  {"vlayout", "vas"},
                  {"starttime", starttime},
                  {"notifyduration", "15"},
                  {"spnumber", Json::array({{{"country", "中国"}, {"country_en", "China"}},
                                            {{"country", "日本"}, {"country_en", "Japan"}}})},
                  {"createdat", timeutil::formatLocal(now - 86400)},
                  {"invitationtxt", meetings::invitation("张伟", it.theme, starttime, "8001000001", it.password)}};
        // The owner has to be the demo user's id as text, because the reservation list is fetched
        // by owner.
        store.put("reservations", seqid, "10001", r);
        // Every seeded reservation has the demo user and 10002 as members, with rows shaped like
        // those a booking writes.
        for (const auto &[uid, name, tel] : {std::tuple{"10001", "张伟", "13800000000"},
                                             std::tuple{"10002", "王芳", "13800000001"}}) {
            const std::string mid = std::to_string(store.nextId("reservationmember", 1));
            store.put("reservationmembers", mid, seqid,
                      {{"id", mid}, {"confseqid", seqid}, {"userid", uid}, {"username", name}, {"usertel", tel}});
        }
    }
}

} // namespace

void seedDemo(Store &store)
{
    // Held from the check of the marker to the commit, so two calls cannot both find the store
    // unseeded.
    auto guard = store.lock();
    if (store.meta("seeded"))
        return;
    // Covers all the rows and the marker together. If a step throws, everything is rolled back
    // under the lock and the next call starts again from the beginning.
    SQLite::Transaction tx(store.db());
    const std::time_t now = timeutil::now();
    // The users come first because the meetings, history and reservations look them up. One value
    // of now serves all the steps, so their relative dates fit together.
    seedUsers(store, now);
    seedOrgsAndAccounts(store, store.nextVersion());
    seedCatalogues(store, now);
    seedOpenMeetings(store);
    seedHistory(store, now);
    seedReservations(store, now);
    store.setMeta("seeded", timeutil::formatLocal(now));
    tx.commit();
}
