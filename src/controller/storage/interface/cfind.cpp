/*
 * Builds the search and recent-file addresses and hands back the service's answer unchecked.
 */
#include "cfind.h"

#include "lib/qvhttp.h"

CStgBase::Json CFind::query(const QString &str_find_type, const QString &str_find_name, qint64 int_last_time)
{
    Q_UNUSED(int_last_time)
    QString url = QString::fromLatin1(str_sub_url);
    if (!str_find_type.isEmpty())
        url += QLatin1Char('/') + pathSegment(str_find_type);
    // The find address has no trailing slash, so each form shapes its own ending: type "doc" alone
    // gives "/stg/v1/find/doc/?sort=name", with name "a" it gives
    // "/stg/v1/find/doc?findname=a&sort=name".
    if (str_find_name.isEmpty())
        return CQvHttp::get_json(withQuery(url + QLatin1Char('/'), {{QStringLiteral("sort"), QStringLiteral("name")}}));
    return CQvHttp::get_json(withQuery(
        url, {{QStringLiteral("findname"), str_find_name}, {QStringLiteral("sort"), QStringLiteral("name")}}));
}

CStgBase::Json CRecentFiles::create(const QString &str_file_id)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url) + pathSegment(str_file_id), nullptr);
}

CStgBase::Json CRecentFiles::query()
{
    return CQvHttp::get_json(QString::fromLatin1(str_sub_url));
}
