#pragma once

#include <QStringList>

// CREATE TABLE IF NOT EXISTS statements of the messages tables, in creation order.
[[nodiscard]] const QStringList &messageSchema();
