/*
 * Builds and looks up folder and file records in a Store, and keeps file contents in a directory
 * under names made from their MD5. Records are written through saveFolder() and saveFile(), which
 * take the parent id from the record itself; listing, name checks and recursive removal rest on
 * that id, and the ancestry and access checks climb the same links. Records and contents are
 * joined by the md5 field alone: addFile() does not look for the content, so callers store it
 * first, and removing a record leaves the content on disk.
 */
#include "drivestore.h"

#include "digest.h"
#include "drivecommon.h"
#include "store.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace drive {

namespace {

const char *const kFolders = "stgfolders";
const char *const kFiles = "stgfiles";

// A root's parentfolderid is null, and value() with a string default would throw on that, so the
// type is tested first. The empty result is what ends the upward walks in isWithin() and
// mayReach().
std::string parentOf(const Json &folder)
{
    return folder.contains("parentfolderid") && folder["parentfolderid"].is_string()
               ? folder["parentfolderid"].get<std::string>()
               : std::string();
}

bool recycled(const Json &record)
{
    return record.value("recycle", 0) != 0;
}

// The number goes before the last dot: "a.tar.gz" with 1 becomes "a.tar(1).gz". A name without a
// dot, or with its last dot in front as in ".profile", gets the number at its end.
std::string numbered(const std::string &name, int n, bool keepExtension)
{
    const std::size_t dot = keepExtension ? name.rfind('.') : std::string::npos;
    if (dot == std::string::npos || dot == 0)
        return name + "(" + std::to_string(n) + ")";
    return name.substr(0, dot) + "(" + std::to_string(n) + ")" + name.substr(dot);
}

} // namespace

std::string fileType(const std::string &name)
{
    // Follows the last dot: "Plan.TAR.GZ" gives "gz", while ".profile" and "notes." both give an
    // empty type.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::string();
    std::string type = name.substr(dot + 1);
    // tolower() is undefined for negative values other than EOF, so bytes of non-ASCII names must
    // pass through unsigned char.
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type;
}

// Keeps a reference to the store, which must outlive this object. An existing content directory is
// accepted; a failure to create one throws out of the constructor.
Drive::Drive(Store &store, std::string contentDir)
    : m_store(store), m_contentDir(std::move(contentDir))
{
    fs::create_directories(m_contentDir);
}

Json Drive::root(std::int64_t user)
{
    // The id is derived from the user, 7 giving "root7", so a later call finds the same record
    // instead of making a second root.
    const std::string id = "root" + std::to_string(user);
    if (auto existing = folder(id))
        return *existing;
    const double now = nowSeconds();
    Json root = {{"folderid", id}, {"foldername", "我的网盘"}, {"modifytime", now}, {"createtime", now},
                 {"owner", std::to_string(user)}, {"parentfolderid", nullptr}, {"system", kRoot},
                 {"creater", std::to_string(user)}, {"icontype", 0}, {"recycle", 0}, {"meetinginfo", ""}};
    saveFolder(root);
    return root;
}

std::optional<Json> Drive::folder(const std::string &id)
{
    return m_store.get(kFolders, id);
}

std::optional<Json> Drive::file(const std::string &id)
{
    return m_store.get(kFiles, id);
}

std::vector<Json> Drive::subfolders(const std::string &parent, bool withRecycled)
{
    std::vector<Json> out = m_store.listByOwner(kFolders, parent);
    if (!withRecycled)
        out.erase(std::remove_if(out.begin(), out.end(), recycled), out.end());
    return out;
}

std::vector<Json> Drive::files(const std::string &parent, bool withRecycled)
{
    std::vector<Json> out = m_store.listByOwner(kFiles, parent);
    if (!withRecycled)
        out.erase(std::remove_if(out.begin(), out.end(), recycled), out.end());
    return out;
}

Json Drive::addFolder(const std::string &parent, const std::string &name, std::int64_t owner, int kind)
{
    const double now = nowSeconds();
    const std::string id = "d" + std::to_string(m_store.nextId("stgfolder", 1000));
    Json folder = {{"folderid", id}, {"foldername", freeName(parent, name)}, {"modifytime", now},
                   {"createtime", now}, {"owner", std::to_string(owner)}, {"parentfolderid", parent},
                   {"system", kind}, {"creater", std::to_string(owner)}, {"icontype", 0}, {"recycle", 0},
                   {"meetinginfo", ""}};
    saveFolder(folder);
    return folder;
}

Json Drive::addFile(const std::string &parent, const std::string &name, std::int64_t owner, const std::string &md5,
                    std::int64_t size, int pages)
{
    const double now = nowSeconds();
    const std::string id = "f" + std::to_string(m_store.nextId("stgfile", 1000));
    // Fixed once, because the name, type and description must all come from the name actually
    // given, not the one asked for.
    const std::string free = freeName(parent, name);
    Json file = {{"fileid", id}, {"filename", free}, {"filetype", fileType(free)}, {"filesize", size},
                 {"modifytime", now}, {"createtime", now}, {"owner", std::to_string(owner)},
                 {"creater", std::to_string(owner)}, {"parentfolder", parent}, {"srcid", id}, {"canflag", 1},
                 {"pages", pages}, {"recycle", 0}, {"description", free}, {"md5", md5}};
    saveFile(file);
    return file;
}

// Throws when the record has no folderid. The parent passed to the store is read from the record,
// so moving a folder means changing its parentfolderid and saving it.
void Drive::saveFolder(const Json &folder)
{
    m_store.put(kFolders, folder.at("folderid").get<std::string>(), parentOf(folder), folder);
}

void Drive::saveFile(const Json &file)
{
    m_store.put(kFiles, file.at("fileid").get<std::string>(), file.value("parentfolder", std::string()), file);
}

// Folders and files share one set of names, compared exactly, case included. Recycled entries are
// not listed here, so their names count as free. `except` lets an item be checked against its
// siblings without meeting itself.
bool Drive::nameTaken(const std::string &parent, const std::string &name, const std::string &except)
{
    for (const Json &f : subfolders(parent))
        if (f.value("foldername", std::string()) == name && f.value("folderid", std::string()) != except)
            return true;
    for (const Json &f : files(parent))
        if (f.value("filename", std::string()) == name && f.value("fileid", std::string()) != except)
            return true;
    return false;
}

std::string Drive::freeName(const std::string &parent, const std::string &name)
{
    if (!nameTaken(parent, name))
        return name;
    for (int n = 1;; ++n) {
        // Each try starts from the original name, so with "a.txt" and "a(1).txt" taken the result
        // is "a(2).txt", not "a(1)(1).txt".
        const std::string candidate = numbered(name, n, true);
        if (!nameTaken(parent, candidate))
            return candidate;
    }
}

bool Drive::isWithin(const std::string &folderId, const std::string &ancestor)
{
    std::string current = folderId;
    // The depth limit ends the walk if parent links ever form a loop. The id is compared before
    // the look-up, so a folder counts as within itself.
    for (int depth = 0; depth < 1000 && !current.empty(); ++depth) {
        if (current == ancestor)
            return true;
        const auto f = folder(current);
        if (!f)
            return false;
        current = parentOf(*f);
    }
    return false;
}

bool Drive::mayReach(std::int64_t user, const std::string &folderId)
{
    const std::string me = std::to_string(user);
    std::string current = folderId;
    for (int depth = 0; depth < 1000 && !current.empty(); ++depth) {
        const auto f = folder(current);
        if (!f)
            return false;
        // Owners are stored as decimal text, hence the string comparison. One owned or shared
        // folder anywhere on the way up is enough.
        if (f->value("owner", std::string()) == me || m_store.get("stgshares", "folder:" + current + ":" + me))
            return true;
        current = parentOf(*f);
    }
    return false;
}

std::string Drive::contentPath(const std::string &md5) const
{
    return m_contentDir + "/" + md5;
}

bool Drive::holds(const std::string &md5) const
{
    std::error_code ec;
    return fs::is_regular_file(contentPath(md5), ec);
}

// Gives -1 when the size cannot be read, which keeps a missing file apart from an empty one, whose
// size is 0.
std::int64_t Drive::contentSize(const std::string &md5) const
{
    std::error_code ec;
    const auto size = fs::file_size(contentPath(md5), ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

std::string Drive::putContent(const std::string &bytes)
{
    const std::string md5 = digest::md5HexUpper(bytes);
    if (!holds(md5)) {
        const std::string temp = contentPath(md5) + ".tmp";
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before the rename. Until then holds() does not see the digest's name.
        std::ofstream(temp, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        fs::rename(temp, contentPath(md5));
    }
    return md5;
}

std::string Drive::partialPath(const std::string &md5) const
{
    return m_contentDir + "/partial-" + md5;
}

std::int64_t Drive::partialSize(const std::string &md5) const
{
    std::error_code ec;
    const auto size = fs::file_size(partialPath(md5), ec);
    // No partial file counts as 0 bytes, the offset at which a new upload starts.
    return ec ? 0 : static_cast<std::int64_t>(size);
}

void Drive::discardPartial(const std::string &md5)
{
    std::error_code ec;
    fs::remove(partialPath(md5), ec);
}

double Drive::now() const
{
    return nowSeconds() + m_clockOffset.load();
}

void Drive::advanceClock(double seconds)
{
    double current = m_clockOffset.load();
    // A failed exchange reloads `current`, so the sum is worked out again and concurrent advances
    // add up: 60 and 30 give 90.
    while (!m_clockOffset.compare_exchange_weak(current, current + seconds)) {
    }
}

std::vector<Json> Drive::allFiles()
{
    return m_store.list(kFiles);
}

std::vector<Json> Drive::allFolders()
{
    return m_store.list(kFolders);
}

// Leaves the content alone, since other records may carry the same md5.
void Drive::removeFile(const std::string &id)
{
    m_store.remove(kFiles, id);
}

void Drive::removeFolder(const std::string &id)
{
    // Recycled entries are included, or they would be left pointing at a parent that is gone. The
    // folder's own record goes last, after everything below it.
    for (const Json &f : files(id, true))
        removeFile(f.value("fileid", std::string()));
    for (const Json &f : subfolders(id, true))
        removeFolder(f.value("folderid", std::string()));
    m_store.remove(kFolders, id);
}

std::string Drive::fileDigest(const std::string &path)
{
    return digest::fileMd5HexUpper(path);
}

} // namespace drive
