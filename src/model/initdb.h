#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

#include <stdexcept>

// Raised when a database cannot be opened for a reason of ours (not SQLite's).
class DbOpenError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens ./data/qvsys.db (DB_QVSYS) and stores its session in SESSION_QVSYS.
// The system tables the file lacks are made (one transaction); stored rows stay.
void init_db_qvsys();

// Opens the database of CURRENT_USER_USERID (DB_QVUDATA) and stores its session
// in SESSION_QVUDATA, replacing any earlier one. The tables the file lacks are
// made in one transaction, group by group: user key-value, contacts, meetings,
// messages, storage. Stored rows stay.
// A user id that is not a plain name ([0-9A-Za-z_-]+) fails with DbOpenError
// before anything is created.
void init_db_user();

// [[nodiscard]] validity test of user ids used in folder names.
[[nodiscard]] bool isSafeUserId(const QString &userId);

// Create operations of the table groups: each creates its tables when missing.
void init_user_db_sys(SQLite::Database &engine);
void init_user_db_base(SQLite::Database &engine);
void init_db_basicdata(SQLite::Database &engine);
void init_db_meeting(SQLite::Database &engine);
void init_db_message(SQLite::Database &engine);
void init_db_stg(SQLite::Database &engine);
