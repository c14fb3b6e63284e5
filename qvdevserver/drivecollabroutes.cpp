// Working together on files: comments and replies, drawings, whiteboards,
// files carried into meetings and chats, enterprise certification pictures,
// and face-to-face transfers by code.

#include "digest.h"
#include "drivecommon.h"
#include "driveroutes.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

#include <algorithm>

namespace {

using drive::Drive;

constexpr std::size_t kMaxContentChars = 256;
// Counted from the activation of a code, not from its issue. usableCode compares with <=, so
// exactly 600 seconds still passes.
constexpr double kCodeWindowSeconds = 600;

// Records hold user ids as text, so ownership checks compare this string with the stored one. It
// dereferences call.user, which is why the routes using it are registered with kCaller.
std::string me(const Call &call)
{
    return std::to_string(call.user->id);
}

// Characters, not bytes: UTF-8 continuation bytes are not counted.
std::size_t characters(const std::string &text)
{
    // A continuation byte has the form 10xxxxxx, so masking it with 0xC0 leaves 0x80. "é" is 0xC3
    // 0xA9: the first byte counts, the second does not, which gives 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Answers the refusal itself, so a handler just returns on false. Because characters are counted,
// 256 three-byte characters (768 bytes) still pass.
bool contentAccepted(Call &call, const std::string &content)
{
    if (content.empty() || characters(content) > kMaxContentChars) {
        call.refuse(rc::kStgContentLength, "content must be 1 to 256 characters");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- comments

void addComment(Call &call, Drive &drive)
{
    // A failed lookup is left without an answer here: the handler relies on reachableFile to have
    // refused the call. The other handlers treat reachableFolder the same way.
    const std::string fileId = textOf(call.body, "fileid");
    if (!drive::reachableFile(call, drive, fileId))
        return;
    const std::string content = textOf(call.body, "content");
    if (!contentAccepted(call, content))
        return;
    const std::string id = "c" + std::to_string(call.store.nextId("stgcomment", 1));
    const Json comment = {{"id", id}, {"fileid", fileId}, {"pagenum", call.body.value("pagenum", 0)},
                          {"content", content}, {"creater", me(call)}, {"createtime", drive.now()}};
    // The third argument is the owner that listByOwner searches by. Comments are filed under their
    // file, not their writer, and listComments depends on that.
    call.store.put("stgcomments", id, fileId, comment);
    call.ok(Json::array({comment}));
}

// Loads the comment named in the path for a change or removal. It must exist, belong to the file
// in the `fileid` query parameter and be written by the caller, checked in that order. A comment
// of another file gets the same answer as a missing one.
std::optional<Json> ownComment(Call &call)
{
    auto comment = call.store.get("stgcomments", call.match(1));
    const std::string fileId = param(call.params(), "fileid").value_or("");
    if (!comment || textOf(*comment, "fileid") != fileId) {
        call.refuse(rc::kNotFound, "no such comment");
        return std::nullopt;
    }
    if (textOf(*comment, "creater") != me(call)) {
        call.refuse(rc::kBadRequest, "only its writer changes a comment");
        return std::nullopt;
    }
    return comment;
}

void changeComment(Call &call, Drive &)
{
    auto comment = ownComment(call);
    if (!comment)
        return;
    // Checked before the record is altered or stored, so a refused text leaves the comment as it
    // was.
    const std::string content = textOf(call.body, "content");
    if (!contentAccepted(call, content))
        return;
    (*comment)["content"] = content;
    // Stores the whole record again under the same id and file, so the page number, writer and
    // creation time stay as they were and the comment remains in its file's list.
    call.store.put("stgcomments", call.match(1), textOf(*comment, "fileid"), *comment);
    call.ok(Json::array({*comment}));
}

void removeComment(Call &call, Drive &)
{
    if (!ownComment(call))
        return;
    call.store.remove("stgcomments", call.match(1));
    call.ok();
}

void listComments(Call &call, Drive &drive)
{
    const std::string fileId = param(call.params(), "fileid").value_or("");
    if (!drive::reachableFile(call, drive, fileId))
        return;
    call.ok(Json(call.store.listByOwner("stgcomments", fileId)));
}

// ---------------------------------------------------------------- replies

std::optional<std::string> replyScope(Call &call, Drive &drive)
{
    // Access to replies is settled through the file: it must be reachable for the caller, and the
    // comment must belong to it. Without the second check, a reachable `fileid` could be paired
    // with a comment on some other file.
    const QueryParams params = call.params();
    const std::string fileId = param(params, "fileid").value_or("");
    const std::string commentId = param(params, "commentid").value_or("");
    if (!drive::reachableFile(call, drive, fileId))
        return std::nullopt;
    const auto comment = call.store.get("stgcomments", commentId);
    if (!comment || textOf(*comment, "fileid") != fileId) {
        call.refuse(rc::kNotFound, "no such comment");
        return std::nullopt;
    }
    return commentId;
}

void addReply(Call &call, Drive &drive)
{
    const auto commentId = replyScope(call, drive);
    if (!commentId)
        return;
    const std::string content = textOf(call.body, "content");
    if (!contentAccepted(call, content))
        return;
    const std::string id = "r" + std::to_string(call.store.nextId("stgreply", 1));
    // `replytoid` is stored as the client sent it; it is not looked up among the replies.
    const Json reply = {{"id", id}, {"commentid", *commentId}, {"content", content}, {"creater", me(call)},
                        {"createtime", drive.now()}, {"replytoid", textOf(call.body, "replytoid")}};
    // Filed under the comment, so listReplies can fetch the replies of one comment by owner.
    call.store.put("stgreplys", id, *commentId, reply);
    call.ok(Json::array({reply}));
}

// Runs replyScope first, so changes and removals need both `fileid` and `commentid` in the query
// besides the reply's id in the path. A missing reply, one under another comment and one by
// another writer get the same kNotFound, whereas ownComment answers a wrong writer with
// kBadRequest.
std::optional<Json> ownReply(Call &call, Drive &drive)
{
    const auto commentId = replyScope(call, drive);
    if (!commentId)
        return std::nullopt;
    auto reply = call.store.get("stgreplys", call.match(1));
    if (!reply || textOf(*reply, "commentid") != *commentId || textOf(*reply, "creater") != me(call)) {
        call.refuse(rc::kNotFound, "no such reply of the caller");
        return std::nullopt;
    }
    return reply;
}

void changeReply(Call &call, Drive &drive)
{
    auto reply = ownReply(call, drive);
    if (!reply)
        return;
    const std::string content = textOf(call.body, "content");
    if (!contentAccepted(call, content))
        return;
    (*reply)["content"] = content;
    // The comment id is passed as owner again; another value here would take the reply out of its
    // comment's list.
    call.store.put("stgreplys", call.match(1), textOf(*reply, "commentid"), *reply);
    call.ok(Json::array({*reply}));
}

void removeReply(Call &call, Drive &drive)
{
    if (!ownReply(call, drive))
        return;
    call.store.remove("stgreplys", call.match(1));
    call.ok();
}

void listReplies(Call &call, Drive &drive)
{
    // An empty result needs no else branch, because replyScope has already refused the call by
    // then.
    if (const auto commentId = replyScope(call, drive))
        call.ok(Json(call.store.listByOwner("stgreplys", *commentId)));
}

// ---------------------------------------------------------------- drawings

enum class SvgChange { Add, Replace, Remove };

// Keeps one record per file, meeting and page, holding the full list of drawings. The three kinds
// of change share the loading, storing and answering and differ only in how they treat that list.
// The answer is the whole record after the change, not just the items sent.
void drawings(Call &call, Drive &drive, SvgChange change)
{
    const std::string fileId = textOf(call.body, "fileid");
    if (!drive::reachableFile(call, drive, fileId))
        return;
    // contains is asked first so that operator[] does not meet a missing key. It is also false for
    // a body that is not an object.
    if (!call.body.contains("data") || !call.body["data"].is_array())
        return call.refuse(rc::kBadRequest, "data must be a list");
    const std::string page = textOf(call.body, "page");
    // File "f1", meeting "m2" and page "3" give the key "f1:m2:3", so the same page drawn on in
    // two meetings has two records.
    const std::string key = fileId + ":" + textOf(call.body, "meetingid") + ":" + page;
    // A page without a record starts from an empty list. As the record is stored whatever the
    // change, even a Remove on such a page leaves an empty record behind.
    Json record = call.store.get("stgsvgs", key).value_or(
        Json{{"fileid", fileId}, {"meetingid", textOf(call.body, "meetingid")}, {"page", page}, {"data", Json::array()}});
    // A reference into record, so the changes below are part of what is stored and answered.
    Json &items = record["data"];
    const Json &given = call.body["data"];
    if (change == SvgChange::Replace) {
        items = given;
    } else {
        // Add appends without looking for duplicates. Remove compares whole JSON values, so an
        // item goes only when sent exactly as stored, and equal copies go together: [a, b, a]
        // without [a] leaves [b]. An item that is not in the list changes nothing.
        for (const Json &item : given) {
            if (change == SvgChange::Add)
                items.push_back(item);
            else
                items.erase(std::remove(items.begin(), items.end(), item), items.end());
        }
    }
    // Owned by the file alone, so one listByOwner call finds the drawings of all its meetings and
    // pages.
    call.store.put("stgsvgs", key, fileId, record);
    call.ok(Json::array({record}));
}

// ---------------------------------------------------------------- whiteboards

void newWhiteboard(Call &call, Drive &drive)
{
    const auto folder = drive::reachableFolder(call, drive, textOf(call.body, "folderid"));
    if (!folder)
        return;
    // A new board is an ordinary file entry with no bytes. Storing the empty string yields the md5
    // that addFile needs; the size is 0 and the page count 1.
    const std::string md5 = drive.putContent(std::string());
    Json board = drive.addFile(folder->value("folderid", std::string()), "白板.wb", call.user->id, md5, 0, 1);
    call.ok(Json::array({board}));
}

// Only the page count goes down; the request's choice of page is not read. A board with 3 pages is
// saved with 2, while one with a single page reaches 0 and is removed as a file. An entry without
// `pages` counts as having one.
void removeWhiteboardPage(Call &call, Drive &drive)
{
    auto board = drive::reachableFile(call, drive, textOf(call.body, "fileid"));
    if (!board)
        return;
    const std::int64_t pages = board->value("pages", std::int64_t(1)) - 1;
    if (pages <= 0) {
        drive.removeFile(board->value("fileid", std::string()));
    } else {
        (*board)["pages"] = pages;
        drive.saveFile(*board);
    }
    call.ok();
}

void whiteboards(Call &call, Drive &drive)
{
    const auto folder = drive::reachableFolder(call, drive, call.match(1));
    if (!folder)
        return;
    Json data = Json::array();
    // Each entry is taken by value, so erasing the md5 keeps it out of the answer without altering
    // the entry the drive returned.
    for (Json f : drive.files(folder->value("folderid", std::string())))
        if (textOf(f, "filetype") == "wb") {
            f.erase("md5");
            data.push_back(f);
        }
    call.ok(data);
}

// Drive files copied into a folder (a meeting's), names numbered where they meet.
void copyIntoFolder(Call &call, Drive &drive, const std::string &folderId, const Json &ids)
{
    const auto folder = drive::reachableFolder(call, drive, folderId);
    if (!folder)
        return;
    // A request without `fileids` arrives here as null, the default given in the route, and is
    // refused as well.
    if (!ids.is_array())
        return call.refuse(rc::kBadRequest, "fileids must be a list");
    Json placed = Json::array();
    for (const Json &id : ids) {
        const auto file = drive::reachableFile(call, drive, valueText(id));
        if (!file)
            return;
        // The new entry takes the source's md5, size and page count, so the content itself is
        // neither read nor stored again here. The caller becomes the user of the copy, whoever the
        // source belongs to.
        placed.push_back(drive.addFile(folder->value("folderid", std::string()), textOf(*file, "filename"),
                                       call.user->id, textOf(*file, "md5"), file->value("filesize", std::int64_t(0)),
                                       int(file->value("pages", 1))));
    }
    call.ok(placed);
}

// ---------------------------------------------------------------- chat files

Json storeChatFile(Call &call, Drive &drive, const std::string &group, const std::string &name,
                   const std::string &md5, std::int64_t size, int pages)
{
    // Chat files have their own counter, prefix and table, apart from the drive's entries. That is
    // why chatToDrive looks them up in the store and not with reachableFile.
    const std::string id = "im" + std::to_string(call.store.nextId("stgimfile", 1000));
    const Json record = {{"fileid", id}, {"groupid", group}, {"filename", name}, {"filetype", drive::fileType(name)},
                         {"filesize", size}, {"md5", md5}, {"pages", pages}, {"owner", me(call)},
                         {"createtime", drive.now()}};
    // Filed under the chat group; the uploading user is kept inside the record as `owner`.
    call.store.put("stgimfiles", id, group, record);
    return record;
}

void chatUpload(Call &call, Drive &drive)
{
    const std::string group = param(call.params(), "groupid").value_or("");
    if (group.empty())
        return call.refuse(rc::kBadRequest, "a chat file needs its groupid");
    // The last argument makes the file part compulsory. Once this returns a value, size and md5
    // have been checked against the content; otherwise the refusal is already on call.res.
    const auto upload = drive::readWholeUpload(call.req, call.res, true);
    if (!upload)
        return;
    const std::string md5 = drive.putContent(upload->content);
    const Json file = storeChatFile(call, drive, group, upload->name, md5, std::int64_t(upload->content.size()), 1);
    Json answer = envelope(rc::kOk, Json::array({file}));
    // The id stands at the top level of the answer in addition to the record in the list.
    answer["fileid"] = file["fileid"];
    call.reply(answer);
}

void chatBatchUpload(Call &call, Drive &drive)
{
    const std::string group = drive::formField(call.req, "groupid");
    // The repeated fields and the file parts are matched by position: the second name, md5 and
    // size describe the second part.
    const auto names = drive::formFields(call.req, "name");
    const auto digests = drive::formFields(call.req, "md5");
    const auto sizes = drive::formFields(call.req, "size");
    // Pointers spare a copy of each part's content. They point into call.req and are valid only
    // while its parts stay unchanged.
    std::vector<const std::string *> parts;
    const auto range = call.req.files.equal_range("files");
    for (auto it = range.first; it != range.second; ++it)
        parts.push_back(&it->second.content);
    // Equal counts make the indexing below valid. A group with no parts and no fields passes too
    // and gives an empty list.
    if (group.empty() || names.size() != parts.size() || digests.size() != parts.size() || sizes.size() != parts.size())
        return call.refuse(rc::kBadRequest, "groupid once and name, md5, size per file part");
    Json data = Json::array();
    // Every part is checked before the first one is stored, so a mismatch in the third leaves
    // nothing of the first two behind. The messages count from 1.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto size = drive::wholeNumber(sizes[i]);
        // wholeNumber gives no negative values, so the cast cannot turn one into a huge size.
        if (!size || std::size_t(*size) != parts[i]->size())
            return call.refuse(rc::kStgSizeMismatch, "size " + std::to_string(i + 1) + " does not match its part");
        // The comparison is exact, so an md5 sent in lower-case letters is refused.
        if (digests[i] != digest::md5HexUpper(*parts[i]))
            return call.refuse(rc::kStgDigestMismatch, "md5 " + std::to_string(i + 1) + " does not match its part");
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string md5 = drive.putContent(*parts[i]);
        const Json file = storeChatFile(call, drive, group, names[i], md5, std::int64_t(parts[i]->size()), 1);
        data.push_back({{"md5", md5}, {"fileid", file["fileid"]}});
    }
    call.ok(data);
}

void chatFile(Call &call, Drive &)
{
    auto file = call.store.get("stgimfiles", call.match(1));
    if (!file)
        return call.refuse(rc::kStgNoSuchFile, "no such chat file");
    // Without `field`, or with a value other than "list", the answer is the file's record.
    if (param(call.params(), "field").value_or("info") == "list") {
        Json answer = envelope(rc::kOk);
        answer["pagelist"] = Json::array({{{"pagenum", 1}, {"middleurl", call.match(1)}, {"srcurl", call.match(1)}}});
        return call.reply(answer);
    }
    // Removed from the loaded copy only; the stored record keeps its md5, which chatToDrive needs.
    file->erase("md5");
    call.ok(Json::array({*file}));
}

void removeChatFile(Call &call, Drive &)
{
    const auto file = call.store.get("stgimfiles", call.match(1));
    // The id alone is not enough: the group in the query must be the one the file is filed under.
    if (!file || textOf(*file, "groupid") != param(call.params(), "groupid").value_or(""))
        return call.refuse(rc::kStgNoSuchFile, "no such chat file in that group");
    // Only the record goes. The content is left alone, since driveToChat and chatToDrive let
    // several records carry the same md5.
    call.store.remove("stgimfiles", call.match(1));
    call.ok();
}

void driveToChat(Call &call, Drive &drive)
{
    const std::string group = textOf(call.body, "group");
    if (group.empty() || !call.body.contains("fileids") || !call.body["fileids"].is_array())
        return call.refuse(rc::kBadRequest, "group and fileids are needed");
    Json data = Json::array();
    for (const Json &id : call.body["fileids"]) {
        const auto file = drive::reachableFile(call, drive, valueText(id));
        if (!file)
            return;
        // The chat record takes over md5, size and page count, so it refers to the content the
        // drive already holds and nothing is uploaded again.
        data.push_back(storeChatFile(call, drive, group, textOf(*file, "filename"), textOf(*file, "md5"),
                                     file->value("filesize", std::int64_t(0)), int(file->value("pages", 1))));
    }
    call.ok(data);
}

void chatToDrive(Call &call, Drive &drive)
{
    const auto folder = drive::reachableFolder(call, drive, textOf(call.body, "folderid"));
    if (!folder)
        return;
    if (!call.body.contains("fileids") || !call.body["fileids"].is_array())
        return call.refuse(rc::kBadRequest, "fileids must be a list");
    Json placed = Json::array();
    for (const Json &id : call.body["fileids"]) {
        // The counterpart of driveToChat: the source is a chat record, and the result is a drive
        // entry in the chosen folder with the same md5.
        const auto file = call.store.get("stgimfiles", valueText(id));
        if (!file)
            return call.refuse(rc::kStgNoSuchFile, "no such chat file");
        placed.push_back(drive.addFile(folder->value("folderid", std::string()), textOf(*file, "filename"),
                                       call.user->id, textOf(*file, "md5"), file->value("filesize", std::int64_t(0)),
                                       int(file->value("pages", 1))));
    }
    call.ok(placed);
}

// ---------------------------------------------------------------- enterprise pictures

void enterprisePicture(Call &call, Drive &drive)
{
    const auto upload = drive::readWholeUpload(call.req, call.res, true);
    if (!upload)
        return;
    const std::string type = param(call.params(), "type").value_or("0");
    // The length is tested first, so type[0] exists and "10" is refused rather than read as 1. A
    // missing type has become "0" by now.
    if (type.size() != 1 || type[0] < '0' || type[0] > '4')
        return call.refuse(rc::kBadRequest, "type is 0 to 4");
    const std::string md5 = drive.putContent(upload->content);
    const Json record = {{"enterpriseid", call.match(1)}, {"type", type}, {"filename", upload->name},
                         {"md5", md5}, {"filesize", upload->content.size()}, {"createtime", drive.now()}};
    // Enterprise "e7" with type "2" has the key "e7:2". There is one record per enterprise and
    // type, so a later upload of the same type replaces the earlier one.
    call.store.put("stgconfirm", call.match(1) + ":" + type, call.match(1), record);
    call.ok(Json::array({record}));
}

void enterprisePictureRecord(Call &call, Drive &)
{
    const std::string type = param(call.params(), "type").value_or("0");
    const auto record = call.store.get("stgconfirm", call.match(1) + ":" + type);
    // Having no picture yet is not an error: the answer is an empty list.
    call.ok(record ? Json::array({*record}) : Json::array());
}

// ---------------------------------------------------------------- face-to-face codes

std::string newCode(Store &store)
{
    // Must hold exactly 32 characters to fit the remainders 0 to 31 below; a remainder of 12 picks
    // 'N'. I, O, 0 and 1, which are easily mistaken for one another, are left out.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        std::uint64_t n = static_cast<std::uint64_t>(store.nextId("stgidentcode", 1)) * 2654435761u + 97531;
        std::string code;
        for (int i = 0; i < 6; ++i) {
            code += alphabet[n % 32];
            n /= 32;
        }
        // A code that is already stored sends the loop on to the next counter value, so an
        // existing record is not overwritten by issueCode.
        if (!store.get("stgidentcodes", code))
            return code;
    }
}

void issueCode(Call &call, Drive &)
{
    const std::string code = newCode(call.store);
    // A code starts inactive and without files. The order of calls is issueCode, then
    // transferUpload once per file, then activateCode; only after that do queryCode and
    // transferDownload accept it.
    call.store.put("stgidentcodes", code, me(call),
                   Json{{"code", code}, {"owner", me(call)}, {"active", false}, {"activetime", 0},
                        {"files", Json::array()}, {"queriers", Json::array()}});
    Json answer = envelope(rc::kOk, Json::array({{{"code", code}}}));
    answer["code"] = code;
    call.reply(answer);
}

void activateCode(Call &call, Drive &drive)
{
    auto code = call.store.get("stgidentcodes", textOf(call.body, "code"));
    // An unknown code and someone else's code get the same answer.
    if (!code || textOf(*code, "owner") != me(call))
        return call.refuse(rc::kStgCodeInvalid, "no such code of the caller");
    (*code)["active"] = true;
    (*code)["activetime"] = drive.now();
    // Activating an active code again stores a new `activetime` and so starts the window afresh.
    // Files and earlier queriers are kept.
    call.store.put("stgidentcodes", textOf(*code, "code"), me(call), *code);
    call.ok();
}

// The code's record when the caller may use it now; remembers the caller as
// one who queried it within the window.
std::optional<Json> usableCode(Call &call, Drive &drive, const std::string &text, bool remember)
{
    auto code = call.store.get("stgidentcodes", text);
    // An unknown code, an inactive one and one whose window has passed give the same refusal.
    if (!code || !code->value("active", false)) {
        call.refuse(rc::kStgCodeInvalid, "the code is not valid");
        return std::nullopt;
    }
    // A reference into the record, so the push_back below is part of what put stores.
    Json &queriers = (*code)["queriers"];
    // Whoever queried in time keeps access after the window. With activation at second 1000, a
    // newcomer is accepted up to 1600 and refused at 1601, while a caller who queried at 1500 is
    // still accepted at 5000.
    const bool queriedBefore = std::find(queriers.begin(), queriers.end(), Json(me(call))) != queriers.end();
    const bool inWindow = drive.now() - code->value("activetime", 0.0) <= kCodeWindowSeconds;
    if (!inWindow && !queriedBefore) {
        call.refuse(rc::kStgCodeInvalid, "the code is not valid");
        return std::nullopt;
    }
    // Only queryCode asks to be remembered. A download passes false and writes nothing, in keeping
    // with its kRead route, which has no transaction. The second test keeps a caller from being
    // listed twice.
    if (remember && !queriedBefore) {
        queriers.push_back(me(call));
        call.store.put("stgidentcodes", text, textOf(*code, "owner"), *code);
    }
    return code;
}

void queryCode(Call &call, Drive &drive)
{
    const auto code = usableCode(call, drive, param(call.params(), "code").value_or(""), true);
    if (!code)
        return;
    // A copy of the list, so the md5 values vanish from the answer only; transferDownload still
    // finds them in the stored record.
    Json files = (*code)["files"];
    for (Json &f : files)
        f.erase("md5");
    call.ok(files);
}

void transferUpload(Call &call, Drive &drive)
{
    const auto upload = drive::readWholeUpload(call.req, call.res, true);
    if (!upload)
        return;
    const std::string text = drive::formField(call.req, "code");
    auto code = call.store.get("stgidentcodes", text);
    // Once a code is active its file list is closed, so those who query it see a list that no
    // longer grows.
    if (!code || textOf(*code, "owner") != me(call) || code->value("active", false))
        return call.refuse(rc::kStgCodeInvalid, "files go up under the caller's code before it is activated");
    const std::string md5 = drive.putContent(upload->content);
    const Json file = {{"fileid", "t" + std::to_string(call.store.nextId("stgtransfer", 1))},
                       {"filename", upload->name},
                       {"filesize", upload->content.size()},
                       {"md5", md5}};
    (*code)["files"].push_back(file);
    call.store.put("stgidentcodes", text, me(call), *code);
    Json answer = envelope(rc::kOk, Json::array({file}));
    answer["fileid"] = file["fileid"];
    call.reply(answer);
}

// A transferred file, streamed like a download, for whoever may use the code.
void transferDownload(Call &call, Drive &drive)
{
    const auto code = usableCode(call, drive, call.match(1), false);
    if (!code)
        return;
    // Only the files of this code are searched, so a file id that belongs to another code is not
    // found even though the id itself exists.
    for (const Json &file : (*code)["files"]) {
        if (textOf(file, "fileid") == call.match(2)) {
            const std::string md5 = textOf(file, "md5");
            return drive::streamContent(call.res, drive.contentPath(md5), drive.contentSize(md5));
        }
    }
    call.refuse(rc::kNotFound, "no such file under that code", 404);
}

} // namespace

// Ties each path and verb to its handler. The flags given to route must fit what the handler uses:
// the ones reading call.body need kBody, and the ones storing records are registered with
// kTransaction.
void registerDriveCollabRoutes(Service &service, const DrivePtr &drive)
{
    constexpr unsigned kRead = kCaller | kLocked;
    constexpr unsigned kWrite = kCaller | kBody | kTransaction;
    // No kBody here: the form handlers read multipart fields and parts from call.req, not from
    // call.body.
    constexpr unsigned kForm = kCaller | kTransaction;
    Drive *d = drive.get();
    const DrivePtr keep = drive;
    // Turns a handler taking Call and Drive into one taking only Call. Each lambda carries a copy
    // of the DrivePtr beside the raw pointer, because d is only good as long as the object behind
    // it is kept.
    const auto on = [keep, d](auto fn) { return [keep, d, fn](Call &call) { fn(call, *d); }; };

    service.post(R"(/stg/v1/comments/?)", route(service, kWrite, on(addComment)));
    // The bracketed group is what the handler reads as call.match(1). It accepts anything but a
    // slash, and the final slash of the path is optional.
    service.put(R"(/stg/v1/comments/([^/]+)/?)", route(service, kWrite, on(changeComment)));
    service.del(R"(/stg/v1/comments/([^/]+)/?)", route(service, kCaller | kTransaction, on(removeComment)));
    service.get(R"(/stg/v1/comments/?)", route(service, kRead, on(listComments)));
    service.post(R"(/stg/v1/replys/?)", route(service, kWrite, on(addReply)));
    service.put(R"(/stg/v1/replys/([^/]+)/?)", route(service, kWrite, on(changeReply)));
    service.del(R"(/stg/v1/replys/([^/]+)/?)", route(service, kCaller | kTransaction, on(removeReply)));
    service.get(R"(/stg/v1/replys/?)", route(service, kRead, on(listReplies)));

    // The lambdas fix the kind of change, since `on` passes a handler nothing but Call and Drive.
    service.post(R"(/stg/v1/svgs/?)", route(service, kWrite, on([](Call &c, Drive &dr) { drawings(c, dr, SvgChange::Add); })));
    service.put(R"(/stg/v1/svgs/?)", route(service, kWrite, on([](Call &c, Drive &dr) { drawings(c, dr, SvgChange::Replace); })));
    // This DELETE names its items in a body and therefore needs kWrite, unlike the removal of
    // comments and replies, which works from path and query alone.
    service.del(R"(/stg/v1/svgs/?)", route(service, kWrite, on([](Call &c, Drive &dr) { drawings(c, dr, SvgChange::Remove); })));
    service.get(R"(/stg/v1/svgs/?)", route(service, kRead, on([](Call &c, Drive &dr) {
        const std::string fileId = param(c.params(), "fileid").value_or("");
        if (drive::reachableFile(c, dr, fileId))
            c.ok(Json(c.store.listByOwner("stgsvgs", fileId)));
    })));

    service.post(R"(/stg/v1/serverwhiteboards/?)", route(service, kWrite, on(newWhiteboard)));
    service.del(R"(/stg/v1/serverwhiteboards/?)", route(service, kWrite, on(removeWhiteboardPage)));
    service.get(R"(/stg/v1/serverwhiteboards/([^/]+)/?)", route(service, kRead, on(whiteboards)));
    service.post(R"(/stg/v1/meetingfiletransfer/?)", route(service, kWrite, on([](Call &c, Drive &dr) {
        // The null default lets a missing `fileids` reach the list check in copyIntoFolder.
        copyIntoFolder(c, dr, textOf(c.body, "folderid"), c.body.value("fileids", Json()));
    })));

    service.post(R"(/zuul/stg/v1/imfiles/?)", route(service, kForm, on(chatUpload)));
    service.post(R"(/stg/v1/userbatchimfiles/?)", route(service, kForm, on(chatBatchUpload)));
    service.get(R"(/stg/v1/imfiles/([^/]+)/?)", route(service, kRead, on(chatFile)));
    service.del(R"(/stg/v1/imfiles/([^/]+)/?)", route(service, kCaller | kTransaction, on(removeChatFile)));
    service.post(R"(/stg/v1/imfiletransfer/?)", route(service, kWrite, on(driveToChat)));
    service.post(R"(/stg/v1/imfiledownload/?)", route(service, kWrite, on(chatToDrive)));

    service.post(R"(/stg/v1/enterpriseconfirm/([^/]+)/?)", route(service, kForm, on(enterprisePicture)));
    service.get(R"(/stg/v1/enterpriseconfirm/([^/]+)/?)", route(service, kRead, on(enterprisePictureRecord)));

    service.post(R"(/stg/v1/identcode/?)", route(service, kCaller | kTransaction, on(issueCode)));
    service.put(R"(/stg/v1/identcode/?)", route(service, kWrite, on(activateCode)));
    // A GET that writes: usableCode adds the caller to the code's queriers, hence kTransaction in
    // place of kRead.
    service.get(R"(/stg/v1/identcode/?)", route(service, kCaller | kTransaction, on(queryCode)));
    service.post(R"(/stg/v1/uploadtransferfile/?)", route(service, kForm, on(transferUpload)));
    service.get(R"(/stg/v1/transferfiledownload/([^/]+)/([^/]+))", route(service, kRead, on(transferDownload)));
}
