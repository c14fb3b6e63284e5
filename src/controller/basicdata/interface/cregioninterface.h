#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// The region tree (provinces, cities, districts), fetched live. Class-level operations.
class CRegionInterface final {
public:
    // Province records {id, parentid, name}; nothing when there are none.
    [[nodiscard]] static std::optional<QVariantList> get_online_getProvince();
    // The province's cities; a municipality's districts in place of its single "市辖区";
    // Taiwan, Hong Kong and Macao answered as their own single city without a request.
    [[nodiscard]] static std::optional<QVariantList> get_online_getCitys(const QString &provinceId);
};
