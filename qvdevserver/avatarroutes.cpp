// Avatars and card backgrounds of users, groups and enterprises, and the
// avatars of external contacts. An uploaded picture is served as stored;
// any other id gets a generated picture, so every reference shows something.

#include "png.h"
#include "query.h"
#include "resultcodes.h"
#include "routes.h"
#include "service.h"
#include "store.h"

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

constexpr int kAvatarSize = 96;
constexpr std::size_t kMaxPictureBytes = 10 * 1024 * 1024;

// The blob key of an avatar: kind (`type`), card flag and id.
std::string avatarKey(const Request &req)
{
    const auto params = queryOf(req);
    return param(params, "type").value_or("0") + "/" + param(params, "card").value_or("0") + "/"
           + std::string(req.matches[1]);
}

void sendPng(Response &res, const std::string &bytes)
{
    res.status = 200;
    res.set_content(bytes, "image/png");
}

} // namespace

void registerAvatarRoutes(Service &service)
{
    Service *s = &service;
    service.get(R"(/stg/v1/avatars/([^/]+)/?)", [s](const Request &req, Response &res) {
        const std::string key = avatarKey(req);
        if (const auto stored = s->store().getBlob("avatars", key)) {
            sendPng(res, *stored);
            return;
        }
        const bool isCard = param(queryOf(req), "card").value_or("0") == "1";
        sendPng(res, isCard ? png::card(req.matches[1], 320, 120) : png::avatar(req.matches[1], kAvatarSize));
    });

    // Upload: multipart with one file part "files".
    service.post(R"(/stg/v1/avatars/([^/]+)/?)", [s](const Request &req, Response &res) {
        if (!s->caller(req, res))
            return;
        if (!req.has_file("files")) {
            refuse(res, rc::kBadRequest, "no file part \"files\"");
            return;
        }
        const httplib::MultipartFormData file = req.get_file_value("files");
        if (file.content.size() > kMaxPictureBytes) {
            refuse(res, rc::kBadRequest, "pictures are limited to 10 MB");
            return;
        }
        s->store().putBlob("avatars", avatarKey(req), file.content);
        reply(res, envelope(rc::kOk, Json::array({{{"id", std::string(req.matches[1])}}})));
    });

    service.get(R"(/stg/v1/externalavatars/([^/?]+)/?)", [s](const Request &req, Response &res) {
        if (const auto stored = s->store().getBlob("externalavatars", req.matches[1])) {
            sendPng(res, *stored);
            return;
        }
        sendPng(res, png::avatar("external:" + std::string(req.matches[1]), kAvatarSize));
    });
}
