#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <string_view>
#include <vector>

// The contacts tables of the user database. Each table is described once
// (name and columns in declared order); the schema, the row operations and the
// synchronisation all take column names from these descriptions only, never
// from input.

enum class ColumnType { BigInt, Integer, DateTime, Varchar };

struct ColumnDef {
    const char *name;
    ColumnType type;
    int length = 0; // VARCHAR length; not enforced, texts are stored as received
};

class TableDef final {
public:
    TableDef(const char *name, std::vector<ColumnDef> columns, const char *versionColumn = nullptr);

    [[nodiscard]] const char *name() const { return m_name; }
    [[nodiscard]] const std::vector<ColumnDef> &columns() const { return m_columns; }
    [[nodiscard]] int columnCount() const { return int(m_columns.size()); }
    [[nodiscard]] const ColumnDef &column(int index) const { return m_columns[size_t(index)]; }
    // -1 when the table has no such column.
    [[nodiscard]] int indexOf(std::string_view column) const;
    // Throws UnknownColumnError when the table has no such column.
    [[nodiscard]] int requireIndex(std::string_view column) const;
    // The synchronised change number column, or nullptr.
    [[nodiscard]] const char *versionColumn() const { return m_versionColumn; }
    [[nodiscard]] QString createStatement() const;
    // The index on the version column (empty without one): the highest held
    // version is read after every synchronisation that stored something.
    [[nodiscard]] QString versionIndexStatement() const;

private:
    const char *m_name;
    std::vector<ColumnDef> m_columns;
    const char *m_versionColumn;
};

class UnknownColumnError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of a contacts table: a value per column and which columns the row
// carries. Merging a row over a stored one changes only the carried columns.
class CRow {
public:
    explicit CRow(const TableDef &table);

    [[nodiscard]] const TableDef &table() const { return *m_table; }
    [[nodiscard]] bool carries(int column) const { return (m_carried >> column) & 1u; }
    [[nodiscard]] bool carries(std::string_view column) const;
    [[nodiscard]] std::uint64_t carriedMask() const { return m_carried; }

    [[nodiscard]] const QVariant &value(int column) const { return m_values[size_t(column)]; }
    // Null when the row does not carry the column; throws UnknownColumnError for a name
    // that is not a column.
    [[nodiscard]] QVariant value(std::string_view column) const;
    [[nodiscard]] QString text(std::string_view column) const;
    [[nodiscard]] qint64 number(std::string_view column) const;
    [[nodiscard]] qint64 id() const { return number("id"); }

    void set(int column, const QVariant &value);
    void set(std::string_view column, const QVariant &value); // throws UnknownColumnError

    // Every carried column by name (64-bit numbers stay qlonglong).
    [[nodiscard]] QVariantMap toMap() const;

private:
    const TableDef *m_table;
    std::vector<QVariant> m_values;
    std::uint64_t m_carried = 0;
};

// Row classes: one per table, each naming its table.
#define QV_ROW_CLASS(Class)                                                                                  \
    class Class final : public CRow {                                                                      \
    public:                                                                                                \
        Class() : CRow(tableDef()) {}                                                                      \
        static const TableDef &tableDef();                                                                 \
    };

QV_ROW_CLASS(CFriendMain)
QV_ROW_CLASS(CGroupMain)
QV_ROW_CLASS(CGroupMember)
QV_ROW_CLASS(COrgMain)
QV_ROW_CLASS(COrgMember)
QV_ROW_CLASS(COrgMemberExternal)
QV_ROW_CLASS(CUserSet)
QV_ROW_CLASS(CFfMain)
QV_ROW_CLASS(CFfMember)
QV_ROW_CLASS(CGroupNotice)
QV_ROW_CLASS(COrgEnterprise)
QV_ROW_CLASS(COrgMemberInfo)

#undef QV_ROW_CLASS

// All twelve, in creation order.
[[nodiscard]] const std::vector<const TableDef *> &basicdataTables();
