// The recycle bins, stars, shares, search and recent files of the drive.

#include "drivecommon.h"
#include "driveroutes.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

#include <algorithm>

namespace {

using drive::Drive;

// Handles the recycle bins, stars, shares, search and recently opened files. A bin is no separate
// place: it is a mark on the folder or file record. Stars, grants and opening times are rows in
// "stgmarks", "stgshares" and "stgrecent", under keys whose parts are joined by colons. The bin
// handlers pass their whole list through recycleItems before they change a record.
// registerDriveSharingRoutes ties the handlers to their paths, with the plain and department bins
// sharing most of them.
std::string me(const Call &call)
{
    return std::to_string(call.user->id);
}

// The recycle entries of the body, each checked and looked up: a folder or
// file record and its kind. Refuses and gives nothing when one is not the
// caller's to touch.
struct Item {
    // Has to agree with the record: save, parentOf, purge and restore choose the record's keys and
    // the Drive method by it.
    bool folder = false;
    Json record;
};

std::optional<std::vector<Item>> recycleItems(Call &call, Drive &drive)
{
    if (!call.body.contains("recyclelist") || !call.body["recyclelist"].is_array()) {
        call.refuse(rc::kBadRequest, "recyclelist must be a list");
        return std::nullopt;
    }
    // Nothing is changed while this list is built, so one bad entry refuses the request before the
    // first item is touched.
    std::vector<Item> items;
    for (const Json &entry : call.body["recyclelist"]) {
        const std::string type = textOf(entry, "recycletype");
        const std::string id = textOf(entry, "recycleid");
        if (type == "folder") {
            auto folder = drive::reachableFolder(call, drive, id);
            if (!folder)
                return std::nullopt;
            // An empty folder id also ends up here, because reachableFolder turns it into the
            // caller's root.
            if ((*folder)["parentfolderid"].is_null()) {
                call.refuse(rc::kBadRequest, "the root stays");
                return std::nullopt;
            }
            items.push_back({true, *folder});
        } else if (type == "file") {
            auto file = drive::reachableFile(call, drive, id);
            if (!file)
                return std::nullopt;
            items.push_back({false, *file});
        } else {
            call.refuse(rc::kBadRequest, "recycletype is file or folder");
            return std::nullopt;
        }
    }
    return items;
}

void save(Drive &drive, const Item &item)
{
    if (item.folder)
        drive.saveFolder(item.record);
    else
        drive.saveFile(item.record);
}

std::string parentOf(const Item &item)
{
    const Json &parent = item.record[item.folder ? "parentfolderid" : "parentfolder"];
    // A null parent becomes an empty id, which standing answers with false.
    return parent.is_string() ? parent.get<std::string>() : std::string();
}

// Whether the folder exists and neither it nor a folder above it is in a bin.
bool standing(Drive &drive, std::string folderId)
{
    // The walk ends with true only at a root, the folder with a null parent. The limit of 1000
    // steps stops it if parents ever form a loop; such a chain, like an empty id, counts as not
    // standing.
    for (int depth = 0; depth < 1000 && !folderId.empty(); ++depth) {
        const auto folder = drive.folder(folderId);
        if (!folder || folder->value("recycle", 0) != 0)
            return false;
        if ((*folder)["parentfolderid"].is_null())
            return true;
        folderId = (*folder)["parentfolderid"].get<std::string>();
    }
    return false;
}

// The department root above a folder (kind 6), or nothing.
std::optional<Json> departmentAbove(Drive &drive, std::string folderId)
{
    for (int depth = 0; depth < 1000 && !folderId.empty(); ++depth) {
        const auto folder = drive.folder(folderId);
        if (!folder)
            return std::nullopt;
        // The walk begins with the folder itself, so an item lying directly in the department's
        // root finds it too. Recycle marks are not looked at here, which is why restore tests the
        // result with standing.
        if (folder->value("system", 0) == drive::kDepartment)
            return folder;
        if ((*folder)["parentfolderid"].is_null())
            return std::nullopt;
        folderId = (*folder)["parentfolderid"].get<std::string>();
    }
    return std::nullopt;
}

void recycle(Call &call, Drive &drive, int mark)
{
    const auto items = recycleItems(call, drive);
    if (!items)
        return;
    // Only the listed item is marked. What lies inside a recycled folder keeps its own mark, and
    // standing notices the folder above instead. The recycler, not the owner, decides in whose bin
    // the item appears.
    for (Item item : *items) {
        item.record["recycle"] = mark;
        item.record["recycletime"] = drive.now();
        item.record["recycler"] = me(call);
        save(drive, item);
    }
    call.ok();
}

void purge(Call &call, Drive &drive)
{
    // Items are looked up before the first removal, so a bad entry leaves all of them in place.
    const auto items = recycleItems(call, drive);
    if (!items)
        return;
    for (const Item &item : *items) {
        if (item.folder)
            drive.removeFolder(item.record.value("folderid", std::string()));
        else
            drive.removeFile(item.record.value("fileid", std::string()));
    }
    call.ok();
}

// Back to the former place; when that is gone or itself in a bin, to the
// department's root (department bin) or the caller's root.
void restore(Call &call, Drive &drive, bool department)
{
    const auto items = recycleItems(call, drive);
    if (!items)
        return;
    Json placed = Json::array();
    // Each item is saved before the next is judged, so order matters. With a recycled folder
    // listed before a recycled file inside it, the folder stands again when the file's turn comes
    // and the file stays there. The other way round, the file is moved elsewhere.
    for (Item item : *items) {
        item.record["recycle"] = 0;
        std::string parent = parentOf(item);
        if (!standing(drive, parent)) {
            // If a file's folder is in the bin, a department restore puts the file in the
            // department's root, provided that root stands. In the remaining cases it goes to the
            // caller's root, as it does for the plain bin.
            const auto dept = department ? departmentAbove(drive, parent) : std::nullopt;
            parent = dept && standing(drive, dept->value("folderid", std::string()))
                         ? dept->value("folderid", std::string())
                         : drive.root(call.user->id).value("folderid", std::string());
            const char *nameKey = item.folder ? "foldername" : "filename";
            // The new parent may already hold this name, so a relocated item takes a free one. An
            // item that returns to its old place keeps its name.
            item.record[nameKey] = drive.freeName(parent, item.record.value(nameKey, std::string()));
            item.record[item.folder ? "parentfolderid" : "parentfolder"] = parent;
        }
        save(drive, item);
        placed.push_back(item.record);
    }
    call.ok(placed);
}

void recycleBin(Call &call, Drive &drive)
{
    Json data = Json::array();
    const std::string caller = me(call);
    // The scan covers the folders of all users, and the recycler field picks out those the caller
    // put in the bin.
    for (const Json &f : drive.allFolders())
        if (f.value("recycle", 0) == 1 && textOf(f, "recycler") == caller)
            data.push_back({{"recycleid", f["folderid"]}, {"recycletype", "folder"}, {"name", f["foldername"]},
                            {"recycletime", f.value("recycletime", 0.0)}});
    for (const Json &f : drive.allFiles())
        if (f.value("recycle", 0) == 1 && textOf(f, "recycler") == caller)
            data.push_back({{"recycleid", f["fileid"]}, {"recycletype", "file"}, {"name", f["filename"]},
                            {"recycletime", f.value("recycletime", 0.0)}});
    // Sorts folders and files as one list. Where a folder and a file have the same name the folder
    // comes first, because folders were added first and the sort is stable.
    std::stable_sort(data.begin(), data.end(),
                     [](const Json &a, const Json &b) { return textOf(a, "name") < textOf(b, "name"); });
    call.ok(data);
}

// Stars: one record per caller and item.
void star(Call &call, Drive &drive, const std::string &type, const std::string &id, bool on)
{
    // One key per caller, kind and item: starring twice rewrites the same row, and unstarring
    // needs no lookup of the item.
    const std::string key = me(call) + ":" + type + ":" + id;
    if (!on) {
        call.store.remove("stgmarks", key);
        return;
    }
    // The row keeps a copy of the name as it is now. An id without a record is stored with an
    // empty name.
    std::string name;
    if (type == "folder") {
        const auto folder = drive.folder(id);
        name = folder ? folder->value("foldername", std::string()) : std::string();
    } else {
        const auto file = drive.file(id);
        name = file ? file->value("filename", std::string()) : std::string();
    }
    call.store.put("stgmarks", key, me(call), Json{{"markid", id}, {"marktype", type}, {"name", name}});
}

void favourite(Call &call, Drive &drive, bool on)
{
    const std::string type = textOf(call.body, "marktype");
    // The kind becomes part of the key, and star treats anything but "folder" as a file, so other
    // words must be stopped here.
    if (type != "file" && type != "folder")
        return call.refuse(rc::kBadRequest, "marktype is file or folder");
    star(call, drive, type, call.match(1), on);
    call.ok();
}

void batchMark(Call &call, Drive &drive, bool on)
{
    if (!call.body.contains("marklist") || !call.body["marklist"].is_array())
        return call.refuse(rc::kBadRequest, "marklist must be a list");
    for (const Json &entry : call.body["marklist"]) {
        // The field is called "type" in a batch entry but "marktype" in the single request. A bad
        // entry ends the loop at that point.
        const std::string type = textOf(entry, "type");
        if (type != "file" && type != "folder")
            return call.refuse(rc::kBadRequest, "type is file or folder");
        star(call, drive, type, textOf(entry, "markid"), on);
    }
    call.ok();
}

// Shares: one record per item and grantee, keyed "type:item:user".
void grant(Call &call, const std::string &type, const std::string &item, const Json &entry)
{
    const std::string user = textOf(entry, "userid");
    // The grantee is both the last part of the key and the owner of the row. Granting again to the
    // same user replaces the earlier right instead of adding a second row.
    call.store.put("stgshares", type + ":" + item + ":" + user, user,
                   Json{{"sharetype", type}, {"shareid", item}, {"userid", user}, {"right", entry.value("right", Json(""))},
                        {"type", entry.value("type", 0)}, {"sharer", me(call)}});
}

// Sends the refusal itself in each failing case, an unknown kind included, so callers only have to
// return.
bool reachable(Call &call, Drive &drive, const std::string &type, const std::string &id)
{
    if (type == "folder")
        return drive::reachableFolder(call, drive, id).has_value();
    if (type == "file")
        return drive::reachableFile(call, drive, id).has_value();
    call.refuse(rc::kBadRequest, "sharetype is file or folder");
    return false;
}

void share(Call &call, Drive &drive, bool replace)
{
    const std::string type = textOf(call.body, "sharetype");
    const std::string item = call.match(1);
    if (!reachable(call, drive, type, item))
        return;
    // Must come before the removal below, so that a request without a list does not wipe the
    // existing grants.
    if (!call.body.contains("sharelist") || !call.body["sharelist"].is_array())
        return call.refuse(rc::kBadRequest, "sharelist must be a list");
    // Replacing clears the item's grants first and then writes the new ones. With grants for 10002
    // and 10003 and a list of 10003 and 10004, the item ends up shared with 10003 and 10004;
    // without replacing, all three would have it.
    if (replace) {
        for (const Json &old : call.store.list("stgshares"))
            if (textOf(old, "sharetype") == type && textOf(old, "shareid") == item)
                call.store.remove("stgshares", type + ":" + item + ":" + textOf(old, "userid"));
    }
    for (const Json &entry : call.body["sharelist"])
        grant(call, type, item, entry);
    call.ok();
}

void revokeOrLeave(Call &call)
{
    const std::string type = textOf(call.body, "sharetype");
    const std::string item = call.match(1);
    if (call.body.contains("sharelist") && call.body["sharelist"].is_array()) {
        for (const Json &entry : call.body["sharelist"])
            call.store.remove("stgshares", type + ":" + item + ":" + textOf(entry, "userid"));
    } else {
        // Leaving a share someone gave the caller.
        call.store.remove("stgshares", type + ":" + item + ":" + me(call));
    }
    call.ok();
}

void sharesOfCaller(Call &call)
{
    Json data = Json::array();
    // Covers shares received and shares given. The two tests are joined, so a grant that meets
    // both is listed once.
    for (const Json &share : call.store.list("stgshares"))
        if (textOf(share, "userid") == me(call) || textOf(share, "sharer") == me(call))
            data.push_back(share);
    call.ok(data);
}

void batchShare(Call &call, Drive &drive)
{
    if (!call.body.contains("sharelist") || !call.body["sharelist"].is_array())
        return call.refuse(rc::kBadRequest, "sharelist must be a list");
    // The word serves as the kind of item and, with "list" added, as the name of the body field.
    // Either field may be absent, and files are handled before folders.
    for (const char *kind : {"file", "folder"}) {
        const std::string list = std::string(kind) + "list";
        if (!call.body.contains(list))
            continue;
        for (const Json &id : call.body[list]) {
            if (!reachable(call, drive, kind, valueText(id)))
                return;
            // Each item gets each grant: two files, one folder and three grantees make nine rows.
            for (const Json &entry : call.body["sharelist"])
                grant(call, kind, valueText(id), entry);
        }
    }
    call.ok();
}

void batchLeave(Call &call)
{
    if (!call.body.contains("sharelist") || !call.body["sharelist"].is_array())
        return call.refuse(rc::kBadRequest, "sharelist must be a list");
    // The key ends with the caller's id, so leaving touches only grants made to the caller.
    for (const Json &entry : call.body["sharelist"])
        call.store.remove("stgshares", textOf(entry, "sharetype") + ":" + textOf(entry, "shareid") + ":" + me(call));
    call.ok();
}

void find(Call &call, Drive &drive)
{
    // Empty on the route without a type, which searches both kinds. Otherwise it is "folder",
    // "file" or a file type such as "pdf", which matches files only.
    const std::string type = call.match(1);
    // An empty text is found in any string, so without findname the search returns everything of
    // the chosen type.
    const std::string name = param(call.params(), "findname").value_or("");
    Json data = Json::array();
    for (const Json &f : drive.allFolders()) {
        // Only the caller's own items outside the bin are found. Roots are left out by their null
        // parent. Names match on any part, with upper and lower case kept apart.
        if (type.empty() || type == "folder")
            if (textOf(f, "owner") == me(call) && f.value("recycle", 0) == 0 && !f["parentfolderid"].is_null()
                && textOf(f, "foldername").find(name) != std::string::npos)
                data.push_back(f);
    }
    // Taken by value because the hash is erased from the copy before it goes out.
    for (Json f : drive.allFiles()) {
        if (type.empty() || type == "file" || type == textOf(f, "filetype"))
            if (textOf(f, "owner") == me(call) && f.value("recycle", 0) == 0
                && textOf(f, "filename").find(name) != std::string::npos) {
                f.erase("md5");
                data.push_back(f);
            }
    }
    call.ok(data);
}

void markRecent(Call &call, Drive &drive)
{
    const auto file = drive::reachableFile(call, drive, call.match(1));
    if (!file)
        return;
    // One row per caller and file, so opening a file again moves its time forward instead of
    // adding an entry.
    call.store.put("stgrecent", me(call) + ":" + call.match(1), me(call),
                   Json{{"fileid", call.match(1)}, {"opentime", drive.now()}});
    call.ok();
}

void recentFiles(Call &call, Drive &drive)
{
    std::vector<Json> seen = call.store.listByOwner("stgrecent", me(call));
    // Later times go first, so the list starts with the file opened last.
    std::stable_sort(seen.begin(), seen.end(), [](const Json &a, const Json &b) {
        return a.value("opentime", 0.0) > b.value("opentime", 0.0);
    });
    Json data = Json::array();
    for (const Json &entry : seen) {
        // Rows of removed or recycled files are passed over but not deleted, so a restored file
        // shows up again with its old opening time.
        if (auto file = drive.file(textOf(entry, "fileid")); file && file->value("recycle", 0) == 0) {
            file->erase("md5");
            (*file)["opentime"] = entry["opentime"];
            data.push_back(*file);
        }
    }
    call.ok(data);
}

} // namespace

void registerDriveSharingRoutes(Service &service, const DrivePtr &drive)
{
    constexpr unsigned kRead = kCaller | kLocked;
    constexpr unsigned kWrite = kCaller | kBody | kTransaction;
    Drive *d = drive.get();
    const DrivePtr keep = drive;
    // The wrapper holds the shared pointer beside the raw one, so the Drive that `d` points to
    // outlives this function. It accepts any callable, which lets the lambdas below fix the extra
    // arguments.
    const auto on = [keep, d](auto fn) { return [keep, d, fn](Call &call) { fn(call, *d); }; };

    service.post(R"(/stg/v1/recycles/?)", route(service, kWrite, on([](Call &c, Drive &dr) { recycle(c, dr, 1); })));
    service.del(R"(/stg/v1/recycles/?)", route(service, kWrite, on(purge)));
    service.put(R"(/stg/v1/recycles/?)", route(service, kWrite, on([](Call &c, Drive &dr) { restore(c, dr, false); })));
    service.get(R"(/stg/v1/recycles/?)", route(service, kRead, on(recycleBin)));
    service.post(R"(/stg/v1/departmentrecycle/?)", route(service, kWrite, on([](Call &c, Drive &dr) { recycle(c, dr, 1); })));
    service.del(R"(/stg/v1/departmentrecycle/?)", route(service, kWrite, on(purge)));
    // The department bin shares marking and purging with the plain one; the flag here only changes
    // where homeless items go.
    service.put(R"(/stg/v1/departmentrecycle/?)", route(service, kWrite, on([](Call &c, Drive &dr) { restore(c, dr, true); })));

    service.post(R"(/stg/v1/favourites/([^/]+))", route(service, kWrite, on([](Call &c, Drive &dr) { favourite(c, dr, true); })));
    service.del(R"(/stg/v1/favourites/([^/]+)/?)", route(service, kWrite, on([](Call &c, Drive &dr) { favourite(c, dr, false); })));
    service.get(R"(/stg/v1/favourites/?)", route(service, kRead, [](Call &c) {
        c.ok(Json(c.store.listByOwner("stgmarks", std::to_string(c.user->id))));
    }));
    service.post(R"(/stg/v1/batchmark/?)", route(service, kWrite, on([](Call &c, Drive &dr) { batchMark(c, dr, true); })));
    service.del(R"(/stg/v1/batchmark/?)", route(service, kWrite, on([](Call &c, Drive &dr) { batchMark(c, dr, false); })));

    service.post(R"(/stg/v1/shares/([^/]+))", route(service, kWrite, on([](Call &c, Drive &dr) { share(c, dr, false); })));
    service.put(R"(/stg/v1/shares/([^/]+))", route(service, kWrite, on([](Call &c, Drive &dr) { share(c, dr, true); })));
    service.del(R"(/stg/v1/shares/([^/]+))", route(service, kWrite, revokeOrLeave));
    service.get(R"(/stg/v1/shares/?)", route(service, kRead, sharesOfCaller));
    service.post(R"(/stg/v1/batchshare/?)", route(service, kWrite, on(batchShare)));
    service.del(R"(/stg/v1/batchshare/?)", route(service, kWrite, batchLeave));

    // The empty group makes match(1) an empty type, so both search routes can use one handler.
    service.get(R"(/stg/v1/find/?())", route(service, kRead, on(find)));
    service.get(R"(/stg/v1/find/([^/?]+)/?)", route(service, kRead, on(find)));
    // Writes a row but takes all it needs from the path, so it asks for a transaction and no body.
    service.post(R"(/stg/v1/recentfile/([^/]+))", route(service, kCaller | kTransaction, on(markRecent)));
    service.get(R"(/stg/v1/recentfile/?)", route(service, kRead, on(recentFiles)));
}
