/*
 * Sends a file in consecutive parts, starting at the offset up to which the service already holds
 * the same content. The overload taking a file name checks its input and gathers the file's facts,
 * then hands them to the overload with the part loop, which asks query() where to begin. The
 * client keeps nothing between calls, so resuming rests on the digest and the service's answer.
 * The loop does not call delete_() when a part fails, so a later upload can go on from what the
 * service holds.
 */
#include "cbigfileupload.h"

#include "lib/jsonwriter.h"

#include <algorithm>

namespace {

// The held size of an answer as a whole number within [0, total]; nothing otherwise.
std::optional<qint64> heldSize(const CStgBase::Json &answer, qint64 total)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto found = answer.find("size");
    if (found == answer.end())
        return std::nullopt;
    qint64 held = -1;
    // The size may come as a number or as decimal text: 4096 and "4096" both give 4096, while
    // 4096.0 is a floating-point value and gives nothing.
    if (found->is_number_integer()) {
        held = found->get<qint64>();
    } else if (found->is_string()) {
        bool ok = false;
        held = QString::fromStdString(found->get<std::string>()).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (held < 0 || held > total)
        return std::nullopt;
    return held;
}

// Serves the failures that leave no JSON envelope to quote; a parsed envelope with a bad result
// goes through answerError instead.
[[noreturn]] void partRefused(FailureKind kind, const QString &what, const QString &detail = {})
{
    throw StgError(kind, QStringLiteral("CBigFileUpload_upload_part_error:") + what, detail);
}

} // namespace

CStgBase::Json CBigFileUpload::upload(const QString &str_folder_id, const QString &str_file_name,
                                      const HttpTransferControl &control)
{
    if (str_file_name.isEmpty())
        throw StgError("CBigFileUpload_post_str_file_name_and_by_file_stream_both_none.");
    // Limits that are not positive whole numbers fail here, before the file is read.
    (void)StgUploadLimits::fromRegistry();
    return upload(str_folder_id, file_facts(str_file_name, control), control);
}

CStgBase::Json CBigFileUpload::upload(const QString &str_folder_id, const StgFileFacts &facts,
                                      const HttpTransferControl &control)
{
    const qint64 segment = StgUploadLimits::fromRegistry().segmentSize;
    const qint64 total = facts.size;
    const Json held = query(facts.md5);
    const std::optional<qint64> start = heldSize(held, total);
    if (!start)
        throw answerError(QStringLiteral("CBigFileUpload_query_size_error:") + QString::fromUtf8(toJsonText(held)),
                          held);

    Json fields = upload_fields(facts);
    // Always sent, empty for the root; placed as the service's form has it.
    Json ordered = Json::object();
    ordered["name"] = fields["name"];
    ordered["md5"] = fields["md5"];
    ordered["size"] = fields["size"];
    ordered["folderid"] = str_folder_id.toStdString();
    ordered["description"] = fields["description"];

    const QString url = QString::fromLatin1(str_sub_url);
    qint64 begin = *start;
    qint64 end = begin + segment;
    Json last;
    // Equality keeps the loop running once more at the end of the file. With T = 20, a segment of
    // 10 and nothing held, the parts are 0-10, 10-20 and an empty 20-30. A digest held in full
    // likewise gets one empty part, so `last` is set whenever the loop ends normally.
    while (begin <= total) {
        // The cut to T applies to the bytes read, not to the header below: with T = 25 and a
        // segment of 10, the last part reads 5 bytes but announces "bytes 20-30/25".
        const qint64 length = std::min(end, total) - begin;
        std::optional<HttpFileRange> range;
        if (length > 0)
            range = HttpFileRange{facts.path, begin, length, QStringLiteral("files"), facts.shortName};
        HttpTransferControl partControl;
        partControl.cancel = control.cancel;
        if (control.progress) {
            const qint64 offset = begin;
            // Turns the progress of one part into progress of the file. With offset 20, length 5
            // and T = 25, a `done` of 7 is cut to 5 and reported as 25 of 25. The second argument,
            // the total of this one request, is ignored in favour of T.
            partControl.progress = [&control, offset, length, total](qint64 done, qint64) {
                control.progress(offset + std::min(done, length), total);
            };
        }
        const HttpHeaders headers{{QStringLiteral("Content-Range"),
                                   QStringLiteral("bytes %1-%2/%3").arg(begin).arg(end).arg(total)}};
        const HttpResponse answer = CQvHttp::post_file_range(url, ordered, range, headers, partControl);
        if (answer.status != 200)
            partRefused(FailureKind::HttpStatus, QStringLiteral("HTTP %1").arg(answer.status),
                        QString::number(answer.status));
        // The final `false` turns exceptions off: bad or empty text gives a discarded value, which
        // has to be tested before succeeded() looks into it.
        last = Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
        if (last.is_discarded())
            partRefused(FailureKind::InvalidAnswer, QStringLiteral("the answer is not JSON"));
        if (!succeeded(last))
            throw answerError(QStringLiteral("CBigFileUpload_upload_part_error:") + QString::fromUtf8(toJsonText(last)),
                              last);
        begin = end;
        end = begin + segment;
    }
    return last;
}

CStgBase::Json CBigFileUpload::query(const QString &str_file_md5, const QString &str_file_name)
{
    if (str_file_md5.isEmpty() && str_file_name.isEmpty())
        throw StgError("CBigFileUpload_query_str_file_md5_and_str_file_name_both_none.");
    // A given digest wins over the file name, and the file is then not read at all.
    const QString digest = str_file_md5.isEmpty() ? get_file_md5(str_file_name) : str_file_md5;
    return CQvHttp::get_json(QString::fromLatin1(str_sub_url) + pathSegment(digest) + QLatin1Char('/'));
}

HttpResponse CBigFileUpload::delete_(const QString &str_file_md5, const QString &str_file_name)
{
    if (str_file_md5.isEmpty() && str_file_name.isEmpty())
        throw StgError("CBigFileUpload_delete_str_file_md5_and_str_file_name_both_none.");
    const QString digest = str_file_md5.isEmpty() ? get_file_md5(str_file_name) : str_file_md5;
    return CQvHttp::delete_(QString::fromLatin1(str_sub_url) + pathSegment(digest));
}
