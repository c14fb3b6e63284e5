#pragma once

#include "json.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class Store;

// Users and sessions. A user's `record` is what the service shows of the user
// (never the password digest).
namespace accounts {

struct User
{
    std::int64_t id = 0;
    std::string utel;
    std::string passwordMd5; // lower-case hex MD5 of the UTF-8 password
    Json record;
};

struct Session
{
    std::string id;
    std::int64_t userId = 0;
    std::time_t expireAt = 0;
};

[[nodiscard]] std::optional<User> byId(Store &store, std::int64_t id);
[[nodiscard]] std::optional<User> byUtel(Store &store, const std::string &utel);
[[nodiscard]] std::vector<User> all(Store &store);
void create(Store &store, const User &user);

[[nodiscard]] Session openSession(Store &store, std::int64_t userId, std::time_t expireAt,
                                  const std::string &machineId);
// The session, when it exists and has not expired.
[[nodiscard]] std::optional<Session> findSession(Store &store, const std::string &id);
void closeSession(Store &store, const std::string &id);

void storeRandomCode(Store &store, const std::string &utel, const std::string &code, std::time_t expireAt);
// True once per issued code: a matching code is used up.
[[nodiscard]] bool consumeRandomCode(Store &store, const std::string &utel, const std::string &code);

[[nodiscard]] std::string randomHex(std::size_t bytes);

} // namespace accounts
