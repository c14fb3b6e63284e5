/*
 * Uploads, lists, deletes and fetches chat files, and copies them to and from the drive. Uploads
 * take name, length and digest from CFiles, so each local file is read in full before its request
 * goes out. Download takes two steps: query with "list" finds the address, then CFiles fetches the
 * bytes.
 */
#include "cimfiles.h"

#include "controller/storage/interface/cfiles.h"
#include "lib/qvhttp.h"

CStgBase::Json CImFiles::create(const QString &str_groupid, const QString &str_file_name)
{
    if (str_groupid.isEmpty())
        throw StgError("CImFiles_create_str_groupid_cant_none.");
    if (str_file_name.isEmpty())
        throw StgError("CImFiles_create_str_file_name_cant_none.");
    // The upload address is str_sub_url with "/zuul" in front; the other calls use it without that
    // prefix.
    return CFiles::post_local_file(withQuery(QStringLiteral("/zuul") + QString::fromLatin1(str_sub_url),
                                             {{QStringLiteral("groupid"), str_groupid}}),
                                   str_file_name);
}

CStgBase::Json CImFiles::batch_upload(const QString &str_groupid, const QStringList &lst_file_name)
{
    // The fields repeat under the same names, so order alone ties a group of four to its file
    // part. Two files give 1 + 2 * 4 = 9 fields and 2 parts. An empty list still sends a request,
    // holding just the group id.
    HttpForm fields;
    fields.fields.append({QStringLiteral("groupid"), str_groupid});
    QList<HttpFileRange> parts;
    for (const QString &name : lst_file_name) {
        // Throws for a file that cannot be opened or read. As sending starts after the loop, one
        // such file means that none of the list is uploaded.
        const StgFileFacts facts = CFiles::file_facts(name);
        fields.fields.append({QStringLiteral("name"), facts.shortName});
        fields.fields.append({QStringLiteral("md5"), facts.md5});
        fields.fields.append({QStringLiteral("size"), QString::number(facts.size)});
        fields.fields.append({QStringLiteral("description"), facts.shortName});
        // The range starts at 0 and spans the length counted during the digest, so the whole file
        // goes as one part.
        parts.append(HttpFileRange{facts.path, 0, facts.size, QStringLiteral("files"), facts.shortName});
    }
    const QString url = QStringLiteral("/stg/v1/userbatchimfiles/");
    const HttpResponse answer = CQvHttp::post_file_ranges(url, fields, parts);
    return decodedBody(answer, url);
}

CStgBase::Json CImFiles::delete_(const QString &str_groupid, const QString &str_fileid)
{
    return CQvHttp::delete_json(withQuery(QString::fromLatin1(str_sub_url) + pathSegment(str_fileid),
                                          {{QStringLiteral("groupid"), str_groupid}}));
}

CStgBase::Json CImFiles::query(const QString &str_fileid, const QString &str_query_type)
{
    return CQvHttp::get_json(withQuery(QString::fromLatin1(str_sub_url) + pathSegment(str_fileid) + QLatin1Char('/'),
                                       {{QStringLiteral("field"), str_query_type}}));
}

CStgBase::Json CImFiles::transfer_from_storage(const QString &str_group_id, const QStringList &lst_file_id)
{
    return CQvHttp::post_json(QStringLiteral("/stg/v1/imfiletransfer/"),
                              Json{{"group", str_group_id.toStdString()}, {"fileids", textList(lst_file_id)}});
}

CStgBase::Json CImFiles::im_download_to_storage(const QString &str_folder_id, const QStringList &lst_file_id)
{
    return CQvHttp::post_json(QStringLiteral("/stg/v1/imfiledownload/"),
                              Json{{"folderid", str_folder_id.toStdString()}, {"fileids", textList(lst_file_id)}});
}

QByteArray CImFiles::download(const QString &str_im_file_id)
{
    const Json answer = query(str_im_file_id, QStringLiteral("list"));
    const auto pages = answer.is_object() ? answer.find("pagelist") : answer.end();
    // The order matters: the iterator is compared and followed only once the answer is known to be
    // an object, and front() is reached only on a filled array. Pages after the first are not
    // looked at.
    if (!answer.is_object() || pages == answer.end() || !pages->is_array() || pages->empty()
        || !pages->front().is_object() || !pages->front().contains("srcurl"))
        throw StgError("CImFiles_download_pagelist_is_empty");
    const Json &src = pages->front()["srcurl"];
    // A string is taken out with get, because dump would keep its JSON quotes; any other value
    // goes on as its JSON text, so the number 42 becomes "42".
    return CFiles::download(src.is_string() ? QString::fromStdString(src.get<std::string>())
                                            : QString::fromStdString(src.dump()));
}
