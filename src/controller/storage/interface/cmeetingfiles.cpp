/*
 * Covers three separate services: copying drive files into a meeting folder, whiteboards, and an
 * enterprise's certification pictures. The first two exchange small JSON bodies, while the
 * pictures go up through CFiles::post_local_file.
 */
#include "cmeetingfiles.h"

#include "controller/storage/interface/cfiles.h"
#include "lib/qvhttp.h"

namespace {

// Shared by upload and query, so that both always address the same record: enterprise "7" with
// type "2" gives "/stg/v1/enterpriseconfirm/7/?type=2".
QString confirmPath(const QString &enterprise, const QString &type)
{
    return withQuery(QString::fromLatin1(CEnterpriseConfirmFiles::str_sub_url) + pathSegment(enterprise) +
                         QLatin1Char('/'),
                     {{QStringLiteral("type"), type}});
}

} // namespace

CStgBase::Json CMeetingFiles::transfer_from_storage(const QString &str_folderid, const QStringList &lst_file_id)
{
    return CQvHttp::post_json(QStringLiteral("/stg/v1/meetingfiletransfer/"),
                              Json{{"folderid", str_folderid.toStdString()}, {"fileids", textList(lst_file_id)}});
}

CStgBase::Json CWhiteBoards::create(const QString &str_folderid)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url), Json{{"folderid", str_folderid.toStdString()}});
}

CStgBase::Json CWhiteBoards::delete_(const QString &str_fileid, const QString &str_meetingid)
{
    Json body{{"fileid", str_fileid.toStdString()}};
    // Without a meeting the member is left out altogether, not sent as an empty text.
    if (!str_meetingid.isEmpty())
        body["meetingid"] = str_meetingid.toStdString();
    return CQvHttp::delete_json(QString::fromLatin1(str_sub_url), body);
}

CStgBase::Json CWhiteBoards::query(const QString &str_folderid)
{
    return CQvHttp::get_json(QString::fromLatin1(str_sub_url) + pathSegment(str_folderid));
}

// The type is not checked against the known kinds here; it goes into the query as given.
CStgBase::Json CEnterpriseConfirmFiles::transfer_from_storage(const QString &str_enterpriseid,
                                                              const QString &str_file_name, const QString &str_type)
{
    return CFiles::post_local_file(confirmPath(str_enterpriseid, str_type), str_file_name);
}

CStgBase::Json CEnterpriseConfirmFiles::query(const QString &str_enterpriseid, const QString &str_type)
{
    return CQvHttp::get_json(confirmPath(str_enterpriseid, str_type));
}
