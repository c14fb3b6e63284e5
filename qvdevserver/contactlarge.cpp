// The large account for synchronisation benchmarks: user 20001 with 5,000
// friends, 500 groups of 500 members, one enterprise of 50,000 members in 200
// departments, 2,000 external contacts and 10,000 settings.
//
// Written with a few prepared statements in one transaction; every record
// gets its own version, spread over the minute before the generation at
// 10,000 versions per second so that each version still begins with a real
// YYMMDDhhmmss.
#include "accounts.h"
#include "contactroutes.h"
#include "contactstore.h"
#include "digest.h"
#include "query.h"
#include "store.h"
#include "timeutil.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cstdio>

namespace {

using namespace contacts;

constexpr std::int64_t kUser = 20001;
constexpr const char *kUtel = "13900000000";
constexpr std::int64_t kTop = 2000000001;
constexpr std::int64_t kFirstDept = 2100000001;
// touchLargeAccount finds records again by adding an offset below these counts to the id bases, so
// ids must stay contiguous. A larger count must also stay below the next base: 500 groups of 500
// take membership ids 52000000 to 52249999, short of kOrgMemberIds.
constexpr int kFriends = 5000, kGroups = 500, kGroupSize = 500, kDepts = 200, kMembers = 50000,
              kExternals = 2000, kSettings = 10000;
// Id ranges of the generated records, apart from the ids the service hands out.
constexpr std::int64_t kFriendIds = 50000000, kGroupIds = 51000000, kMembershipIds = 52000000,
                       kOrgMemberIds = 53000000, kInfoIds = 54000000, kExternalIds = 55000000,
                       kSettingIds = 56000000, kPeople = 30000;

// Both name lists must keep 20 entries, since personName takes its indexes modulo 20.
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char *const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平"};

// The 400 combinations repeat, so a number is added from 400 on: 21 gives "李芳" and 425 gives
// "杨芳1". A negative n would index before the arrays.
std::string personName(std::int64_t n)
{
    std::string name = std::string(kSurnames[n % 20]) + kGiven[(n / 20) % 20];
    if (n >= 400)
        name += std::to_string(n / 400);
    return name;
}

std::string personUtel(std::int64_t n) { return std::to_string(13700000000LL + n); }

// Writes generated records straight into the tables, bypassing putChanged, and numbers their
// versions itself. The constructor prepares both statements, so the schema must exist before it
// runs. The caller holds the store lock and an open transaction, and calls finish() after the last
// put().
class Writer final {
public:
    explicit Writer(Store &store)
        : m_store(store),
          m_put(store.db(), "INSERT INTO records (resource, id, owner, version, body) VALUES (?, ?, ?, ?, ?)"
                            " ON CONFLICT (resource, id) DO UPDATE SET owner = excluded.owner,"
                            " version = excluded.version, body = excluded.body"),
          m_scope(store.db(), "INSERT OR IGNORE INTO contact_scopes (userid, scope) VALUES (?, ?)"),
          m_start(timeutil::now() - 60), m_time(timeutil::formatLocal(m_start))
    {
    }

    // Stores the record with the next version in its collection's field.
    void put(const char *resource, Json record, const std::string &scope)
    {
        record["ctime"] = m_time;
        record["utime"] = m_time;
        record["status"] = "A";
        std::int64_t version = 0;
        // A collection without a version field is stored with version 0 and uses up no number.
        if (const char *field = versionField(resource)) {
            // Record 23456 falls two seconds after the start and ends in 3456. At most 367,701
            // records are written, which reach 36 seconds past the start and so stay inside the
            // minute before generation.
            version = timeutil::versionPrefix(m_start + std::time_t(m_count / 10000)) * 10000 + m_count % 10000;
            ++m_count;
            record[field] = version;
        }
        // SQLite rejects binding to a statement that has been stepped and not reset. Bindings
        // survive the reset, so each of the five is set again for every record.
        m_put.reset();
        m_put.bind(1, resource);
        m_put.bind(2, valueText(record["id"]));
        m_put.bind(3, scope);
        m_put.bind(4, static_cast<int64_t>(version));
        m_put.bind(5, record.dump());
        m_put.exec();
        m_last = std::max(m_last, version);
    }

    // The same user and scope may be indexed repeatedly, as the insert ignores a pair already
    // there.
    void index(std::int64_t user, const std::string &scope)
    {
        m_scope.reset();
        m_scope.bind(1, std::to_string(user));
        m_scope.bind(2, scope);
        m_scope.exec();
    }

    // Later changes must get higher versions than every generated one.
    void finish() { (void)m_store.nextId("version", m_last + 1); }

private:
    Store &m_store;
    SQLite::Statement m_put;
    SQLite::Statement m_scope;
    // Must stay declared before m_time, because members are initialised in declaration order and
    // m_time is formatted from it.
    std::time_t m_start;
    std::string m_time;
    std::int64_t m_count = 0;
    std::int64_t m_last = 0;
};

void generateFriendsAndSettings(Writer &w)
{
    const std::string scope = userScope(kUser);
    for (int i = 0; i < kFriends; ++i) {
        const std::int64_t person = kPeople + i;
        w.put("friends",
              {{"id", kFriendIds + i}, {"userid", kUser}, {"fuserid", person}, {"groupid", 0},
               {"utel", personUtel(i)}, {"username", personName(i)}, {"avatar", std::to_string(person)},
               {"online", ""}},
              scope);
    }
    // 5,000 remarks, 2,500 stars, 2,000 friend labels, 498 group labels, 2 catalogues.
    const char *const labels[] = {"同事", "客户", "同学", "家人", "供应商", "羽毛球"};
    // Serves as the id offset of the next setting and as the total checked at the end.
    int n = 0;
    auto setting = [&](const char *sbig, const char *ssmall, const std::string &stiny, const std::string &sinfo) {
        w.put("usersets",
              {{"id", kSettingIds + n++}, {"userid", kUser}, {"sbig", sbig}, {"ssmall", ssmall}, {"stiny", stiny},
               {"sinfo", sinfo}},
              scope);
    };
    for (int i = 0; i < kFriends; ++i)
        setting("friend", "remark", std::to_string(kPeople + i), "{\"remark\": \"备注" + personName(i + 7) + "\"}");
    // Every second friend has the setting, and half of those are starred: friend 0 gets "1",
    // friend 2 gets "0".
    for (int i = 0; i < kFriends; i += 2)
        setting("friend", "userstar", std::to_string(kPeople + i), i % 4 ? "0" : "1");
    for (int i = 0; i < 2000; ++i)
        setting("friend", "label", std::to_string(kPeople + i),
                std::string("[\"") + labels[i % 6] + "\", \"" + labels[(i + 1) % 6] + "\"]");
    // Uses just the first three labels, which are the ones in the group catalogue below.
    for (int i = 0; i < 498; ++i)
        setting("group", "label", std::to_string(kGroupIds + i), std::string("[\"") + labels[i % 3] + "\"]");
    setting("friend", "alllabel", "", "[\"同事\", \"客户\", \"同学\", \"家人\", \"供应商\", \"羽毛球\"]");
    setting("group", "alllabel", "", "[\"同事\", \"客户\", \"同学\"]");
    // A wrong total only prints a message, but touchLargeAccount relies on kSettings to cover this
    // id range.
    if (n != kSettings)
        std::fprintf(stderr, "qvdevserver: generated %d settings\n", n);
}

void generateGroups(Writer &w)
{
    // Runs on across the groups, so member 3 of group 2 has id 52001003.
    std::int64_t membership = kMembershipIds;
    for (int g = 0; g < kGroups; ++g) {
        const std::int64_t id = kGroupIds + g;
        const std::string scope = groupScope(std::to_string(id));
        w.put("groups",
              {{"id", id}, {"gadmin", kUser}, {"gadmincheck", "N"}, {"gavatar", ""}, {"gname", "项目群" + std::to_string(g + 1)},
               {"gtype", g % 50 == 49 ? 2 : 1}, {"orgid", 0}, {"maxnum", 500}},
              scope);
        // For group 2 and member 3 the index is 74 + 33 = 107, hence user 30107. Steps of 11 keep
        // people distinct within a group, and indexes from 5000 up are people who are not friends.
        for (int m = 0; m < kGroupSize; ++m) {
            // The user first, then 499 people drawn around the friends.
            const std::int64_t index = m == 0 ? -1 : (g * 37 + m * 11) % 60000;
            const std::int64_t userId = m == 0 ? kUser : kPeople + index;
            const std::string name = m == 0 ? "大账户" : personName(index);
            w.put("groupmembers",
                  {{"id", membership++}, {"groupid", id}, {"userid", userId},
                   {"utel", m == 0 ? std::string(kUtel) : personUtel(index)}, {"username", name},
                   {"avatar", std::to_string(userId)}, {"online", ""}, {"actionfrom", "invite"},
                   {"useridfrom", kUser}, {"musername", name}, {"addfromuserid", kUser}, {"port", ""}, {"ip", ""}},
                  scope);
            // Each member gets the group's scope, not just the large account.
            w.index(userId, scope);
        }
    }
}

// A parent of 0 makes the node the enterprise, which is how cascadeOrgDeletion recognises it.
Json node(std::int64_t id, std::int64_t parent, const char *type, const std::string &name, const std::string &shortName)
{
    return {{"id", id},          {"orgadmin", kUser},   {"orgeid", 0},        {"gadmincheck", "N"},
            {"orgavatar", ""},   {"orgname", name},     {"orgparent", parent}, {"orgtype", type},
            {"isauth", "Y"},     {"groupid", 0},        {"maxnum", 60000},    {"seqid", 0},
            {"orgtopid", kTop},  {"orglevels", ""},     {"orgshortname", shortName}};
}

void generateEnterprise(Writer &w)
{
    const std::string scope = orgScope(std::to_string(kTop));
    w.put("orgs", node(kTop, 0, "E", "大型集团有限公司", "大型集团"), scope);
    // The first 20 departments sit under the enterprise, and each of them takes nine of the rest:
    // department 45 goes under department 5, counting from 0. Parents are thus written before
    // their children.
    for (int d = 0; d < kDepts; ++d)
        w.put("orgs", node(kFirstDept + d, d < 20 ? kTop : kFirstDept + d % 20, "D", "部门" + std::to_string(d + 1), ""),
              scope);
    // Index 0 is the large account, placed in the top node itself. Others are dealt out over the
    // departments in turn, so member 203 lands in the one at offset 3. Members 1 to 4999 are also
    // friends, under the same ids and names.
    for (int i = 0; i < kMembers; ++i) {
        const std::int64_t userId = i == 0 ? kUser : kPeople + i;
        const std::string name = i == 0 ? "大账户" : personName(i);
        const std::string utel = i == 0 ? std::string(kUtel) : personUtel(i);
        const std::int64_t dept = i == 0 ? kTop : kFirstDept + i % kDepts;
        w.put("orgmemberinfos",
              {{"id", kInfoIds + i}, {"orgtopid", kTop}, {"userid", userId}, {"utel", utel}, {"username", name},
               {"musername", name}, {"orgjobs", "工程师"}, {"madd", ""}, {"mcadd", ""}, {"memail", ""},
               {"mtellist", "[{\"phone\":\"" + utel + "\",\"phoneType\":\"手机\"}]"}},
              scope);
        w.put("orgmembers",
              {{"id", kOrgMemberIds + i}, {"orgid", dept}, {"orgtopid", kTop}, {"orgminfoid", kInfoIds + i},
               {"userid", userId}, {"utel", utel}, {"username", name}, {"avatar", std::to_string(userId)},
               {"musername", name}, {"orgjobs", "工程师"}},
              scope);
        w.index(userId, scope);
    }
    // Externals have no user account, hence userid 0, and carry orgtopid but no orgid. Their phone
    // numbers come from a separate block, so they never match a generated person's.
    for (int i = 0; i < kExternals; ++i) {
        const std::string utel = std::to_string(13600000000LL + i);
        w.put("orgmemberexternals",
              {{"id", kExternalIds + i}, {"orgtopid", kTop}, {"orgminfoid", 0}, {"userid", 0}, {"utel", utel},
               {"username", personName(i + 3)}, {"avatar", ""}, {"musername", personName(i + 3)},
               {"madd", "上海市浦东新区"}, {"mcadd", ""}, {"memail", ""}, {"mmsn", ""}, {"mqq", ""}, {"mrem", ""},
               {"mtellist", "[{\"phone\":\"" + utel + "\",\"phoneType\":\"手机\"}]"}, {"mweix", ""},
               {"department", "采购部"}, {"depposition", "经理"}, {"company", "合作公司" + std::to_string(i % 97)}},
              scope);
    }
}

} // namespace

void generateLargeAccount(Store &store)
{
    auto guard = store.lock();
    // The marker makes generation a one-time step.
    if (store.meta("large-account"))
        return;
    ensureSchema(store);
    // Opened after ensureSchema and before the Writer. If anything throws before the commit, the
    // transaction's destructor rolls the generated rows back.
    SQLite::Transaction tx(store.db());
    // The user may already exist without the generated data, in which case the account is kept as
    // it is.
    if (!accounts::byId(store, kUser)) {
        accounts::User u;
        u.id = kUser;
        u.utel = kUtel;
        u.passwordMd5 = digest::md5Hex("demo1234");
        u.record = {{"id", kUser},     {"utel", kUtel},   {"username", "大账户"}, {"avatar", std::to_string(kUser)},
                    {"userdesc", ""}, {"gender", "1"},   {"regionname", "广东 深圳"}, {"status", "A"}};
        accounts::create(store, u);
    }
    Writer w(store);
    generateFriendsAndSettings(w);
    generateGroups(w);
    generateEnterprise(w);
    // Must follow the last put(), since it raises the version counter past the highest version
    // written.
    w.finish();
    store.setMeta("large-account", timeutil::formatLocal(timeutil::now()));
    tx.commit();
}

void touchLargeAccount(Store &store)
{
    auto guard = store.lock();
    if (!store.meta("large-account"))
        return;
    // Each run touches another hundredth of the records.
    const std::int64_t run = store.nextId("large-account-touch", 1);
    // Slice 7 touches offsets 7, 107, 207 and so on: 50 friends, 2,500 memberships and 2
    // departments. A hundred consecutive runs visit each offset once.
    const int slice = int(run % 100);
    SQLite::Transaction tx(store.db());
    struct Range {
        const char *resource;
        std::int64_t first, count;
        const char *nameField;
        bool deletions;
    };
    // The orgs range starts at the first department, which leaves the enterprise out. Departments
    // are never deleted here, as putChanged is called directly and the cascade belongs to
    // change().
    const Range ranges[] = {
        {"friends", kFriendIds, kFriends, "username", true},
        {"groups", kGroupIds, kGroups, "gname", false},
        {"groupmembers", kMembershipIds, std::int64_t(kGroups) * kGroupSize, "musername", false},
        {"orgs", kFirstDept, kDepts, "orgname", false},
        {"orgmembers", kOrgMemberIds, kMembers, "musername", true},
        {"orgmemberexternals", kExternalIds, kExternals, "musername", true},
        {"usersets", kSettingIds, kSettings, nullptr, false},
    };
    for (const Range &r : ranges) {
        std::vector<std::pair<Json, std::string>> touched;
        {
            // Records are collected first, so this statement is finalised before putChanged writes
            // to the table it reads. Ids not found are skipped.
            SQLite::Statement q(store.db(), "SELECT body, owner FROM records WHERE resource = ? AND id = ?");
            for (std::int64_t i = slice; i < r.count; i += 100) {
                q.reset();
                q.bind(1, r.resource);
                q.bind(2, std::to_string(r.first + i));
                if (q.executeStep())
                    touched.emplace_back(Json::parse(q.getColumn(0).getString()), q.getColumn(1).getString());
            }
        }
        int n = 0;
        for (auto &[record, scope] : touched) {
            // The large account's own memberships stay untouched, otherwise a run could delete its
            // place in the enterprise. They all fall into slice 0.
            const bool ownPlacement = (std::string(r.resource) == "groupmembers" || std::string(r.resource) == "orgmembers")
                                      && valueText(record.value("userid", Json())) == std::to_string(kUser);
            if (valueText(record.value("status", Json())) == "D" || ownPlacement)
                continue;
            // The suffix is added again on each visit, so names grow. Settings have no name field:
            // a userstar flips between "0" and "1", and others are stored again with the same
            // content.
            if (r.nameField)
                record[r.nameField] = valueText(record[r.nameField]) + "·改";
            else if (valueText(record["ssmall"]) == "userstar")
                record["sinfo"] = valueText(record["sinfo"]) == "1" ? "0" : "1";
            // Every tenth record not skipped is deleted, so the first visit to a slice of 50
            // friends deletes five. The counter restarts for each collection.
            if (r.deletions && ++n % 10 == 0)
                record["status"] = "D";
            putChanged(store, r.resource, record, scope);
        }
    }
    tx.commit();
}
