#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

// The friends service client. Class-level operations, no instance state.
// Look-ups read the local tables, each reading the friends' settings once.
class CFriendInterface final {
public:
    // Mirrors the collection's changes since the stored version into the
    // local table; never throws (failures are written to the console).
    static void get_online_friends();

    // Without text: the friend groups [{groupname, groupvalue: [entries]}],
    // by initial, then "标星好友" (none at all without friends). With text:
    // the flat list of matching entries {id, avatar, fuserid, username}.
    [[nodiscard]] static QVariantList get_native_friends(const QString &search = QString());
    // idKind: "id" (friendship id), "fuserid" or "groupid".
    [[nodiscard]] static std::optional<QVariantMap> get_native_friendByID(const QString &value,
                                                                          const QString &idKind = QStringLiteral("id"));
    [[nodiscard]] static std::optional<QVariantMap> get_native_friendByFuserid(const QString &fuserid);
    [[nodiscard]] static qint64 get_friends_count();
    // Every friend's entry {id, avatar, fuserid, username} by user id, for
    // views that look many people up at once (no grouping, no sorting).
    [[nodiscard]] static QHash<QString, QVariantMap> friendsByUserId();

    // "success", the service's result code as text, or nothing. The local row
    // and its settings go only once the service accepted the deletion.
    static std::optional<QString> delete_friends(const QStringList &ids);
    // "创建成功" / "创建失败", or nothing.
    static std::optional<QString> addFriend_post(const QString &touserid, const QString &reqtext,
                                                 const QString &remark);

    // Entries grouped by the initial of their "username", then the starred group.
    [[nodiscard]] static QVariantList make_friend(const std::vector<QVariantMap> &entries,
                                                  const QVariantList &starred);
};
