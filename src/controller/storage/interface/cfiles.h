#pragma once

#include "controller/storage/interface/cfilesbase.h"

#include <QStringList>

// The drive's files: uploads by size (whole, by digest alone, in resumable
// parts), downloads, page lists and the moves between folders.
class CFiles final : public CFilesBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/files/";

    // "/stg/v1/filedownload/" + id.
    [[nodiscard]] static QString get_file_download_url(const QString &str_file_id);

    // Uploads a local file into the folder (empty: the root). The digest is
    // streamed once; then a file of at most MAX_FILE_SIZE bytes goes whole in
    // one multipart POST to "/zuul/stg/v1/files/" (fields name, md5, size,
    // description, and folderid only when not empty; no file part for an
    // empty file); a larger one first tries fast_upload_file and, when the
    // service does not hold the content, goes in parts (CBigFileUpload).
    // Returns the envelope of the request that ended the upload. No file
    // name: "CFileUpload_post_str_file_name_cant_none."; settings that are
    // not positive whole numbers fail before the file is read.
    static Json upload(const QString &str_folder_id, const QString &str_file_name,
                       const HttpTransferControl &control = {});
    // POST JSON "/zuul/stg/v1/fastuploadfile/" {filemd5, filename,
    // description, folderid and groupid when not empty}; the envelope, whose
    // `result` is 0 only when the service held the content.
    static Json fast_upload_file(const QString &str_file_md5, const QString &str_file_name,
                                 const QString &str_description = {}, const QString &str_folderid = {},
                                 const QString &str_groupid = {});
    // PUT JSON "/stg/v1/filesname/" + id + "/" {newname}; the envelope.
    static Json rename(const QString &str_file_id, const QString &str_file_new_name);

    // The bytes of the file (or of page int_page, or its scaled picture for
    // str_type "s" / "ss"); any other type fails with "str_type_must_in_s_or_ss.".
    // For small callers: the answer is held whole.
    [[nodiscard]] static QByteArray download(const QString &str_file_id, int int_page = 0, const QString &str_type = {});
    // The same request written into str_target_path: the bytes go to a
    // temporary file in the target's folder, which replaces the target only
    // when the status was 200 and, when a Content-Length came, exactly that
    // many bytes arrived. On any failure or cancel the target stays as it
    // was. Failures: StgError "CFiles_download_error:<reason>", QvHttpError,
    // QvHttpCancelled. Build the target with safeLocalPath() (lib/file/filehelp.h).
    static void download_to_file(const QString &str_file_id, const QString &str_target_path,
                                 const HttpTransferControl &control = {}, int int_page = 0,
                                 const QString &str_type = {});

    // PUT JSON "/stg/v1/files/" + id + "/" {dstfolderid, force}; the envelope
    // when `result` is 0. Fails with "CFiles_move_file_str_file_id_is_null"
    // (nothing sent) and "CFiles_move_file_error:<envelope>".
    static Json move(const QString &str_file_id, const QString &str_dst_folder_id = {}, bool str_force = false);
    // POST JSON "/stg/v1/filescopy/" {folderid, fileid, force}; the envelope.
    static Json copy(const QString &str_file_id, const QString &str_dst_folder_id = {}, bool str_force = false);
    // POST JSON "/mds/v1/files" {fileid, userid}: the file detail; fails with
    // "CFiles_info_error:<envelope>".
    static Json info(const QString &str_file_id, const QString &str_userid,
                     const QString &str_field = QStringLiteral("info"));
    // GET JSON "/stg/v1/files/" + id + "/?field=list": the `pagelist`. Fails
    // with "CFiles_list_str_file_id_is_null" and "CFiles_info_error:<envelope>".
    static Json list(const QString &str_file_id);
    // POST JSON "/stg/v1/banchcopyfiles" / "/stg/v1/banchmovefiles" {filelist, folderid}.
    static Json batch_copy_files_to_folder(const QString &str_folderid, const QStringList &lst_file_ids);
    static Json batch_move_files_to_folder(const QString &str_folderid, const QStringList &lst_file_ids);

    // Face-to-face transfer: multipart POST "/stg/v1/uploadtransferfile" with
    // code, name, md5, size, description and the content, whatever its size.
    static Json upload_transfer_file(const QString &str_code, const QString &str_file_name,
                                     const HttpTransferControl &control = {});
    // GET "/stg/v1/transferfiledownload/" + code + "/" + file id: the bytes.
    [[nodiscard]] static QByteArray download_transfer_file(const QString &str_code, const QString &str_fileid);

    // One multipart POST of a local file: `leading` fields first, then name,
    // md5, size, description and the content as `files` (read while sent).
    // The decoded answer; QvHttpError when it is not JSON.
    static Json post_local_file(const QString &url, const QString &str_file_name, const Json &leading = Json::object(),
                                const HttpTransferControl &control = {});
};
