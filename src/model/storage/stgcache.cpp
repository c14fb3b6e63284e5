/*
 * Turns the drive's JSON listings into rows of userfolders and userfiles and reads them back. An
 * entry passes through fromListing, which fills defaults, and then through a RowWriter that
 * replaces the row by its id. The public functions without a database argument open a transaction
 * on the user session and call their counterpart that takes the connection. StgCacheWriter puts a
 * queue and one worker thread in front of save_folder, with the queue, the flags and the failure
 * count guarded by one mutex.
 */
#include "stgcache.h"

#include "lib/serviceconv.h"
#include "model/dbsession.h"

#include <SQLiteCpp/Statement.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStgCache, "qv.storage.cache")

namespace {

// Tells an absent member (nullptr) from one that is present but JSON null (a pointer to a null
// value); the parent folder handling depends on that difference. The pointer leads into the entry
// and is valid only as long as the entry is alive and unchanged.
const StgJson *field(const StgJson &entry, const char *name)
{
    if (!entry.is_object())
        return nullptr;
    const auto found = entry.find(name);
    return found == entry.end() ? nullptr : &*found;
}

// Absent and null members both give the fallback. Other kinds are converted rather than refused:
// the number 12 becomes "12" and true becomes "true".
QString textOr(const StgJson &entry, const char *name, const QString &fallback = {})
{
    const StgJson *v = field(entry, name);
    if (!v || v->is_null())
        return fallback;
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    if (v->is_number_integer() || v->is_number_unsigned() || v->is_boolean())
        return QString::fromStdString(v->dump());
    // 17 significant digits are enough for a double to be read back from the text with exactly the
    // same value.
    if (v->is_number_float())
        return QString::number(v->get<double>(), 'g', 17);
    return QString::fromStdString(v->dump()); // a map or list kept as JSON text
}

// Numbers out of the 64-bit range (a size of 1e300, a date of 1e20) count as
// missing, like absent ones.
double numberOr(const StgJson &entry, const char *name, double fallback)
{
    // A null pointer from field means the member is absent; a present value that rangedNumber
    // gives no result for ends in the same fallback.
    const StgJson *v = field(entry, name);
    return v ? rangedNumber(*v).value_or(fallback) : fallback;
}

qint64 wholeOr(const StgJson &entry, const char *name, qint64 fallback)
{
    const StgJson *v = field(entry, name);
    return v ? rangedWhole(*v).value_or(fallback) : fallback;
}

// Binds as UTF-8 text. A null QString becomes an empty string here, not SQL NULL, so a column that
// must be NULL needs the bind without a value.
void bindText(SQLite::Statement &q, int index, const QString &value)
{
    q.bind(index, value.toStdString());
}

DbSession &userSession()
{
    return *sessionQvudata();
}

} // namespace

std::optional<CM_Folders> CM_Folders::fromListing(const StgJson &entry)
{
    // The id is the primary key, so an entry without one cannot become a row; a null id is treated
    // like a missing one.
    const StgJson *id = field(entry, "folderid");
    if (!id || id->is_null())
        return std::nullopt;
    CM_Folders row;
    row.id = textOr(entry, "folderid");
    row.foldername = textOr(entry, "foldername");
    row.modifytime = numberOr(entry, "modifytime", 0);
    row.owner = textOr(entry, "owner");
    // Three cases: a missing parent becomes empty text, a null parent leaves the optional empty,
    // and other values become text. Only the null case is stored as SQL NULL, which is how
    // get_folder finds the root. If missing parents were stored as NULL too, several rows could
    // look like the root and the look-up would return nothing.
    const StgJson *parent = field(entry, "parentfolderid");
    if (!parent)
        row.parentfolderid = QString();
    else if (!parent->is_null())
        row.parentfolderid = textOr(entry, "parentfolderid");
    row.system = wholeOr(entry, "system", 0);
    row.creater = textOr(entry, "creater");
    row.createtime = numberOr(entry, "createtime", 0);
    row.icontype = wholeOr(entry, "icontype", 0);
    row.recycle = wholeOr(entry, "recycle", 0);
    row.meetinginfo = textOr(entry, "meetinginfo");
    return row;
}

std::optional<CM_Files> CM_Files::fromListing(const StgJson &entry)
{
    const StgJson *id = field(entry, "fileid");
    if (!id || id->is_null())
        return std::nullopt;
    CM_Files row;
    row.id = textOr(entry, "fileid");
    row.canflag = wholeOr(entry, "canflag", 0);
    row.filetype = textOr(entry, "filetype");
    row.srcid = textOr(entry, "srcid");
    row.filename = textOr(entry, "filename");
    row.parentfolder = textOr(entry, "parentfolder");
    row.creater = textOr(entry, "creater");
    row.filesize = wholeOr(entry, "filesize", 0);
    row.modifytime = numberOr(entry, "modifytime", 0);
    row.owner = textOr(entry, "owner");
    row.createtime = numberOr(entry, "createtime", 0);
    // The one numeric field whose default is not 0: a file without a usable page count is taken as
    // having one page.
    row.pages = numberOr(entry, "pages", 1);
    row.recycle = wholeOr(entry, "recycle", 0);
    row.description = textOr(entry, "description");
    return row;
}

namespace {

// The two replace statements, prepared once and used for every row of a
// listing. A replace is the delete of the row with that id and the insert of
// the new one, which is what INSERT OR REPLACE does on the primary key.
class RowWriter final {
public:
    // Both statements are compiled here, so both tables must exist even if only one kind of row is
    // written. The writer must not outlive the connection it was built on.
    explicit RowWriter(SQLite::Database &db)
        : m_folders(db, "INSERT OR REPLACE INTO userfolders (id, foldername, modifytime, owner, parentfolderid, "
                        "system, creater, createtime, icontype, recycle, meetinginfo) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_files(db, "INSERT OR REPLACE INTO userfiles (id, canflag, filetype, srcid, filename, parentfolder, "
                      "creater, filesize, modifytime, owner, createtime, pages, recycle, description) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
    }

    void write(const CM_Folders &row)
    {
        SQLite::Statement &q = m_folders;
        // A statement that has been executed must be reset before new values can be bound.
        // Resetting keeps the old bindings, so every parameter has to be bound again for each row.
        q.reset();
        bindText(q, 1, row.id);
        bindText(q, 2, row.foldername);
        q.bind(3, row.modifytime);
        bindText(q, 4, row.owner);
        // The else branch binds NULL explicitly. Without it, a root folder written after another
        // folder would keep the previous row's parent.
        if (row.parentfolderid)
            bindText(q, 5, *row.parentfolderid);
        else
            q.bind(5);
        // The cast picks the 64-bit overload of bind; on platforms where qint64 and int64_t are
        // different types the call would otherwise be ambiguous.
        q.bind(6, static_cast<int64_t>(row.system));
        bindText(q, 7, row.creater);
        q.bind(8, row.createtime);
        q.bind(9, static_cast<int64_t>(row.icontype));
        q.bind(10, static_cast<int64_t>(row.recycle));
        bindText(q, 11, row.meetinginfo);
        q.exec();
    }

    void write(const CM_Files &row)
    {
        SQLite::Statement &q = m_files;
        q.reset();
        bindText(q, 1, row.id);
        q.bind(2, static_cast<int64_t>(row.canflag));
        bindText(q, 3, row.filetype);
        bindText(q, 4, row.srcid);
        bindText(q, 5, row.filename);
        bindText(q, 6, row.parentfolder);
        bindText(q, 7, row.creater);
        q.bind(8, static_cast<int64_t>(row.filesize));
        q.bind(9, row.modifytime);
        bindText(q, 10, row.owner);
        q.bind(11, row.createtime);
        q.bind(12, row.pages);
        q.bind(13, static_cast<int64_t>(row.recycle));
        bindText(q, 14, row.description);
        q.exec();
    }

    // Walks the listing depth first with the same two statements. Folder A with two files and a
    // sub-folder B holding one file is written as A, its two files, B, B's file. A level without
    // folderid writes no row of its own, yet its files and folders are still stored. Members that
    // are not arrays are skipped.
    void saveFolder(const StgJson &listing)
    {
        if (const auto row = CM_Folders::fromListing(listing))
            write(*row);
        if (const StgJson *files = field(listing, "files"); files && files->is_array()) {
            for (const StgJson &entry : *files) {
                if (const auto row = CM_Files::fromListing(entry))
                    write(*row);
            }
        }
        if (const StgJson *folders = field(listing, "folders"); folders && folders->is_array()) {
            for (const StgJson &entry : *folders)
                saveFolder(entry);
        }
    }

private:
    SQLite::Statement m_folders;
    SQLite::Statement m_files;
};

} // namespace

// For a single row; the writer is built and dropped on each call. A loop over many rows is cheaper
// through one RowWriter, as save_folder does it.
void upsert(SQLite::Database &db, const CM_Folders &row)
{
    RowWriter(db).write(row);
}

void upsert(SQLite::Database &db, const CM_Files &row)
{
    RowWriter(db).write(row);
}

void upsert(const CM_Folders &row)
{
    userSession().transaction([&](SQLite::Database &db) { upsert(db, row); });
}

void upsert(const CM_Files &row)
{
    userSession().transaction([&](SQLite::Database &db) { upsert(db, row); });
}

void save_folder(SQLite::Database &db, const StgJson &listing)
{
    // One writer serves the whole tree, so the statements are prepared once however many entries
    // the listing holds.
    RowWriter(db).saveFolder(listing);
}

void save_folder(const StgJson &listing)
{
    userSession().transaction([&](SQLite::Database &db) { save_folder(db, listing); });
}

void save_file(const StgJson &file)
{
    // An entry without a fileid is dropped before a transaction is opened.
    if (const auto row = CM_Files::fromListing(file))
        upsert(*row);
}

std::optional<CM_Folders> get_folder(const QString &id)
{
    return userSession().run([&](SQLite::Database &db) -> std::optional<CM_Folders> {
        const char *const columns = "SELECT id, foldername, modifytime, owner, parentfolderid, system, creater, "
                                    "createtime, icontype, recycle, meetinginfo FROM userfolders ";
        // LIMIT 2 is enough to tell one match from several without reading them all. Since id is
        // the primary key, only the search for a NULL parent can find a second row.
        SQLite::Statement q(db, std::string(columns)
                                    + (id.isEmpty() ? "WHERE parentfolderid IS NULL LIMIT 2" : "WHERE id = ? LIMIT 2"));
        // The root query has no parameter, so binding an id to it would fail.
        if (!id.isEmpty())
            bindText(q, 1, id);
        std::optional<CM_Folders> found;
        int rows = 0;
        while (q.executeStep()) {
            // A second row makes the answer ambiguous, so the first one, already held in found, is
            // given up as well.
            if (++rows > 1)
                return std::nullopt;
            CM_Folders row;
            // Column indexes count from 0 in the order of the SELECT list, while bind positions
            // count from 1. A change to the list must be carried through all the reads below.
            row.id = QString::fromStdString(q.getColumn(0).getString());
            row.foldername = QString::fromStdString(q.getColumn(1).getString());
            row.modifytime = q.getColumn(2).getDouble();
            row.owner = QString::fromStdString(q.getColumn(3).getString());
            // NULL leaves the optional empty, so the difference between no parent and an empty
            // parent survives the round trip through the table.
            if (!q.getColumn(4).isNull())
                row.parentfolderid = QString::fromStdString(q.getColumn(4).getString());
            row.system = q.getColumn(5).getInt64();
            row.creater = QString::fromStdString(q.getColumn(6).getString());
            row.createtime = q.getColumn(7).getDouble();
            row.icontype = q.getColumn(8).getInt64();
            row.recycle = q.getColumn(9).getInt64();
            row.meetinginfo = QString::fromStdString(q.getColumn(10).getString());
            found = row;
        }
        return found;
    });
}

std::vector<CM_Files> get_files(const QString &folderId)
{
    return userSession().run([&](SQLite::Database &db) {
        SQLite::Statement q(db, "SELECT id, canflag, filetype, srcid, filename, parentfolder, creater, filesize, "
                                "modifytime, owner, createtime, pages, recycle, description FROM userfiles "
                                "WHERE parentfolder = ?");
        // Matches the stored text exactly: the empty id finds files stored with an empty
        // parentfolder. An unknown folder gives an empty vector.
        bindText(q, 1, folderId);
        std::vector<CM_Files> rows;
        const auto text = [&q](int i) { return QString::fromStdString(q.getColumn(i).getString()); };
        while (q.executeStep()) {
            CM_Files row;
            row.id = text(0);
            row.canflag = q.getColumn(1).getInt64();
            row.filetype = text(2);
            row.srcid = text(3);
            row.filename = text(4);
            row.parentfolder = text(5);
            row.creater = text(6);
            row.filesize = q.getColumn(7).getInt64();
            row.modifytime = q.getColumn(8).getDouble();
            row.owner = text(9);
            row.createtime = q.getColumn(10).getDouble();
            row.pages = q.getColumn(11).getDouble();
            row.recycle = q.getColumn(12).getInt64();
            row.description = text(13);
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

// The worker starts at once and uses the mutex, the conditions and the queue. That works because
// m_thread is the last member declared, so the others are already constructed; it must stay last.
StgCacheWriter::StgCacheWriter()
    : m_thread([this] { run(); })
{
}

StgCacheWriter::~StgCacheWriter()
{
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Blocks until the worker has written what is left in the queue, so destruction can take as
    // long as those writes.
    m_thread.join();
}

void StgCacheWriter::enqueue(StgJson listing)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(listing));
    }
    m_wake.notify_one();
}

void StgCacheWriter::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough, because the worker removes a listing before writing it; m_busy
    // covers that gap. Listings added by other threads during the wait prolong it.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

int StgCacheWriter::failures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

void StgCacheWriter::run()
{
    for (;;) {
        StgJson listing;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The condition is tested before sleeping, so a listing queued before the worker gets
            // here is not missed.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Stopping counts only once the queue is empty. With two listings queued when m_stop
            // is set, two more rounds write them and the third returns.
            if (m_queue.empty())
                return; // stopping with nothing left
            listing = std::move(m_queue.front());
            m_queue.pop_front();
            // Set in the same locked section as the removal, so waitIdle cannot see an empty queue
            // while this listing is still unwritten.
            m_busy = true;
        }
        bool failed = false;
        try {
            // Runs without the mutex, so enqueue and failures do not have to wait for the
            // database.
            save_folder(listing);
        } catch (const std::exception &error) {
            // A listing that fails is not tried again; the loop goes on with the next one.
            failed = true;
            qCWarning(lcStgCache) << "a folder listing could not be cached:" << error.what();
        }
        {
            // The count changes together with m_busy, so a caller returning from waitIdle already
            // sees this listing's failure in failures().
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
            if (failed)
                ++m_failures;
        }
        // Sent after each listing, not just the last one; waiters test the queue and the flag
        // again themselves.
        m_idle.notify_all();
    }
}
