#include "cfind.h"

#include "lib/qvhttp.h"

CStgBase::Json CFind::query(const QString &str_find_type, const QString &str_find_name, qint64 int_last_time)
{
    Q_UNUSED(int_last_time)
    QString url = QString::fromLatin1(str_sub_url);
    if (!str_find_type.isEmpty())
        url += QLatin1Char('/') + segment(queryValue(str_find_type, "str_find_type"));
    if (!str_find_name.isEmpty())
        url += QStringLiteral("?findname=") + queryValue(str_find_name, "str_find_name") + QStringLiteral("&sort=name");
    else
        url += QStringLiteral("/?sort=name");
    return CQvHttp::get_json(url);
}

CStgBase::Json CRecentFiles::create(const QString &str_file_id)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url) + segment(str_file_id), nullptr);
}

CStgBase::Json CRecentFiles::query()
{
    return CQvHttp::get_json(QString::fromLatin1(str_sub_url));
}
