#pragma once

#include "model/basicdata/basicdatarows.h"

#include <optional>
#include <vector>

// One row of the messages table msgmain: id, fid (sender), tid (receiver),
// con (content), status (one letter).
class CMsgMain final : public CRow {
public:
    CMsgMain() : CRow(tableDef()) {}
    explicit CMsgMain(const CRow &row);
    static const TableDef &tableDef();
};

// The row helpers of msgmain, on SESSION_QVUDATA. Every value is bound; the
// column names come from the table's own description.
namespace msgdata {

// Adds the row (every column it carries) and commits; an id already stored fails.
void save(const CMsgMain &row);
[[nodiscard]] std::vector<CMsgMain> get_all();
// Rows meeting the condition, ascending by orderColumn (storage order without one).
[[nodiscard]] std::vector<CMsgMain> get_filter(const Cond &condition, const char *orderColumn = nullptr);
// The row with the largest value in that column, or none.
[[nodiscard]] std::optional<CMsgMain> get_max(const char *column);
// Deletes the rows meeting the condition and commits.
void delete_all(const Cond &condition);

} // namespace msgdata
