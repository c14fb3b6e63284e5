#pragma once

#include "json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Store;

// The contacts collections of the service: friends, groups, group members,
// organisation nodes, members, member details, external contacts, settings,
// group notices and friend requests.
//
// Each record lives in the store's generic table under a visibility scope
// (the owner column): "u:<user>" for a user's own records (friends, settings,
// requests), "g:<group>" for a group and its memberships and notices,
// "o:<enterprise>" for an enterprise's nodes, members, details and external
// contacts. A user sees the records of their own scope, of every group they
// hold a membership in and of every enterprise they are placed in, deleted
// memberships included, so that the deletion itself reaches them.
//
// Every change gives the record a new version (the change's YYMMDDhhmmss
// followed by a counter), and deletions keep the record with status "D".
namespace contacts {

// The version field of a collection ("fver" for friends …), or nullptr.
[[nodiscard]] const char *versionField(const std::string &resource);

std::string userScope(std::int64_t user);
std::string groupScope(const std::string &groupId);
std::string orgScope(const std::string &enterpriseId);

// Creates the scope index once per store.
void ensureSchema(Store &store);

// Stores the record as changed now: new version, utime now, ctime and status
// kept or set. Memberships also update the scope index. Returns the record.
Json putChanged(Store &store, const std::string &resource, Json record, const std::string &scope);
// The same with a version given by the caller (bulk generation).
void putWithVersion(Store &store, const std::string &resource, const Json &record, const std::string &scope,
                    std::int64_t version);

// Scopes the user may read.
[[nodiscard]] std::vector<std::string> scopesOf(Store &store, std::int64_t user);

// The visible records of the resource changed after the version, as the JSON
// text of the answer envelope (bodies are copied as stored, not re-parsed).
[[nodiscard]] std::string changedAfterAnswer(Store &store, const std::string &resource, std::int64_t user,
                                             std::int64_t version);
// Every visible record of the resource.
[[nodiscard]] std::vector<Json> visible(Store &store, const std::string &resource, std::int64_t user);

// A record with its scope, when the user may see it.
struct Scoped {
    Json record;
    std::string scope;
};
[[nodiscard]] std::optional<Scoped> find(Store &store, const std::string &resource, const std::string &id);

[[nodiscard]] std::string newId(Store &store, const std::string &resource);
[[nodiscard]] std::string nowText();

} // namespace contacts
