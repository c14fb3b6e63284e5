#pragma once

#include "controller/storage/interface/cstgbase.h"

#include <QStringList>

// Drive files copied into a meeting's folder.
class CMeetingFiles final : public CStgBase {
public:
    // POST JSON "/stg/v1/meetingfiletransfer/" {folderid, fileids}.
    static Json transfer_from_storage(const QString &str_folderid, const QStringList &lst_file_id);
};

// Whiteboards of a meeting folder.
class CWhiteBoards final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/serverwhiteboards/";

    // POST {folderid}: a new whiteboard in the folder.
    static Json create(const QString &str_folderid);
    // DELETE {fileid, meetingid when given}: one page of a whiteboard.
    static Json delete_(const QString &str_fileid, const QString &str_meetingid = {});
    // GET "/stg/v1/serverwhiteboards/" + folder id.
    static Json query(const QString &str_folderid);
};

// Certification pictures of an enterprise. Kinds (str_type): "0" identity
// card front, "1" back, "2" certification, "3" authorisation, "4" invoice.
class CEnterpriseConfirmFiles final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/enterpriseconfirm/";

    // Multipart POST "/stg/v1/enterpriseconfirm/" + enterprise id + "/?type=" +
    // kind with the upload form of the local file.
    static Json transfer_from_storage(const QString &str_enterpriseid, const QString &str_file_name,
                                      const QString &str_type = QStringLiteral("0"));
    // GET the same path: the picture's record.
    static Json query(const QString &str_enterpriseid, const QString &str_type = QStringLiteral("0"));
};
