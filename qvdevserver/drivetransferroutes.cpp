// Contents going up and coming down: whole uploads, fast uploads by digest,
// resumable uploads in parts, downloads streamed from disk, page lists, and
// the test hook that puts a file of any name into a folder.

#include "drivecommon.h"
#include "driveroutes.h"
#include "png.h"
#include "resultcodes.h"
#include "route.h"
#include "service.h"
#include "store.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using drive::Drive;

// Upper bound for one read in streamContent(), so a download's buffer does not grow with the file.
constexpr std::size_t kChunk = 256 * 1024;

int pagesOf(const Json &file)
{
    return static_cast<int>(file.value("pages", 1));
}

bool isDocument(const Json &file)
{
    // Lower case is enough here because fileType() lowers the extension before addFile() stores
    // it.
    static const char *const kinds[] = {"doc", "docx", "pdf", "ppt", "pptx", "xls", "xlsx", "txt"};
    const std::string type = file.value("filetype", std::string());
    for (const char *kind : kinds)
        if (type == kind)
            return true;
    return false;
}

Json fileAnswer(const Json &file)
{
    Json answer = envelope(rc::kOk, Json::array({file}));
    answer["fileid"] = file.value("fileid", std::string());
    return answer;
}

// The folder is checked before the content is written, and the content is written before the
// record that refers to it.
void wholeUpload(Call &call, Drive &drive)
{
    const auto upload = drive::readWholeUpload(call.req, call.res, false);
    if (!upload)
        return;
    const auto folder = drive::reachableFolder(call, drive, drive::formField(call.req, "folderid"));
    if (!folder)
        return;
    const std::string md5 = drive.putContent(upload->content);
    const Json file = drive.addFile(folder->value("folderid", std::string()), upload->name, call.user->id, md5,
                                    static_cast<std::int64_t>(upload->content.size()));
    call.reply(fileAnswer(file));
}

// Makes a new record for content already on disk, without any bytes being sent. The size is taken
// from the stored content, not from the request.
void fastUpload(Call &call, Drive &drive)
{
    const std::string md5 = textOf(call.body, "filemd5");
    if (md5.empty() || !drive.holds(md5))
        return call.refuse(rc::kStgNotHeld, "the service does not hold this content");
    const auto folder = drive::reachableFolder(call, drive, textOf(call.body, "folderid"));
    if (!folder)
        return;
    const Json file = drive.addFile(folder->value("folderid", std::string()), textOf(call.body, "filename"),
                                    call.user->id, md5, drive.contentSize(md5));
    call.reply(fileAnswer(file));
}

// Tells a client where to go on: with 100 of 250 bytes in the partial file it gives 100, with the
// content complete 250, and for an unknown digest 0. partUpload() demands the same number as the
// start of the next part.
std::int64_t heldBytes(Drive &drive, const std::string &md5)
{
    return drive.holds(md5) ? drive.contentSize(md5) : drive.partialSize(md5);
}

void heldQuery(Call &call, Drive &drive)
{
    Json answer = envelope(rc::kOk);
    answer["size"] = heldBytes(drive, call.match(1));
    call.reply(answer);
}

// `end` is exclusive here: "bytes 0-100/250" stands for 100 bytes, and the next part begins at
// 100.
struct ContentRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t total = 0;
};

// "bytes B-E/T" with whole numbers.
std::optional<ContentRange> parseRange(const std::string &text)
{
    const std::string prefix = "bytes ";
    if (text.rfind(prefix, 0) != 0)
        return std::nullopt;
    const std::size_t dash = text.find('-', prefix.size());
    const std::size_t slash = text.find('/', prefix.size());
    if (dash == std::string::npos || slash == std::string::npos || slash < dash)
        return std::nullopt;
    const auto b = drive::wholeNumber(text.substr(prefix.size(), dash - prefix.size()));
    const auto e = drive::wholeNumber(text.substr(dash + 1, slash - dash - 1));
    const auto t = drive::wholeNumber(text.substr(slash + 1));
    // An empty range, with begin equal to end, must pass, because the closing request is sent as
    // "bytes 250-250/250".
    if (!b || !e || !t || *e < *b)
        return std::nullopt;
    return ContentRange{*b, *e, *t};
}

// User and folder are part of the key, so uploads of the same content by two users, or into two
// folders, do not pick up each other's finished file.
std::string doneKey(const std::string &md5, std::int64_t user, const std::string &folder)
{
    return md5 + ":" + std::to_string(user) + ":" + folder;
}

// Takes one part and appends it to the digest's partial file. For 250 bytes, "bytes 0-100/250" and
// "bytes 100-200/250" are answered with a plain ok; "bytes 200-250/250" completes the content and
// makes the record; "bytes 250-250/250" then closes the upload and gets that same record back.
void partUpload(Call &call, Drive &drive)
{
    const auto range = parseRange(call.req.get_header_value("Content-Range"));
    if (!range)
        return call.refuse(rc::kStgBadRange, "Content-Range must read bytes B-E/T");
    const std::string md5 = drive::formField(call.req, "md5");
    const auto size = drive::wholeNumber(drive::formField(call.req, "size"));
    // The digest becomes part of a file name, so characters such as a slash must not get in. Upper
    // case matters too, as the joined file's digest is later compared as text.
    if (md5.size() != 32 || md5.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return call.refuse(rc::kBadRequest, "md5 must be 32 upper-case hexadecimal digits");
    if (!size || *size != range->total)
        return call.refuse(rc::kStgBadRange, "size and the range's total differ");
    const auto folder = drive::reachableFolder(call, drive, drive::formField(call.req, "folderid"));
    if (!folder)
        return;
    const std::string folderId = folder->value("folderid", std::string());
    const std::int64_t held = heldBytes(drive, md5);
    // Parts are appended without seeking, so a gap or a repeated part would spoil the file. The
    // refusal names the offset to go on from.
    if (range->begin != held)
        return call.refuse(rc::kStgBadRange, "the part must start at " + std::to_string(held));
    const auto part = call.req.files.find("files");
    const std::int64_t length = part == call.req.files.end() ? 0 : std::int64_t(part->second.content.size());
    // An end beyond the total is cut back to it: "bytes 200-300/250" must carry 50 bytes. A
    // request without a part counts as 0 bytes, which suits the closing request.
    if (length != std::min(range->end, range->total) - range->begin)
        return call.refuse(rc::kStgBadRange, "the part's length does not fit its range");

    const std::string name = drive::formField(call.req, "name");
    const std::string key = doneKey(md5, call.user->id, folderId);
    if (range->begin == range->total) {
        // The closing request: the file its upload just made, or one made
        // now from content that was complete before.
        if (auto done = call.store.get("stgbigdone", key)) {
            // Used once. If the entry stayed, a later upload of the same content into this folder
            // would be answered with the old file instead of a new one.
            call.store.remove("stgbigdone", key);
            return call.reply(fileAnswer(*done));
        }
        // An empty file has no parts, so its first request is already the closing one and the
        // empty content has to be made here.
        if (range->total == 0)
            drive.putContent(std::string());
        return call.reply(fileAnswer(drive.addFile(folderId, name, call.user->id, md5, range->total)));
    }
    {
        // The inner block closes the stream, so the part is flushed before the file is hashed and
        // renamed below. Append mode also creates the file for the first part.
        std::ofstream out(drive.partialPath(md5), std::ios::binary | std::ios::app);
        out.write(part->second.content.data(), std::streamsize(length));
        if (!out)
            return call.refuse(500, "the part cannot be stored", 500);
    }
    if (range->begin + length < range->total)
        return call.ok();
    if (Drive::fileDigest(drive.partialPath(md5)) != md5) {
        // Without this, heldBytes() would go on reporting the full bad length and the upload could
        // not start again from 0.
        drive.discardPartial(md5);
        return call.refuse(rc::kStgDigestMismatch, "the joined parts do not have that md5");
    }
    // From here on holds() finds the digest. The rename comes before addFile() so that the new
    // record refers to content already in place.
    std::filesystem::rename(drive.partialPath(md5), drive.contentPath(md5));
    const Json file = drive.addFile(folderId, name, call.user->id, md5, range->total);
    // Left for the closing request, which would otherwise make a second record for the same
    // upload.
    call.store.put("stgbigdone", key, "", file);
    call.reply(fileAnswer(file));
}

// Drops the unfinished parts alone; content that was already completed under this digest stays.
void discardParts(Call &call, Drive &drive)
{
    drive.discardPartial(call.match(1));
    call.ok();
}

} // namespace

void drive::streamContent(httplib::Response &res, const std::string &path, std::int64_t size)
{
    // The provider runs after this function has returned, so it must share ownership of the
    // stream. A std::function also needs a copyable callable, which a captured ifstream would not
    // be.
    auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
    res.status = 200;
    res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                             [in](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                 // The library calls again with a higher offset until `size` bytes
                                 // are sent: 600000 bytes go out as 262144, 262144 and 75712.
                                 std::vector<char> buffer(std::min(length, kChunk));
                                 in->seekg(std::streamoff(offset));
                                 in->read(buffer.data(), std::streamsize(buffer.size()));
                                 const std::streamsize got = in->gcount();
                                 // Nothing read means the file could not be opened or is shorter
                                 // than `size`; returning false breaks off the transfer.
                                 if (got <= 0)
                                     return false;
                                 return sink.write(buffer.data(), std::size_t(got));
                             });
}

namespace {

void download(Call &call, Drive &drive)
{
    // "id", "id - page", "id - s", "id - page - ss".
    std::string target = call.match(1);
    std::vector<std::string> pieces;
    // Cuts at each " - ", so "f1001 - 2 - ss" gives "f1001", "2" and "ss". The rest is pushed
    // after the loop, so the first piece is there even without a suffix.
    for (std::size_t cut; (cut = target.find(" - ")) != std::string::npos;) {
        pieces.push_back(target.substr(0, cut));
        target.erase(0, cut + 3);
    }
    pieces.push_back(target);
    auto file = drive.file(pieces.front());
    // A share on the file itself is looked up here, because mayReach() knows only about the
    // folders above it.
    const bool shared = call.store.get("stgshares", "file:" + pieces.front() + ":" + std::to_string(call.user->id)).has_value();
    if (file && !shared && !drive.mayReach(call.user->id, file->value("parentfolder", std::string())))
        file.reset();
    if (!file) // a chat file's content comes the same way
        file = call.store.get("stgimfiles", pieces.front());
    if (!file)
        return call.refuse(rc::kNotFound, "no such file", 404);
    std::string scale;
    std::optional<std::int64_t> page;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i] == "s" || pieces[i] == "ss")
            scale = pieces[i];
        else if (const auto n = drive::wholeNumber(pieces[i]))
            page = *n;
        else
            return call.refuse(rc::kBadRequest, "a suffix is a page number, s or ss", 400);
    }
    const std::string id = file->value("fileid", std::string());
    // Any suffix asks for a picture, drawn from the id and page number without reading the
    // content. A size without a page means page 1.
    if (page || !scale.empty()) {
        if (page && (*page < 1 || *page > pagesOf(*file)))
            return call.refuse(rc::kNotFound, "no such page", 404);
        // Height is three quarters of the width: 80 by 60 for "ss", 160 by 120 for "s", and 800 by
        // 600 for a page without a size.
        const int width = scale == "ss" ? 80 : scale == "s" ? 160 : 800;
        call.res.status = 200;
        call.res.set_content(png::card(id + "#" + std::to_string(page.value_or(1)), width, width * 3 / 4), "image/png");
        return;
    }
    const std::string md5 = file->value("md5", std::string());
    if (!drive.holds(md5))
        return call.refuse(rc::kNotFound, "the content is gone", 404);
    drive::streamContent(call.res, drive.contentPath(md5), drive.contentSize(md5));
}

// Each middleurl is a target that download() can parse. A three-page document f1001 lists "f1001 -
// 1" to "f1001 - 3", which give page pictures, while any other type has one entry whose bare id
// gives the content itself.
void pageList(Call &call, Drive &drive)
{
    const auto file = drive::reachableFile(call, drive, call.match(1));
    if (!file)
        return;
    const std::string id = file->value("fileid", std::string());
    Json pages = Json::array();
    if (isDocument(*file)) {
        for (int n = 1; n <= pagesOf(*file); ++n)
            pages.push_back({{"pagenum", n}, {"middleurl", id + " - " + std::to_string(n)}, {"srcurl", id}});
    } else {
        pages.push_back({{"pagenum", 1}, {"middleurl", id}, {"srcurl", id}});
    }
    Json answer = envelope(rc::kOk);
    answer["pagelist"] = pages;
    call.reply(answer);
}

} // namespace

void registerDriveTransferRoutes(Service &service, const DrivePtr &drive)
{
    // Turns a plain handler function into one that carries the drive. The pointer is captured by
    // value, since the routes are called after this function's parameter is gone.
    const auto with = [drive](void (*fn)(Call &, Drive &)) { return [drive, fn](Call &call) { fn(call, *drive); }; };
    service.post(R"(/zuul/stg/v1/files/?)", route(service, kCaller | kTransaction, with(wholeUpload)));
    service.post(R"(/zuul/stg/v1/fastuploadfile/?)", route(service, kCaller | kBody | kTransaction, with(fastUpload)));
    // The group in the pattern is what the handler reads as call.match(1), here the digest.
    service.get(R"(/zuul/stg/v1/bigfileupload/([^/]+)/?)", route(service, kCaller | kLocked, with(heldQuery)));
    service.post(R"(/zuul/stg/v1/bigfileupload/?)", route(service, kCaller | kLocked, with(partUpload)));
    service.del(R"(/zuul/stg/v1/bigfileupload/([^/]+)/?)", route(service, kCaller | kLocked, with(discardParts)));
    service.get(R"(/stg/v1/filedownload/([^/]+))", route(service, kCaller | kLocked, with(download)));
    service.get(R"(/stg/v1/files/([^/]+)/?)", route(service, kCaller | kLocked, with(pageList)));
}
