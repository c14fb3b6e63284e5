/*
 * Stores contact records under a scope and a version, and answers reads from the scopes a user
 * holds. putChanged stamps a record and hands it to putWithVersion, which writes it and, for
 * memberships, adds a row to contact_scopes. Reads go the other way: scopesOf turns a user into
 * scopes, which changedAfterAnswer and visible use to pick records. ensureSchema has to run before
 * any of these touch contact_scopes.
 */
#include "contactstore.h"

#include "query.h"
#include "store.h"
#include "timeutil.h"

#include <SQLiteCpp/Statement.h>

#include <unordered_set>

#include <cstring>

namespace contacts {

namespace {

// Memberships decide visibility: their scope is indexed by member.
bool isMembership(const std::string &resource)
{
    return resource == "groupmembers" || resource == "orgmembers";
}

void indexMembership(Store &store, const Json &record, const std::string &scope)
{
    const std::string user = valueText(record.value("userid", Json()));
    if (user.empty())
        return;
    // A user may enter the same scope again, for instance through placements in two departments;
    // the primary key and OR IGNORE keep one row. Nothing here removes rows.
    SQLite::Statement q(store.db(), "INSERT OR IGNORE INTO contact_scopes (userid, scope) VALUES (?, ?)");
    q.bind(1, user);
    q.bind(2, scope);
    q.exec();
}

} // namespace

// nullptr means the collection is unversioned, as for orgmemberinfos and groupnotices; putChanged
// then stores the record with version 0.
const char *versionField(const std::string &resource)
{
    static const std::pair<const char *, const char *> kFields[] = {
        {"friends", "fver"},     {"groups", "gver"},           {"groupmembers", "gmver"},
        {"orgs", "orgver"},      {"orgmembers", "orgmver"},    {"orgmemberexternals", "orgmexver"},
        {"usersets", "sver"},
    };
    for (const auto &[name, field] : kFields) {
        if (resource == name)
            return field;
    }
    return nullptr;
}

// The prefixes keep equal ids apart: user 100 has "u:100", group 100 has "g:100".
std::string userScope(std::int64_t user) { return "u:" + std::to_string(user); }
std::string groupScope(const std::string &groupId) { return "g:" + groupId; }
std::string orgScope(const std::string &enterpriseId) { return "o:" + enterpriseId; }

void ensureSchema(Store &store)
{
    auto guard = store.lock();
    store.db().exec("CREATE TABLE IF NOT EXISTS contact_scopes (userid TEXT NOT NULL, scope TEXT NOT NULL,"
                    " PRIMARY KEY (userid, scope))");
}

std::string nowText() { return timeutil::formatLocal(timeutil::now()); }

void putWithVersion(Store &store, const std::string &resource, const Json &record, const std::string &scope,
                    std::int64_t version)
{
    store.put(resource, valueText(record.at("id")), scope, record, version);
    if (isMembership(resource))
        indexMembership(store, record, scope);
}

Json putChanged(Store &store, const std::string &resource, Json record, const std::string &scope)
{
    // Held from taking the version to storing the record. Otherwise a reader could see a later
    // version first, ask for changes after it and never get the earlier one.
    auto guard = store.lock();
    const std::string now = nowText();
    // A ctime or status already in the record survives, so callers delete by setting status to "D"
    // before the call; absent and null values are filled in.
    if (!record.contains("ctime") || record["ctime"].is_null())
        record["ctime"] = now;
    record["utime"] = now;
    if (!record.contains("status") || record["status"].is_null())
        record["status"] = "A";
    std::int64_t version = 0;
    // The same number goes into the record, where clients read it, and to the store, where
    // changedAfterAnswer compares it.
    if (const char *field = versionField(resource)) {
        version = store.nextVersion();
        record[field] = version;
    }
    putWithVersion(store, resource, record, scope, version);
    return record;
}

std::vector<std::string> scopesOf(Store &store, std::int64_t user)
{
    auto guard = store.lock();
    std::vector<std::string> scopes{userScope(user)};
    SQLite::Statement q(store.db(), "SELECT scope FROM contact_scopes WHERE userid = ? ORDER BY rowid");
    q.bind(1, std::to_string(user));
    while (q.executeStep())
        scopes.push_back(q.getColumn(0).getString());
    return scopes;
}

std::string changedAfterAnswer(Store &store, const std::string &resource, std::int64_t user,
                               std::int64_t version)
{
    auto guard = store.lock();
    std::string out = "{\"result\": 0, \"data\": [";
    std::size_t count = 0;
    const auto append = [&](SQLite::Statement &q) {
        if (count++)
            out += ", ";
        const SQLite::Column body = q.getColumn(0);
        out.append(body.getText(), static_cast<std::size_t>(body.getBytes()));
    };
    const std::vector<std::string> scopes = scopesOf(store, user);
    if (version > 0) {
        // Changes since a version: one walk over the resource's changed records
        // (index records_changes), whatever the number of scopes, so that an
        // empty answer costs one look-up rather than one per scope.
        const std::unordered_set<std::string> readable(scopes.begin(), scopes.end());
        // Rows of other users are walked too and dropped by the check on owner below; the order is
        // by version across the scopes.
        SQLite::Statement q(store.db(), "SELECT body, owner FROM records WHERE resource = ? AND version > ?"
                                        " ORDER BY version");
        q.bind(1, resource);
        q.bind(2, static_cast<int64_t>(version));
        while (q.executeStep()) {
            if (readable.count(q.getColumn(1).getString()))
                append(q);
        }
    } else {
        // Everything visible: scope by scope, so other users' records are never read.
        SQLite::Statement q(store.db(), "SELECT body FROM records WHERE resource = ? AND owner = ? AND version > ?"
                                        " ORDER BY version");
        // Here the order is by version within each scope only. Asked with version 0, the query
        // leaves out records stored with version 0; visible has no such filter.
        for (const std::string &scope : scopes) {
            // A statement has to be reset before it can be bound again for the next scope.
            q.reset();
            q.bind(1, resource);
            q.bind(2, scope);
            q.bind(3, static_cast<int64_t>(version));
            while (q.executeStep())
                append(q);
        }
    }
    out += "], \"totalelements\": " + std::to_string(count) + "}";
    return out;
}

std::vector<Json> visible(Store &store, const std::string &resource, std::int64_t user)
{
    auto guard = store.lock();
    std::vector<Json> out;
    for (const std::string &scope : scopesOf(store, user)) {
        for (Json &r : store.listByOwner(resource, scope))
            out.push_back(std::move(r));
    }
    return out;
}

// Takes no user and checks no visibility; the returned scope lets the caller do that, for example
// against scopesOf.
std::optional<Scoped> find(Store &store, const std::string &resource, const std::string &id)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "SELECT body, owner FROM records WHERE resource = ? AND id = ?");
    q.bind(1, resource);
    q.bind(2, id);
    if (!q.executeStep())
        return std::nullopt;
    return Scoped{Json::parse(q.getColumn(0).getString()), q.getColumn(1).getString()};
}

std::string newId(Store &store, const std::string &resource)
{
    // Starting points per resource, 1 for those not listed. Each resource counts separately:
    // actionrequests and groupnotices both start at 100, so a look-up needs the resource as well
    // as the id.
    static const std::pair<const char *, std::int64_t> kFirst[] = {
        {"friends", 3000000},   {"groups", 4000000},         {"groupmembers", 5000000},
        {"orgs", 1100000000},   {"orgmembers", 6000000},     {"orgmemberinfos", 7000000},
        {"orgmemberexternals", 8000000}, {"usersets", 9000000}, {"actionrequests", 100},
        {"groupnotices", 100},
    };
    std::int64_t first = 1;
    for (const auto &[name, value] : kFirst) {
        if (resource == name)
            first = value;
    }
    return std::to_string(store.nextId("contacts:" + resource, first));
}

} // namespace contacts
