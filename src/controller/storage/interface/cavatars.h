#pragma once

#include "controller/storage/interface/cstgbase.h"

#include <QByteArray>
#include <QString>

// Avatars and card backgrounds of users, groups, enterprises and address
// books. Pictures come through the HTTP client's picture cache.
class CAvatars final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/avatars/";

    // Kinds (int_type): 0 user, 1 group, 2 enterprise, 3 enterprise address book.
    // int_is_card: 1 the card background, 0 the avatar itself.
    [[nodiscard]] static QString get_url(const QString &str_avatarid, int int_is_card = 0, int int_type = 0);
    // Sets or replaces the avatar (or card background): multipart POST of the
    // path of get_url with one file part `files` (the file name without its
    // path) and no form fields. No file name:
    // "CAvatars_create_str_file_name_cant_none.".
    static Json upload(const QString &str_avatarid, const QString &str_file_name, int int_is_card = 0,
                       int int_type = 0);
    // The picture's bytes; failures of the request are thrown.
    [[nodiscard]] static QByteArray download(const QString &str_avatarid, int int_is_card = 0, int int_type = 0);
};

// Avatars of external contacts of an enterprise address book. Never cached.
class CExternalAvatars final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/externalavatars/";

    // Multipart POST "/stg/v1/externalavatars/" with the upload form of the
    // picture (the service takes at most 10 MB). The envelope.
    static Json create(const QString &str_file_name);
    [[nodiscard]] static QByteArray download(const QString &str_avatarid);
};
