/*
 * Turns service answers into values or exceptions for the storage resource classes and takes names
 * apart. requireSuccess asks succeeded whether the result is 0 and otherwise hands the answer to
 * failWith, which throws the error that answerError classifies. The functions are static and share
 * no state, so they need no order of calls.
 */
#include "cstgbase.h"

#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"

#include <algorithm>

namespace {

[[noreturn]] void mustRewrite()
{
    throw StgError("must_rewrite_in_sub_class");
}

} // namespace

CStgBase::Json CStgBase::create() { mustRewrite(); }
CStgBase::Json CStgBase::delete_() { mustRewrite(); }
CStgBase::Json CStgBase::update() { mustRewrite(); }
CStgBase::Json CStgBase::query() { mustRewrite(); }

QString CStgBase::get_file_name_with_out_path(const QString &str_file_path_name)
{
    // Whichever separator comes last wins. With neither, both searches give -1 and the cut starts
    // at 0, which returns the whole text.
    const int cut = std::max(str_file_path_name.lastIndexOf(QLatin1Char('/')),
                             str_file_path_name.lastIndexOf(QLatin1Char('\\')));
    return str_file_path_name.mid(cut + 1);
}

QString CStgBase::get_file_type(const QString &str_file_name, bool bln_have_spot)
{
    const QString name = get_file_name_with_out_path(str_file_name);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Position 0 is turned down like -1: ".profile" has no type, while "dir/a.tar.GZ" gives ".gz".
    if (dot <= 0)
        return QString();
    const QString type = name.mid(dot).toLower();
    return bln_have_spot ? type : type.mid(1);
}

QString CStgBase::str_relative_url_to_absolute_url(const QString &str_relative_url)
{
    return completeServiceUrl(str_relative_url);
}

void CStgBase::failWith(const char *message, const Json &answer)
{
    throw answerError(QString::fromLatin1(message) + QLatin1Char(':') + QString::fromUtf8(toJsonText(answer)), answer);
}

StgError CStgBase::answerError(const QString &message, const Json &answer)
{
    // An answer that is not an envelope with a whole-number result (a text
    // body, a list) is one the client cannot read.
    if (const std::optional<qint64> code = refusalCode(answer))
        return StgError(FailureKind::Refused, message, QString::number(*code));
    return StgError(FailureKind::InvalidAnswer, message);
}

bool CStgBase::succeeded(const Json &answer)
{
    try {
        return isSuccess(answer);
    } catch (const ServiceAnswerError &) {
        // Not an envelope at all (a text body, a list): a failure like any refusal.
    }
    return false;
}

void CStgBase::requireSuccess(const char *message, const Json &answer)
{
    if (!succeeded(answer))
        failWith(message, answer);
}

CStgBase::Json CStgBase::textList(const QStringList &items)
{
    Json list = Json::array();
    for (const QString &item : items)
        list.push_back(item.toStdString());
    return list;
}

CStgBase::Json CStgBase::decodedBody(const HttpResponse &answer, const QString &url)
{
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value to
    // be tested below.
    Json parsed = Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
    if (!parsed.is_discarded())
        return parsed;
    const std::string what = ("POST " + url + ": the answer is not JSON").toStdString();
    // The status outranks the unreadable body: an HTML page sent with 502 becomes a status error,
    // the same page with 200 an invalid answer.
    if (answer.status >= 400)
        throw QvHttpError::status(answer.status, what);
    throw QvHttpError(FailureKind::InvalidAnswer, what);
}
