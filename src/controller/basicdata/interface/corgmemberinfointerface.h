#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The organisation member detail records, read and written live (no local table).
class COrgMemberInfoInterface final {
public:
    // The record; an empty map when the service refused; nothing on a failure.
    [[nodiscard]] static std::optional<QVariantMap> get_native_orgMemberInfoByID(const QString &id);
    // The change's result code; nothing when the record could not be read or the call failed.
    // musername and utel are sent only when they differ from the record.
    static std::optional<qint64> update_orgMemberInfo(const QString &id, const QString &musername,
                                                      const QString &utel, const QString &madd,
                                                      const QString &mcadd, const QString &memail,
                                                      const QString &mtellist, const QString &orgjobs);
    // Deleting one's detail record takes the enterprise out of the local tables.
    static std::optional<QString> delete_orgMemberInfo(const QString &id);
};
