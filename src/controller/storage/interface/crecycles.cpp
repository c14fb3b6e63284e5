/*
 * Moves items into, out of and back from the recycle bins. For the user's own bin the three
 * changes share sendChecked, which validates the list and then picks the request by verb. The
 * department bin skips that step and sends whatever list it gets.
 */
#include "crecycles.h"

#include "lib/qvhttp.h"

namespace {

// Every entry names a file or a folder; otherwise the operation's message.
std::optional<CStgBase::Json> sendChecked(const char *method, const char *message, const CStgBase::Json &list)
{
    // No value means that nothing was sent, which callers must tell apart from an answer. Anything
    // that is not an array, such as a single entry passed without its list, ends here too.
    if (!list.is_array() || list.empty())
        return std::nullopt;
    // The whole list is tested before the request is built, so one bad entry among ten stops all
    // ten. Only recycletype is tested; recycleid passes as it is.
    for (const CStgBase::Json &entry : list) {
        const auto type = entry.is_object() ? entry.find("recycletype") : entry.end();
        if (!entry.is_object() || type == entry.end() || !type->is_string()
            || (*type != "file" && *type != "folder"))
            throw StgError(message);
    }
    const QString url = QString::fromLatin1(CRecycles::str_sub_url);
    const CStgBase::Json body{{"recyclelist", list}};
    // Compares the text, not the pointers. DELETE is the fall-through for every other word, so a
    // new verb needs its own branch above it.
    if (qstrcmp(method, "POST") == 0)
        return CQvHttp::post_json(url, body);
    if (qstrcmp(method, "PUT") == 0)
        return CQvHttp::put_json(url, body);
    return CQvHttp::delete_json(url, body);
}

} // namespace

std::optional<CStgBase::Json> CRecycles::create(const Json &lst_to_delete)
{
    return sendChecked("POST", "CRecycles_create_str_recycletype_error", lst_to_delete);
}

std::optional<CStgBase::Json> CRecycles::delete_(const Json &lst_to_reduction)
{
    return sendChecked("DELETE", "CRecycles_delete_str_recycletype_error", lst_to_reduction);
}

std::optional<CStgBase::Json> CRecycles::update(const Json &lst_to_reduction)
{
    return sendChecked("PUT", "CRecycles_update_str_recycletype_error", lst_to_reduction);
}

CStgBase::Json CRecycles::query()
{
    return CQvHttp::get_json(
        withQuery(QString::fromLatin1(str_sub_url), {{QStringLiteral("sort"), QStringLiteral("name")}}));
}

// Returns a plain Json, since a request goes out even for an empty list.
CStgBase::Json CDepartmentRecycles::create(const Json &lst_to_recy)
{
    return CQvHttp::post_json(QString::fromLatin1(str_sub_url), Json{{"recyclelist", lst_to_recy}});
}

CStgBase::Json CDepartmentRecycles::delete_(const Json &lst_to_del)
{
    return CQvHttp::delete_json(QString::fromLatin1(str_sub_url), Json{{"recyclelist", lst_to_del}});
}

CStgBase::Json CDepartmentRecycles::update(const Json &lst_to_return)
{
    return CQvHttp::put_json(QString::fromLatin1(str_sub_url), Json{{"recyclelist", lst_to_return}});
}
