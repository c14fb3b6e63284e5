/*
 * Sends and fetches the pictures of friend notes: the upload path ends in the friend id and the
 * download path in the file id, while the update carries both ids in its JSON body.
 */
#include "cusernotepics.h"

#include "controller/storage/interface/cfiles.h"
#include "lib/qvhttp.h"

CStgBase::Json CUserNotePics::create(const QString &str_friendid, const QString &str_file_name)
{
    return CFiles::post_local_file(QString::fromLatin1(str_sub_url) + pathSegment(str_friendid), str_file_name);
}

CStgBase::Json CUserNotePics::update(const QString &str_friendid, const QString &str_fileid)
{
    return CQvHttp::put_json(QString::fromLatin1(str_sub_url),
                             Json{{"friendid", str_friendid.toStdString()}, {"fileid", str_fileid.toStdString()}});
}

QByteArray CUserNotePics::query(const QString &str_file_id)
{
    return CQvHttp::get_file(QString::fromLatin1(str_sub_url) + pathSegment(str_file_id));
}
