/*
 * Sends the folder operations as JSON requests, with the folder id as an encoded path segment or
 * as a body member. Listing, moving and info pass the answer through requireSuccess before
 * returning it; creating and renaming return the envelope as it came, so their callers must look
 * at the result themselves.
 */
#include "cfolders.h"

#include "lib/qvhttp.h"

namespace {

QString path(const QString &id)
{
    return QString::fromLatin1(CFolders::str_sub_url) + pathSegment(id);
}

} // namespace

CStgBase::Json CFolders::create(const QString &str_parent_folderid, const QString &str_new_folder_name)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url), Json{{"folderid", str_parent_folderid.toStdString()},
                                                                    {"foldername", str_new_folder_name.toStdString()}});
}

CStgBase::Json CFolders::query(const QString &str_folder_id, const QString &str_sort_type)
{
    // Exact, case-sensitive match: "Name" is refused as well.
    if (str_sort_type != QLatin1String("name") && str_sort_type != QLatin1String("size"))
        throw StgError("str_sort_type_error");
    // An empty id lists the root from the bare address, which already ends in a slash; path() adds
    // none, so it is appended here. One request carries the large row count, and no further pages
    // are fetched.
    const QString url =
        withQuery(str_folder_id.isEmpty() ? QString::fromLatin1(str_sub_url) : path(str_folder_id) + QLatin1Char('/'),
                  {{QStringLiteral("sort"), QLatin1Char('+') + str_sort_type},
                   {QStringLiteral("rowcount"), QStringLiteral("9999999")}});
    Json answer = CQvHttp::get_json(url);
    requireSuccess("CFolders_query_error", answer);
    return answer;
}

CStgBase::Json CFolders::rename(const QString &str_folder_id, const QString &str_new_name)
{
    return CQvHttp::put_json(QStringLiteral("/stg/v1/foldersname/") + pathSegment(str_folder_id) + QLatin1Char('/'),
                             Json{{"name", str_new_name.toStdString()}});
}

CStgBase::Json CFolders::move(const QString &str_folder_id, const QString &str_dst_folder_id, bool str_force)
{
    // The id is part of the address, so an empty one would name no folder to move. An empty
    // destination is let through, since that is the root's id.
    if (str_folder_id.isEmpty())
        throw StgError("CFolders_move_folder_str_folder_id_is_null");
    Json answer = CQvHttp::put_json(path(str_folder_id) + QLatin1Char('/'),
                                    Json{{"newparentid", str_dst_folder_id.toStdString()}, {"force", str_force}});
    requireSuccess("CFolders_move_folder_error", answer);
    return answer;
}

CStgBase::Json CFolders::info(const QString &str_folder_id, const QString &str_userid, const QString &str_field)
{
    // Unlike the other calls here, this one goes to the "/mds" address and carries the folder id
    // in the body.
    Q_UNUSED(str_field)
    Json answer = CQvHttp::post_json(QStringLiteral("/mds/v1/folders"), Json{{"folderid", str_folder_id.toStdString()},
                                                                            {"userid", str_userid.toStdString()}});
    requireSuccess("CFolders_info_error", answer);
    return answer;
}
