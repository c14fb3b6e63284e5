/*
 * Looks up user records and sends profile changes, each with a request to the service. Both
 * look-ups go through firstOf and differ in the path they build; the one by number also fills gaps
 * in the record. A refused or empty look-up gives nothing, whereas a refused change gives the text
 * "error".
 */
#include "cuserinterface.h"

#include "contactsclient.h"

using namespace contactsclient;

namespace {

const char *const kUrl = "SSO_USERS_URL";

// The first record of a look-up; nothing when refused (written to the console) or empty.
std::optional<QVariantMap> firstOf(const QString &url)
{
    const Json answer = getJson(url);
    const qint64 code = resultCode(answer);
    if (code != qvresult::kSuccess) {
        reportServiceRefusal(url, code);
        return std::nullopt;
    }
    const Json &records = dataList(answer);
    // An accepted look-up can still match nobody, and taking front() of an empty list would be
    // invalid.
    if (records.empty())
        return std::nullopt;
    return toVariant(records.front()).toMap();
}

} // namespace

std::optional<QVariantMap> CUserInterface::get_online_userByID(const QString &id)
{
    return guarded([&] { return firstOf(recordPath(kUrl, id)); }).value_or(std::nullopt);
}

std::optional<QVariantMap> CUserInterface::get_online_userByUTEL(const QString &utel)
{
    return guarded([&]() -> std::optional<QVariantMap> {
               // An empty number would make a filter that picks out no particular user, so it is
               // turned away before a request is built.
               if (utel.isEmpty())
                   return std::nullopt;
               auto user =
                   firstOf(unpagedListPath(registryPath(kUrl), ServiceFilter().where(QStringLiteral("utel"), utel)));
               if (!user)
                   return std::nullopt;
               // A key missing from the map reads as an invalid variant, which also counts as
               // null. Callers therefore find "avatar" in the result in either case.
               if (user->value(QStringLiteral("avatar")).isNull())
                   user->insert(QStringLiteral("avatar"), QString());
               // The test on the text catches a missing, a null and an empty name alike.
               if (user->value(QStringLiteral("username")).toString().isEmpty())
                   user->insert(QStringLiteral("username"), utel);
               return user;
           })
        .value_or(std::nullopt);
}

std::optional<QString> CUserInterface::update_online_userInfo(const QVariantMap &change)
{
    return guarded([&] {
        const QString url = registryPath(kUrl);
        // Members in a fixed order, whatever the map's own order.
        Json body = Json::object();
        // Only keys present in the change are copied, so a field the caller leaves out is not sent
        // at all.
        for (const char *field : {"userdesc", "username", "utel", "sex", "birthday", "regionid", "regionname"}) {
            const QString name = QString::fromLatin1(field);
            if (change.contains(name))
                body[field] = fromVariant(change.value(name));
        }
        // Keys outside the fixed list follow in the map's ascending key order. A change with
        // "zeta", "sex", "alpha" and "username" is filled in as username, sex, alpha, zeta.
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (!body.contains(toStd(it.key())))
                body[toStd(it.key())] = fromVariant(it.value());
        }
        const qint64 code = resultCode(putJson(url, body));
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(url, code);
            return QStringLiteral("error");
        }
        return QStringLiteral("success");
    });
}
