#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The per-user settings service client (remarks, labels, stars, blacklist …
// about friends, groups and meeting labels). Reads come from the local table;
// writes go to the service and are followed by a settings synchronisation.
//
// Change results: "success" (or the operation's own text), otherwise the
// failing request's result code as decimal text or the failing step's text;
// nothing when the operation failed without an answer (written to the console).
class CUsersetInterface final {
public:
    static void get_online_userset();

    // Stored records of the subject with that subject kind and setting kind, ascending id.
    [[nodiscard]] static QVariantList get_one_native(const QString &id, const QString &sbig, const QString &ssmall);
    // Every stored record of the subject, ascending id.
    [[nodiscard]] static QVariantList get_all_native(const QString &id, const QString &sbig);
    // Local table only (used when a friend goes away).
    static void delete_all_native(const QString &id, const QString &sbig);

    // usersets: one-member maps {kind: value}; isDel: a label taken off the subject.
    static std::optional<QString> update_userset(const QString &id, const QString &sbig, const QVariantList &usersets,
                                                 const QString &isDel = QString());

    [[nodiscard]] static QStringList get_native_labels();
    [[nodiscard]] static QVariantList get_native_labels4meet();
    // Entries {id, name, avatar, type "label_f"/"label_g"} of the friends and groups carrying the label.
    [[nodiscard]] static QVariantList get_native_friendOrGroupBylabel(const QString &label);

    static std::optional<QString> delete_native_label(const QString &label);
    static std::optional<QString> update_native_label(const QStringList &users, const QString &old_label,
                                                      const QString &new_label);
    // "删除成功" / "删除失败"; nothing without an answer.
    static std::optional<QString> delete_userset(const QString &id);
};
