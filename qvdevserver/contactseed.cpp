// Demo contacts of user 10001 (张伟) and the region tree.
//
// Friends with Chinese, Latin and digit-led names, two groups, the enterprise
// 澄汇科技有限公司 (1000000001) with departments, members and external
// contacts, remarks, labels, stars and a meeting label.
#include "accounts.h"
#include "contactcommon.h"
#include "contactroutes.h"
#include "contactstore.h"
#include "digest.h"
#include "query.h"
#include "store.h"
#include "timeutil.h"

#include <SQLiteCpp/Transaction.h>

namespace {

using namespace contacts;

struct Person {
    std::int64_t id;
    const char *utel;
    const char *name;
};

// Accounts the seed adds itself; 10001 to 10004, which it also links to, are not among them.
const Person kPeople[] = {
    {10005, "13800000004", "陈静"}, {10006, "13800000005", "刘洋"}, {10007, "13800000006", "杨帆"},
    {10008, "13800000007", "黄磊"}, {10009, "13800000008", "周杰"}, {10010, "13800000009", "吴敏"},
    {10011, "13800000010", "重庆办事处"}, {10012, "13800000011", "Lucy"}, {10013, "13800000012", "3号会议室"},
};

void seedPeople(Store &store)
{
    for (const Person &p : kPeople) {
        // An account that already exists is left as it is, with its own name and password.
        if (accounts::byId(store, p.id))
            continue;
        accounts::User u;
        u.id = p.id;
        u.utel = p.utel;
        u.passwordMd5 = digest::md5Hex("demo1234");
        u.record = {{"id", p.id},     {"utel", p.utel},  {"username", p.name}, {"avatar", std::to_string(p.id)},
                    {"userdesc", ""}, {"gender", "1"},   {"regionname", "广东 深圳"}, {"status", "A"}};
        accounts::create(store, u);
    }
}

// Covers one direction only: the record is meant for the owner's scope and the friend gets none.
// An unknown friendId still yields a record, with utel and username empty.
Json friendOf(Store &store, std::int64_t owner, std::int64_t friendId)
{
    const auto u = accounts::byId(store, friendId);
    return {{"id", newId(store, "friends")}, {"userid", owner}, {"fuserid", friendId}, {"groupid", 0},
            {"utel", u ? u->utel : ""},      {"username", u ? valueText(u->record["username"]) : ""},
            {"avatar", std::to_string(friendId)}, {"online", ""}};
}

// In the calls below, sbig and ssmall pick the kind of setting, stiny the thing it applies to and
// sinfo its value. Each call allocates a new id, so repeating one adds a record and replaces none.
void setting(Store &store, std::int64_t owner, const char *sbig, const char *ssmall, const std::string &stiny,
             const std::string &sinfo)
{
    putChanged(store, "usersets",
               {{"id", newId(store, "usersets")}, {"userid", owner}, {"sbig", sbig}, {"ssmall", ssmall},
                {"stiny", stiny}, {"sinfo", sinfo}},
               userScope(owner));
}

// Only builds the node; the caller stores it. A top node is passed parent "0" and its own id as
// top, a department the id of the enterprise as top even when its parent is another department.
Json orgNode(const std::string &id, const std::string &parent, const std::string &top, const char *type,
             const std::string &name, const std::string &shortName, std::int64_t admin)
{
    return {{"id", id},           {"orgadmin", admin},     {"orgeid", 0},        {"gadmincheck", "N"},
            {"orgavatar", ""},    {"orgname", name},       {"orgparent", parent}, {"orgtype", type},
            {"isauth", "Y"},      {"groupid", 0},          {"maxnum", 500},      {"seqid", 0},
            {"orgtopid", top},    {"orglevels", ""},       {"orgshortname", shortName}};
}

// Writes two linked records, the details first because the placement needs their id for
// orgminfoid. The account must exist, as its name and number are read without a fallback.
void placeSeedMember(Store &store, const std::string &node, const std::string &top, std::int64_t userId,
                     const char *job)
{
    const auto u = accounts::byId(store, userId);
    const std::string name = valueText(u->record["username"]);
    // mtellist is JSON kept as text, not a nested array. It is joined by hand with no escaping,
    // which holds only for numbers without quotes or backslashes.
    const std::string tellist = std::string("[{\"phone\":\"") + u->utel + "\",\"phoneType\":\"手机\"}]";
    Json info = {{"id", newId(store, "orgmemberinfos")}, {"orgtopid", top}, {"orgminfoid", 0}, {"userid", userId},
                 {"utel", u->utel}, {"username", name}, {"avatar", std::to_string(userId)}, {"musername", name},
                 {"orgjobs", job}, {"madd", "深圳市南山区科技园"}, {"mcadd", ""}, {"memail", ""},
                 {"mtellist", tellist}};
    info = putChanged(store, "orgmemberinfos", info, orgScope(top));
    putChanged(store, "orgmembers",
               {{"id", newId(store, "orgmembers")}, {"orgid", node}, {"orgtopid", top}, {"orgminfoid", info["id"]},
                {"userid", userId}, {"utel", u->utel}, {"username", name}, {"avatar", std::to_string(userId)},
                {"musername", name}, {"orgjobs", job}},
               orgScope(top));
}

void seedRegions(Store &store)
{
    // Each row names its parent, and "0" marks a root: 110101 leads to 110100, then 110000, then
    // "0".
    const struct {
        const char *id, *parent, *name;
    } regions[] = {
        {"110000", "0", "北京市"},   {"110100", "110000", "市辖区"}, {"110101", "110100", "东城区"},
        {"110102", "110100", "西城区"}, {"110105", "110100", "朝阳区"}, {"440000", "0", "广东省"},
        {"440100", "440000", "广州市"}, {"440300", "440000", "深圳市"}, {"330000", "0", "浙江省"},
        {"330100", "330000", "杭州市"}, {"330200", "330000", "宁波市"}, {"710000", "0", "台湾省"},
        {"810000", "0", "香港特别行政区"}, {"820000", "0", "澳门特别行政区"},
    };
    // Regions bypass putChanged: they belong to nobody's scope, hence the empty owner, and get no
    // ctime, utime or status.
    for (const auto &r : regions)
        store.put("regions", r.id, "", {{"id", r.id}, {"parentid", r.parent}, {"name", r.name}});
}

} // namespace

void seedContacts(Store &store)
{
    // putChanged takes this lock again while it is held here, so it has to be one that the same
    // thread may take repeatedly.
    auto guard = store.lock();
    if (store.meta("contacts-seeded"))
        return;
    // Rolls back unless commit is reached. The marker is written inside it too, so a failure half
    // way leaves neither records nor marker and the next run starts afresh.
    SQLite::Transaction tx(store.db());
    // People come first: friendOf and placeSeedMember read their names and numbers from the
    // accounts.
    seedPeople(store);
    seedRegions(store);
    const std::int64_t demo = 10001;

    for (std::int64_t f : {10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012, 10013})
        putChanged(store, "friends", friendOf(store, demo, f), userScope(demo));

    const Json work = createGroup(store, demo, "产品研发群", {"10002", "10003", "10005"}, "");
    // Owned by 10004 with the demo user only as a member, so the data also has a group the demo
    // user did not create.
    const Json sport = createGroup(store, 10004, "周末羽毛球", {"10001", "10006", "10007"}, "");

    // The enterprise records may exist already (billing accounts name them):
    // they are completed into full nodes of the enterprise's scope.
    const std::string top = "1000000001";
    Json enterprise = orgNode(top, "0", top, "E", "澄汇科技有限公司", "澄汇科技", demo);
    if (const auto old = store.get("orgs", top)) {
        // Values already stored win over the ones built above, so an existing orgname stays.
        // orgparent is the exception, keeping this a top node with "0", and orgver is left to
        // putChanged, which assigns a new one.
        for (auto it = old->begin(); it != old->end(); ++it) {
            if (it.key() != "orgparent" && it.key() != "orgver")
                enterprise[it.key()] = it.value();
        }
    }
    putChanged(store, "orgs", enterprise, orgScope(top));
    // Three levels in all: 1100000004 sits below 1100000001, the others directly below the
    // enterprise.
    const struct {
        const char *id, *parent, *name;
        std::int64_t admin;
    } depts[] = {{"1100000001", "1000000001", "研发中心", 10003}, {"1100000002", "1000000001", "市场部", 10002},
                 {"1100000003", "1000000001", "行政部", 10005}, {"1100000004", "1100000001", "前端组", 10003}};
    for (const auto &d : depts)
        putChanged(store, "orgs", orgNode(d.id, d.parent, top, "D", d.name, d.name, d.admin), orgScope(top));
    // Each placement also opens the scope "o:1000000001" to its user; 10004 is placed nowhere and
    // gets no access from here.
    placeSeedMember(store, top, top, demo, "总经理");
    placeSeedMember(store, "1100000001", top, 10003, "研发总监");
    placeSeedMember(store, "1100000001", top, 10006, "后端工程师");
    placeSeedMember(store, "1100000004", top, 10007, "前端工程师");
    placeSeedMember(store, "1100000002", top, 10002, "市场经理");
    placeSeedMember(store, "1100000002", top, 10008, "销售");
    placeSeedMember(store, "1100000003", top, 10005, "行政主管");
    const struct {
        const char *name, *utel, *company;
    } externals[] = {{"孙浩", "13900001111", "远航贸易有限公司"}, {"Mike Chen", "13900002222", "Bright Labs"},
                     {"欧阳娜娜", "13900003333", "星辰设计工作室"}};
    for (const auto &e : externals) {
        const std::string tellist = std::string("[{\"phone\":\"") + e.utel + "\",\"phoneType\":\"手机\"}]";
        putChanged(store, "orgmemberexternals",
                   {{"id", newId(store, "orgmemberexternals")}, {"orgtopid", top}, {"orgminfoid", 0}, {"userid", 0},
                    {"utel", e.utel}, {"username", e.name}, {"avatar", ""}, {"musername", e.name}, {"madd", ""},
                    {"mcadd", ""}, {"memail", ""}, {"mmsn", ""}, {"mqq", ""}, {"mrem", ""}, {"mtellist", tellist},
                    {"mweix", ""}, {"department", ""}, {"depposition", ""}, {"company", e.company}},
                   orgScope(top));
    }

    setting(store, demo, "friend", "remark", "10002", "{\"remark\": \"芳姐\"}");
    setting(store, demo, "friend", "userstar", "10002", "1");
    setting(store, demo, "friend", "userstar", "10003", "1");
    setting(store, demo, "friend", "userstar", "10004", "0");
    setting(store, demo, "friend", "label", "10003", "[\"同事\", \"羽毛球\"]");
    setting(store, demo, "friend", "label", "10004", "[\"羽毛球\"]");
    // alllabel has no single target, so stiny is empty; sinfo lists the labels used in the two
    // records above.
    setting(store, demo, "friend", "alllabel", "", "[\"同事\", \"羽毛球\"]");
    setting(store, demo, "group", "label", valueText(work["id"]), "[\"工作\"]");
    setting(store, demo, "group", "alllabel", "", "[\"工作\"]");
    // Here stiny holds the label itself and sinfo the people under it, the reverse of the friend
    // and group labels, where stiny is the id and sinfo the labels.
    setting(store, demo, "meet", "label", "项目组",
            "[{\"userId\": \"10002\", \"name\": \"王芳\", \"avatar\": \"10002\"}, "
            "{\"userId\": \"10003\", \"name\": \"李明\", \"avatar\": \"10003\"}]");
    // Filed under the group's scope, so the members of the group see it rather than its author
    // alone.
    putChanged(store, "groupnotices",
               {{"id", newId(store, "groupnotices")}, {"groupid", work["id"]}, {"userid", demo},
                {"title", "本周迭代安排"}, {"content", "周三下午评审，周五发布。"}, {"attachments", ""}},
               groupScope(valueText(work["id"])));
    (void)sport;

    store.setMeta("contacts-seeded", timeutil::formatLocal(timeutil::now()));
    tx.commit();
}
