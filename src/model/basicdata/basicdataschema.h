#pragma once

#include <QStringList>

// CREATE TABLE IF NOT EXISTS statements of the contacts tables, in creation order.
[[nodiscard]] const QStringList &basicdataSchema();
