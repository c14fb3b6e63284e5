#pragma once

#include <QStringList>

// CREATE TABLE IF NOT EXISTS statements of the contacts tables, in creation
// order, then the indexes on their version columns.
[[nodiscard]] const QStringList &basicdataSchema();
