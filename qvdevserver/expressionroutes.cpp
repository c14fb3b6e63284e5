// Expression albums: the album and expression lists, their pictures and the
// animations, with three demo albums seeded once into a store. Pictures
// nobody stored are drawn from the expression's id, so every reference shows
// something.

#include "gif.h"
#include "route.h"
#include "routes.h"
#include "service.h"
#include "store.h"

namespace {

constexpr int kStillSize = 120;
constexpr int kPortraitSize = 60;

struct DemoAlbum {
    const char *id;
    const char *name;
    int expressions;
};

// The second album is large enough for the grid to grow past three rows.
constexpr DemoAlbum kDemoAlbums[] = {{"1", "经典表情", 12}, {"2", "萌宠乐园", 30}, {"3", "手势", 6}};

void sendPicture(Call &call, const std::string &bytes, const char *type)
{
    call.res.status = 200;
    call.res.set_content(bytes, type);
}

void albums(Call &call) { call.replyList(call.store.list("albums")); }

void expressions(Call &call) { call.replyList(call.store.list("expressions")); }

void portrait(Call &call) { sendPicture(call, gif::expressionStill("album:" + call.match(1), kPortraitSize), "image/png"); }

void still(Call &call) { sendPicture(call, gif::expressionStill(call.match(1), kStillSize), "image/png"); }

void animation(Call &call)
{
    if (const auto stored = call.store.getBlob("expressions", call.match(1)))
        return sendPicture(call, *stored, "image/gif");
    sendPicture(call, gif::expressionAnimation(call.match(1), kStillSize), "image/gif");
}

} // namespace

void seedExpressions(Store &store)
{
    auto guard = store.lock();
    if (store.meta("expressions-seeded"))
        return;
    int next = 1;
    for (const DemoAlbum &album : kDemoAlbums) {
        store.put("albums", album.id, "",
                  Json{{"id", album.id}, {"name", album.name},
                       {"portrait", std::string("/exp/v1/portraits/") + album.id}});
        for (int i = 0; i < album.expressions; ++i, ++next) {
            const std::string id = "e" + std::to_string(next);
            store.put("expressions", id, "",
                      Json{{"id", id}, {"album_id", album.id}, {"img_s_url", "/exp/v1/stills/" + id}});
        }
    }
    store.setMeta("expressions-seeded", "1");
}

void registerExpressionRoutes(Service &service)
{
    service.get(R"(/exp/v1/albums/?)", route(service, kAnyone, albums));
    service.get(R"(/exp/v1/expressions/?)", route(service, kAnyone, expressions));
    service.get(R"(/exp/v1/portraits/([^/?]+))", route(service, kAnyone, portrait));
    service.get(R"(/exp/v1/stills/([^/?]+))", route(service, kAnyone, still));
    service.get(R"(/stg/v1/expressions/([^/?]+))", route(service, kAnyone, animation));
}
