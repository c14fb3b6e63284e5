/*
 * Keeps users, sessions and one-time codes in the tables of the store. Every function that touches
 * the database takes the store's lock first and holds it until it returns, and the statement,
 * declared later, is destroyed before the lock is released. A lookup that finds no row gives an
 * empty optional. Expiry is judged when a session or code is used, against the current time, and
 * an expired row is not deleted by that.
 */
#include "accounts.h"

#include "digest.h"
#include "store.h"
#include "timeutil.h"

#include <SQLiteCpp/Statement.h>

#include <openssl/rand.h>

#include <stdexcept>

namespace accounts {

namespace {

// Reads columns by position, so the queries in byId, byUtel and all must select id, utel, pwdmd5
// and body in this order.
User userFrom(SQLite::Statement &q)
{
    User u;
    u.id = q.getColumn(0).getInt64();
    u.utel = q.getColumn(1).getString();
    u.passwordMd5 = q.getColumn(2).getString();
    u.record = Json::parse(q.getColumn(3).getString());
    return u;
}

} // namespace

std::optional<User> byId(Store &store, std::int64_t id)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "SELECT id, utel, pwdmd5, body FROM users WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    return userFrom(q);
}

std::optional<User> byUtel(Store &store, const std::string &utel)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "SELECT id, utel, pwdmd5, body FROM users WHERE utel = ?");
    q.bind(1, utel);
    if (!q.executeStep())
        return std::nullopt;
    return userFrom(q);
}

std::vector<User> all(Store &store)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "SELECT id, utel, pwdmd5, body FROM users ORDER BY id");
    std::vector<User> out;
    while (q.executeStep())
        out.push_back(userFrom(q));
    return out;
}

// The record is written as JSON text, which userFrom parses back. An insert that the database
// refuses throws from exec.
void create(Store &store, const User &user)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "INSERT INTO users (id, utel, pwdmd5, body) VALUES (?, ?, ?, ?)");
    q.bind(1, static_cast<int64_t>(user.id));
    q.bind(2, user.utel);
    q.bind(3, user.passwordMd5);
    q.bind(4, user.record.dump());
    q.exec();
}

Session openSession(Store &store, std::int64_t userId, std::time_t expireAt, const std::string &machineId)
{
    // The session's id is made from 16 random bytes before the lock is taken. The returned session
    // holds the same values as the stored row, apart from the machine id, which is only in the
    // table.
    Session s{randomHex(16), userId, expireAt};
    auto guard = store.lock();
    SQLite::Statement q(store.db(),
                        "INSERT INTO sessions (id, userid, expireat, machineid) VALUES (?, ?, ?, ?)");
    q.bind(1, s.id);
    q.bind(2, static_cast<int64_t>(s.userId));
    q.bind(3, static_cast<int64_t>(s.expireAt));
    q.bind(4, machineId);
    q.exec();
    return s;
}

std::optional<Session> findSession(Store &store, const std::string &id)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "SELECT userid, expireat FROM sessions WHERE id = ?");
    q.bind(1, id);
    if (!q.executeStep())
        return std::nullopt;
    Session s{id, q.getColumn(0).getInt64(), static_cast<std::time_t>(q.getColumn(1).getInt64())};
    // A session is already over in the second it expires: with expireAt 1000 it is found at 999
    // and not at 1000.
    if (s.expireAt <= timeutil::now())
        return std::nullopt;
    return s;
}

void closeSession(Store &store, const std::string &id)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "DELETE FROM sessions WHERE id = ?");
    q.bind(1, id);
    q.exec();
}

// Keeps one code per utel. A newer code replaces the older one together with its expiry, so the
// older one stops working at once.
void storeRandomCode(Store &store, const std::string &utel, const std::string &code, std::time_t expireAt)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "INSERT INTO randomcodes (utel, code, expireat) VALUES (?, ?, ?)"
                                    " ON CONFLICT (utel) DO UPDATE SET code = excluded.code,"
                                    " expireat = excluded.expireat");
    q.bind(1, utel);
    q.bind(2, code);
    q.bind(3, static_cast<int64_t>(expireAt));
    q.exec();
}

// Checking and using up the code is one DELETE, so a code cannot be accepted twice. The number of
// deleted rows is the answer: a wrong, expired or already used code deletes nothing and gives
// false.
bool consumeRandomCode(Store &store, const std::string &utel, const std::string &code)
{
    auto guard = store.lock();
    SQLite::Statement q(store.db(), "DELETE FROM randomcodes WHERE utel = ? AND code = ? AND expireat > ?");
    q.bind(1, utel);
    q.bind(2, code);
    q.bind(3, static_cast<int64_t>(timeutil::now()));
    return q.exec() > 0;
}

std::string randomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    // RAND_bytes returns 1 only on success. Throwing otherwise keeps the zero-filled buffer from
    // being handed out as a random id.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return digest::hexText(reinterpret_cast<const unsigned char *>(raw.data()), bytes);
}

} // namespace accounts
