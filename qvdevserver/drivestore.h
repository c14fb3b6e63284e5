#pragma once

// The drive's data on the service: folders and files as records of the
// store, and file contents as files beside the store, one per digest.
//
// Folders live in the resource "stgfolders" and files in "stgfiles"; the
// store's owner column holds the parent folder's id, so a folder's entries
// are one indexed look-up. The user who owns an item is the record's `owner`.
// Every user has a root folder (kind 1) whose `parentfolderid` is null.

#include "json.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Store;

namespace drive {

// Folder kinds (`system`).
enum FolderKind : int {
    kPlain = 0,
    kRoot = 1,
    kMeetingFolder = 2,
    kSharedFolder = 3,
    kMeetingRoot = 4,
    kEnterpriseRoot = 5,
    kDepartment = 6,
    kDepartmentRecycle = 8,
};

class Drive final
{
public:
    // `contentDir` holds the contents (created when missing).
    Drive(Store &store, std::string contentDir);

    [[nodiscard]] Store &store() { return m_store; }

    // The user's root folder, made on first use.
    [[nodiscard]] Json root(std::int64_t user);
    [[nodiscard]] std::optional<Json> folder(const std::string &id);
    [[nodiscard]] std::optional<Json> file(const std::string &id);
    // Entries of a folder that are not in a recycle bin.
    [[nodiscard]] std::vector<Json> subfolders(const std::string &parent, bool withRecycled = false);
    [[nodiscard]] std::vector<Json> files(const std::string &parent, bool withRecycled = false);

    // New records, stored. A name taken in `parent` gets a numbered name.
    Json addFolder(const std::string &parent, const std::string &name, std::int64_t owner, int kind = kPlain);
    Json addFile(const std::string &parent, const std::string &name, std::int64_t owner, const std::string &md5,
                 std::int64_t size, int pages = 1);
    void saveFolder(const Json &folder);
    void saveFile(const Json &file);

    // Whether `parent` holds a folder or file named `name` (other than `except`).
    [[nodiscard]] bool nameTaken(const std::string &parent, const std::string &name, const std::string &except = {});
    // `name`, or the first free of "a(1).txt", "a(2).txt" …
    [[nodiscard]] std::string freeName(const std::string &parent, const std::string &name);
    // Whether `folder` is `ancestor` or lies below it.
    [[nodiscard]] bool isWithin(const std::string &folder, const std::string &ancestor);
    // Whether the user owns the item or one of the folders above it, or has
    // it (or a folder above it) shared with them.
    [[nodiscard]] bool mayReach(std::int64_t user, const std::string &folderId);

    // Contents by digest.
    [[nodiscard]] std::string contentPath(const std::string &md5) const;
    [[nodiscard]] bool holds(const std::string &md5) const;
    [[nodiscard]] std::int64_t contentSize(const std::string &md5) const;
    // Stores bytes as content; returns their digest.
    std::string putContent(const std::string &bytes);
    // What a resumable upload holds of a digest so far.
    [[nodiscard]] std::string partialPath(const std::string &md5) const;
    [[nodiscard]] std::int64_t partialSize(const std::string &md5) const;
    void discardPartial(const std::string &md5);
    // The service clock, seconds since 1970: now plus what /_dev/ moved it on.
    [[nodiscard]] double now() const;
    void advanceClock(double seconds);

    // Files and folders of every user ("stgfiles" / "stgfolders" records).
    [[nodiscard]] std::vector<Json> allFiles();
    [[nodiscard]] std::vector<Json> allFolders();
    // Removes the item record (a folder with everything below it).
    void removeFile(const std::string &id);
    void removeFolder(const std::string &id);

    // Streams the digest of a file on disk.
    [[nodiscard]] static std::string fileDigest(const std::string &path);

private:
    Store &m_store;
    std::string m_contentDir;
    std::atomic<double> m_clockOffset{0};
};

// The extension without the dot, lower case ("" without one).
[[nodiscard]] std::string fileType(const std::string &name);

} // namespace drive
