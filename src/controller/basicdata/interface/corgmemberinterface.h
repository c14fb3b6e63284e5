#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The organisation members service client (placements of people in nodes).
// Class-level operations, no instance state.
class COrgMemberInterface final {
public:
    // Mirrors the collection's changes since the stored version into the
    // local table; never throws (failures are written to the console).
    static void get_online_orgmembers();

    // The node's members (ascending membership id) grouped by the initial of
    // "musername", each entry carrying isadmin = mark.
    [[nodiscard]] static QVariantList get_native_sub_membersByID(const QString &orgid, const QString &mark);
    [[nodiscard]] static std::optional<QVariantMap> get_native_orgMemberByOrgMInfoID(const QString &orgminfoid);
    // The stored placement combined with the live detail record; nothing when either is missing.
    [[nodiscard]] static std::optional<QVariantMap> get_native_orgMemberByID(const QString &id);

    static std::optional<QString> create_orgMember(const QString &orgid, const QString &musername,
                                                   const QString &utel, const QString &madd, const QString &mcadd,
                                                   const QString &memail, const QString &mtellist,
                                                   const QString &orgjobs);
    static std::optional<QString> update_orgMember(const QString &orgminfoid, const QString &musername,
                                                   const QString &utel, const QString &madd, const QString &mcadd,
                                                   const QString &memail, const QString &mtellist,
                                                   const QString &orgjobs);
    static std::optional<QString> delete_orgMember(const QStringList &ids);
    static std::optional<QString> remove_orgMember(const QStringList &ids, const QString &orgid);
};
