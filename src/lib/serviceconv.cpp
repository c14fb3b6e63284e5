/*
 * Reads JSON answers of a service and builds the request paths that ask for them. Strict readers
 * such as dataList go through member and wholeNumber and throw ServiceAnswerError when the shape
 * is wrong; the ranged readers and refusalCode report the same trouble as an empty optional. On
 * the way out, a ServiceFilter gathers conditions, toText spells them as JSON, and withQuery joins
 * that text to a path. Values that would break the query, and empty ids, throw QvHttpError before
 * a request exists. The functions at the end write failures and refusals to one log category.
 */
#include "serviceconv.h"

#include "base/globalconst.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The result is a reference into the given object, so the answer must outlive it. The same holds
// for dataList and firstRecord, which hand such references on.
const ServiceJson &member(const ServiceJson &object, const char *name)
{
    if (!object.is_object())
        throw ServiceAnswerError(std::string("the answer is not a map (looking for \"") + name + "\")");
    const auto found = object.find(name);
    if (found == object.end())
        throw ServiceAnswerError(std::string("the answer has no \"") + name + "\"");
    return *found;
}

// Takes 12 and the text "12" alike. 12.0 and "12.0" are refused, since nothing is rounded here.
qint64 wholeNumber(const ServiceJson &value, const char *name)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = fromStd(value.get_ref<const std::string &>()).toLongLong(&ok);
        if (ok)
            return number;
    }
    throw ServiceAnswerError(std::string("\"") + name + "\" is not a whole number");
}

} // namespace

qint64 resultCode(const ServiceJson &answer)
{
    return wholeNumber(member(answer, "result"), "result");
}

bool isSuccess(const ServiceJson &answer)
{
    return resultCode(answer) == qvresult::kSuccess;
}

namespace
{

// 2^63: the first double beyond qint64 (its negative is the last one inside).
constexpr double kTwoTo63 = 9223372036854775808.0;

// The upper bound is exclusive because the largest qint64, 2^63 - 1, has no double of its own and
// rounds up to 2^63, which no longer fits.
bool withinWholeRange(double value)
{
    // False for NaN as well.
    return value >= -kTwoTo63 && value < kTwoTo63;
}

} // namespace

std::optional<qint64> rangedWhole(double value, qint64 min, qint64 max)
{
    // Must come before the cast: converting a double outside the qint64 range is undefined
    // behaviour.
    if (!withinWholeRange(value))
        return std::nullopt;
    // The fraction is dropped before the limits are applied, so with limits 0 to 9 both -0.5 and
    // 9.9 are accepted, as 0 and 9.
    const qint64 whole = qint64(std::trunc(value));
    if (whole < min || whole > max)
        return std::nullopt;
    return whole;
}

std::optional<qint64> rangedWhole(const QString &text, qint64 min, qint64 max)
{
    bool ok = false;
    // Tried before the double because a double keeps only 53 bits: "9007199254740993" read that
    // way would end in 992.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole < min || whole > max ? std::nullopt : std::optional<qint64>(whole);
    // Reached by texts such as "12.7", which gives 12, and "1e3", which gives 1000. Digits too
    // long for qint64 also land here and are refused by the range check of the double overload.
    const double number = text.toDouble(&ok);
    return ok ? rangedWhole(number, min, max) : std::nullopt;
}

std::optional<qint64> rangedWhole(const ServiceJson &value, qint64 min, qint64 max)
{
    switch (value.type()) {
    case ServiceJson::value_t::number_integer: {
        const qint64 whole = value.get<qint64>();
        return whole < min || whole > max ? std::nullopt : std::optional<qint64>(whole);
    }
    // The parser stores non-negative integers as unsigned, so a plain 5 arrives here. The
    // comparison with kWholeMax is made unsigned, before the value is converted to qint64.
    case ServiceJson::value_t::number_unsigned: {
        const quint64 whole = value.get<quint64>();
        if (whole > quint64(kWholeMax) || qint64(whole) < min || qint64(whole) > max)
            return std::nullopt;
        return qint64(whole);
    }
    case ServiceJson::value_t::number_float:
        return rangedWhole(value.get<double>(), min, max);
    case ServiceJson::value_t::string:
        return rangedWhole(fromStd(value.get_ref<const std::string &>()), min, max);
    default:
        return std::nullopt;
    }
}

// A record that is no map, a missing name and an unusable value all give the same empty result,
// without throwing.
std::optional<qint64> rangedWholeMember(const ServiceJson &record, const char *member, qint64 min, qint64 max)
{
    if (!record.is_object())
        return std::nullopt;
    const auto found = record.find(member);
    return found == record.end() ? std::nullopt : rangedWhole(*found, min, max);
}

std::optional<double> rangedNumber(const ServiceJson &value)
{
    double number = 0;
    if (value.is_number_float()) {
        number = value.get<double>();
    } else if (value.is_number()) {
        const std::optional<qint64> whole = rangedWhole(value);
        if (!whole)
            return std::nullopt;
        number = double(*whole);
    } else if (value.is_string()) {
        bool ok = false;
        number = fromStd(value.get_ref<const std::string &>()).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Whole numbers need this check too: 9223372036854775807 becomes 2^63 as a double and ends
    // without a value. What is returned can therefore be cast to qint64.
    if (!withinWholeRange(number))
        return std::nullopt;
    return number;
}

// An empty result means either success or an answer without a readable code. isSuccess tells the
// two apart, because it throws on the second.
std::optional<qint64> refusalCode(const ServiceJson &answer)
{
    try {
        const qint64 code = resultCode(answer);
        if (code != qvresult::kSuccess)
            return code;
    } catch (const ServiceAnswerError &) {
        // No envelope: nothing was refused, the answer is simply not one.
    }
    return std::nullopt;
}

// The result code is not looked at here; a caller that cares must check it first.
const ServiceJson &dataList(const ServiceJson &answer)
{
    const ServiceJson &data = member(answer, "data");
    if (!data.is_array())
        throw ServiceAnswerError("\"data\" is not a list");
    return data;
}

const ServiceJson &firstRecord(const ServiceJson &answer)
{
    const ServiceJson &data = dataList(answer);
    if (data.empty())
        throw ServiceAnswerError("\"data\" holds no record");
    return data.front();
}

qint64 totalElements(const ServiceJson &answer)
{
    return wholeNumber(member(answer, "totalelements"), "totalelements");
}

QString idText(const ServiceJson &value)
{
    if (value.is_string())
        return fromStd(value.get_ref<const std::string &>());
    // Asked before is_number_integer, which is also true for unsigned values: 18446744073709551615
    // read as qint64 would turn into -1.
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    throw ServiceAnswerError("an id is neither a number nor a text");
}

QString recordId(const ServiceJson &record, const char *name)
{
    return idText(member(record, name));
}

QString memberText(const ServiceJson &record, const char *name)
{
    if (!record.is_object())
        throw ServiceAnswerError("a record is not a map");
    const auto found = record.find(name);
    if (found == record.end() || found->is_null())
        return {};
    if (found->is_boolean())
        return found->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Has to precede the general number branch, because idText throws on a fraction.
    if (found->is_number_float())
        return fromStd(found->dump());
    if (found->is_string() || found->is_number())
        return idText(*found);
    throw ServiceAnswerError(std::string("\"") + name + "\" is not a single value");
}

// The fallback serves only a missing name or a record that is no map. A member that is null, a
// list or a map gives an empty text instead.
QString memberTextOr(const ServiceJson &record, const char *name, const QString &fallback)
{
    if (!record.is_object() || !record.contains(name))
        return fallback;
    try {
        return memberText(record, name);
    } catch (const ServiceAnswerError &) {
        return {};
    }
}

ServiceFilter &ServiceFilter::where(const QString &field, const QString &value)
{
    return whereAll({{field, value}});
}

// Fields of one call share one map, while separate calls add separate maps: a=1 and b=2 give
// [{"a":"1","b":"2"}] here, but [{"a":"1"},{"b":"2"}] through two calls of where. A name repeated
// within one call keeps its last value.
ServiceFilter &ServiceFilter::whereAll(const QList<QPair<QString, QString>> &fields)
{
    ServiceJson condition = ServiceJson::object();
    for (const auto &[field, value] : fields)
        condition[toStd(field)] = toStd(value);
    m_conditions.push_back(std::move(condition));
    return *this;
}

ServiceFilter &ServiceFilter::changedAfter(const QString &versionField, qint64 version)
{
    return where(versionField, QLatin1Char('+') + QString::number(version));
}

ServiceJson ServiceFilter::toJson() const
{
    ServiceJson conditions = ServiceJson::array();
    for (const auto &condition : m_conditions)
        conditions.push_back(condition);
    ServiceJson filter = ServiceJson::object();
    filter["and"] = std::move(conditions);
    return filter;
}

// The spellings differ only in how the text is put together, not in the conditions.
// FirstNameSpaced puts a blank after "and": and after the first name of each condition, as in
// {"and": [{"a": "1","b":"2"}]}.
QString ServiceFilter::toText(Spelling spelling) const
{
    // Checked as given: the JSON text escapes a control character, but a value
    // the user cannot have meant is refused all the same.
    for (const auto &condition : m_conditions) {
        for (const auto &field : condition.items()) {
            if (field.value().is_string())
                (void)checkedQueryValue(fromStd(field.value().get_ref<const std::string &>()));
        }
    }
    if (spelling == Spelling::Writer)
        return toJsonString(toJson());
    QStringList conditions;
    for (const auto &condition : m_conditions) {
        if (spelling == Spelling::Service) {
            conditions << toJsonString(condition);
            continue;
        }
        QStringList members;
        for (auto it = condition.begin(); it != condition.end(); ++it) {
            const bool spaced = spelling == Spelling::FirstNameSpaced && it == condition.begin();
            members << jsonQuoted(fromStd(it.key())) + (spaced ? QStringLiteral(": ") : QStringLiteral(":")) +
                           toJsonString(it.value());
        }
        conditions << QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    const QString opening =
        spelling == Spelling::FirstNameSpaced ? QStringLiteral("{\"and\": [") : QStringLiteral("{\"and\":[");
    return opening + conditions.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// The path must not carry a query yet, since the first pair is always joined with "?". An empty
// list returns the path unchanged.
QString withQuery(const QString &path, const QList<QPair<QString, QString>> &query)
{
    QString url = path;
    QChar separator = QLatin1Char('?');
    for (const auto &[key, value] : query) {
        url += separator + key + QLatin1Char('=') + checkedQueryValue(value);
        separator = QLatin1Char('&');
    }
    return url;
}

// A value such as "1&b=2" would otherwise read as a second parameter. The argument itself is
// returned, so the reference lasts no longer than the caller's text.
const QString &checkedQueryValue(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('&') || c == QLatin1Char('=') || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c.category() == QChar::Other_Control)
            throw QvHttpError(FailureKind::LocalRefusal,
                              "a query value holds \"&\", \"=\", \"?\", \"#\" or a control character; "
                              "the request was not sent");
    }
    return value;
}

QString pathSegment(const QString &id)
{
    if (id.isEmpty())
        throw QvHttpError(FailureKind::LocalRefusal, "an empty id names no resource; the request was not sent");
    // An id made only of dots would be a step up or the collection itself;
    // any other dot is an ordinary character of the id and stays as it is.
    const bool onlyDots = std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c == QLatin1Char('.'); });
    // "a/b" becomes "a%2Fb" and stays one segment; ".." becomes "%2E%2E", while "a.b" is kept.
    return QString::fromLatin1(id.toUtf8().toPercentEncoding(QByteArray(), onlyDots ? QByteArray(".") : QByteArray()));
}

QString unpagedListPath(const QString &path, const ServiceFilter &filter)
{
    // The filter's own JSON passes the value check in withQuery, because braces, quotes, colons
    // and commas are not among the refused characters.
    return withQuery(path, {{QStringLiteral("filter"), filter.toText(ServiceFilter::Spelling::Service)},
                            {QStringLiteral("nopage"), QStringLiteral("Y")}});
}

QString jsonQuoted(const QString &text)
{
    return toJsonString(ServiceJson(toStd(text)));
}

QString registryPath(const char *registryKey)
{
    return globalconst().text(QString::fromLatin1(registryKey));
}

QString completeServiceUrl(const QString &relative)
{
    return CQvHttp::completeUrl(relative);
}

Q_LOGGING_CATEGORY(lcService, "qv.service")

void reportServiceError(const std::exception &error)
{
    reportServiceFailure(QString::fromUtf8(error.what()));
}

void reportServiceFailure(const QString &what)
{
    qCWarning(lcService).noquote() << QStringLiteral("出错") << what;
}

void reportServiceRefusal(const QString &path, qint64 code)
{
    // arg applies to the literal alone, before the path is joined, so a "%1" inside an encoded
    // path is not replaced.
    qCInfo(lcService).noquote() << path + QStringLiteral("接口错误：%1,获取失败！").arg(code);
}
