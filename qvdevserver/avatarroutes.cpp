// Avatars and card backgrounds of users, groups and enterprises, and the
// avatars of external contacts. An uploaded picture is served as stored;
// any other id gets a generated picture, so every reference shows something.

#include "drivecommon.h"
#include "png.h"
#include "query.h"
#include "resultcodes.h"
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"

namespace {

constexpr int kAvatarSize = 96;
constexpr std::size_t kMaxPictureBytes = 10 * 1024 * 1024;

// The blob key of an avatar: kind (`type`), card flag and id.
std::string avatarKey(const Call &call)
{
    const auto params = call.params();
    return param(params, "type").value_or("0") + "/" + param(params, "card").value_or("0") + "/" + call.match(1);
}

void sendPng(Call &call, const std::string &bytes)
{
    call.res.status = 200;
    call.res.set_content(bytes, "image/png");
}

// Upload: multipart with one file part "files".
void upload(Call &call)
{
    if (!call.req.has_file("files"))
        return call.refuse(rc::kBadRequest, "no file part \"files\"");
    const httplib::MultipartFormData file = call.req.get_file_value("files");
    if (file.content.size() > kMaxPictureBytes)
        return call.refuse(rc::kBadRequest, "pictures are limited to 10 MB");
    call.store.putBlob("avatars", avatarKey(call), file.content);
    call.ok(Json::array({{{"id", call.match(1)}}}));
}

void avatar(Call &call)
{
    if (const auto stored = call.store.getBlob("avatars", avatarKey(call)))
        return sendPng(call, *stored);
    const bool isCard = param(call.params(), "card").value_or("0") == "1";
    sendPng(call, isCard ? png::card(call.match(1), 320, 120) : png::avatar(call.match(1), kAvatarSize));
}

// An external contact's avatar: the upload form, at most 10 MB; its new id.
void newExternalAvatar(Call &call)
{
    const auto upload = drive::readWholeUpload(call.req, call.res, true);
    if (!upload)
        return;
    if (upload->content.size() > kMaxPictureBytes)
        return call.refuse(rc::kStgTooLarge, "pictures are limited to 10 MB");
    const std::string id = "ea" + std::to_string(call.store.nextId("externalavatar", 1));
    call.store.putBlob("externalavatars", id, upload->content);
    Json answer = envelope(rc::kOk, Json::array({{{"id", id}}}));
    answer["id"] = id;
    call.reply(answer);
}

void externalAvatar(Call &call)
{
    if (const auto stored = call.store.getBlob("externalavatars", call.match(1)))
        return sendPng(call, *stored);
    sendPng(call, png::avatar("external:" + call.match(1), kAvatarSize));
}

} // namespace

void registerAvatarRoutes(Service &service)
{
    service.get(R"(/stg/v1/avatars/([^/]+)/?)", route(service, kAnyone, avatar));
    service.post(R"(/stg/v1/avatars/([^/]+)/?)", route(service, kCaller, upload));
    service.get(R"(/stg/v1/externalavatars/([^/?]+)/?)", route(service, kAnyone, externalAvatar));
    service.post(R"(/stg/v1/externalavatars/?)", route(service, kCaller, newExternalAvatar));
}
