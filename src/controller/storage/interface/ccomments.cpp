/*
 * Builds and sends the requests for comments, for replies to them and for drawings on a file's
 * pages. Each public method puts together a path and, where needed, a JSON body, makes one HTTP
 * call and returns its JSON answer without looking at the result in it. The path and body helpers
 * at the top are shared, so a change there reaches several methods at once. Nothing is stored
 * between calls.
 */
#include "ccomments.h"

#include "lib/qvhttp.h"

namespace {

// Runs before the request is built, so refused content costs no round trip. The caller passes its
// own two error texts, which keeps failures of add and update distinguishable.
void checkContent(const QString &content, const char *empty, const char *tooLong)
{
    if (content.isEmpty())
        throw StgError(empty);
    // QString counts UTF-16 units: 256 pass and 257 fail, but a character outside the basic plane,
    // such as most emoji, counts as two, so 128 of those fill the limit. The UTF-8 text sent may
    // be longer in bytes than this count.
    if (content.size() > CComments::kMaxContent)
        throw StgError(tooLong);
}

// Shared by delete_ and update, so both address a comment the same way: its own id in the path,
// the file it belongs to in the query.
QString commentPath(const QString &commentId, const QString &fileId)
{
    return withQuery(QString::fromLatin1(CComments::str_sub_url) + pathSegment(commentId) + QLatin1Char('/'),
                     {{QStringLiteral("fileid"), fileId}});
}

// `path` asked about the replies to one comment of a file.
QString replyPath(const QString &path, const QString &fileId, const QString &commentId)
{
    // `path` must come without a query of its own, as both ids are added here. Creating and
    // listing pass the bare resource; deleting and updating pass the path of one reply.
    return withQuery(path, {{QStringLiteral("fileid"), fileId}, {QStringLiteral("commentid"), commentId}});
}

// A resource's listing of what belongs to one file.
QString fileQuery(const char *subUrl, const QString &fileId)
{
    return withQuery(QString::fromLatin1(subUrl), {{QStringLiteral("fileid"), fileId}});
}

// Shared by add, delete_ and update, which differ in the HTTP verb alone. `data` goes in as given,
// with no check that it is a list or that it has items.
CStgBase::Json svgBody(const QString &fileId, const CStgBase::Json &data, const QString &page, const QString &meetingId)
{
    CStgBase::Json body{{"fileid", fileId.toStdString()}};
    // Without a meeting the member is left out altogether rather than sent as empty text.
    if (!meetingId.isEmpty())
        body["meetingid"] = meetingId.toStdString();
    // The page travels as text: the default page is "1", not the number 1.
    body["page"] = page.toStdString();
    body["data"] = data;
    return body;
}

} // namespace

CStgBase::Json CComments::add(const QString &str_file_id, const QString &str_content)
{
    checkContent(str_content, "CComments_add_str_content_cant_null", "CComments_add_str_content_too_long");
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url),
                              Json{{"fileid", str_file_id.toStdString()}, {"content", str_content.toStdString()}});
}

CStgBase::Json CComments::delete_(const QString &str_commentid, const QString &str_fileid)
{
    return CQvHttp::delete_json(commentPath(str_commentid, str_fileid));
}

CStgBase::Json CComments::update(const QString &str_commentid, const QString &str_fileid, const QString &str_content)
{
    checkContent(str_content, "CComments_update_str_content_cant_null", "CComments_update_str_content_too_long");
    return CQvHttp::put_json(commentPath(str_commentid, str_fileid), Json{{"content", str_content.toStdString()}});
}

CStgBase::Json CComments::query(const QString &str_file_id)
{
    return CQvHttp::get_json(fileQuery(str_sub_url, str_file_id));
}

CStgBase::Json CReplys::create(const QString &str_fileid, const QString &str_commentid, const QString &str_content,
                               const QString &str_replytoid)
{
    // The comment answered is named in the query, while `replytoid` goes in the body and is sent
    // even when empty.
    return CQvHttp::post_json(replyPath(QString::fromLatin1(str_sub_url), str_fileid, str_commentid),
                              Json{{"content", str_content.toStdString()}, {"replytoid", str_replytoid.toStdString()}});
}

CStgBase::Json CReplys::delete_(const QString &str_replyid, const QString &str_fileid, const QString &str_commentid)
{
    return CQvHttp::delete_json(replyPath(
        QString::fromLatin1(str_sub_url) + pathSegment(str_replyid) + QLatin1Char('/'), str_fileid, str_commentid));
}

CStgBase::Json CReplys::update(const QString &str_replyid, const QString &str_fileid, const QString &str_commentid,
                               const QString &str_content)
{
    // Sends the new content alone, so `replytoid` cannot be changed through this call.
    return CQvHttp::put_json(replyPath(QString::fromLatin1(str_sub_url) + pathSegment(str_replyid) + QLatin1Char('/'),
                                       str_fileid, str_commentid),
                             Json{{"content", str_content.toStdString()}});
}

CStgBase::Json CReplys::query(const QString &str_fileid, const QString &str_commentid)
{
    return CQvHttp::get_json(replyPath(QString::fromLatin1(str_sub_url), str_fileid, str_commentid));
}

CStgBase::Json CSvgs::add(const QString &str_file_id, const Json &lst_data, const QString &str_page_index,
                          const QString &str_meeting_id)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url), svgBody(str_file_id, lst_data, str_page_index, str_meeting_id));
}

CStgBase::Json CSvgs::delete_(const QString &str_file_id, const Json &lst_data, const QString &str_page_index,
                              const QString &str_meeting_id)
{
    // This DELETE carries a body, because the path holds no id: file, page and drawing items are
    // all named there.
    return CQvHttp::delete_json(QString::fromLatin1(str_sub_url),
                                svgBody(str_file_id, lst_data, str_page_index, str_meeting_id));
}

CStgBase::Json CSvgs::update(const QString &str_file_id, const Json &lst_data, const QString &str_page_index,
                             const QString &str_meeting_id)
{
    return CQvHttp::put_json(QString::fromLatin1(str_sub_url), svgBody(str_file_id, lst_data, str_page_index, str_meeting_id));
}

CStgBase::Json CSvgs::query(const QString &str_file_id)
{
    return CQvHttp::get_json(fileQuery(str_sub_url, str_file_id));
}
