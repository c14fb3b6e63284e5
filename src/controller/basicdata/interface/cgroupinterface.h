#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The groups service client. Class-level operations, no instance state.
class CGroupInterface final {
public:
    // Mirrors the collection's changes since the stored version into the
    // local table; never throws (failures are written to the console).
    static void get_online_groups();

    // Without text every stored group in storage order; with text the groups
    // whose name contains it, by name.
    [[nodiscard]] static QVariantList get_native_groups(const QString &gname = QString());
    // The group with its label (parsed), sticktop, shield and unremind settings.
    [[nodiscard]] static std::optional<QVariantMap> get_native_groupByID(const QString &id);
    [[nodiscard]] static qint64 get_groups_count();

    // Only the given (non-empty) fields are sent. "修改成功" / "修改失败", or nothing.
    static std::optional<QString> update_group(const QString &id, const QString &gname = QString(),
                                               const QString &gavatar = QString(),
                                               const QString &gadmin = QString());
    // members: maps {"userid": text}. The new group's id, "error", or nothing.
    static std::optional<QString> create_group(const QString &gname, const QString &gavatar,
                                               const QVariantList &members);
};
