/*
 * Uploads, downloads and rearranges files on the service. An upload first works out the file's
 * size and digest; the size then decides between one whole request and an attempt by digest alone
 * that falls back to parts. A download is either returned in memory or streamed through
 * DownloadTarget, which must be opened, filled, checked and committed in that order. Some methods
 * check the result and throw, while others hand the envelope back for the caller to check.
 */
#include "cfiles.h"

#include "controller/storage/interface/cbigfileupload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

// The temporary file of a download, beside its target, renamed over the
// target only when the whole file has arrived: a failed or cancelled
// download leaves the target as it was and no temporary file behind.
//
// Replacing an existing file, the new content is flushed to the disk before
// the rename, so that a crash cannot leave neither the old content nor the
// new. A new file has nothing to protect: a crash loses at most that download,
// and waiting for a whole large file to reach the disk would only keep the
// user waiting at "100 %".
class DownloadTarget final : public QFile {
public:
    // The QFile base is left without a name on purpose: an empty fileName() tells the destructor
    // that there is no temporary file to remove.
    explicit DownloadTarget(const QString &target) : m_target(target) {}
    ~DownloadTarget() override
    {
        // After a commit, fileName() may already be the target's name, since QFile::rename updates
        // it; without the m_committed test the finished download would be deleted here.
        if (!m_committed && !fileName().isEmpty()) {
            close();
            remove();
        }
    }

    // Creates the temporary file under a hidden name with a random 32-bit number as eight hex
    // digits: for "a.pdf" and 0xBEEF that is ".a.pdf.0000beef.part". NewOnly makes creation fail
    // when the name exists, so another download's file is not overwritten. Returns false after
    // eight taken names, or at once when the failure has another cause, such as a missing folder.
    bool open()
    {
        const QFileInfo target(m_target);
        for (int attempt = 0; attempt < 8; ++attempt) {
            setFileName(target.dir().filePath(QStringLiteral(".%1.%2.part")
                                                  .arg(target.fileName())
                                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'))));
            // The pieces are large already: no second copy through a small buffer.
            if (QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                return true;
            if (exists())
                continue; // that name is taken; try another one
            break;
        }
        // Forget the last name tried: that file may belong to someone else, and the destructor
        // would remove it.
        setFileName(QString());
        return false;
    }

    // Puts the finished file in the target's place. Any false return before the end leaves
    // m_committed unset, so the destructor discards the temporary file. Call it once all checks on
    // the content have passed, because nothing here looks at the content.
    bool commit()
    {
        const QFileInfo existing(m_target);
        const bool replacing = existing.exists();
        // The new file takes over the permissions of the one it replaces; otherwise a replaced
        // file would end up with the defaults for new files.
        if (replacing && !setPermissions(existing.permissions()))
            return false;
#ifdef Q_OS_UNIX
        // Has to come before close(), which gives up the handle.
        if (replacing && ::fdatasync(handle()) != 0)
            return false;
        close();
        // close() returns nothing, so a failure while closing shows up only in error().
        if (error() != QFileDevice::NoError)
            return false;
        // The system call replaces an existing target in one step, so other programs see the old
        // file or the new one. QFile::rename would refuse a target that exists.
        if (::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
            return false;
#else
        close();
        if (error() != QFileDevice::NoError || (replacing && !QFile::remove(m_target)) || !rename(m_target))
            return false;
#endif
        m_committed = true;
        return true;
    }

protected:
    // Every write to the device passes through here, so the download code needs to know nothing of
    // the disk hints. The result of the base class is returned unchanged, including short writes
    // and -1, which is not counted.
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 written = QFile::writeData(data, len);
#ifdef Q_OS_LINUX
        // Ask the disk to start on each stretch soon after it arrives, so
        // that the writing overlaps the transfer rather than piling up in
        // memory for the end. Only a hint.
        if (written > 0) {
            m_written += written;
            // With pieces of 3 MiB the third brings the count to 9 MiB, which passes the step: the
            // range from 0 to 9 MiB is handed over and the next one starts at 9 MiB. The offsets
            // are right as long as the file is written in sequence from its start. This does not
            // wait for the data to be on the disk, so commit() still needs fdatasync.
            if (m_written - m_started >= kWritebackStep) {
                ::sync_file_range(handle(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
                m_started = m_written;
            }
        }
#endif
        return written;
    }

private:
    // Kept apart from fileName(), which holds the temporary name until the commit.
    QString m_target;
    bool m_committed = false;
#ifdef Q_OS_LINUX
    static constexpr qint64 kWritebackStep = 8 * 1024 * 1024;
    qint64 m_written = 0;
    // End of the last stretch handed over; never beyond m_written.
    qint64 m_started = 0;
#endif
};

// Checks the type before building anything, so a bad one fails before a request is made. Page 0
// stands for the whole file and adds nothing to the path; a page, when given, comes before the
// type.
QString downloadPath(const QString &id, int page, const QString &type)
{
    if (!type.isEmpty() && type != QLatin1String("s") && type != QLatin1String("ss"))
        throw StgError("str_type_must_in_s_or_ss.");
    QString path = CFiles::get_file_download_url(id);
    if (page != 0)
        path += QStringLiteral(" - ") + QString::number(page);
    if (!type.isEmpty())
        path += QStringLiteral(" - ") + type;
    return path;
}

// Sends all ids in one request and returns the envelope unchecked, so the caller has to look at
// the result itself.
CStgBase::Json batch(const char *path, const QString &folder, const QStringList &ids)
{
    return CQvHttp::post_json(QString::fromLatin1(path), CStgBase::Json{{"filelist", CStgBase::textList(ids)},
                                                                       {"folderid", folder.toStdString()}});
}

// An empty file gives no range, which makes the request carry the form fields alone.
std::optional<HttpFileRange> wholeFile(const StgFileFacts &facts)
{
    if (facts.size == 0)
        return std::nullopt;
    return HttpFileRange{facts.path, 0, facts.size, QStringLiteral("files"), facts.shortName};
}

} // namespace

QString CFiles::get_file_download_url(const QString &str_file_id)
{
    return QStringLiteral("/stg/v1/filedownload/") + pathSegment(str_file_id);
}

CStgBase::Json CFiles::upload(const QString &str_folder_id, const QString &str_file_name,
                              const HttpTransferControl &control)
{
    if (str_file_name.isEmpty())
        throw StgError("CFileUpload_post_str_file_name_cant_none.");
    // Read before the digest, so that bad settings fail at once and not after a large file has
    // been hashed.
    const StgUploadLimits limits = StgUploadLimits::fromRegistry();
    const StgFileFacts facts = file_facts(str_file_name, control);
    // The limit is inclusive: a file of exactly maxFileSize bytes still goes whole.
    if (facts.size <= limits.maxFileSize) {
        Json fields = upload_fields(facts);
        if (!str_folder_id.isEmpty())
            fields["folderid"] = str_folder_id.toStdString();
        const QString url = QStringLiteral("/zuul/stg/v1/files/");
        return decodedBody(CQvHttp::post_file_range(url, fields, wholeFile(facts), {}, control), url);
    }
    // fast_upload_file takes no transfer control, so a cancel that has come in by now must be
    // acted on here, before the service might complete the upload.
    if (control.cancelled())
        throw QvHttpCancelled("upload cancelled");
    Json fast = fast_upload_file(facts.md5, facts.shortName, facts.shortName, str_folder_id);
    // A result other than success is no error here; it leads on to the upload in parts. An
    // exception from the request is not caught and ends the upload.
    if (succeeded(fast))
        return fast;
    return CBigFileUpload::upload(str_folder_id, facts, control);
}

CStgBase::Json CFiles::fast_upload_file(const QString &str_file_md5, const QString &str_file_name,
                                        const QString &str_description, const QString &str_folderid,
                                        const QString &str_groupid)
{
    Json body{{"filemd5", str_file_md5.toStdString()},
              {"filename", str_file_name.toStdString()},
              {"description", str_description.toStdString()}};
    if (!str_folderid.isEmpty())
        body["folderid"] = str_folderid.toStdString();
    if (!str_groupid.isEmpty())
        body["groupid"] = str_groupid.toStdString();
    return CQvHttp::post_json(QStringLiteral("/zuul/stg/v1/fastuploadfile/"), body);
}

CStgBase::Json CFiles::rename(const QString &str_file_id, const QString &str_file_new_name)
{
    const QString url = str_file_id.isEmpty() ? QStringLiteral("/stg/v1/filesname/")
                                              : QStringLiteral("/stg/v1/filesname/") + pathSegment(str_file_id) + '/';
    return CQvHttp::put_json(url, Json{{"newname", str_file_new_name.toStdString()}});
}

QByteArray CFiles::download(const QString &str_file_id, int int_page, const QString &str_type)
{
    return CQvHttp::get_file(downloadPath(str_file_id, int_page, str_type));
}

void CFiles::download_to_file(const QString &str_file_id, const QString &str_target_path,
                              const HttpTransferControl &control, int int_page, const QString &str_type)
{
    // Built before the target is opened, so a wrong type creates no temporary file.
    const QString url = downloadPath(str_file_id, int_page, str_type);
    DownloadTarget target(str_target_path);
    if (!target.open())
        throw StgError(FailureKind::Other,
                       QStringLiteral("CFiles_download_error:%1 cannot be written").arg(str_target_path));
    // Leaving early (an exception included) discards the temporary file.
    const HttpResponse answer = CQvHttp::get_to_device(url, target, {}, control);
    // The body has already gone into the temporary file by now, whatever the status. Throwing here
    // keeps an error page from replacing the target.
    if (answer.status != 200)
        throw StgError(FailureKind::HttpStatus, QStringLiteral("CFiles_download_error:HTTP %1").arg(answer.status),
                       QString::number(answer.status));
    const QString announced = answer.header(QStringLiteral("Content-Length"));
    // Content-Length counts the bytes as encoded for the transfer, which need not match the bytes
    // written once an encoding is undone, so the comparison is left out for encoded answers.
    if (!announced.isNull() && answer.header(QStringLiteral("Content-Encoding")).isEmpty()) {
        bool ok = false;
        const qint64 expected = announced.trimmed().toLongLong(&ok);
        // The file started empty, so pos() is the number of bytes written. With 1000 announced and
        // 990 written, the error says "990 of 1000 bytes arrived". A length that is not a number
        // fails as well.
        if (!ok || expected != target.pos())
            throw StgError(
                FailureKind::Transport,
                QStringLiteral("CFiles_download_error:%1 of %2 bytes arrived").arg(target.pos()).arg(announced));
    }
    if (!target.commit())
        throw StgError(FailureKind::Other,
                       QStringLiteral("CFiles_download_error:%1 cannot be written").arg(str_target_path));
}

CStgBase::Json CFiles::move(const QString &str_file_id, const QString &str_dst_folder_id, bool str_force)
{
    if (str_file_id.isEmpty())
        throw StgError("CFiles_move_file_str_file_id_is_null");
    Json answer = CQvHttp::put_json(QString::fromLatin1(str_sub_url) + pathSegment(str_file_id) + '/',
                                    Json{{"dstfolderid", str_dst_folder_id.toStdString()}, {"force", str_force}});
    // Unlike copy and rename, a refused move is thrown, so a returned envelope means success.
    requireSuccess("CFiles_move_file_error", answer);
    return answer;
}

CStgBase::Json CFiles::copy(const QString &str_file_id, const QString &str_dst_folder_id, bool str_force)
{
    return CQvHttp::post_json(QStringLiteral("/stg/v1/filescopy/"), Json{{"folderid", str_dst_folder_id.toStdString()},
                                                                        {"fileid", str_file_id.toStdString()},
                                                                        {"force", str_force}});
}

CStgBase::Json CFiles::info(const QString &str_file_id, const QString &str_userid, const QString &str_field)
{
    Q_UNUSED(str_field)
    Json answer = CQvHttp::post_json(QStringLiteral("/mds/v1/files"),
                                     Json{{"fileid", str_file_id.toStdString()}, {"userid", str_userid.toStdString()}});
    requireSuccess("CFiles_info_error", answer);
    return answer;
}

CStgBase::Json CFiles::list(const QString &str_file_id)
{
    if (str_file_id.isEmpty())
        throw StgError("CFiles_list_str_file_id_is_null");
    Json answer = CQvHttp::get_json(withQuery(QString::fromLatin1(str_sub_url) + pathSegment(str_file_id) + '/',
                                              {{QStringLiteral("field"), QStringLiteral("list")}}));
    requireSuccess("CFiles_info_error", answer);
    // An answer without `pagelist` gives an empty array, so callers can loop over the value
    // without testing for it.
    return answer.value("pagelist", Json::array());
}

CStgBase::Json CFiles::batch_copy_files_to_folder(const QString &str_folderid, const QStringList &lst_file_ids)
{
    return batch("/stg/v1/banchcopyfiles", str_folderid, lst_file_ids);
}

CStgBase::Json CFiles::batch_move_files_to_folder(const QString &str_folderid, const QStringList &lst_file_ids)
{
    return batch("/stg/v1/banchmovefiles", str_folderid, lst_file_ids);
}

CStgBase::Json CFiles::upload_transfer_file(const QString &str_code, const QString &str_file_name,
                                            const HttpTransferControl &control)
{
    return post_local_file(QStringLiteral("/stg/v1/uploadtransferfile"), str_file_name,
                           Json{{"code", str_code.toStdString()}}, control);
}

QByteArray CFiles::download_transfer_file(const QString &str_code, const QString &str_fileid)
{
    return CQvHttp::get_file(QStringLiteral("/stg/v1/transferfiledownload/") + pathSegment(str_code) + '/' +
                             pathSegment(str_fileid));
}

// Works out the facts first, so a file that cannot be read fails before anything is sent. The size
// limit of upload() plays no part here: the file goes in one request.
CStgBase::Json CFiles::post_local_file(const QString &url, const QString &str_file_name, const Json &leading,
                                       const HttpTransferControl &control)
{
    const StgFileFacts facts = file_facts(str_file_name, control);
    Json fields = leading.is_object() ? leading : Json::object();
    const Json form = upload_fields(facts);
    // On equal keys the file's own facts win: a "name" or "size" in `leading` is overwritten. A
    // `leading` that is not an object was dropped above.
    for (const auto &member : form.items())
        fields[member.key()] = member.value();
    // A picture or chat file always carries its part, even an empty one.
    const HttpFileRange range{facts.path, 0, facts.size, QStringLiteral("files"), facts.shortName};
    return decodedBody(CQvHttp::post_file_range(url, fields, range, {}, control), url);
}
