#pragma once

// What the contacts route files (contactgrouproutes.cpp, contactorgroutes.cpp,
// contactssoroutes.cpp) share. It sits below them: it includes none of them.

#include "contactstore.h"
#include "json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Call;
class Service;
class Store;

namespace contacts
{

// A number the store can hold as a 64-bit id.
[[nodiscard]] bool isIdText(const std::string &text);

// Whether the user reads the records of that scope.
[[nodiscard]] bool canSee(Store &store, std::int64_t user, const std::string &scope);
// The record with its scope, when the user may see it.
[[nodiscard]] std::optional<Scoped> findVisible(Store &store, std::int64_t user, const std::string &resource,
                                                const std::string &id);

// GET of a versioned collection by the caller: a "+version" filter alone is
// answered from the version index; any other query runs over the caller's
// visible records.
void listVisible(Call &call, const std::string &resource);

// PUT path/{id} with a change, and PUT path with {"data": [changes with id]}.
void registerContactChanges(Service &service, const std::string &path, const std::string &resource);

// A new membership of the user in the group, added by `from`.
Json addMembership(Store &store, const std::string &groupId, const std::string &userId, std::int64_t from);

// A new group with the creator as administrator and first member; an empty
// name becomes the first three members' names.
Json createGroup(Store &store, std::int64_t creator, std::string name, const std::vector<std::string> &members,
                 const std::string &orgId, const std::string &avatar = std::string());

} // namespace contacts
