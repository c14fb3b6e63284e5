#pragma once

#include <QStringList>

// CREATE TABLE IF NOT EXISTS statements of the cloud drive cache tables, in creation order.
[[nodiscard]] const QStringList &storageSchema();
