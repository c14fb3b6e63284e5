#pragma once

#include "controller/storage/interface/cstgbase.h"

// Pictures a user attaches to the note on a friend. The friend dialog stores
// the answer's `fileid` as the note's `imgurl` and shows it through query().
class CUserNotePics final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/usernotepic/";

    // Uploads the picture at str_file_name for the friend: multipart POST
    // "/stg/v1/usernotepic/" + friend id with `name`, `md5`, `size`,
    // `description` and the content as `files`. Returns the envelope, whose
    // `fileid` names the stored picture. A file that cannot be read fails
    // with StgError before anything is sent.
    static Json create(const QString &str_friendid, const QString &str_file_name);
    // PUT JSON "/stg/v1/usernotepic/" with `friendid`, `fileid`; the envelope.
    static Json update(const QString &str_friendid, const QString &str_fileid);
    // The picture's bytes (never from the picture cache).
    [[nodiscard]] static QByteArray query(const QString &str_file_id);
};
