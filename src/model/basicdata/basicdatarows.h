#pragma once

#include "basicdatatables.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QVariantList>

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// A condition over the columns of one table, turned into SQL with bound
// values. Column names are checked against the table's own column list.
class Cond final {
public:
    // Every row.
    Cond() = default;

    [[nodiscard]] static Cond eq(const char *column, const QVariant &value);
    [[nodiscard]] static Cond ne(const char *column, const QVariant &value);
    [[nodiscard]] static Cond gt(const char *column, const QVariant &value);
    // column LIKE %text% (case-insensitive for Latin letters); %, _ and the
    // escape character inside text are matched literally.
    [[nodiscard]] static Cond contains(const char *column, const QString &text);
    // column IN (values); an empty list matches nothing.
    [[nodiscard]] static Cond in(const char *column, const QVariantList &values);

    [[nodiscard]] Cond operator&&(const Cond &other) const;
    [[nodiscard]] Cond operator||(const Cond &other) const;

    [[nodiscard]] bool isAll() const { return m_sql.empty(); }
    // SQL of the condition for that table (columns validated), and its values.
    [[nodiscard]] std::string sql(const TableDef &table) const;
    [[nodiscard]] const QVariantList &values() const { return m_values; }

private:
    // Column names are kept as references into the text ("\x01name\x02") and
    // replaced by the checked column name when the SQL is made.
    std::string m_sql;
    QVariantList m_values;
};

// One field of an incoming record, as it arrived (text views stay valid for
// the duration of one RowWriter::apply call).
struct FieldValue {
    enum Kind : unsigned char { Null, Int, Real, Text };
    Kind kind = Null;
    qint64 i = 0;
    double d = 0;
    std::string_view s;
};

// Applies rows of one table by the save rules, with prepared statements that
// stay prepared for the writer's lifetime (one per set of carried columns):
//   no id (absent, empty or 0): inserted as a new live row under the next free id;
//   status "D": the stored row with that id, if any, is deleted;
//   otherwise: inserted, or merged over the stored row (only carried columns change).
// The caller owns the transaction.
class RowWriter final {
public:
    RowWriter(SQLite::Database &db, const TableDef &table);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // values: one entry per column of the table; only carried ones are read.
    void apply(std::uint64_t carried, FieldValue *values);
    void apply(const CRow &row);

    class Statement;

private:
    Statement &upsertFor(std::uint64_t carried);
    void bindCarried(Statement &statement, std::uint64_t carried, const FieldValue *values);

    SQLite::Database &m_db;
    const TableDef &m_table;
    int m_statusColumn;
    std::unordered_map<std::uint64_t, std::unique_ptr<Statement>> m_upserts;
    std::unique_ptr<Statement> m_delete;
};

// The row operations of the contacts tables, on SESSION_QVUDATA. Reads never
// fail on an empty result; writes commit before they return, and a failure
// leaves the table as it was and reaches the caller.
namespace basicdata {

// Stores a batch (RowWriter rules) in one transaction.
void save(const std::vector<CRow> &rows, const TableDef &table);
[[nodiscard]] std::vector<CRow> get_all(const TableDef &table);
// Rows matching the condition, ascending by orderColumn, or in storage order without one.
[[nodiscard]] std::vector<CRow> get_filter(const TableDef &table, const Cond &condition,
                                           const char *orderColumn = nullptr);
// Values of one column of the matching rows.
[[nodiscard]] QVariantList get_filter_column(const TableDef &table, const char *column, const Cond &condition,
                                             const char *orderColumn = nullptr);
// The row holding the largest value of the column, or nothing for an empty table.
[[nodiscard]] std::optional<CRow> get_max(const TableDef &table, const char *column);
// Matching rows whose column is neither null nor empty text.
[[nodiscard]] qint64 get_count_filter(const TableDef &table, const char *column, const Cond &condition);
[[nodiscard]] qint64 get_count(const TableDef &table, const char *column);
void delete_all(const TableDef &table, const Cond &condition);

// The same on a given connection, for callers that hold a transaction.
[[nodiscard]] std::vector<CRow> getFilterOn(SQLite::Database &db, const TableDef &table, const Cond &condition,
                                            const char *orderColumn = nullptr, int limit = -1);
void deleteAllOn(SQLite::Database &db, const TableDef &table, const Cond &condition);
// Binds values to the statement's parameters 1, 2, … (numbers as integers or reals, the rest as text).
void bindValues(SQLite::Statement &statement, const QVariantList &values);
[[nodiscard]] std::optional<CRow> getMaxOn(SQLite::Database &db, const TableDef &table, const char *column);

template <typename Row> [[nodiscard]] std::vector<CRow> get_all() { return get_all(Row::tableDef()); }

} // namespace basicdata
