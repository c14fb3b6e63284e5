#pragma once

#include "json.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The list query language shared by every resource: form-decoded query
// strings, `filter` ({"and": [conditions]}), `sort`, `nopage`, `pageindex`,
// `rowcount` and `fields`, and the standard answer envelope.

// Query parameters in the order they were written. A repeated key keeps all
// its values; param() returns the last one.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct QueryError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Form decoding: "+" is a blank, "%XX" a byte. Bad escapes are kept as written.
[[nodiscard]] std::string formDecode(std::string_view text);
[[nodiscard]] QueryParams parseQueryString(std::string_view query);
[[nodiscard]] std::optional<std::string> param(const QueryParams &params, const std::string &key);

// The fields whose condition value "+N" means "changed after version N".
[[nodiscard]] bool isVersionField(const std::string &field);

// The text form of a record value for comparisons: strings as they are,
// numbers in decimal, booleans as true/false, null as "".
[[nodiscard]] std::string valueText(const Json &value);

// The answer envelope: {"result": r, "data": [...], "totalelements": n}.
[[nodiscard]] Json envelope(int result, Json data = Json::array(), std::optional<std::size_t> total = {});

class ListQuery final
{
public:
    using Condition = std::vector<std::pair<std::string, std::string>>;

    // Records per answer when the request gives neither `nopage=Y` nor `rowcount`.
    static constexpr std::size_t kDefaultPageSize = 100;

    // Throws QueryError for a filter that is not {"and": [objects]} or for
    // page numbers that are not whole numbers.
    [[nodiscard]] static ListQuery parse(const QueryParams &params);

    // Removes a resource-specific key (such as "dataset") from every
    // condition and returns its first value.
    std::optional<std::string> take(const std::string &key);
    // Adds a condition that every record must also meet.
    void require(const std::string &field, const std::string &value);

    [[nodiscard]] bool matches(const Json &record) const;
    // Filters, sorts and pages; `total` receives the number of matches.
    [[nodiscard]] std::vector<Json> select(std::vector<Json> records, std::size_t *total = nullptr) const;
    // Keeps only the asked-for fields of a record (all of them for "all").
    [[nodiscard]] Json project(const Json &record) const;
    // select() and project() wrapped in a success envelope.
    [[nodiscard]] Json answer(std::vector<Json> records) const;

    [[nodiscard]] const std::vector<Condition> &conditions() const { return m_conditions; }

private:
    std::vector<Condition> m_conditions;
    std::vector<std::pair<std::string, bool>> m_sort; // field, descending
    bool m_noPage = false;
    std::size_t m_pageIndex = 1;
    std::size_t m_rowCount = 0; // 0: not given
    std::vector<std::string> m_fields; // empty: all
};
