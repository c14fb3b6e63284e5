/*
 * Stars and unstars drive items, either singly with the id in the path or in batches with the list
 * in the body.
 */
#include "cmarks.h"

#include "lib/qvhttp.h"

// The mark type travels in the body, so the path holds nothing but the id.
CStgBase::Json CFavourites::add(const QString &str_markid, const QString &str_marktype)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url) + pathSegment(str_markid),
                              Json{{"marktype", str_marktype.toStdString()}});
}

CStgBase::Json CFavourites::delete_(const QString &str_markid, const QString &str_marktype)
{
    return CQvHttp::delete_json(QString::fromLatin1(str_sub_url) + pathSegment(str_markid) + QLatin1Char('/'),
                                Json{{"marktype", str_marktype.toStdString()}});
}

CStgBase::Json CFavourites::query()
{
    return CQvHttp::get_json(QString::fromLatin1(str_sub_url));
}

// The list is wrapped as given: entries are not checked, and an empty list is still sent.
CStgBase::Json CMarks::create(const Json &lst_marks)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url), Json{{"marklist", lst_marks}});
}

CStgBase::Json CMarks::delete_(const Json &lst_marks)
{
    return CQvHttp::delete_json(QString::fromLatin1(str_sub_url), Json{{"marklist", lst_marks}});
}
