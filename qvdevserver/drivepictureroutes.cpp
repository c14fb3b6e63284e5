// Pictures attached to the note on a friend: stored with the caller as
// owner, answered with their `fileid`, served back by that id.

#include "drivecommon.h"
#include "resultcodes.h"
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"

namespace {

// Stores uploaded note pictures and serves them back. Bytes and record lie in "usernotepics" under
// the same file id, the bytes as a blob and the record with the uploader as owner. The limit below
// is 10,485,760 bytes, and a picture of exactly that size passes.
constexpr std::size_t kMaxPictureBytes = 10 * 1024 * 1024;

void createNotePicture(Call &call)
{
    // An empty result means the helper has already answered through call.res.
    const auto upload = drive::readWholeUpload(call.req, call.res, true);
    if (!upload)
        return;
    if (upload->content.size() > kMaxPictureBytes)
        return call.refuse(rc::kStgTooLarge, "pictures are limited to 10 MB");
    // The counter gives each upload its own id, so sending the same picture twice stores it twice.
    const std::string fileid = "np" + std::to_string(call.store.nextId("notepicture", 1));
    const std::string owner = std::to_string(call.user->id);
    // The bytes go in before the record, so a record that exists already has its content.
    call.store.putBlob("usernotepics", fileid, upload->content);
    call.store.put("usernotepics", fileid, owner,
                   Json{{"fileid", fileid}, {"friendid", call.match(1)}, {"filename", upload->name},
                        {"md5", upload->md5}, {"size", upload->content.size()}});
    Json answer = envelope(rc::kOk);
    answer["fileid"] = fileid;
    call.reply(answer);
}

void attachNotePicture(Call &call)
{
    const std::string fileid = textOf(call.body, "fileid");
    auto record = call.store.get("usernotepics", fileid);
    if (!record)
        return call.refuse(rc::kNotFound, "no such picture");
    (*record)["friendid"] = textOf(call.body, "friendid");
    call.store.put("usernotepics", fileid, std::to_string(call.user->id), *record);
    call.ok();
}

void notePicture(Call &call)
{
    const auto bytes = call.store.getBlob("usernotepics", call.match(1));
    // Success answers with raw bytes instead of a JSON envelope, so a missing picture is reported
    // with HTTP status 404 as well.
    if (!bytes)
        return call.refuse(rc::kNotFound, "no such picture", 404);
    call.res.status = 200;
    call.res.set_content(*bytes, "application/octet-stream");
}

} // namespace

void registerDrivePictureRoutes(Service &service)
{
    service.post(R"(/stg/v1/usernotepic/([^/]+)/?)", route(service, kCaller, createNotePicture));
    service.put(R"(/stg/v1/usernotepic/?)", route(service, kCaller | kBody | kTransaction, attachNotePicture));
    service.get(R"(/stg/v1/usernotepic/([^/]+)/?)", route(service, kAnyone, notePicture));
}
