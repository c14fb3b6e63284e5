/*
 * Applies one synchronisation answer and its version key in a single transaction. The session's
 * lock is held while the records are applied, so other threads' units of work on this database
 * wait.
 */
#include "syncstore.h"

#include "lib/serviceconv.h"
#include "model/dbsession.h"
#include "model/sys/kvstore.h"

namespace basicdata
{

namespace
{

// The highest version held; a value no whole number of 64 bits can hold
// (kept from an older answer) counts as none.
std::optional<qint64> highestHeld(SQLite::Database &db, const TableDef &table)
{
    const std::optional<CRow> row = getMaxOn(db, table, table.versionColumn());
    if (!row)
        return std::nullopt;
    const QVariant value = row->value(table.versionColumn());
    // A row without a version counts as 0, whereas an empty table gives nothing and leaves the key
    // alone.
    if (value.isNull())
        return 0;
    if (value.userType() == QMetaType::Double)
        return rangedWhole(value.toDouble());
    return rangedWhole(value.toString());
}

} // namespace

std::optional<qint64> storeSyncAnswer(const TableDef &table, const QString &versionKey, bool purge,
                                      const std::function<SyncRows(RowWriter &)> &apply)
{
    std::optional<qint64> stored;
    sessionQvudata()->transaction([&](SQLite::Database &db) {
        if (purge) {
            deleteAllOn(db, table, Cond::gt(table.versionColumn(), 0));
            set_userkvOn(db, versionKey, QString::number(0));
        }
        RowWriter writer(db, table);
        const SyncRows rows = apply(writer);
        // This leaves only the lambda, so the transaction still commits: after a purge without
        // records the key stays at 0, yet the caller gets nothing back.
        if (rows.count == 0)
            return;
        stored = rows.knownHighest ? rows.knownHighest : highestHeld(db, table);
        if (stored)
            set_userkvOn(db, versionKey, QString::number(*stored));
    });
    return stored;
}

} // namespace basicdata
