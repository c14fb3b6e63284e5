#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The organisation nodes service client (enterprises and departments).
// Class-level operations, no instance state. Node entries carry "isadmin"
// ("Y"/"N") for the signed-in user.
class COrgInterface final {
public:
    // Mirrors the collection's changes since the stored version into the
    // local table; never throws (failures are written to the console).
    static void get_online_orgs();

    // The enterprises, ascending id.
    [[nodiscard]] static QVariantList get_native_orgs();
    // {"orgs": child node entries, "members": grouped member entries}, each only when not empty.
    [[nodiscard]] static QVariantMap get_native_subsByID(const QString &id);
    [[nodiscard]] static qint64 get_orgs_count();

    static std::optional<QString> create_org(const QString &orgname, const QString &orgshortname,
                                             const QVariantMap &orgenterprise);
    static std::optional<QString> create_org_dept(const QString &orgparent, const QString &orgname);
    static std::optional<QString> update_org_dept(const QString &id, const QString &orgname);
    static std::optional<QString> remove_org(const QString &id, const QString &orgparent);
    static std::optional<QString> change_admin(const QString &id, const QString &userid);
    static std::optional<QString> delete_org(const QString &id);
    // The whole enterprise leaves the local tables once the service accepted it.
    static std::optional<QString> dismiss_org(const QString &id);
    static std::optional<QString> create_groupByOrg(const QString &id);
};
