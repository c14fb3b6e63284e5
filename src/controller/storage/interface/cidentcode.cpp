/*
 * Issues, activates and looks up transfer codes over one address; the HTTP verb alone tells the
 * three apart, and answers come back unchecked.
 */
#include "cidentcode.h"

#include "lib/qvhttp.h"

CStgBase::Json CIdentCode::create()
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url), nullptr);
}

CStgBase::Json CIdentCode::update(const QString &str_code)
{
    return CQvHttp::put_json(QString::fromLatin1(str_sub_url), Json{{"code", str_code.toStdString()}});
}

CStgBase::Json CIdentCode::query(const QString &str_code)
{
    return CQvHttp::get_json(withQuery(QString::fromLatin1(str_sub_url), {{QStringLiteral("code"), str_code}}));
}
