/*
 * Reads list requests and applies them to JSON records. The query string is split and decoded into
 * key and value pairs, from which ListQuery::parse takes conditions, sort order, page and fields.
 * A handler may then pull out conditions with take and add its own with require, before answer
 * filters, sorts, pages and projects the records into the reply envelope. Malformed filters and
 * counts raise QueryError. Values are compared through their text form, so a number and the same
 * number in quotes are equal.
 */
#include "query.h"

#include "lib/jsonlimits.h"
#include "lib/hexdigit.h"

#include <algorithm>
#include <cctype>

namespace {

// Accepts digits with at most one leading minus; an empty text, a lone "-" and "+5" are not
// integers.
bool isInteger(const std::string &s)
{
    const size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (s.size() == start)
        return false;
    return std::all_of(s.begin() + static_cast<long>(start), s.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Whole numbers compare by value (of any length), everything else as text.
int compareValues(const std::string &a, const std::string &b)
{
    if (isInteger(a) && isInteger(b)) {
        const bool negA = a[0] == '-';
        const bool negB = b[0] == '-';
        if (negA != negB)
            return negA ? -1 : 1;
        // Works on the digits, so long numbers cannot overflow. Without leading zeros the longer
        // one is larger, and equal lengths compare as text. For -12 and -7, 12 is larger than 7,
        // and the sign turns that round to -1.
        std::string_view da = std::string_view(a).substr(negA ? 1 : 0);
        std::string_view db = std::string_view(b).substr(negB ? 1 : 0);
        while (da.size() > 1 && da[0] == '0')
            da.remove_prefix(1);
        while (db.size() > 1 && db[0] == '0')
            db.remove_prefix(1);
        int cmp = da.size() != db.size() ? (da.size() < db.size() ? -1 : 1) : da.compare(db);
        if (cmp != 0)
            cmp = cmp < 0 ? -1 : 1;
        return negA ? -cmp : cmp;
    }
    const int cmp = a.compare(b);
    return cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
}

// Nine digits at most, so stoul cannot overflow even where unsigned long has 32 bits. Signs and
// spaces are refused too.
std::size_t parseCount(const std::string &key, const std::string &value)
{
    if (value.empty() || !std::all_of(value.begin(), value.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; })
        || value.size() > 9) {
        throw QueryError(key + " must be a whole number");
    }
    return static_cast<std::size_t>(std::stoul(value));
}

std::vector<std::string> splitComma(const std::string &text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The last item ends at text.size(), which moves start one past it and stops the loop. Spaces
    // around items are trimmed and empty items dropped: "a, ,b" gives a and b.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, end - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty())
            out.push_back(item);
        start = end + 1;
    }
    return out;
}

} // namespace

std::string formDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // A percent sign without two hex digits after it is kept as it stands.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the digits just used, so text is decoded once: "%2541" becomes "%41", not "A".
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an escaped "&" or "=" stays inside its value:
// "a=1%262&b" gives a = "1&2" and b = "". Only the first "=" of a piece separates.
QueryParams parseQueryString(std::string_view query)
{
    QueryParams params;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                params.emplace_back(formDecode(piece), std::string());
            else
                params.emplace_back(formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1)));
        }
        start = end + 1;
    }
    return params;
}

// Searches from the end, so the last of repeated keys wins. A key present without a value gives an
// empty string, not nothing.
std::optional<std::string> param(const QueryParams &params, const std::string &key)
{
    for (auto it = params.rbegin(); it != params.rend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return std::nullopt;
}

// Fields for which matches reads a leading "+" as "newer than".
bool isVersionField(const std::string &field)
{
    static const char *const kFields[] = {"fver", "gver", "gmver", "orgver", "orgmver", "orgmexver", "sver"};
    return std::any_of(std::begin(kFields), std::end(kFields), [&](const char *f) { return field == f; });
}

// Strings lose their quotes and null becomes empty; numbers, lists and objects give their JSON
// text.
std::string valueText(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return std::string();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    return value.dump();
}

Json envelope(int result, Json data, std::optional<std::size_t> total)
{
    Json out = Json::object();
    out["result"] = result;
    out["data"] = std::move(data);
    // Counts out["data"] because `data` has already been moved from. A caller that sends one page
    // must pass the total itself.
    out["totalelements"] = total ? *total : out["data"].size();
    return out;
}

// Expects a filter such as {"and":[{"state":"open"},{"gver":"+5"}]}. An absent or empty filter
// sets no conditions, and so does an empty list. Page values are checked even when nopage switches
// paging off.
ListQuery ListQuery::parse(const QueryParams &params)
{
    ListQuery q;
    if (const auto filter = param(params, "filter"); filter && !filter->empty()) {
        Json parsed;
        // Limits are tested on the raw text, before the parser builds anything from it.
        if (!jsonlimits::withinLimits(*filter, jsonlimits::kMaxBodyBytes))
            throw QueryError("filter is not JSON");
        try {
            parsed = Json::parse(*filter);
        } catch (const Json::parse_error &) {
            throw QueryError("filter is not JSON");
        }
        if (!parsed.is_object() || !parsed.contains("and") || !parsed["and"].is_array())
            throw QueryError("filter must be an object with the list \"and\"");
        for (const Json &cond : parsed["and"]) {
            if (!cond.is_object())
                throw QueryError("filter conditions must be objects");
            Condition c;
            for (auto it = cond.begin(); it != cond.end(); ++it)
                c.emplace_back(it.key(), valueText(it.value()));
            q.m_conditions.push_back(std::move(c));
        }
    }
    if (const auto sort = param(params, "sort")) {
        for (const std::string &item : splitComma(*sort)) {
            // "-gver,name" sorts by gver descending, then by name ascending. An unescaped "+" was
            // decoded to a space and trimmed, which still means ascending. A lone sign is ignored.
            if (item[0] == '-' || item[0] == '+') {
                if (item.size() > 1)
                    q.m_sort.emplace_back(item.substr(1), item[0] == '-');
            } else {
                q.m_sort.emplace_back(item, false);
            }
        }
    }
    q.m_noPage = param(params, "nopage").value_or("") == "Y";
    // Pages count from 1; raising 0 to 1 keeps the unsigned subtraction in select from wrapping
    // round.
    if (const auto pi = param(params, "pageindex"))
        q.m_pageIndex = std::max<std::size_t>(1, parseCount("pageindex", *pi));
    if (const auto rc = param(params, "rowcount"))
        q.m_rowCount = parseCount("rowcount", *rc);
    // An empty m_fields means whole records, which is also what "all" gives.
    if (const auto fields = param(params, "fields"); fields && *fields != "all")
        q.m_fields = splitComma(*fields);
    return q;
}

// Removes the key from all conditions and returns the first value found, for keys that are not
// record fields: left in, they would make matches refuse records without them. A condition emptied
// this way stays and holds for any record. Call it before require, or it may remove what require
// added.
std::optional<std::string> ListQuery::take(const std::string &key)
{
    std::optional<std::string> value;
    for (Condition &c : m_conditions) {
        for (auto it = c.begin(); it != c.end();) {
            if (it->first == key) {
                if (!value)
                    value = it->second;
                it = c.erase(it);
            } else {
                ++it;
            }
        }
    }
    return value;
}

// Joins the client's conditions by "and", so it can only narrow the result.
void ListQuery::require(const std::string &field, const std::string &value)
{
    m_conditions.push_back({{field, value}});
}

bool ListQuery::matches(const Json &record) const
{
    for (const Condition &c : m_conditions) {
        for (const auto &[field, wanted] : c) {
            // A missing field fails even against an empty wanted value; testing first also keeps
            // the const lookup below valid.
            if (!record.contains(field))
                return false;
            const std::string actual = valueText(record[field]);
            // "+5" on a version field keeps 6 and drops 5. Elsewhere a leading "+" is ordinary
            // text. In a query string it must be sent as %2B, or it arrives as a space.
            if (isVersionField(field) && !wanted.empty() && wanted[0] == '+') {
                const std::string after = wanted.substr(1);
                if (!isInteger(after) || !isInteger(actual))
                    return false;
                if (compareValues(actual, after) <= 0)
                    return false;
            } else if (actual != wanted) {
                return false;
            }
        }
    }
    return true;
}

std::vector<Json> ListQuery::select(std::vector<Json> records, std::size_t *total) const
{
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [this](const Json &r) { return !matches(r); }),
                  records.end());
    // Taken after filtering but before paging, so it counts the matches on all pages.
    if (total)
        *total = records.size();
    if (!m_sort.empty()) {
        // The stable sort leaves ties in their incoming order. A record without the field ranks
        // below one that has it: first when ascending, last when descending.
        std::stable_sort(records.begin(), records.end(), [this](const Json &a, const Json &b) {
            for (const auto &[field, descending] : m_sort) {
                const bool hasA = a.contains(field);
                const bool hasB = b.contains(field);
                int cmp = 0;
                if (hasA != hasB)
                    cmp = hasA ? 1 : -1;
                else if (hasA)
                    cmp = compareValues(valueText(a[field]), valueText(b[field]));
                if (cmp != 0)
                    return descending ? cmp > 0 : cmp < 0;
            }
            return false;
        });
    }
    if (!m_noPage) {
        // A rowcount of 0 or none falls back to the default size. With 45 matches and 20 per page,
        // page 3 covers 40 to 45 and holds five records; page 4 would start at 60 and is empty.
        const std::size_t size = m_rowCount > 0 ? m_rowCount : kDefaultPageSize;
        const std::size_t first = (m_pageIndex - 1) * size;
        if (first >= records.size()) {
            records.clear();
        } else {
            const std::size_t last = std::min(records.size(), first + size);
            records = std::vector<Json>(records.begin() + static_cast<long>(first),
                                        records.begin() + static_cast<long>(last));
        }
    }
    return records;
}

Json ListQuery::project(const Json &record) const
{
    if (m_fields.empty())
        return record;
    Json out = Json::object();
    // Requested fields that the record lacks are left out, not sent as null.
    for (const std::string &f : m_fields) {
        if (record.contains(f))
            out[f] = record[f];
    }
    return out;
}

Json ListQuery::answer(std::vector<Json> records) const
{
    std::size_t total = 0;
    Json data = Json::array();
    for (const Json &r : select(std::move(records), &total))
        data.push_back(project(r));
    // Passes the total on, since the envelope alone would count only the records of this page.
    return envelope(0, std::move(data), total);
}
