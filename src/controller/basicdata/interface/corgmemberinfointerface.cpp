/*
 * Reads, changes and deletes a member's detail record directly on the service, with no local copy
 * to fall back on. A refusal by the service is reported and still gives the caller a value, while
 * a failure inside guarded gives an empty optional. Deletion alone also touches local tables, and
 * only after the service has accepted it.
 */
#include "corgmemberinfointerface.h"

#include "contactsclient.h"
#include "model/basicdata/contactremovals.h"
#include "model/dbsession.h"
#include "orgrecordchange.h"

using namespace contactsclient;

namespace {
const char *const kUrl = "GRP_ORGMEMBERINFOS_URL";
} // namespace

std::optional<QVariantMap> COrgMemberInfoInterface::get_native_orgMemberInfoByID(const QString &id)
{
    return guarded([&] {
        const QString url = recordPath(kUrl, id);
        const Json answer = getJson(url);
        const qint64 code = resultCode(answer);
        // A refusal yields an empty map inside a filled optional, so callers must test both for no
        // value and for an empty map.
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(url, code);
            return QVariantMap();
        }
        return toVariant(firstRecord(answer)).toMap();
    });
}

std::optional<qint64> COrgMemberInfoInterface::update_orgMemberInfo(const QString &id, const QString &musername,
                                                                    const QString &utel, const QString &madd,
                                                                    const QString &mcadd, const QString &memail,
                                                                    const QString &mtellist, const QString &orgjobs)
{
    return guarded([&]() -> std::optional<qint64> {
               const OrgRecordChange change{kUrl, "orgjobs", id, musername, utel, madd, mcadd, memail, mtellist, orgjobs};
               const auto answer = change.send();
               if (!answer)
                   return std::nullopt;
               const qint64 code = resultCode(*answer);
               // The refusal is reported, but its code still goes back, so the caller has to
               // compare it with qvresult::kSuccess.
               if (code != qvresult::kSuccess)
                   reportServiceRefusal(recordPath(kUrl, id), code);
               return code;
           })
        .value_or(std::nullopt);
}

std::optional<QString> COrgMemberInfoInterface::delete_orgMemberInfo(const QString &id)
{
    return guarded([&]() -> QString {
        const QString url = recordPath(kUrl, id);
        const qint64 info = idNumber(id);
        // The local rows are read before the service is asked to delete, so a failure in this read
        // leaves the service's record untouched.
        const auto members = basicdata::get_filter(COrgMember::tableDef(), Cond::eq("orgminfoid", info));
        const qint64 code = resultCode(deleteJson(url));
        if (code != qvresult::kSuccess) {
            reportServiceRefusal(url, code);
            return QStringLiteral("删除失败");
        }
        // The first matching row supplies the "orgtopid" for the local removal. With no matching
        // row there is no such value, and the deletion ends with the service's record.
        if (!members.empty()) {
            basicdata::removeOrgMemberInfo(info, members.front().number("orgtopid"));
        }
        return QStringLiteral("删除成功");
    });
}
