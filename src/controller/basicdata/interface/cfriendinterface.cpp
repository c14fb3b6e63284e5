/*
 * Reads friends from the local database and sends deletions and friendship requests to the
 * service. Reads combine each friend row with the user's own settings for that friend, looked up
 * by user id, so a remark replaces the friend's own name wherever a name is returned. Deletions go
 * to the service first and touch local rows only after it accepts. Database and service work runs
 * inside guarded, and reads turn its empty result into an empty list, a zero or nothing.
 */
#include "cfriendinterface.h"

#include "contactgrouping.h"
#include "contactsclient.h"
#include "cusersetinterface.h"
#include "model/basicdata/contactremovals.h"
#include "model/dbsession.h"
#include "versionedsync.h"

#include <QSet>

using namespace contactsclient;

namespace {

const char *const kUrl = "GRP_FRIENDS_URL";
const QString kFriend = QStringLiteral("friend");
const QString kRemark = QStringLiteral("remark");
const QString kStar = QStringLiteral("userstar");

// The user's remark wins over the friend's own name: with username "Li" and remark "Boss" the
// result is "Boss".
QString displayName(const CRow &row, const SettingsIndex &settings)
{
    const QString remark = remarkOf(settings.value(row.text("fuserid"), kRemark));
    return remark.isEmpty() ? row.text("username") : remark;
}

QVariantMap entryOf(const CRow &row, const SettingsIndex &settings)
{
    return {{QStringLiteral("id"), row.value("id")},
            {QStringLiteral("avatar"), row.text("avatar")},
            {QStringLiteral("fuserid"), row.value("fuserid")},
            {QStringLiteral("username"), displayName(row, settings)}};
}

enum class Details { ById, ByFuserid };

// Builds the detailed view of a friend from its row and stored settings. Settings that were never
// stored are left out of the map rather than added empty, so callers must allow for missing keys.
// The ById kind additionally carries the group id and the star.
QVariantMap detailsOf(const CRow &row, Details kind)
{
    const SettingsIndex settings(kFriend);
    QVariantMap details = pick(row, {"id", "userid", "fuserid", "utel", "avatar"});
    details.insert(QStringLiteral("username"), displayName(row, settings));
    if (kind == Details::ById)
        details.insert(QStringLiteral("groupid"), row.value("groupid"));
    if (const auto *stored = settings.of(row.text("fuserid"))) {
        // These settings are stored as serialized text and have to be parsed into lists or maps;
        // the ones further down are passed on as stored.
        for (const char *json : {"label", "address", "tels", "emails", "urls", "describe"}) {
            const QString name = QString::fromLatin1(json);
            if (stored->contains(name))
                details.insert(name, parseStored(stored->value(name)));
        }
        QStringList plain{QStringLiteral("mainphonetype"), QStringLiteral("blacklist")};
        if (kind == Details::ById)
            plain << kStar;
        for (const QString &name : plain) {
            if (stored->contains(name))
                details.insert(name, stored->value(name));
        }
    }
    return details;
}

// If several rows match, the first one returned is taken, and the others are ignored.
std::optional<CRow> firstFriend(const char *column, const QString &value)
{
    auto rows = basicdata::get_filter(CFriendMain::tableDef(), Cond::eq(column, value));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace

void CFriendInterface::get_online_friends() { (void)contactsync::run(contactsync::kFriends); }

QVariantList CFriendInterface::make_friend(const std::vector<QVariantMap> &entries, const QVariantList &starred)
{
    // The starred group always comes last and is present even when empty. A starred friend appears
    // there as well as under its initial.
    QVariantList groups = groupByInitial(entries, QStringLiteral("username"));
    groups << QVariantMap{{QStringLiteral("groupname"), QStringLiteral("标星好友")},
                          {QStringLiteral("groupvalue"), starred}};
    return groups;
}

// The shape of the result depends on the search text: without one it is the list of groups from
// make_friend, with one a flat list of friends. With no friends stored it is empty in both cases,
// without even the starred group.
QVariantList CFriendInterface::get_native_friends(const QString &search)
{
    return guarded([&] {
               const std::vector<CRow> rows = basicdata::get_all(CFriendMain::tableDef());
               QVariantList result;
               if (rows.empty())
                   return result;
               // Loaded once for all rows, so that names and stars need no query per friend.
               const SettingsIndex settings(kFriend, {kRemark, kStar});
               if (search.isEmpty()) {
                   std::vector<QVariantMap> entries;
                   QVariantList starred;
                   entries.reserve(rows.size());
                   for (const CRow &row : rows) {
                       entries.push_back(entryOf(row, settings));
                       if (settings.value(row.text("fuserid"), kStar) == QLatin1String("1"))
                           starred << entries.back();
                   }
                   return make_friend(entries, starred);
               }
               // Number and own name are matched by the database; the remark on
               // the whole stored text of the setting.
               QSet<qint64> matching;
               for (const CRow &row : basicdata::get_filter(CFriendMain::tableDef(),
                                                            Cond::contains("utel", search)
                                                                || Cond::contains("username", search)))
                   matching.insert(row.id());
               QSet<QString> remarked;
               for (const CRow &row : basicdata::get_filter(CUserSet::tableDef(),
                                                            Cond::eq("sbig", kFriend) && Cond::eq("ssmall", kRemark)
                                                                && Cond::contains("sinfo", search)))
                   remarked.insert(row.text("stiny"));
               for (const CRow &row : rows) {
                   if (matching.contains(row.id()) || remarked.contains(row.text("fuserid")))
                       result << entryOf(row, settings);
               }
               return result;
           })
        .value_or(QVariantList());
}

QHash<QString, QVariantMap> CFriendInterface::friendsByUserId()
{
    return guarded([] {
               QHash<QString, QVariantMap> friends;
               const std::vector<CRow> rows = basicdata::get_all(CFriendMain::tableDef());
               if (rows.empty())
                   return friends;
               const SettingsIndex settings(kFriend, {kRemark});
               friends.reserve(int(rows.size()));
               // Should two rows share a user id, the later one replaces the earlier.
               for (const CRow &row : rows)
                   friends.insert(row.text("fuserid"), entryOf(row, settings));
               return friends;
           })
        .value_or(QHash<QString, QVariantMap>());
}

std::optional<QVariantMap> CFriendInterface::get_native_friendByID(const QString &value, const QString &idKind)
{
    if (value.isEmpty())
        return std::nullopt;
    return guarded([&]() -> std::optional<QVariantMap> {
               // The column name is chosen from fixed literals and never taken from the argument,
               // so an unexpected kind is rejected before a query is built.
               const char *column = nullptr;
               if (idKind == QLatin1String("id"))
                   column = "id";
               else if (idKind == QLatin1String("fuserid"))
                   column = "fuserid";
               else if (idKind == QLatin1String("groupid"))
                   column = "groupid";
               else
                   throw ClientError("an id kind other than id, fuserid and groupid");
               const auto row = firstFriend(column, value);
               if (!row)
                   return std::nullopt;
               return detailsOf(*row, Details::ById);
           })
        .value_or(std::nullopt);
}

std::optional<QVariantMap> CFriendInterface::get_native_friendByFuserid(const QString &fuserid)
{
    if (fuserid.isEmpty())
        return std::nullopt;
    return guarded([&]() -> std::optional<QVariantMap> {
               const auto row = firstFriend("fuserid", fuserid);
               if (!row)
                   return std::nullopt;
               return detailsOf(*row, Details::ByFuserid);
           })
        .value_or(std::nullopt);
}

qint64 CFriendInterface::get_friends_count()
{
    return guarded([] { return basicdata::get_count(CFriendMain::tableDef(), "id"); }).value_or(0);
}

// Gives "success", the service's result code as text when it refuses, or nothing when there are no
// ids or the call itself failed.
std::optional<QString> CFriendInterface::delete_friends(const QStringList &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    return guarded([&]() -> QString {
        // Converted before the request goes out, so an id that makes the conversion throw stops
        // everything before the service is asked to delete.
        QVariantList numbers;
        for (const QString &id : ids)
            numbers << idNumber(id);
        const Deletion deletion = putDeletion(kUrl, ids);
        const qint64 code = resultCode(deletion.answer);
        // On a refusal the local rows stay as they are, keeping the friend visible here as long as
        // the service still has it.
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(deletion.url, code);
            return QString::number(code);
        }
        // Accepted: the friends and what the user noted about them go together.
        basicdata::removeFriends(numbers, kFriend);
        return QStringLiteral("success");
    });
}

// Posts the request and, once it is accepted, stores the remark under the target's user id. A
// refused request therefore leaves no remark behind. The returned texts are compared literally by
// the request window.
std::optional<QString> CFriendInterface::addFriend_post(const QString &touserid, const QString &reqtext,
                                                        const QString &remark)
{
    return guarded([&]() -> QString {
        const QString url = registryPath("GRP_ACTIONREQUESTS_URL");
        Json body = {{"actiontype", "addfriend"}, {"touserid", toStd(touserid)}};
        // An empty greeting is left out of the body instead of being sent as an empty string.
        if (!reqtext.isEmpty())
            body["reqtext"] = toStd(reqtext);
        const qint64 code = resultCode(postJson(url, body));
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(url, code);
            return QStringLiteral("创建失败");
        }
        if (!remark.isEmpty()) {
            const auto written = CUsersetInterface::update_userset(
                touserid, kFriend, {QVariantMap{{kRemark, QVariantMap{{kRemark, remark}}}}});
            // An empty optional also compares unequal, so a write that gave no result is treated
            // like a refused one.
            if (written != QStringLiteral("success"))
                return QStringLiteral("创建失败");
        }
        return QStringLiteral("创建成功");
    });
}
