// Folders and the moves of files between them: listings, create, rename,
// move and copy with the `force` rule, details with their share lists.

#include "accounts.h"
#include "drivecommon.h"
#include "driveroutes.h"
#include "resultcodes.h"
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"

#include <algorithm>

namespace drive {

// Answers the HTTP requests that list, create, rename, move, copy and describe folders and files.
// registerDriveFolderRoutes binds each path to a handler, and the handlers turn ids into records
// through reachableFolder and reachableFile. Those two send the refusal themselves, so an empty
// result means the handler just returns. Renames refuse a name that is taken, while moves and
// copies settle it in placedName before a record is saved. The handlers keep no state of their
// own: they work on one shared Drive and on the store of the call.
std::optional<Json> reachableFolder(Call &call, Drive &drive, const std::string &id)
{
    // The listing route without an id captures an empty group, so its match(1) arrives here as ""
    // and stands for the caller's own root.
    if (id.empty())
        return drive.root(call.user->id);
    auto folder = drive.folder(id);
    if (!folder || !drive.mayReach(call.user->id, id)) {
        call.refuse(rc::kStgNoSuchFolder, "no such folder");
        return std::nullopt;
    }
    return folder;
}

std::optional<Json> reachableFile(Call &call, Drive &drive, const std::string &id)
{
    auto file = drive.file(id);
    // A grant on the file itself is enough, even when the folder around it is out of reach. The
    // key is the one the sharing routes write: file f7 shared with user 10001 is "file:f7:10001".
    const bool sharedWithCaller = call.store.get("stgshares", "file:" + id + ":" + std::to_string(call.user->id)).has_value();
    // The test for a missing file has to come first, because the rest of the condition reads the
    // record. Missing and unreachable files get the same refusal, so the answer does not tell them
    // apart.
    if (!file || (!sharedWithCaller && !drive.mayReach(call.user->id, file->value("parentfolder", std::string())))) {
        call.refuse(rc::kStgNoSuchFile, "no such file");
        return std::nullopt;
    }
    return file;
}

} // namespace drive

namespace {

using drive::Drive;

std::string folderId(const Json &f) { return f.value("folderid", std::string()); }

std::string userName(Store &store, const std::string &id)
{
    // Records hold user ids as text, so the id is parsed before the lookup. Text that is no whole
    // number and a user who is unknown both give an empty name, not a refusal.
    const auto number = drive::wholeNumber(id);
    const auto user = number ? accounts::byId(store, *number) : std::nullopt;
    return user ? textOf(user->record, "username") : std::string();
}

// The grants on an item: {"userid", "username", "right", "type"} each.
Json shareList(Store &store, const std::string &type, const std::string &id, bool enterprise)
{
    Json out = Json::array();
    for (const Json &share : store.list("stgshares")) {
        if (share.value("sharetype", std::string()) != type || share.value("shareid", std::string()) != id)
            continue;
        // Type 0, or no type, is a personal grant and any other value an enterprise one. Called
        // once with false and once with true, the function puts each grant of the item in exactly
        // one of the two lists.
        if ((share.value("type", 0) != 0) != enterprise)
            continue;
        // The name is added to a copy, so it shows up in the answer without being written to the
        // grant.
        Json entry = share;
        entry["username"] = userName(store, share.value("userid", std::string()));
        out.push_back(entry);
    }
    return out;
}

void listing(Call &call, Drive &drive)
{
    const auto folder = drive::reachableFolder(call, drive, call.match(1));
    if (!folder)
        return;
    const QueryParams params = call.params();
    std::string sort = param(params, "sort").value_or("+name");
    // In a query string a plus sign decodes to a space, so "+name" can arrive as " name". One
    // leading sign or space is dropped; "-name" keeps its sign and is refused below.
    if (!sort.empty() && (sort[0] == '+' || sort[0] == ' '))
        sort.erase(0, 1);
    if (sort != "name" && sort != "size")
        return call.refuse(rc::kBadRequest, "sort by name or size");
    const auto rowcount = drive::wholeNumber(param(params, "rowcount").value_or("100"));
    // One budget for folders and files together, spent on folders first: with rowcount 100, 30
    // folders and 90 files, the answer holds 30 folders and 70 files. A rowcount that cannot be
    // parsed counts as 100, and 0 gives two empty lists.
    std::size_t left = rowcount ? static_cast<std::size_t>(*rowcount) : 100;

    std::vector<Json> folders = drive.subfolders(folderId(*folder));
    std::vector<Json> files = drive.files(folderId(*folder));
    // Records are sorted by what they hold, whatever its type: a null name
    // sorts as an empty one and a size that is no whole number as 0, and the
    // listing answers them as they are.
    const auto sizeOf = [](const Json &f) { return drive::wholeNumber(textOf(f, "filesize")).value_or(0); };
    // Folders go by name even when the request sorts by size, as that choice only affects files.
    // The stable sort keeps records with equal keys in the order the drive gave them.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const Json &a, const Json &b) { return textOf(a, "foldername") < textOf(b, "foldername"); });
    std::stable_sort(files.begin(), files.end(), [&](const Json &a, const Json &b) {
        if (sort == "size")
            return sizeOf(a) < sizeOf(b);
        return textOf(a, "filename") < textOf(b, "filename");
    });
    // The answer starts as a copy of the folder's record, so its fields stand at the top level
    // beside "result", "folders" and "files".
    Json answer = *folder;
    answer["result"] = rc::kOk;
    Json folderList = Json::array();
    Json fileList = Json::array();
    for (Json &f : folders) {
        if (left == 0)
            break;
        folderList.push_back(std::move(f));
        --left;
    }
    for (Json &f : files) {
        if (left == 0)
            break;
        // Entries go out without the content hash, as in find and recentFiles.
        f.erase("md5");
        fileList.push_back(std::move(f));
        --left;
    }
    answer["folders"] = std::move(folderList);
    answer["files"] = std::move(fileList);
    call.reply(answer);
}

bool validName(const std::string &name)
{
    // Neither separator may occur, so a name stays a single path component. The check looks at the
    // form only; whether the name is free is a separate question for nameTaken.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

void createFolder(Call &call, Drive &drive)
{
    const auto parent = drive::reachableFolder(call, drive, textOf(call.body, "folderid"));
    if (!parent)
        return;
    const std::string name = textOf(call.body, "foldername");
    if (!validName(name))
        return call.refuse(rc::kStgBadName, "a folder needs a name without \"/\"");
    const Json folder = drive.addFolder(folderId(*parent), name, call.user->id);
    // The new record goes out in the data list, and its id is repeated at the top level of the
    // answer.
    Json answer = envelope(rc::kOk, Json::array({folder}));
    answer["folderid"] = folder["folderid"];
    call.reply(answer);
}

void renameFolder(Call &call, Drive &drive)
{
    auto folder = drive::reachableFolder(call, drive, call.match(1));
    if (!folder)
        return;
    const std::string name = textOf(call.body, "name");
    if (!validName(name))
        return call.refuse(rc::kStgBadName, "a folder needs a name without \"/\"");
    // The root is the folder whose parent is null. This must be tested before the next line, where
    // get<std::string>() would throw on null.
    if ((*folder)["parentfolderid"].is_null())
        return call.refuse(rc::kBadRequest, "the root keeps its name");
    const std::string parent = (*folder)["parentfolderid"].get<std::string>();
    // The folder's own id goes along, since a folder is no rival to itself for a name.
    if (drive.nameTaken(parent, name, folderId(*folder)))
        return call.refuse(rc::kStgNameTaken, "the folder holds that name");
    (*folder)["foldername"] = name;
    (*folder)["modifytime"] = drive::nowSeconds();
    drive.saveFolder(*folder);
    call.ok(Json::array({*folder}));
}

// The name an item gets in `parent` under the force rule, or nothing (refused).
std::optional<std::string> placedName(Call &call, Drive &drive, const std::string &parent, const std::string &name,
                                      const std::string &self, bool force)
{
    // A free name is used unchanged whatever `force` says. The rule only matters on a clash:
    // without force the call is refused here, so the caller must not reply again; with force
    // freeName supplies another name.
    if (!drive.nameTaken(parent, name, self))
        return name;
    if (!force) {
        call.refuse(rc::kStgNameTaken, "the destination holds that name");
        return std::nullopt;
    }
    return drive.freeName(parent, name);
}

void moveFolder(Call &call, Drive &drive)
{
    auto folder = drive::reachableFolder(call, drive, call.match(1));
    if (!folder)
        return;
    // Like the rename, this must precede any use of the parent as a string. A root with a parent
    // would also no longer end the walks up the tree, which stop at null.
    if ((*folder)["parentfolderid"].is_null())
        return call.refuse(rc::kBadRequest, "the root stays where it is");
    const auto target = drive::reachableFolder(call, drive, textOf(call.body, "newparentid"));
    if (!target)
        return;
    // Moving A into its own child B would make each the parent of the other, and a walk up from
    // either would not reach the root.
    if (drive.isWithin(folderId(*target), folderId(*folder)))
        return call.refuse(rc::kStgIntoItself, "a folder cannot go into itself or below it");
    const bool force = call.body.value("force", false);
    const auto name = placedName(call, drive, folderId(*target), (*folder)["foldername"].get<std::string>(), folderId(*folder), force);
    if (!name)
        return;
    (*folder)["foldername"] = *name;
    (*folder)["parentfolderid"] = folderId(*target);
    // Only this one record is saved. Subfolders and files name their parent by id, so they come
    // along without being touched.
    drive.saveFolder(*folder);
    call.ok(Json::array({*folder}));
}

// Moves or copies one file into `target`; false when refused.
bool placeFile(Call &call, Drive &drive, Json file, const Json &target, bool copy, bool force, Json &placed)
{
    const std::string targetId = folderId(target);
    // A copy passes no id of its own: the original stays in place and counts as a rival for the
    // name. A move passes the file's id, so a file moved to the folder it is already in does not
    // clash with itself.
    const std::string self = copy ? std::string() : file.value("fileid", std::string());
    const auto name = placedName(call, drive, targetId, file.value("filename", std::string()), self, force);
    if (!name)
        return false;
    if (copy) {
        const std::int64_t pages = file.value("pages", 1);
        // The copy gets a new record that belongs to the caller and refers to the same content by
        // its md5; no bytes are read or written here.
        placed = drive.addFile(targetId, *name, call.user->id, file.value("md5", std::string()),
                               file.value("filesize", std::int64_t(0)), int(pages));
        return true;
    }
    // A move changes the name and the parent only, so id, owner and times stay as they were.
    file["filename"] = *name;
    file["parentfolder"] = targetId;
    drive.saveFile(file);
    placed = file;
    return true;
}

void moveOrCopyFile(Call &call, Drive &drive, const std::string &fileId, const std::string &targetId, bool copy)
{
    // The file is checked before the target, so when both ids are bad the client hears about the
    // file.
    const auto file = drive::reachableFile(call, drive, fileId);
    if (!file)
        return;
    const auto target = drive::reachableFolder(call, drive, targetId);
    if (!target)
        return;
    Json placed;
    if (placeFile(call, drive, *file, *target, copy, call.body.value("force", false), placed))
        call.ok(Json::array({placed}));
}

void batchFiles(Call &call, Drive &drive, bool copy)
{
    const auto target = drive::reachableFolder(call, drive, textOf(call.body, "folderid"));
    if (!target)
        return;
    if (!call.body.contains("filelist") || !call.body["filelist"].is_array())
        return call.refuse(rc::kBadRequest, "filelist must be a list");
    Json placedList = Json::array();
    // Items are placed one after another, so an id listed twice in a copy gives two copies, the
    // second under a free name. The first id that cannot be reached ends the batch with its
    // refusal. An empty list succeeds with an empty answer.
    for (const Json &id : call.body["filelist"]) {
        const auto file = drive::reachableFile(call, drive, valueText(id));
        if (!file)
            return;
        Json placed;
        // A batch keeps both where names meet.
        if (!placeFile(call, drive, *file, *target, copy, true, placed))
            return;
        placedList.push_back(placed);
    }
    call.ok(placedList);
}

void folderDetail(Call &call, Drive &drive)
{
    const auto folder = drive::reachableFolder(call, drive, textOf(call.body, "folderid"));
    if (!folder)
        return;
    std::string parentName;
    // The root has a null parent, and a parent may also be gone; in both cases the name stays
    // empty.
    if ((*folder)["parentfolderid"].is_string())
        if (const auto parent = drive.folder((*folder)["parentfolderid"].get<std::string>()))
            parentName = parent->value("foldername", std::string());
    Json answer = envelope(rc::kOk);
    answer["foldername"] = (*folder)["foldername"];
    answer["parentname"] = parentName;
    answer["ownername"] = userName(call.store, folder->value("owner", std::string()));
    answer["createtime"] = (*folder)["createtime"];
    answer["modifytime"] = (*folder)["modifytime"];
    answer["share"] = shareList(call.store, "folder", folderId(*folder), false);
    answer["enterpriseshare"] = shareList(call.store, "folder", folderId(*folder), true);
    call.reply(answer);
}

void fileDetail(Call &call, Drive &drive)
{
    const auto file = drive::reachableFile(call, drive, textOf(call.body, "fileid"));
    if (!file)
        return;
    const auto parent = drive.folder(file->value("parentfolder", std::string()));
    Json answer = envelope(rc::kOk);
    // The record is const here, so [] cannot add a missing key: these five fields have to be
    // present in a file record.
    for (const char *key : {"filename", "filesize", "filetype", "createtime", "modifytime"})
        answer[key] = (*file)[key];
    answer["parentfoldername"] = parent ? parent->value("foldername", std::string()) : std::string();
    answer["ownername"] = userName(call.store, file->value("owner", std::string()));
    answer["share"] = shareList(call.store, "file", file->value("fileid", std::string()), false);
    answer["enterpriseshare"] = shareList(call.store, "file", file->value("fileid", std::string()), true);
    call.reply(answer);
}

void renameFile(Call &call, Drive &drive)
{
    auto file = drive::reachableFile(call, drive, call.match(1));
    if (!file)
        return;
    const std::string name = textOf(call.body, "newname");
    if (!validName(name))
        return call.refuse(rc::kStgBadName, "a file needs a name without \"/\"");
    if (drive.nameTaken(file->value("parentfolder", std::string()), name, file->value("fileid", std::string())))
        return call.refuse(rc::kStgNameTaken, "the folder holds that name");
    (*file)["filename"] = name;
    (*file)["filetype"] = drive::fileType(name);
    (*file)["modifytime"] = drive::nowSeconds();
    // Name and type are saved together because find also matches on the type: after a rename from
    // a.txt to a.pdf the file must turn up under "pdf".
    drive.saveFile(*file);
    call.ok(Json::array({*file}));
}

} // namespace

void registerDriveFolderRoutes(Service &service, const DrivePtr &drive)
{
    // Each handler captures the shared pointer by value, which keeps the Drive alive as long as
    // the service holds the route.
    const auto with = [drive](void (*fn)(Call &, Drive &)) { return [drive, fn](Call &call) { fn(call, *drive); }; };
    constexpr unsigned kRead = kCaller | kLocked;
    constexpr unsigned kWrite = kCaller | kBody | kTransaction;
    // The empty group gives match(1) something to return, so one handler serves both the root and
    // a folder with an id.
    service.get(R"(/stg/v1/folders/?())", route(service, kRead, with(listing)));
    service.get(R"(/stg/v1/folders/([^/]+)/?)", route(service, kRead, with(listing)));
    service.post(R"(/stg/v1/folders/?)", route(service, kWrite, with(createFolder)));
    service.put(R"(/stg/v1/foldersname/([^/]+)/?)", route(service, kWrite, with(renameFolder)));
    service.put(R"(/stg/v1/folders/([^/]+)/?)", route(service, kWrite, with(moveFolder)));
    // The two detail routes change nothing, but they take their id from the body and so need
    // kBody, which kRead lacks.
    service.post(R"(/mds/v1/folders/?)", route(service, kWrite, with(folderDetail)));
    service.post(R"(/mds/v1/files/?)", route(service, kWrite, with(fileDetail)));
    service.put(R"(/stg/v1/filesname/([^/]*)/?)", route(service, kWrite, with(renameFile)));
    service.put(R"(/stg/v1/files/([^/]+)/?)", route(service, kWrite, [drive](Call &call) {
        moveOrCopyFile(call, *drive, call.match(1), textOf(call.body, "dstfolderid"), false);
    }));
    service.post(R"(/stg/v1/filescopy/?)", route(service, kWrite, [drive](Call &call) {
        moveOrCopyFile(call, *drive, textOf(call.body, "fileid"), textOf(call.body, "folderid"), true);
    }));
    service.post(R"(/stg/v1/banchcopyfiles/?)", route(service, kWrite, [drive](Call &call) { batchFiles(call, *drive, true); }));
    service.post(R"(/stg/v1/banchmovefiles/?)", route(service, kWrite, [drive](Call &call) { batchFiles(call, *drive, false); }));
}
