#pragma once

#include "controller/storage/interface/cstgbase.h"
#include "lib/qvhttp.h"

#include <optional>

// What an upload knows of a local file before it sends anything: its name
// without path, its length and its content digest.
struct StgFileFacts {
    QString path;
    QString shortName;
    qint64 size = 0; // 64-bit: files above 2 GiB go up like any other
    QString md5;     // upper-case hexadecimal
};

// The upload settings MAX_FILE_SIZE and FILE_SEGMENT_SIZE, each required to
// be a positive whole number: a segment of 0 would never end the part loop.
struct StgUploadLimits {
    qint64 maxFileSize = 0;
    qint64 segmentSize = 0;

    // From the registry; StgError "MAX_FILE_SIZE_must_be_a_positive_whole_number"
    // (or the same for FILE_SEGMENT_SIZE) otherwise.
    [[nodiscard]] static StgUploadLimits fromRegistry();
};

// Base of CFiles and CBigFileUpload.
class CFilesBase : public CStgBase {
public:
    // The digest of `by_file_stream`, or, without content, of the file read
    // in blocks (never held whole). Neither given: StgError
    // "CFilesBase_get_file_md5_str_file_name_and_by_file_stream_both_none.".
    // The cancel flag of `control` is honoured between blocks (QvHttpCancelled).
    [[nodiscard]] static QString get_file_md5(const QString &str_file_name = {},
                                              const std::optional<QByteArray> &by_file_stream = std::nullopt,
                                              const HttpTransferControl &control = {});
    // The last path component.
    [[nodiscard]] static QString get_file_short_name(const QString &str_file_name);

    // Name, length and digest of a local file, the digest streamed once.
    // StgError when the file cannot be opened or read.
    [[nodiscard]] static StgFileFacts file_facts(const QString &str_file_name, const HttpTransferControl &control = {});

protected:
    // `name`, `md5`, `size`, `description` (the name again) as upload fields.
    [[nodiscard]] static Json upload_fields(const StgFileFacts &facts);
};
