#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The group memberships service client. Class-level operations, no instance state.
class CGroupMemberInterface final {
public:
    // Mirrors the collection's changes since the stored version into the
    // local table; never throws (failures are written to the console).
    static void get_online_groupmembers();

    // Without a group every stored membership; with one the group's, by membership id.
    [[nodiscard]] static QVariantList get_native_groupmembers(const QString &groupid = QString());
    // The user's memberships of the group, by membership id; nothing when an argument is empty.
    [[nodiscard]] static std::optional<QVariantList> get_native_getMemberID(const QString &groupid,
                                                                            const QString &userid);

    // memberships: maps such as {"groupid": …, "userid": …}. "创建成功" / "创建失败", or nothing.
    static std::optional<QString> create_groupmembers(const QVariantList &memberships);
    // Leaving a group (or removing memberships): "success", the result code as text, or nothing.
    // Once accepted the memberships and the group leave the local tables.
    static std::optional<QString> delete_groupmembers(const QString &groupid, const QStringList &ids);
};
