/*
 * Brings one mirrored table up to date with the service. run turns exceptions into a failed
 * Outcome around runOrThrow, which takes the stored version, asks for the records changed after it
 * and parses the answer while the store call is running. Each record goes through RecordReader
 * into one reused row of values, then to HighestTracker and the row writer. Text values are views
 * into the answer body or the parser's buffer, so both must outlive the writing of the rows.
 */
#include "versionedsync.h"

#include "base/globalconst.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "lib/timeutil.h"
#include "lib/userfailure.h"
#include "model/basicdata/basicdatarows.h"
#include "model/basicdata/syncstore.h"
#include "model/dbsession.h"
#include "model/sys/kvstore.h"

#include <simdjson.h>

#include <QDate>
#include <QDebug>

#include <stdexcept>
#include <unordered_set>
#include <string>

namespace contactsync {

namespace {

using namespace simdjson;

// A synchronisation that cannot go on. An answer the client cannot read (not
// JSON, not UTF-8, records that do not fit the table) is an invalid answer to
// the user; a stored version that makes no sense is the client's own failure.
class SyncError final : public ClassifiedError {
public:
    explicit SyncError(const std::string &what, FailureKind kind = FailureKind::InvalidAnswer)
        : ClassifiedError(kind, what)
    {
    }
};

void console(const QString &line) { qInfo().noquote() << line; }

// Unwraps a simdjson result or throws SyncError, with what naming the part being read. On-demand
// parsing finds errors only when a value is reached, so each access goes through here.
template <typename T> T take(simdjson_result<T> &&result, const char *what)
{
    T value;
    if (const error_code error = std::move(result).get(value))
        throw SyncError(std::string(what) + ": " + error_message(error));
    return value;
}

// "YYYY-MM-DD hh:mm:ss" exactly, with a real date and time.
bool isWireDateTime(std::string_view t)
{
    // The length is tested first, which keeps the fixed positions used here and below within the
    // text.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return false;
    // Reads n digits starting at position at and refuses signs and blanks, which a general number
    // conversion could accept. "2024-02-30 10:00:00" passes all these digit tests and fails only
    // at QDate::isValid.
    auto num = [&](size_t at, size_t n, int &out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    return num(0, 4, y) && num(5, 2, mo) && num(8, 2, d) && num(11, 2, h) && num(14, 2, mi) && num(17, 2, s)
           && QDate::isValid(y, mo, d) && h < 24 && mi < 60 && s < 60;
}

// simdjson's raw tokens can run on through the white space before the next token, which must not
// end up in a stored text.
std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The member name of a field: a view into the input (column names never need unescaping).
std::string_view fieldName(ondemand::field &field)
{
    // raw() points just behind the opening quote, so the name runs up to the next quote.
    const char *start = field.key().raw();
    const char *end = start;
    while (*end != '"' && *end != '\\' && *end != '\0')
        ++end;
    return std::string_view(start, size_t(end - start));
}

// Reads one value into a field. Text views point into the input, or into
// simdjson's string buffer for texts with escapes; both live as long as the document.
FieldValue readValue(ondemand::value value)
{
    // Stays as constructed for a JSON null, which is how a null value is passed on.
    FieldValue f;
    switch (take(value.type(), "value")) {
    case ondemand::json_type::null:
        break;
    case ondemand::json_type::boolean:
        f.kind = FieldValue::Int;
        f.i = take(value.get_bool(), "boolean") ? 1 : 0;
        break;
    case ondemand::json_type::number: {
        const ondemand::number_type type = take(value.get_number_type(), "number");
        if (type == ondemand::number_type::signed_integer) {
            f.kind = FieldValue::Int;
            f.i = take(value.get_int64(), "number");
        } else if (type == ondemand::number_type::floating_point_number) {
            f.kind = FieldValue::Real;
            f.d = take(value.get_double(), "number");
        } else {
            // Beyond 64 bits: kept as its digits.
            f.kind = FieldValue::Text;
            f.s = trimRight(value.raw_json_token());
        }
        break;
    }
    case ondemand::json_type::string: {
        // The raw token still has its quotes. Without a backslash the text between them is used
        // directly, so "abc" yields a view of three characters; with one, get_string unescapes it
        // into the parser's buffer.
        const std::string_view token = trimRight(value.raw_json_token());
        f.kind = FieldValue::Text;
        if (token.find('\\') == std::string_view::npos && token.size() >= 2)
            f.s = token.substr(1, token.size() - 2);
        else
            f.s = take(value.get_string(), "text");
        break;
    }
    case ondemand::json_type::array:
        f.kind = FieldValue::Text;
        // Lists and objects are kept as their JSON text, so [1,2] becomes the text "[1,2]".
        f.s = take(take(value.get_array(), "list").raw_json(), "list");
        break;
    case ondemand::json_type::object:
        f.kind = FieldValue::Text;
        f.s = take(take(value.get_object(), "object").raw_json(), "object");
        break;
    }
    return f;
}

// Accepts the number 2, the text "2" and the real 2.0, since the kind of a value depends on how
// the service wrote it.
bool isTwo(const FieldValue &f)
{
    return (f.kind == FieldValue::Int && f.i == 2) || (f.kind == FieldValue::Text && f.s == "2")
           || (f.kind == FieldValue::Real && f.d == 2);
}

// A version that is no whole number of 64 bits (1e300, a text of 30 digits)
// counts as missing: it is kept as null, never converted.
void keepVersionInRange(FieldValue &f)
{
    std::optional<qint64> whole;
    if (f.kind == FieldValue::Real)
        whole = rangedWhole(f.d);
    else if (f.kind == FieldValue::Text)
        whole = rangedWhole(QString::fromUtf8(f.s.data(), int(f.s.size())));
    else
        return;
    // Cleared only after whole has been worked out, because the conversion reads f. Integers and
    // nulls have already returned unchanged.
    f = FieldValue();
    if (whole) {
        f.kind = FieldValue::Int;
        f.i = *whole;
    }
}

// Turns one JSON record into column values and applies the collection's drop rule. The column
// positions are looked up once per run; gtype is negative for a table without that column.
struct RecordReader {
    const SyncCollection &collection;
    const TableDef &table;
    int ctime;
    int utime;
    int gtype;
    int version;
    // Reused for each record and not cleared in between, so a slot may still hold the previous
    // record's value. Only slots whose bit is set in carried belong to the current record.
    std::vector<FieldValue> values;

    RecordReader(const SyncCollection &c, const TableDef &t)
        : collection(c), table(t), ctime(t.requireIndex("ctime")), utime(t.requireIndex("utime")),
          gtype(t.indexOf("gtype")), version(t.indexOf(t.versionColumn())), values(size_t(t.columnCount()))
    {
    }

    // Reads one record; false when the record is to be dropped.
    bool read(ondemand::object record, std::uint64_t &carried)
    {
        carried = 0;
        bool sawUserId = false;
        for (auto fieldResult : record) {
            ondemand::field field = take(std::move(fieldResult), "record member");
            const std::string_view name = fieldName(field);
            if (collection.rule == SyncCollection::Rule::DropJobs && name == "jobs")
                continue;
            if (collection.rule == SyncCollection::Rule::DropUserId && name == "userid") {
                sawUserId = true;
                continue;
            }
            const int column = table.indexOf(name);
            // An unknown member ends the whole run instead of being skipped, so a new field from
            // the service needs a column or a drop rule first.
            if (column < 0)
                throw SyncError(std::string("the member ") + std::string(name) + " is not a column of "
                                + table.name());
            values[size_t(column)] = readValue(field.value());
            if (column == version)
                keepVersionInRange(values[size_t(column)]);
            // One bit per column: columns 0 and 3 give 9. This limits a table to 64 columns.
            carried |= std::uint64_t(1) << column;
        }
        if (collection.rule == SyncCollection::Rule::DropUserId && !sawUserId)
            throw SyncError("a settings record without userid");
        // Runs before the group rule below, so a record that would be dropped still fails the run
        // when one of its times is missing or malformed.
        for (int column : {ctime, utime}) {
            const FieldValue &f = values[size_t(column)];
            if (!((carried >> column) & 1u))
                throw SyncError(std::string("a record without ") + table.column(column).name);
            if (f.kind != FieldValue::Text || !isWireDateTime(f.s))
                throw SyncError(std::string("a time text in another form in ") + table.column(column).name);
        }
        // The carried bit has to be tested before the value, which could otherwise be an earlier
        // record's gtype. The test for a negative gtype comes first because it is used as a shift
        // count.
        if (collection.rule == SyncCollection::Rule::DropGroupType2 && gtype >= 0 && ((carried >> gtype) & 1u)
            && isTwo(values[size_t(gtype)]))
            return false;
        return true;
    }
};

// The highest version held after a save, known without reading the table in
// the usual case: every held row has at most the stored version, and the
// service sends only records above it, so the highest live record applied is
// the answer. Anything unusual (a record deleted again in the same batch, a
// version that is not a 64-bit number, no live record) leaves it to a scan.
class HighestTracker final {
public:
    HighestTracker(const TableDef &table, qint64 storedVersion)
        : m_version(table.indexOf(table.versionColumn())), m_status(table.indexOf("status")), m_stored(storedVersion)
    {
    }

    // Takes the id from column 0. With 100 stored, live records at 105 and 108 make 108 the
    // answer.
    void note(std::uint64_t carried, const FieldValue *values)
    {
        const FieldValue &id = values[0];
        const bool hasId = (carried & 1u) && id.kind == FieldValue::Int && id.i != 0;
        const bool deletion = m_status >= 0 && ((carried >> m_status) & 1u) && values[m_status].kind == FieldValue::Text
                              && values[m_status].s == "D";
        if (deletion) {
            // If the deleted row was applied earlier in this batch, its version may be the highest
            // noted although the row is gone. A deletion without a usable id can't be checked for
            // that, so it also asks for a scan.
            if (!hasId || m_applied.count(id.i))
                m_scan = true;
            return;
        }
        if (!hasId) {
            m_scan = true;
            return;
        }
        m_applied.insert(id.i);
        // A live record without a version can't raise the maximum, so it needs no scan.
        if (!((carried >> m_version) & 1u) || values[m_version].kind == FieldValue::Null)
            return;
        if (values[m_version].kind != FieldValue::Int) {
            m_scan = true;
            return;
        }
        m_highest = std::max(m_highest.value_or(values[m_version].i), values[m_version].i);
    }

    [[nodiscard]] std::optional<qint64> known() const
    {
        // A highest version at or below the stored one doesn't fit the assumption that only newer
        // records arrive, so it is not reported as known.
        if (m_scan || !m_highest || *m_highest <= m_stored)
            return std::nullopt;
        return m_highest;
    }

private:
    int m_version;
    int m_status;
    qint64 m_stored;
    bool m_scan = false;
    std::optional<qint64> m_highest;
    std::unordered_set<qint64> m_applied;
};

// Accepts the code as a number or as decimal text, so 0 and "0" are equal, while a text such as
// "12a" throws. The unordered lookup finds the member wherever it stands in the answer.
qint64 resultOf(ondemand::object &answer)
{
    ondemand::value result = take(answer.find_field_unordered("result"), "result");
    if (take(result.type(), "result") == ondemand::json_type::string) {
        bool ok = false;
        const std::string_view text = take(result.get_string(), "result");
        const qint64 code = QByteArray(text.data(), int(text.size())).toLongLong(&ok);
        if (!ok)
            throw SyncError("result is not a number");
        return code;
    }
    return take(result.get_int64(), "result");
}

Outcome runOrThrow(const SyncCollection &collection)
{
    Outcome outcome;
    const TableDef &table = collection.table();
    const std::optional<QString> stored = get_userkv(QString::fromLatin1(collection.kvKey));
    // The key must exist before the first run. A short value such as "0" is enough: isExpired lets
    // it pass and the request starts from version 0.
    if (!stored)
        throw SyncError(std::string("no stored version under ") + collection.kvKey, FailureKind::Other);
    bool numeric = false;
    qint64 version = stored->toLongLong(&numeric);
    if (!numeric)
        throw SyncError("the stored version is not a number", FailureKind::Other);
    const bool purge = isExpired(*stored);
    // Both the request and the tracker use this value, so after a purge the whole collection is
    // asked for and any positive version counts as new.
    if (purge)
        version = 0;

    HttpResponse response = CQvHttp::get(
        requestPath(collection, version),
        {{QStringLiteral("Accept"), QStringLiteral("application/json, application/*+json")},
         {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")}});
    QByteArray &body = response.body;
    outcome.bytes = body.size();
    // simdjson reads a little past the end: give the body that room in place.
    const int length = body.size();
    // reserve may move the buffer, so the data pointer is taken afterwards. From here on the body
    // must not change, as the document and the text views point into it. length keeps the real
    // size apart from the added room.
    body.reserve(length + int(SIMDJSON_PADDING));
    ondemand::parser parser;
    ondemand::document document =
        take(parser.iterate(padded_string_view(body.constData(), size_t(length), size_t(body.capacity()))),
             "answer");
    ondemand::object answer = take(document.get_object(), "answer");
    const qint64 code = resultOf(answer);
    // A refusal is returned, not thrown, before the store is touched; ok stays false and failure
    // carries the code.
    if (code != 0) {
        reportServiceRefusal(registryPath(collection.urlKey), code);
        outcome.failure = userRefusalText(QString::number(code));
        return outcome;
    }

    const std::optional<qint64> kept =
        basicdata::storeSyncAnswer(table, QString::fromLatin1(collection.kvKey), purge, [&](RowWriter &writer) {
            basicdata::SyncRows rows;
            ondemand::value data;
            // A missing or null data member means no records, which is a successful run.
            if (answer.find_field_unordered("data").get(data) != SUCCESS || data.is_null())
                return rows;
            RecordReader reader(collection, table);
            HighestTracker tracker(table, version);
            for (auto item : take(data.get_array(), "data")) {
                ondemand::object record = take(take(std::move(item), "record").get_object(), "record");
                std::uint64_t carried = 0;
                // Counted before reading, so records dropped by a rule are included in the number
                // received.
                ++rows.count;
                if (reader.read(record, carried)) {
                    tracker.note(carried, reader.values.data());
                    // Must happen before the next read, which overwrites the same values.
                    writer.apply(carried, reader.values.data());
                }
            }
            rows.knownHighest = tracker.known();
            outcome.records = rows.count;
            return rows;
        });
    // Written once the batch is stored: a rolled-back batch says nothing.
    outcome.purged = purge;
    const bool hadRecords = outcome.records > 0;
    if (hadRecords)
        console(QString::fromUtf8(collection.savedLine));
    if (kept) {
        outcome.storedVersion = *kept;
        console(QString::fromUtf8(collection.versionLine));
    } else if (hadRecords)
        // Every row held has gone: the stored version stays as it was.
        reportServiceError(SyncError(std::string("no row of ") + table.name() + " to take the version from"));
    outcome.ok = true;
    return outcome;
}

} // namespace

QString requestPath(const SyncCollection &collection, qint64 version)
{
    return unpagedListPath(
        registryPath(collection.urlKey),
        ServiceFilter().changedAfter(QString::fromLatin1(collection.table().versionColumn()), version));
}

// "240315093000001" is read as 2024-03-15 09:30:00 local time. A text of twelve characters or
// fewer carries no timestamp and never counts as expired.
bool isExpired(const QString &storedVersion)
{
    if (storedVersion.size() <= 12)
        return false;
    const QString digits = storedVersion.left(12);
    const auto part = [&](int at) {
        bool ok = false;
        const int n = digits.mid(at, 2).toInt(&ok);
        // toInt alone would accept a sign, as in "+5", so both characters are tested as digits
        // too.
        if (!ok || !digits.at(at).isDigit() || !digits.at(at + 1).isDigit())
            throw SyncError("the stored version does not begin with a date and time", FailureKind::Other);
        return n;
    };
    const int year = 2000 + part(0), month = part(2), day = part(4), hour = part(6), minute = part(8),
              second = part(10);
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        throw SyncError("the stored version does not begin with a valid date and time", FailureKind::Other);
    const QvMoment stamp = localMoment(year, month, day, hour, minute, second);
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(QvClock::now() - stamp).count();
    // Whole days, rounded down as a calendar difference is.
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    // 90 days and 23 hours round down to 90 and still count as current; the reload begins at 91
    // full days.
    return days > 90;
}

void synchronise(const SyncCollection &collection)
{
    (void)run(collection);
}

Outcome run(const SyncCollection &collection)
{
    try {
        return runOrThrow(collection);
    } catch (const std::exception &error) {
        reportServiceError(error);
        // A fresh Outcome, so no counts from the abandoned attempt reach the caller.
        Outcome failed;
        failed.failure = userFailureText(error);
        return failed;
    }
}

} // namespace contactsync
