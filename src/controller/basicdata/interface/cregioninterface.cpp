/*
 * Answers region queries by asking the service for the children of a region id, one level for each
 * request. Provinces are the children of "0", and cities are the children of a province, with two
 * exceptions: three fixed regions are answered without a request, and a lone placeholder city is
 * replaced by its districts. Refusals and empty lists both reach the caller as nothing.
 */
#include "cregioninterface.h"

#include "contactsclient.h"

using namespace contactsclient;

namespace {

const char *const kUrl = "SSO_REGIONS_URL";

struct Children {
    // The service's result code. It has to be checked first, because a refusal leaves records
    // empty just as a region without children does.
    qint64 code = 0;
    QVariantList records;
};

Children childrenOf(const QString &parentId)
{
    // The unpaged path asks for the whole list at once, since no further page is requested here.
    const QString url =
        unpagedListPath(registryPath(kUrl), ServiceFilter().where(QStringLiteral("parentid"), parentId));
    const Json answer = getJson(url);
    Children children;
    children.code = resultCode(answer);
    if (children.code != qvresult::kSuccess) {
        reportServiceRefusal(url, children.code);
        return children;
    }
    children.records = toVariant(dataList(answer)).toList();
    return children;
}

} // namespace

std::optional<QVariantList> CRegionInterface::get_online_getProvince()
{
    return guarded([]() -> std::optional<QVariantList> {
               const Children provinces = childrenOf(QStringLiteral("0"));
               if (provinces.code != qvresult::kSuccess || provinces.records.isEmpty())
                   return std::nullopt;
               return provinces.records;
           })
        .value_or(std::nullopt);
}

std::optional<QVariantList> CRegionInterface::get_online_getCitys(const QString &provinceId)
{
    // Regions the service keeps no cities for: each is its own single city.
    static const QList<QPair<QString, QString>> kSingleCity = {
        {QStringLiteral("710000"), QStringLiteral("台湾省")},
        {QStringLiteral("810000"), QStringLiteral("香港特别行政区")},
        {QStringLiteral("820000"), QStringLiteral("澳门特别行政区")},
    };
    for (const auto &[id, name] : kSingleCity) {
        // The entry names itself as its parent. It has the id, parentid and name fields of a
        // region record, so callers can treat it like a fetched city.
        if (provinceId == id)
            return QVariantList{QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("parentid"), id},
                                            {QStringLiteral("name"), name}}};
    }
    return guarded([&]() -> std::optional<QVariantList> {
               const Children cities = childrenOf(provinceId);
               if (cities.code != qvresult::kSuccess || cities.records.isEmpty())
                   return std::nullopt;
               // A province whose single child is named "市辖区" needs a second request, for that
               // child's own children. A single child with another name is returned as it is.
               if (cities.records.size() == 1) {
                   const QVariantMap only = cities.records.front().toMap();
                   if (only.value(QStringLiteral("name")).toString() == QStringLiteral("市辖区")) {
                       const Children districts = childrenOf(only.value(QStringLiteral("id")).toString());
                       // When the districts are refused or empty, control falls through to the
                       // return below and the caller still gets the one "市辖区" record instead of
                       // nothing.
                       if (districts.code == qvresult::kSuccess && !districts.records.isEmpty())
                           return districts.records;
                   }
               }
               return cities.records;
           })
        .value_or(std::nullopt);
}
