/*
 * Fetches one collection's answer over HTTP, parses it on demand and writes each record as a row
 * through a prepared SQLite statement. baselineSync maps column names to parameter numbers, and
 * bindValue turns each JSON value into a bound parameter without copying its text. That text lies
 * in the response body or in the parser's buffer, so both must outlive the step that stores the
 * record. Parse errors become exceptions through take, and a transaction that has not reached its
 * commit is rolled back.
 */
#include "baselinesync.h"

#include "controller/basicdata/interface/versionedsync.h"
#include "lib/qvhttp.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <unordered_map>

using namespace simdjson;

namespace {

template <typename T> T take(simdjson_result<T> &&r)
{
    T value;
    if (const error_code e = std::move(r).get(value))
        throw std::runtime_error(error_message(e));
    return value;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

void bindValue(sqlite3_stmt *st, int index, ondemand::value value)
{
    switch (take(value.type())) {
    case ondemand::json_type::null: sqlite3_bind_null(st, index); break;
    case ondemand::json_type::boolean: sqlite3_bind_int(st, index, take(value.get_bool()) ? 1 : 0); break;
    case ondemand::json_type::number:
        // Whole numbers keep their 64 bits instead of passing through a double. One that does not
        // fit a signed 64-bit integer makes take throw.
        if (take(value.get_number_type()) == ondemand::number_type::floating_point_number)
            sqlite3_bind_double(st, index, take(value.get_double()));
        else
            sqlite3_bind_int64(st, index, take(value.get_int64()));
        break;
    case ondemand::json_type::string: {
        // The raw token can include white space after the closing quote, so it is trimmed before
        // the quotes are cut off by position. A token without a backslash is used straight from
        // the body; only escaped text needs get_string to decode it.
        const std::string_view token = trimmed(value.raw_json_token());
        const std::string_view text = token.find('\\') == std::string_view::npos ? token.substr(1, token.size() - 2)
                                                                                   : take(value.get_string());
        sqlite3_bind_text(st, index, text.data(), int(text.size()), SQLITE_STATIC);
        break;
    }
    case ondemand::json_type::array: {
        // Nested arrays and objects are stored as their JSON text, exactly as it stands in the
        // answer.
        const std::string_view raw = take(take(value.get_array()).raw_json());
        sqlite3_bind_text(st, index, raw.data(), int(raw.size()), SQLITE_STATIC);
        break;
    }
    case ondemand::json_type::object: {
        const std::string_view raw = take(take(value.get_object()).raw_json());
        sqlite3_bind_text(st, index, raw.data(), int(raw.size()), SQLITE_STATIC);
        break;
    }
    }
}

} // namespace

BaselineResult baselineSync(SQLite::Database &db, const SyncCollection &collection)
{
    const TableDef &table = collection.table();

    HttpResponse response = CQvHttp::get(contactsync::requestPath(collection, 0));
    BaselineResult result;
    result.bytes = response.body.size();
    const int length = response.body.size();
    // simdjson reads past the end of its input, so the buffer needs SIMDJSON_PADDING spare bytes.
    // Length is taken beforehand and the enlarged capacity is what iterate checks.
    response.body.reserve(length + int(SIMDJSON_PADDING));
    ondemand::parser parser;
    ondemand::document doc =
        take(parser.iterate(padded_string_view(response.body.constData(), size_t(length), size_t(response.body.capacity()))));

    std::unordered_map<std::string_view, int> columns;
    std::string names, marks;
    for (int i = 0; i < table.columnCount(); ++i) {
        // SQLite numbers parameters from 1, so column 0 binds to parameter 1.
        columns.emplace(table.column(i).name, i + 1);
        names += (i ? ", " : "") + std::string(table.column(i).name);
        marks += i ? ", ?" : "?";
    }
    const std::string sql = std::string("INSERT OR REPLACE INTO ") + table.name() + " (" + names + ") VALUES (" + marks + ")";
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), -1, &insert, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.getHandle()));

    SQLite::Transaction tx(db);
    for (auto item : take(take(doc.find_field_unordered("data")).get_array())) {
        ondemand::object record = take(take(std::move(item)).get_object());
        for (auto fieldResult : record) {
            ondemand::field field = take(std::move(fieldResult));
            const auto found = columns.find(take(field.unescaped_key()));
            if (found == columns.end())
                continue; // members without a column (userid of settings, jobs)
            bindValue(insert, found->second, field.value());
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.getHandle()));
        // Reset makes the statement ready for the next record. Clearing the bindings stores NULL
        // for a column the next record lacks, where otherwise the previous record's value would
        // stay.
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        ++result.records;
    }
    sqlite3_finalize(insert);
    tx.commit();
    return result;
}
