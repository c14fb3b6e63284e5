/*
 * Stores and reads rows of the messages table through the session returned by sessionQvudata().
 * Reads go through the generic basicdata helpers, which give plain CRow objects, and these are
 * turned into CMsgMain before they leave. Saving builds its own INSERT, because the column list
 * depends on what the row carries. Both ways share the one table description in tableDef().
 */
#include "cmsgmain.h"

#include "model/dbsession.h"

#include <SQLiteCpp/Statement.h>

namespace {

std::vector<CMsgMain> asMessages(const std::vector<CRow> &rows)
{
    // The range constructor converts each element through CMsgMain(const CRow &), so a row of
    // another table throws here too.
    return std::vector<CMsgMain>(rows.begin(), rows.end());
}

} // namespace

CMsgMain::CMsgMain(const CRow &row) : CRow(row)
{
    // Compares addresses, not contents: a row passes only if it refers to the single static object
    // of tableDef(), and an equal copy of the description is refused.
    if (&row.table() != &tableDef())
        throw UnknownColumnError("not a row of msgmain");
}

const TableDef &CMsgMain::tableDef()
{
    static const TableDef table("msgmain", {{"id", ColumnType::BigInt},
                                            {"fid", ColumnType::Integer},
                                            {"tid", ColumnType::Integer},
                                            {"con", ColumnType::Varchar, 2000},
                                            {"status", ColumnType::Varchar, 1}});
    return table;
}

namespace msgdata {

void save(const CMsgMain &row)
{
    const TableDef &table = CMsgMain::tableDef();
    std::string columns;
    std::string marks;
    QVariantList values;
    for (int i = 0; i < table.columnCount(); ++i) {
        // Columns the row does not carry stay out of the statement, so the database fills them in.
        // A row carrying id and con gives "(id, con) VALUES (?, ?)"; names, marks and values must
        // grow together to keep their positions matched.
        if (!row.carries(i))
            continue;
        columns += (columns.empty() ? "" : ", ") + std::string(table.column(i).name);
        marks += marks.empty() ? "?" : ", ?";
        values << row.value(i);
    }
    if (columns.empty())
        return;
    const std::string sql = std::string("INSERT INTO ") + table.name() + " (" + columns + ") VALUES (" + marks + ")";
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        SQLite::Statement insert(db, sql);
        basicdata::bindValues(insert, values);
        insert.exec();
    });
}

std::vector<CMsgMain> get_all() { return asMessages(basicdata::get_all(CMsgMain::tableDef())); }

std::vector<CMsgMain> get_filter(const Cond &condition, const char *orderColumn)
{
    return asMessages(basicdata::get_filter(CMsgMain::tableDef(), condition, orderColumn));
}

std::optional<CMsgMain> get_max(const char *column)
{
    const auto row = basicdata::get_max(CMsgMain::tableDef(), column);
    if (!row)
        return std::nullopt;
    return CMsgMain(*row);
}

void delete_all(const Cond &condition) { basicdata::delete_all(CMsgMain::tableDef(), condition); }

} // namespace msgdata
