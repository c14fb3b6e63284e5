#pragma once

#include "controller/storage/interface/cstgbase.h"

#include <QStringList>

// Files sent in chats; the group id names the conversation. Group ids go into
// the query and are refused when they hold "&", "=", "?", "#" or a control
// character.
class CImFiles final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/imfiles/";

    // Multipart POST "/zuul/stg/v1/imfiles/?groupid=" + group id with the
    // upload form of the file. "CImFiles_create_str_groupid_cant_none." and
    // "CImFiles_create_str_file_name_cant_none." are tested in that order,
    // before the file is opened.
    static Json create(const QString &str_groupid, const QString &str_file_name);
    // One multipart POST "/stg/v1/userbatchimfiles/": `groupid` once, then
    // name, md5, size, description once per file in list order, then one
    // part `files` per file in the same order. The envelope's `data` holds an
    // `md5` and a `fileid` per file.
    static Json batch_upload(const QString &str_groupid, const QStringList &lst_file_name);
    // DELETE "/stg/v1/imfiles/" + file id + "?groupid=" + group id, no body.
    static Json delete_(const QString &str_groupid, const QString &str_fileid);
    // GET "/stg/v1/imfiles/" + file id + "/?field=" + type; "list" gives a `pagelist`.
    static Json query(const QString &str_fileid, const QString &str_query_type = QStringLiteral("info"));
    // POST JSON "/stg/v1/imfiletransfer/" {group, fileids}: drive files into the chat.
    static Json transfer_from_storage(const QString &str_group_id, const QStringList &lst_file_id);
    // POST JSON "/stg/v1/imfiledownload/" {folderid, fileids}: chat files into a drive folder.
    static Json im_download_to_storage(const QString &str_folder_id, const QStringList &lst_file_id);
    // The bytes of a chat file: its page list's first `srcurl` downloaded as
    // a drive file. StgError "CImFiles_download_pagelist_is_empty" without one.
    [[nodiscard]] static QByteArray download(const QString &str_im_file_id);
};
