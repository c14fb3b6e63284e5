/*
 * Turns a local file, or content already in memory, into the facts an upload must state before it
 * sends anything. file_facts opens the file and makes one pass over it, feeding the hash and the
 * length together, and get_file_md5 goes through it when given a path. upload_fields then turns
 * those facts into form fields. StgUploadLimits reads its two limits from the registry, and a bad
 * setting raises StgError before an object exists.
 */
#include "cfilesbase.h"

#include "base/globalconst.h"
#include "lib/timeutil.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// 1,048,576 bytes, small enough for the int casts below.
constexpr qint64 kDigestBlock = 1 << 20;

[[noreturn]] void cancelled(const QString &path)
{
    throw QvHttpCancelled(QStringLiteral("digest of %1: cancelled").arg(path).toStdString());
}

// Integer types alone are converted. A text "10", a double or a missing key leaves value at 0 and
// so ends in the same error as a negative number.
qint64 positiveSetting(const char *name)
{
    const QString key = QString::fromLatin1(name);
    qint64 value = 0;
    if (globalconst().has(key)) {
        const QVariant v = globalconst().get(key);
        const int type = v.userType();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
            || type == QMetaType::ULongLong)
            value = v.toLongLong();
    }
    if (value <= 0)
        throw StgError(FailureKind::Other, key + QStringLiteral("_must_be_a_positive_whole_number"));
    return value;
}

} // namespace

StgUploadLimits StgUploadLimits::fromRegistry()
{
    return StgUploadLimits{positiveSetting("MAX_FILE_SIZE"), positiveSetting("FILE_SEGMENT_SIZE")};
}

QString CFilesBase::get_file_md5(const QString &str_file_name, const std::optional<QByteArray> &by_file_stream,
                                 const HttpTransferControl &control)
{
    // An empty but present stream still counts as content, and the path is then ignored.
    if (by_file_stream)
        return md5(*by_file_stream);
    if (str_file_name.isEmpty())
        throw StgError("CFilesBase_get_file_md5_str_file_name_and_by_file_stream_both_none.");
    return file_facts(str_file_name, control).md5;
}

QString CFilesBase::get_file_short_name(const QString &str_file_name)
{
    return get_file_name_with_out_path(str_file_name);
}

StgFileFacts CFilesBase::file_facts(const QString &str_file_name, const HttpTransferControl &control)
{
    QFile file(str_file_name);
    if (!file.open(QIODevice::ReadOnly))
        throw StgError(FailureKind::Other, QStringLiteral("the file %1 cannot be opened").arg(str_file_name));
    StgFileFacts facts;
    facts.path = str_file_name;
    facts.shortName = get_file_short_name(str_file_name);
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray block(int(kDigestBlock), Qt::Uninitialized);
    for (;;) {
        // Tested before each read, so a flag set beforehand stops even an empty file.
        if (control.cancelled())
            cancelled(str_file_name);
        const qint64 got = file.read(block.data(), kDigestBlock);
        if (got < 0)
            throw StgError(FailureKind::Other, QStringLiteral("the file %1 cannot be read").arg(str_file_name));
        if (got == 0)
            break;
        hash.addData(block.constData(), int(got));
        // Counting the bytes hashed keeps size and md5 in agreement: a file of 2.5 MiB adds
        // 1,048,576 twice, then 524,288.
        facts.size += got;
    }
    facts.md5 = QString::fromLatin1(hash.result().toHex().toUpper());
    return facts;
}

CStgBase::Json CFilesBase::upload_fields(const StgFileFacts &facts)
{
    Json fields = Json::object();
    fields["name"] = facts.shortName.toStdString();
    fields["md5"] = facts.md5.toStdString();
    fields["size"] = facts.size;
    fields["description"] = facts.shortName.toStdString();
    return fields;
}
