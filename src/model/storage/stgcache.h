#pragma once

// The drive's local cache: rows of the folder and file tables of the user
// database, stored from folder listings and read back for a folder's kind.
// Rows are only added or replaced, never removed.

#include <QString>

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using StgJson = nlohmann::ordered_json;

// Column types of the drive tables.
inline constexpr const char *DT_ID = "VARCHAR(50)";
inline constexpr const char *DT_COMMON_ID = "VARCHAR(50)";
inline constexpr const char *DT_USER_ID = "VARCHAR(10)";
inline constexpr const char *DT_FOLDER_ID = "VARCHAR(50)";
inline constexpr const char *DT_FILE_ID = "VARCHAR(50)";
inline constexpr const char *DT_JSON = "VARCHAR(4000)";

// A row of `userfolders`.
struct CM_Folders {
    QString id;
    QString foldername;
    double modifytime = 0;
    QString owner;
    std::optional<QString> parentfolderid; // nothing: null (the drive's root)
    qint64 system = 0;
    QString creater;
    double createtime = 0;
    qint64 icontype = 0;
    qint64 recycle = 0;
    QString meetinginfo;

    // From a listing entry; nothing when it has no `folderid`. Missing fields
    // take their defaults (parentfolderid: empty text; a null stays null).
    [[nodiscard]] static std::optional<CM_Folders> fromListing(const StgJson &entry);
};

// A row of `userfiles`. Sizes are 64-bit.
struct CM_Files {
    QString id;
    qint64 canflag = 0;
    QString filetype;
    QString srcid;
    QString filename;
    QString parentfolder;
    QString creater;
    qint64 filesize = 0;
    double modifytime = 0;
    QString owner;
    double createtime = 0;
    double pages = 1;
    qint64 recycle = 0;
    QString description;

    // From a listing entry; nothing when it has no `fileid`.
    [[nodiscard]] static std::optional<CM_Files> fromListing(const StgJson &entry);
};

// Rows of the schema that nothing writes or reads yet.
struct CM_Comments {
    QString id;
    QString fileid;
    qint64 pagenum = 0;
    QString content;
    QString creater;
    double createtime = 0;
};
struct CM_Replys {
    QString id;
    QString commentid;
    QString creater;
    double createtime = 0;
    QString replytoid;
};

// Stores the row in place of any row with the same id, as one transaction of
// the user-database session (SESSION_QVUDATA).
void upsert(const CM_Folders &row);
void upsert(const CM_Files &row);
// The same inside a transaction the caller holds on `db`.
void upsert(SQLite::Database &db, const CM_Folders &row);
void upsert(SQLite::Database &db, const CM_Files &row);

// A listing (or folder entry) stored: the folder itself when it carries
// `folderid`, then its `files`, then its `folders`, each sub-folder the same
// way. The whole listing is one transaction of the user-database session.
void save_folder(const StgJson &listing);
// One file entry.
void save_file(const StgJson &file);
// The same inside a transaction the caller holds on `db`.
void save_folder(SQLite::Database &db, const StgJson &listing);

// The row of the folder (the empty id: the one row whose parentfolderid is
// null, the drive's root). Nothing when no row or several rows match;
// callers then take the kind as 0.
[[nodiscard]] std::optional<CM_Folders> get_folder(const QString &id);

// The cached files whose parentfolder is the id, in no particular order.
[[nodiscard]] std::vector<CM_Files> get_files(const QString &folderId);

// Writes listings on one worker thread, in the order they were handed over,
// each as one transaction of the user-database session (so a read on another
// thread never sees half a listing, and an older listing never overwrites a
// newer one). The writer keeps its own copy of each listing.
class StgCacheWriter final {
public:
    StgCacheWriter();
    // Writes what is queued, then stops.
    ~StgCacheWriter();
    StgCacheWriter(const StgCacheWriter &) = delete;
    StgCacheWriter &operator=(const StgCacheWriter &) = delete;

    void enqueue(StgJson listing);
    // Blocks until every listing handed over so far is written.
    void waitIdle();
    // Listings that failed to be written (the failure is logged).
    [[nodiscard]] int failures() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<StgJson> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    int m_failures = 0;
    std::thread m_thread;
};
