/*
 * Grants, changes, withdraws and lists shares. Calls on a single item put its id in the path and
 * the share type in the body, while the batch calls use one fixed address and carry everything in
 * the body. Answers are returned unchecked.
 */
#include "cshares.h"

#include "lib/qvhttp.h"

namespace {

QString itemPath(const QString &id)
{
    return QString::fromLatin1(CShares::str_sub_url) + pathSegment(id);
}

// Adding and updating send this same body and differ only in the verb, so a change here affects
// both.
CStgBase::Json grantBody(const QString &type, const CStgBase::Json &list)
{
    return CStgBase::Json{{"sharetype", type.toStdString()}, {"sharelist", list}};
}

} // namespace

CStgBase::Json CShares::add(const QString &str_shareid, const Json &lst_sharelist, const QString &str_sharetype)
{
    return CQvHttp::post_json(itemPath(str_shareid), grantBody(str_sharetype, lst_sharelist));
}

CStgBase::Json CShares::update(const QString &str_shareid, const Json &lst_sharelist, const QString &str_sharetype)
{
    return CQvHttp::put_json(itemPath(str_shareid), grantBody(str_sharetype, lst_sharelist));
}

CStgBase::Json CShares::delete_(const QString &str_shareid, const QString &str_sharetype, const Json &lst_sharelist)
{
    Json body{{"sharetype", str_sharetype.toStdString()}};
    // An empty or non-array list is left out, and the request then names only the share type.
    if (lst_sharelist.is_array() && !lst_sharelist.empty())
        body["sharelist"] = lst_sharelist;
    return CQvHttp::delete_json(itemPath(str_shareid), body);
}

CStgBase::Json CShares::query()
{
    return CQvHttp::get_json(
        withQuery(QString::fromLatin1(str_sub_url), {{QStringLiteral("sort"), QStringLiteral("name")}}));
}

CStgBase::Json CShares::batch_share(const Json &lst_share_user, const QStringList &lst_share_files,
                                    const QStringList &lst_share_folders)
{
    // The share list is always present, but files and folders appear only when given: two files
    // and no folders send sharelist and filelist, without an empty folderlist.
    Json body{{"sharelist", lst_share_user}};
    if (!lst_share_files.isEmpty())
        body["filelist"] = textList(lst_share_files);
    if (!lst_share_folders.isEmpty())
        body["folderlist"] = textList(lst_share_folders);
    return CQvHttp::post_json(QStringLiteral("/stg/v1/batchshare"), body);
}

CStgBase::Json CShares::batch_delete(const Json &lst_share)
{
    return CQvHttp::delete_json(QStringLiteral("/stg/v1/batchshare"), Json{{"sharelist", lst_share}});
}
