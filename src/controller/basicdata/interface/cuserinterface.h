#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// User records, fetched live (they are not mirrored locally). Class-level operations.
class CUserInterface final {
public:
    [[nodiscard]] static std::optional<QVariantMap> get_online_userByID(const QString &id);
    // With "avatar" empty and "username" the number when the record lacks them.
    [[nodiscard]] static std::optional<QVariantMap> get_online_userByUTEL(const QString &utel);
    // The signed-in user's profile change: "success" or "error", or nothing.
    static std::optional<QString> update_online_userInfo(const QVariantMap &change);
};
