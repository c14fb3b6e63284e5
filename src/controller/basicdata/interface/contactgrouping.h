#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

// Grouping of people by the initial of their name's pinyin spelling, shared
// by the friend list and the organisation member and external contact lists.

// The upper-case first letter of the name's pinyin spelling ("张三" gives "Z",
// "重庆" gives "C", "alice" gives "A"); "#" for an empty name or anything that
// does not start with a Latin letter after conversion.
[[nodiscard]] QString pinyinInitial(const QString &name);

// Entries sorted by the initial of entry[nameKey] (stable, "#" first) and
// gathered into groups {"groupname": initial, "groupvalue": [entries]}.
[[nodiscard]] QVariantList groupByInitial(const std::vector<QVariantMap> &entries, const QString &nameKey);
