/*
 * Reads groups from the local table and sends group changes to the service. Look-ups run inside
 * guarded, and value_or turns a run that gave no value into an empty list, nothing or zero.
 * Changes build a JSON body and send it to the address registered under kUrl. Local rows are not
 * written here: once the service reports success, the affected collections are synchronised again
 * and bring the change in.
 */
#include "cgroupinterface.h"

#include "contactsclient.h"
#include "versionedsync.h"

using namespace contactsclient;

namespace {
const char *const kUrl = "GRP_GROUPS_URL";
} // namespace

void CGroupInterface::get_online_groups() { (void)contactsync::run(contactsync::kGroups); }

QVariantList CGroupInterface::get_native_groups(const QString &gname)
{
    return guarded([&] {
               if (gname.isEmpty())
                   return rowMaps(basicdata::get_all(CGroupMain::tableDef()));
               return rowMaps(basicdata::get_filter(CGroupMain::tableDef(), Cond::contains("gname", gname), "gname"));
           })
        .value_or(QVariantList());
}

std::optional<QVariantMap> CGroupInterface::get_native_groupByID(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    // The lambda yields an optional inside guarded's own optional; value_or(std::nullopt) at the
    // end flattens the two, so an unknown id and a failed run look the same to the caller.
    return guarded([&]() -> std::optional<QVariantMap> {
               const auto rows = basicdata::get_filter(CGroupMain::tableDef(), Cond::eq("id", id));
               if (rows.empty())
                   return std::nullopt;
               const CRow &row = rows.front();
               QVariantMap details = pick(row, {"id", "gadmin", "gname", "gavatar", "gtype", "orgid", "maxnum"});
               const SettingsIndex settings(QStringLiteral("group"));
               if (const auto *stored = settings.of(row.text("id"))) {
                   // The label is stored as JSON text. parseStored throws when it cannot be
                   // parsed, which ends the whole look-up, not just this field.
                   if (stored->contains(QStringLiteral("label")))
                       details.insert(QStringLiteral("label"), parseStored(stored->value(QStringLiteral("label"))));
                   // These are copied as stored text. A setting that was never stored adds no key,
                   // so callers must allow for a missing one.
                   for (const char *plain : {"sticktop", "shield", "unremind"}) {
                       const QString name = QString::fromLatin1(plain);
                       if (stored->contains(name))
                           details.insert(name, stored->value(name));
                   }
               }
               return details;
           })
        .value_or(std::nullopt);
}

qint64 CGroupInterface::get_groups_count()
{
    return guarded([] { return basicdata::get_count(CGroupMain::tableDef(), "id"); }).value_or(0);
}

std::optional<QString> CGroupInterface::update_group(const QString &id, const QString &gname, const QString &gavatar,
                                                     const QString &gadmin)
{
    return guarded([&] {
        Json body = Json::object();
        if (!gname.isEmpty())
            body["gname"] = toStd(gname);
        if (!gavatar.isEmpty())
            body["gavatar"] = toStd(gavatar);
        // The admin goes out as a number; text that is not a whole number throws here, before any
        // request is made.
        if (!gadmin.isEmpty())
            body["gadmin"] = idNumber(gadmin);
        const QString url = recordPath(kUrl, id);
        return finishChange(putJson(url, body), url, {&contactsync::kGroups}, "修改成功", "修改失败");
    });
}

std::optional<QString> CGroupInterface::create_group(const QString &gname, const QString &gavatar,
                                                     const QVariantList &members)
{
    return guarded([&]() -> QString {
        Json body = Json::object();
        if (!gname.isEmpty())
            body["gname"] = toStd(gname);
        if (!gavatar.isEmpty())
            body["gavatar"] = toStd(gavatar);
        Json list = Json::array();
        for (const QVariant &member : members)
            list.push_back(fromVariant(member));
        body["members"] = list;
        const QString url = registryPath(kUrl);
        const Json answer = postJson(url, body);
        const qint64 code = resultCode(answer);
        // The steps of finishChange are spelled out here because the caller needs the new record's
        // id instead of a fixed success text.
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(url, code);
            return QStringLiteral("error");
        }
        const QString id = recordId(firstRecord(answer));
        // The outcome is not looked at: the group already exists on the service, so its id is
        // returned even if a table could not be refreshed.
        resync({&contactsync::kGroups, &contactsync::kGroupMembers});
        return id;
    });
}
