#include "cavatars.h"

#include "lib/qvhttp.h"

#include <QUrl>

namespace {

// An id from an answer stays one path segment.
QString segment(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

} // namespace

QString CAvatars::get_url(const QString &str_avatarid, int int_is_card, int int_type)
{
    return QString::fromLatin1(str_sub_url) + segment(str_avatarid) + QStringLiteral("/?card=") + QString::number(int_is_card)
           + QStringLiteral("&type=") + QString::number(int_type);
}

QByteArray CAvatars::download(const QString &str_avatarid, int int_is_card, int int_type)
{
    return CQvHttp::get_pic(get_url(str_avatarid, int_is_card, int_type));
}

QByteArray CExternalAvatars::download(const QString &str_avatarid)
{
    return CQvHttp::get_file(QString::fromLatin1(str_sub_url) + segment(str_avatarid));
}
