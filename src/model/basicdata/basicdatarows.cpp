/*
 * Builds and runs the SQL that reads, counts, deletes and saves rows of the tables described by
 * TableDef. A Cond keeps its condition text and its values apart: sql() resolves the column names
 * against a table, then bindAll binds the values in the order of the ? marks. Saving goes through
 * RowWriter, which turns a row into a bit mask of carried columns plus an array of FieldValue and
 * runs a statement cached for that mask. Functions that take a Database work on the caller's
 * connection; the others get one from sessionQvudata() through run or transaction.
 */
#include "basicdatarows.h"

#include "model/dbsession.h"

#include <sqlite3.h>

#include <QByteArray>

namespace {

// These two characters fence a column name inside Cond text, so that sql() can tell names from
// SQL. Values are bound and stay out of that text, so a value holding one of these characters is
// not taken for a name.
constexpr char kColumnOpen = '\x01';
constexpr char kColumnClose = '\x02';

std::string columnRef(const char *column)
{
    return std::string(1, kColumnOpen) + column + kColumnClose;
}

// A Bool is stored as 0 or 1. A type not listed is bound as its text, which a column of integer
// affinity still turns from "42" into 42 when it is stored.
void bindVariant(SQLite::Statement &statement, int index, const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        statement.bind(index);
        return;
    }
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        break;
    case QMetaType::Double:
        statement.bind(index, value.toDouble());
        break;
    default:
        statement.bind(index, value.toString().toStdString());
    }
}

// The type stored in the row decides the QVariant type, not the declared column type. A Bool that
// was saved therefore comes back as qlonglong.
QVariant columnValue(SQLite::Statement &statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    switch (column.getType()) {
    case SQLITE_INTEGER: return QVariant(qlonglong(column.getInt64()));
    case SQLITE_FLOAT: return QVariant(column.getDouble());
    case SQLITE_NULL: return QVariant();
    default: return QVariant(QString::fromUtf8(column.getText(), column.getBytes()));
    }
}

// Keeps the table's order, so result column i is table column i. getFilterOn and getMaxOn rely on
// this when they fill a CRow by index.
std::string columnList(const TableDef &table)
{
    std::string list;
    for (const ColumnDef &c : table.columns()) {
        if (!list.empty())
            list += ", ";
        list += c.name;
    }
    return list;
}

// The condition for every row has empty SQL, and a bare WHERE would be a syntax error, so the
// keyword goes too.
std::string whereClause(const TableDef &table, const Cond &condition)
{
    return condition.isAll() ? std::string() : " WHERE " + condition.sql(table);
}

void bindAll(SQLite::Statement &statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bindVariant(statement, i + 1, values.at(i));
}

// The trailing rowid settles ties, so rows with equal values come back in a repeatable order.
std::string orderClause(const TableDef &table, const char *orderColumn)
{
    if (!orderColumn)
        return " ORDER BY rowid";
    return std::string(" ORDER BY ") + table.column(table.requireIndex(orderColumn)).name + ", rowid";
}

} // namespace

// A null value matches no row, since a comparison with NULL is not true in SQL.
Cond Cond::eq(const char *column, const QVariant &value)
{
    Cond c;
    c.m_sql = columnRef(column) + " = ?";
    c.m_values << value;
    return c;
}

// NULL <> ? yields NULL and would drop the row, hence the separate IS NULL test: ne("status", "D")
// also keeps rows whose status is null. The column appears twice but there is one ? and one value.
Cond Cond::ne(const char *column, const QVariant &value)
{
    Cond c;
    c.m_sql = "(" + columnRef(column) + " IS NULL OR " + columnRef(column) + " <> ?)";
    c.m_values << value;
    return c;
}

Cond Cond::gt(const char *column, const QVariant &value)
{
    Cond c;
    c.m_sql = columnRef(column) + " > ?";
    c.m_values << value;
    return c;
}

// The text 50%_a becomes the pattern %50\%\_a%. An empty text gives %%, which matches every value
// except NULL.
Cond Cond::contains(const char *column, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar ch : text) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    Cond c;
    c.m_sql = columnRef(column) + " LIKE ? ESCAPE '\\'";
    c.m_values << (QLatin1Char('%') + escaped + QLatin1Char('%'));
    return c;
}

Cond Cond::in(const char *column, const QVariantList &values)
{
    Cond c;
    // The text must not stay empty here, because empty text means every row: deleteAllOn with an
    // empty list would then clear the table. The constant 0 is false for each row.
    if (values.isEmpty()) {
        c.m_sql = "0";
        return c;
    }
    std::string marks;
    for (int i = 0; i < values.size(); ++i)
        marks += i ? ", ?" : "?";
    c.m_sql = columnRef(column) + " IN (" + marks + ")";
    c.m_values = values;
    return c;
}

// Each side is put in parentheses so that an OR inside it keeps its meaning. The values are joined
// in the same order as the texts, which keeps each ? paired with its value. A side that means
// every row adds nothing, so the other is returned alone.
Cond Cond::operator&&(const Cond &other) const
{
    if (isAll())
        return other;
    if (other.isAll())
        return *this;
    Cond c;
    c.m_sql = "(" + m_sql + ") AND (" + other.m_sql + ")";
    c.m_values = m_values + other.m_values;
    return c;
}

// Every row on either side makes the whole condition every row, so the other side and its values
// are dropped together.
Cond Cond::operator||(const Cond &other) const
{
    if (isAll() || other.isAll())
        return Cond();
    Cond c;
    c.m_sql = "(" + m_sql + ") OR (" + other.m_sql + ")";
    c.m_values = m_values + other.m_values;
    return c;
}

// Copies the text and swaps each fenced name for the one in the table's definition, so
// "\x01status\x02 = ?" becomes "status = ?". A column the table lacks throws UnknownColumnError,
// which means a wrong name shows up here and not when the Cond is made.
std::string Cond::sql(const TableDef &table) const
{
    std::string out;
    out.reserve(m_sql.size());
    for (size_t i = 0; i < m_sql.size(); ++i) {
        if (m_sql[i] != kColumnOpen) {
            out += m_sql[i];
            continue;
        }
        const size_t end = m_sql.find(kColumnClose, i);
        const std::string_view name(m_sql.data() + i + 1, end - i - 1);
        out += table.column(table.requireIndex(name)).name;
        // Lands on the closing mark; the loop's ++i then steps past it.
        i = end;
    }
    return out;
}

// A prepared statement on the raw connection: the hot path binds texts without copying them.
class RowWriter::Statement final {
public:
    Statement(SQLite::Database &db, const std::string &sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v2(db.getHandle(), sql.c_str(), int(sql.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(db.getHandle(), rc);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    [[nodiscard]] sqlite3_stmt *raw() const { return m_statement; }

    // Reset and clearing come before the check of rc, so the statement is ready for the next row
    // even after a failure. Clearing also drops the pointers to texts that bindCarried bound
    // without a copy.
    void stepOnce()
    {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw SQLite::Exception(m_db.getHandle(), rc);
    }

private:
    SQLite::Database &m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// m_statusColumn is -1 for a table without a status column; apply then neither deletes by status
// nor sets one.
RowWriter::RowWriter(SQLite::Database &db, const TableDef &table)
    : m_db(db), m_table(table), m_statusColumn(table.indexOf("status"))
{
}

// Defined here because unique_ptr needs the complete Statement type to destroy it, and the header
// only declares that class.
RowWriter::~RowWriter() = default;

// Bit i of the mask stands for column i. For groupmain, id and gname are bits 0 and 6, mask 65,
// giving INSERT INTO groupmain (id, gname) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET gname =
// excluded.gname. Columns outside the mask are not named, so a stored row keeps them.
RowWriter::Statement &RowWriter::upsertFor(std::uint64_t carried)
{
    auto found = m_upserts.find(carried);
    if (found != m_upserts.end())
        return *found->second;
    std::string names;
    std::string marks;
    std::string updates;
    for (int i = 0; i < m_table.columnCount(); ++i) {
        if (!((carried >> i) & 1u))
            continue;
        const char *name = m_table.column(i).name;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += name;
        marks += '?';
        // Column 0 is the id, the conflict key itself, so it is left out of the update. With the
        // id alone nothing remains to set and the statement ends in DO NOTHING.
        if (i != 0) {
            if (!updates.empty())
                updates += ", ";
            updates += std::string(name) + " = excluded." + name;
        }
    }
    std::string sql = std::string("INSERT INTO ") + m_table.name() + " (" + names + ") VALUES (" + marks
                      + ") ON CONFLICT (id) DO " + (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
    auto statement = std::make_unique<Statement>(m_db, sql);
    // The map owns the Statement through a pointer, so this reference stays valid when the map
    // grows.
    Statement &ref = *statement;
    m_upserts.emplace(carried, std::move(statement));
    return ref;
}

// Must walk the columns in the same order as upsertFor: index counts carried columns only, so with
// mask 65 column 6 goes to parameter 2.
void RowWriter::bindCarried(Statement &statement, std::uint64_t carried, const FieldValue *values)
{
    sqlite3_stmt *raw = statement.raw();
    int index = 1;
    for (int i = 0; i < m_table.columnCount(); ++i) {
        if (!((carried >> i) & 1u))
            continue;
        const FieldValue &v = values[i];
        switch (v.kind) {
        case FieldValue::Null: sqlite3_bind_null(raw, index); break;
        case FieldValue::Int: sqlite3_bind_int64(raw, index, v.i); break;
        case FieldValue::Real: sqlite3_bind_double(raw, index, v.d); break;
        case FieldValue::Text:
            // SQLITE_STATIC makes SQLite keep the pointer, so the text must stay alive until
            // stepOnce has run.
            sqlite3_bind_text(raw, index, v.s.data(), int(v.s.size()), SQLITE_STATIC);
            break;
        }
        ++index;
    }
}

namespace {

bool isEmptyId(const FieldValue &v)
{
    switch (v.kind) {
    case FieldValue::Null: return true;
    case FieldValue::Int: return v.i == 0;
    case FieldValue::Real: return v.d == 0;
    case FieldValue::Text: return v.s.empty() || v.s == "0";
    }
    return true;
}

} // namespace

// Changes values in place: the id and status entries may be overwritten. The id test comes first,
// so a row without an id is inserted as live even if it carries status "D". The next id is the
// largest plus one, 42 after 41 and 1 in an empty table.
void RowWriter::apply(std::uint64_t carried, FieldValue *values)
{
    FieldValue &id = values[0];
    if (!(carried & 1u) || isEmptyId(id)) {
        // A row without a service id: a new live row under the next free id.
        SQLite::Statement next(m_db, std::string("SELECT COALESCE(MAX(id), 0) + 1 FROM ") + m_table.name());
        next.executeStep();
        id.kind = FieldValue::Int;
        id.i = next.getColumn(0).getInt64();
        carried |= 1u;
        if (m_statusColumn >= 0) {
            values[m_statusColumn].kind = FieldValue::Text;
            values[m_statusColumn].s = "A";
            carried |= std::uint64_t(1) << m_statusColumn;
        }
    } else if (m_statusColumn >= 0 && ((carried >> m_statusColumn) & 1u)
               && values[m_statusColumn].kind == FieldValue::Text && values[m_statusColumn].s == "D") {
        if (!m_delete)
            m_delete = std::make_unique<Statement>(m_db, std::string("DELETE FROM ") + m_table.name() + " WHERE id = ?");
        // Mask 1 binds just the id, the single parameter of the DELETE. If no row has that id,
        // nothing changes.
        bindCarried(*m_delete, 1u, values);
        m_delete->stepOnce();
        return;
    }
    Statement &upsert = upsertFor(carried);
    bindCarried(upsert, carried, values);
    upsert.stepOnce();
}

// Converts the row to FieldValue entries and passes them to the other overload. The texts vector
// owns the UTF-8 bytes the views point into, and it outlives that call.
void RowWriter::apply(const CRow &row)
{
    const int n = m_table.columnCount();
    std::vector<FieldValue> values(static_cast<size_t>(n));
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!row.carries(i))
            continue;
        const QVariant &v = row.value(i);
        FieldValue &f = values[size_t(i)];
        // The entry stays Null but its bit remains in the mask, so a carried null overwrites the
        // stored value, while a column not carried leaves it alone.
        if (v.isNull() || !v.isValid())
            continue;
        switch (v.userType()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            f.kind = FieldValue::Int;
            f.i = v.toLongLong();
            break;
        case QMetaType::Double:
            f.kind = FieldValue::Real;
            f.d = v.toDouble();
            break;
        default:
            texts[size_t(i)] = v.toString().toUtf8();
            f.kind = FieldValue::Text;
            f.s = std::string_view(texts[size_t(i)].constData(), size_t(texts[size_t(i)].size()));
        }
    }
    apply(row.carriedMask(), values.data());
}

namespace basicdata {

void bindValues(SQLite::Statement &statement, const QVariantList &values) { bindAll(statement, values); }

// Each column is set, nulls included, so the rows returned carry all columns and saving one writes
// all of them back. A negative limit means no limit; 0 returns no rows.
std::vector<CRow> getFilterOn(SQLite::Database &db, const TableDef &table, const Cond &condition,
                              const char *orderColumn, int limit)
{
    std::string sql = "SELECT " + columnList(table) + " FROM " + table.name() + whereClause(table, condition)
                      + orderClause(table, orderColumn);
    if (limit >= 0)
        sql += " LIMIT " + std::to_string(limit);
    SQLite::Statement q(db, sql);
    bindAll(q, condition.values());
    std::vector<CRow> rows;
    while (q.executeStep()) {
        CRow row(table);
        for (int i = 0; i < table.columnCount(); ++i)
            row.set(i, columnValue(q, i));
        rows.push_back(std::move(row));
    }
    return rows;
}

void deleteAllOn(SQLite::Database &db, const TableDef &table, const Cond &condition)
{
    SQLite::Statement q(db, std::string("DELETE FROM ") + table.name() + whereClause(table, condition));
    bindAll(q, condition.values());
    q.exec();
}

void save(const std::vector<CRow> &rows, const TableDef &table)
{
    if (rows.empty())
        return;
    // One writer serves the whole batch, so rows carrying the same columns share a prepared
    // statement. An exception leaves the lambda and ends the batch.
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        RowWriter writer(db, table);
        for (const CRow &row : rows) {
            // Compared by address, which works because each tableDef() returns one static object.
            // Mask bits are column positions and would point at the wrong columns in another
            // table.
            if (&row.table() != &table)
                throw UnknownColumnError(std::string("a row of another table was given to ") + table.name());
            writer.apply(row);
        }
    });
}

std::vector<CRow> get_all(const TableDef &table) { return get_filter(table, Cond()); }

std::vector<CRow> get_filter(const TableDef &table, const Cond &condition, const char *orderColumn)
{
    return sessionQvudata()->run(
        [&](SQLite::Database &db) { return getFilterOn(db, table, condition, orderColumn); });
}

QVariantList get_filter_column(const TableDef &table, const char *column, const Cond &condition,
                               const char *orderColumn)
{
    // Resolved before the session is used, so an unknown column throws without running a query.
    const char *name = table.column(table.requireIndex(column)).name;
    return sessionQvudata()->run([&](SQLite::Database &db) {
        SQLite::Statement q(db, std::string("SELECT ") + name + " FROM " + table.name()
                                    + whereClause(table, condition) + orderClause(table, orderColumn));
        bindAll(q, condition.values());
        QVariantList values;
        while (q.executeStep())
            values << columnValue(q, 0);
        return values;
    });
}

// Rows with a null in the column are left out, so the result is also nothing when all its values
// are null.
std::optional<CRow> getMaxOn(SQLite::Database &db, const TableDef &table, const char *column)
{
    const char *name = table.column(table.requireIndex(column)).name;
    SQLite::Statement q(db, "SELECT " + columnList(table) + " FROM " + table.name() + " WHERE " + name +
                                " IS NOT NULL ORDER BY " + name + " DESC LIMIT 1");
    if (!q.executeStep())
        return std::nullopt;
    CRow row(table);
    for (int i = 0; i < table.columnCount(); ++i)
        row.set(i, columnValue(q, i));
    return row;
}

std::optional<CRow> get_max(const TableDef &table, const char *column)
{
    return sessionQvudata()->run([&](SQLite::Database &db) { return getMaxOn(db, table, column); });
}

qint64 get_count_filter(const TableDef &table, const char *column, const Cond &condition)
{
    const char *name = table.column(table.requireIndex(column)).name;
    const std::string notEmpty = std::string("(") + name + " IS NOT NULL AND " + name + " <> '')";
    return sessionQvudata()->run([&](SQLite::Database &db) {
        // The condition needs its own parentheses, or an OR inside it would let rows past the test
        // for empty values. That test has no ?, so the condition's parameters still start at 1.
        const std::string where = condition.isAll() ? notEmpty : notEmpty + " AND (" + condition.sql(table) + ")";
        SQLite::Statement q(db, std::string("SELECT COUNT(*) FROM ") + table.name() + " WHERE " + where);
        bindAll(q, condition.values());
        // COUNT(*) yields one row even when nothing matches, so the result of the step needs no
        // check.
        q.executeStep();
        return qint64(q.getColumn(0).getInt64());
    });
}

qint64 get_count(const TableDef &table, const char *column) { return get_count_filter(table, column, Cond()); }

// A default Cond empties the table.
void delete_all(const TableDef &table, const Cond &condition)
{
    sessionQvudata()->transaction([&](SQLite::Database &db) { deleteAllOn(db, table, condition); });
}

} // namespace basicdata
