/*
 * Resolves demo folder and file names to service ids by listing one folder, and counts logged
 * requests by path prefix.
 */
#pragma once

// Looking up the demo drive's folders and files by name.

#include "controller/storage/interface/cfolders.h"
#include "lib/serviceconv.h"

#include <QString>

#include <nlohmann/json.hpp>

// Returns the id of the first entry whose name matches exactly. A listing without the wanted list
// counts as empty, and a name not found gives a null QString, so callers test the result with
// isEmpty() before using it.
inline QString childId(const QString &folderId, const char *list, const char *nameKey, const char *idKey,
                       const QString &name)
{
    const auto listing = CFolders::query(folderId);
    for (const auto &entry : listing.value(list, nlohmann::ordered_json::array())) {
        if (memberTextOr(entry, nameKey) == name)
            return memberTextOr(entry, idKey);
    }
    return QString();
}

inline QString folderNamed(const QString &parentId, const QString &name)
{
    return childId(parentId, "folders", "foldername", "folderid", name);
}

inline QString fileNamed(const QString &folderId, const QString &name)
{
    return childId(folderId, "files", "filename", "fileid", name);
}

// Requests whose path starts with the prefix.
template <typename Server> int requestsTo(Server &server, const QByteArray &prefix)
{
    return int(server.requestLog(prefix).size());
}
