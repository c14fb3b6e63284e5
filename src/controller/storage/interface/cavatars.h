#pragma once

#include <QByteArray>
#include <QString>

// Avatars and card backgrounds of users, groups, enterprises and address
// books. Pictures come through the HTTP client's picture cache.
class CAvatars final {
public:
    static constexpr const char *str_sub_url = "/stg/v1/avatars/";

    // Kinds (int_type): 0 user, 1 group, 2 enterprise, 3 enterprise address book.
    // int_is_card: 1 the card background, 0 the avatar itself.
    [[nodiscard]] static QString get_url(const QString &str_avatarid, int int_is_card = 0, int int_type = 0);
    // The picture's bytes; failures of the request are thrown.
    [[nodiscard]] static QByteArray download(const QString &str_avatarid, int int_is_card = 0, int int_type = 0);
};

// Avatars of external contacts of an enterprise address book. Never cached.
class CExternalAvatars final {
public:
    static constexpr const char *str_sub_url = "/stg/v1/externalavatars/";

    [[nodiscard]] static QByteArray download(const QString &str_avatarid);
};
