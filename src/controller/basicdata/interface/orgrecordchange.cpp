/*
 * Sends a changed contact record in two steps, reading it from the service and putting the new
 * texts back, and builds the bodies that set one field on several ids.
 */
#include "orgrecordchange.h"

using namespace contactsclient;

std::optional<Json> OrgRecordChange::send() const
{
    const QString url = recordPath(urlKey, id);
    const Json current = getJson(url);
    const qint64 code = resultCode(current);
    if (code != qvresult::kSuccess) {
        reportServiceRefusal(url, code);
        return std::nullopt;
    }
    const Json &records = dataList(current);
    if (records.empty())
        return std::nullopt;
    const Json &record = records.front();
    Json body = {{"id", idNumber(id)},         {"madd", toStd(madd)},         {"memail", toStd(memail)},
                 {"mcadd", toStd(mcadd)},      {"mtellist", toStd(mtellist)}, {lastField, toStd(last)}};
    // Left out of the body when equal to the text just read.
    if (musername != memberText(record, "musername"))
        body["musername"] = toStd(musername);
    if (utel != memberText(record, "utel"))
        body["utel"] = toStd(utel);
    return putJson(url, body);
}

// Ids 5 and 7 with "status" and "D" give two entries, {"id": 5, "status": "D"} and the same for 7.
Json OrgRecordChange::perId(const QStringList &ids, const char *field, const Json &value)
{
    Json data = Json::array();
    for (const QString &id : ids)
        data.push_back({{"id", idNumber(id)}, {field, value}});
    return Json{{"data", data}};
}
