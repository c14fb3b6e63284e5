#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The enterprises' external contacts service client. Class-level operations, no instance state.
class COrgMemberExternalInterface final {
public:
    // Mirrors the collection's changes since the stored version into the
    // local table; never throws (failures are written to the console).
    static void get_online_orgmemberexternals();

    // The enterprise's external contacts (ascending id) grouped by the initial of "musername".
    [[nodiscard]] static QVariantList get_native_sub_memberExternalsByID(const QString &orgtopid);
    [[nodiscard]] static std::optional<QVariantMap> get_native_orgMemberExternalByID(const QString &id);

    static std::optional<QString> create_orgMemberExternal(const QString &orgtopid, const QString &musername,
                                                           const QString &utel, const QString &madd,
                                                           const QString &mcadd, const QString &memail,
                                                           const QString &mtellist, const QString &company);
    // musername and utel are sent only when they differ from the record.
    static std::optional<QString> update_orgMemberExternal(const QString &id, const QString &musername,
                                                           const QString &utel, const QString &madd,
                                                           const QString &mcadd, const QString &memail,
                                                           const QString &mtellist, const QString &company);
    static std::optional<QString> delete_orgMemberExternal(const QStringList &ids);
};
