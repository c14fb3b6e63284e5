#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct SyncCollection;

// The way from start-up to the signed-in state: the remembered session, its
// refresh, the session values in the registry and the first synchronisation
// of the contacts tables.

using LoginJson = nlohmann::ordered_json;

// Synchronises one contacts collection and catches its own failures. The
// bootstrap is handed it, so that the model does not reach into the service
// clients.
using SyncRunner = std::function<void(const SyncCollection &)>;

// "login" when the login window must be shown, "main" when the remembered
// session was refreshed and the main window may open. The whole way on the
// calling thread: load_remembered_session, then refresh, the user's database
// and the first synchronisation.
[[nodiscard]] QString init_login_process(const SyncRunner &synchronise);

// Loads the system key-value table into the registry and tells whether the
// remembered session may be refreshed (automatic sign-in remembered, valid for
// more than one more hour).
[[nodiscard]] bool load_remembered_session();

// Refreshes the remembered session and fetches the user record. "error" on any
// failure, nothing on success.
[[nodiscard]] std::optional<QString> auto_login();

// The same refresh, saying how it ended: a refusal carries the result code of
// the request the service refused (the refresh or the user fetch).
struct SessionRefresh {
    enum Outcome { Refreshed, Refused, Failed };
    Outcome outcome = Failed;
    qint64 code = 0;
};
[[nodiscard]] SessionRefresh refreshRememberedSession();

// Sets and remembers the session values of a refresh answer. The answer's first
// record is checked for every member first (the user id must be a plain name,
// [0-9A-Za-z_-]+): a bad answer throws
// ServiceAnswerError and changes nothing.
void set_session_const(const LoginJson &answer);

// CURRENT_USER from the user answer's first record, with its password emptied.
void set_user_const(const LoginJson &answer);

// Makes sure every contacts version key exists in user_kv and runs the seven
// synchronisations in order on the calling thread.
void get_syncdata_after_login(const SyncRunner &synchronise);

// The stored session of an interactive sign-in: user id first, then the user's
// database, then the rest of the session values, "Y" or "N" for automatic
// sign-in, and the user record. The answer is checked before anything changes
// (ServiceAnswerError, or DbOpenError for a user id that cannot name a folder).
void applySignInAnswer(const LoginJson &answer, bool autoLogin);

// The contacts version keys, in the order the first synchronisation handles them.
[[nodiscard]] const QStringList &contactsVersionKeys();

// Creates the contacts layer's seven registry locks when they are missing.
void ensureContactsLocks();
[[nodiscard]] const QStringList &contactsLockNames();

// The session lifetime asked for at sign-in and refresh: now plus
// SSO_LOGIN_EXPIRE days, local time, "%Y-%m-%d %H:%M:%S".
[[nodiscard]] QString requestedExpiry();
