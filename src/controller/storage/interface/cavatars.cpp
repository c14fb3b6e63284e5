/*
 * Fetches and uploads avatar pictures over HTTP, for avatars addressed by an id with card and type
 * parameters and for external ones addressed by id alone. Each class builds its address from its
 * own str_sub_url and leaves the transfer to CQvHttp or CFiles.
 */
#include "cavatars.h"

#include "controller/storage/interface/cfiles.h"
#include "lib/qvhttp.h"

// Download and upload both use this address, so a change here affects both.
QString CAvatars::get_url(const QString &str_avatarid, int int_is_card, int int_type)
{
    return withQuery(
        QString::fromLatin1(str_sub_url) + pathSegment(str_avatarid) + QLatin1Char('/'),
        {{QStringLiteral("card"), QString::number(int_is_card)}, {QStringLiteral("type"), QString::number(int_type)}});
}

QByteArray CAvatars::download(const QString &str_avatarid, int int_is_card, int int_type)
{
    return CQvHttp::get_pic(get_url(str_avatarid, int_is_card, int_type));
}

QByteArray CExternalAvatars::download(const QString &str_avatarid)
{
    return CQvHttp::get_file(QString::fromLatin1(str_sub_url) + pathSegment(str_avatarid));
}

CStgBase::Json CAvatars::upload(const QString &str_avatarid, const QString &str_file_name, int int_is_card, int int_type)
{
    // An empty file name throws before the file is looked at or any request is made.
    if (str_file_name.isEmpty())
        throw StgError("CAvatars_create_str_file_name_cant_none.");
    const StgFileFacts facts = CFiles::file_facts(str_file_name);
    const QString url = get_url(str_avatarid, int_is_card, int_type);
    // The single range starts at 0 and takes its size from file_facts, so the whole file goes out
    // as one part.
    const HttpResponse answer = CQvHttp::post_file_ranges(
        url, HttpForm(), {HttpFileRange{facts.path, 0, facts.size, QStringLiteral("files"), facts.shortName}});
    return decodedBody(answer, url);
}

CStgBase::Json CExternalAvatars::create(const QString &str_file_name)
{
    return CFiles::post_local_file(QString::fromLatin1(str_sub_url), str_file_name);
}
