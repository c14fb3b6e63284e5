#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>

#include "lib/failurekind.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The grammar every service resource shares: the answer envelope
// {"result": 0, "data": [...], "totalelements": n}, the list query language
// (filter, nopage, pageindex, rowcount, sort, fields), the result codes the
// client reacts to, and the completion of relative addresses found in answers.

namespace qvresult {
inline constexpr qint64 kSuccess = 0;
inline constexpr qint64 kUserMissing = 702504;              // sign-in: no such user
inline constexpr qint64 kPasswordMismatch = 702505;         // sign-in: password check failed
inline constexpr qint64 kUpgradeRequired = 702510;          // sign-in: this client version must be upgraded
inline constexpr qint64 kReservationsTooClose = 335325;     // scheduled meetings less than 30 minutes apart
inline constexpr qint64 kReservationOutsideWindow = 335326; // start not 10 minutes to 15 days from now
// Codes the meeting client hands to its forms in place of the service's own.
inline constexpr qint64 kMeetingRefused = 335305; // every refusal of a new meeting
inline constexpr qint64 kClientFailure = 2;       // no answer, not JSON, a member missing
} // namespace qvresult

// An answer that lacks what the caller relies on (not an object, no "result",
// no "data" list, an id of the wrong kind). Caught like a failed request.
class ServiceAnswerError final : public ClassifiedError
{
public:
    explicit ServiceAnswerError(const std::string &what) : ClassifiedError(FailureKind::InvalidAnswer, what) {}
};

using ServiceJson = nlohmann::ordered_json;

// "result" as a whole number (a text of digits is accepted too).
[[nodiscard]] qint64 resultCode(const ServiceJson &answer);
[[nodiscard]] bool isSuccess(const ServiceJson &answer);
// The result code of an envelope that refuses (a whole number other than 0);
// nothing for a success or for an answer that is no envelope. Never throws.
[[nodiscard]] std::optional<qint64> refusalCode(const ServiceJson &answer);
// The "data" list; an answer with result 0 and an empty list is a success with no records.
[[nodiscard]] const ServiceJson &dataList(const ServiceJson &answer);
// The first record of "data" (a single record comes that way).
[[nodiscard]] const ServiceJson &firstRecord(const ServiceJson &answer);
[[nodiscard]] qint64 totalElements(const ServiceJson &answer);

// Ids arrive as numbers from some resources and as texts from others: both
// give the same decimal text, 64-bit values exactly.
[[nodiscard]] QString idText(const ServiceJson &value);
[[nodiscard]] QString recordId(const ServiceJson &record, const char *member = "id");
// A scalar member as text: texts as they are, numbers in decimal, booleans
// "true"/"false", null or absent as an empty text. Lists and maps throw.
[[nodiscard]] QString memberText(const ServiceJson &record, const char *member);
// Numbers read from answers are checked against the range of what they become
// before any conversion: NaN, infinities, values beyond the range, texts that
// are no number and anything else count as missing (nothing), so that an
// absurd answer can never turn into undefined behaviour or a wrapped value.
inline constexpr qint64 kWholeMin = std::numeric_limits<qint64>::min();
inline constexpr qint64 kWholeMax = std::numeric_limits<qint64>::max();
// A number with its fraction cut off (toward zero), within [min, max].
[[nodiscard]] std::optional<qint64> rangedWhole(double value, qint64 min = kWholeMin, qint64 max = kWholeMax);
// A text of a whole number ("-12") or of any number ("1.5e3"), read as above.
[[nodiscard]] std::optional<qint64> rangedWhole(const QString &text, qint64 min = kWholeMin, qint64 max = kWholeMax);
// A JSON value: a whole number, a number with a fraction, or a text of either.
[[nodiscard]] std::optional<qint64> rangedWhole(const ServiceJson &value, qint64 min = kWholeMin,
                                                qint64 max = kWholeMax);
// A member of a record read as above; nothing when the record has no such member.
[[nodiscard]] std::optional<qint64> rangedWholeMember(const ServiceJson &record, const char *member,
                                                      qint64 min = kWholeMin, qint64 max = kWholeMax);
// A number kept with its fraction (Unix times of storage records), finite
// and within the 64-bit range; texts of numbers too.
[[nodiscard]] std::optional<double> rangedNumber(const ServiceJson &value);

// For text shown on screen: memberText, or `fallback` when the record is not a
// map or has no such member at all. A member that is present but null, or
// holds a list or a map, gives an empty text. Never throws.
[[nodiscard]] QString memberTextOr(const ServiceJson &record, const char *member, const QString &fallback = {});

// The list filter {"and": [condition, ...]}: a record matches when every
// condition holds; a condition maps one or more fields to texts compared for
// equality, or, for a version field, "+" and the version meaning "changed
// after". Names and values always go through the JSON writer, so they are
// quoted and escaped properly whatever the spelling.
class ServiceFilter final {
public:
    // The resources were written against different spellings of the same
    // filter, and the requests keep each resource's own:
    enum class Spelling {
        Writer,  // {"and": [{"a": "1", "b": "2"}, {"c": "3"}]}, the JSON writer's throughout
        Service, // {"and":[{"a": "1", "b": "2"},{"c": "3"}]}, conditions as the writer has them
        Compact, // {"and":[{"a":"1","b":"2"},{"c":"3"}]}, no blank anywhere
        // {"and": [{"a": "1","b":"2"},{"c": "3"}]}: a blank after "and" and after the
        // first name of each condition only, as the reservations resource has it.
        FirstNameSpaced,
    };

    ServiceFilter &where(const QString &field, const QString &value);
    // One condition with several fields.
    ServiceFilter &whereAll(const QList<QPair<QString, QString>> &fields);
    ServiceFilter &changedAfter(const QString &versionField, qint64 version);
    [[nodiscard]] bool isEmpty() const { return m_conditions.empty(); }
    [[nodiscard]] ServiceJson toJson() const;
    // The filter's query text; a value checkedQueryValue refuses throws.
    [[nodiscard]] QString toText(Spelling spelling = Spelling::Writer) const;

private:
    std::vector<ServiceJson> m_conditions;
};

// path?key=value&key=value with the values as written; CQvHttp encodes the
// query when it sends the request. A value checkedQueryValue refuses throws.
[[nodiscard]] QString withQuery(const QString &path, const QList<QPair<QString, QString>> &query);

// CQvHttp splits the query on "&" and "=" before encoding it, so a value
// holding "&", "=", "?", "#" or a control character would rewrite the query
// (a typed "1&filter=…" replacing the client's own filter). Such a value
// throws QvHttpError and nothing is sent; any other value is returned as given.
const QString &checkedQueryValue(const QString &value);

// An id as one percent-encoded path segment: "/", "#", "?" and "%" stay inside
// it, so "9#x" or "9/../../x" names no other resource, and an id made only of
// dots has them encoded ("%2E%2E"), so it is never taken for a step up (the
// HTTP client sends paths as written). An empty id throws QvHttpError (it
// would name the collection).
[[nodiscard]] QString pathSegment(const QString &id);

// path?filter=…&nopage=Y: every record of a collection that matches, with the
// filter in the service's spelling.
[[nodiscard]] QString unpagedListPath(const QString &path, const ServiceFilter &filter);

// A text as the JSON writer quotes it, quotes included.
[[nodiscard]] QString jsonQuoted(const QString &text);

// The resource path kept in the registry under the key (the "…_URL" values of
// the configuration file).
[[nodiscard]] QString registryPath(const char *registryKey);

// A relative address from an answer (an album portrait, an expression image)
// made absolute against the service base address in use; a text beginning
// with "http" is returned unchanged.
[[nodiscard]] QString completeServiceUrl(const QString &relative);

// Every console line about a failed service operation goes to this category,
// so developers can silence or filter them in one place.
Q_DECLARE_LOGGING_CATEGORY(lcService)

// The console line of a failed service operation: "出错" and the error text.
// Error texts of CQvHttp carry no body, header or session value.
void reportServiceError(const std::exception &error);
// The same line for a failure that is not an exception ("出错" and `what`).
// `what` must not carry a body, a header or a session value.
void reportServiceFailure(const QString &what);
// A request the service refused: "<path>接口错误：<code>,获取失败！".
void reportServiceRefusal(const QString &path, qint64 code);

// Runs f; any exception is written to the console (reportServiceError) and
// gives nothing.
template <typename F> auto guarded(F &&f) -> std::optional<decltype(f())>
{
    try {
        return f();
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    return std::nullopt;
}

// Runs f; any exception is written to the console and gives `fallback`
// (a default value when nothing more is known, a result code of the client).
template <typename T, typename F> T guardedOr(T fallback, F &&f)
{
    try {
        return f();
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    return fallback;
}
