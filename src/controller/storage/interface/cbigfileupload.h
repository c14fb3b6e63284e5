#pragma once

#include "controller/storage/interface/cfilesbase.h"

// Uploads in parts that the service joins by content digest. It remembers
// how many bytes of a digest it holds, so a later upload of the same content
// (from any file name) resumes there; delete_() discards them.
class CBigFileUpload final : public CFilesBase {
public:
    static constexpr const char *str_sub_url = "/zuul/stg/v1/bigfileupload/";

    // Streams the digest of the file, then uploads it in parts (see the
    // overload). An empty name fails with
    // "CBigFileUpload_post_str_file_name_and_by_file_stream_both_none.".
    static Json upload(const QString &str_folder_id, const QString &str_file_name,
                       const HttpTransferControl &control = {});
    // The part loop for a file whose facts are known (CFiles::upload hands
    // them on instead of hashing again):
    //   B = `size` the service holds for the digest (query); a held size that
    //   is not a whole number within [0, T] fails before any part;
    //   while B <= T: POST the bytes [B, min(E, T)) of the file, read at
    //   their offset, with Content-Range "bytes B-E/T" (E = B + segment,
    //   neither reduced by one nor cut to T) and the fields name, md5,
    //   size, folderid (always), description; a part of no bytes goes as
    //   the fields alone. B = E.
    // The loop stops at the first refused part (HTTP status not 200, an
    // answer that is not JSON, or `result` not 0): StgError
    // "CBigFileUpload_upload_part_error:<envelope or HTTP status>", nothing
    // more sent. Returns the envelope of the last part. Progress reports the
    // file bytes sent of T; cancel aborts the part in flight (QvHttpCancelled).
    static Json upload(const QString &str_folder_id, const StgFileFacts &facts, const HttpTransferControl &control = {});

    // GET JSON "/zuul/stg/v1/bigfileupload/" + digest + "/"; the digest is
    // streamed from the file when not given. The envelope; its `size` is the
    // number of bytes held. Neither given: StgError
    // "CBigFileUpload_query_str_file_md5_and_str_file_name_both_none.".
    static Json query(const QString &str_file_md5, const QString &str_file_name = {});
    // DELETE "/zuul/stg/v1/bigfileupload/" + digest (no trailing "/"); the raw
    // answer. Neither given: "CBigFileUpload_delete_str_file_md5_and_str_file_name_both_none.".
    static HttpResponse delete_(const QString &str_file_md5, const QString &str_file_name = {});
};
