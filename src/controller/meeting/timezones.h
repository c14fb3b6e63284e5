#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <vector>

// One row of the reservation form's zone box. The form uses nameCH (what the
// user sees) and nameEN (the IANA name the zone is looked up by).
struct TimeZoneRow {
    QString firstLetterCH; // capital pinyin initial of the Chinese name
    QString gmt;           // standard offset, "GMT+08:00", no daylight saving
    QString firstLetterEN; // capital initial of the English city name
    QString nameEN;        // IANA time zone name
    QString nameCH;        // Chinese display name
};

// The 81 rows in their fixed order (neither by offset nor by name); the first
// is China, the form's default.
[[nodiscard]] const std::vector<TimeZoneRow> &timeZoneRows();

// The row the zone box preselects for a computer in `zone`: the row of that
// zone itself; else the first row whose zone is as far from UTC at `at`, so
// that a time read in the row's zone is the same instant; else the row
// nearest in offset (the first of equals).
[[nodiscard]] int zoneRowFor(const QTimeZone &zone, const QDateTime &at);

// The same table as the map {"list": [row, ...]}, each row a map of the five
// texts under their field names.
[[nodiscard]] QVariantMap time_zone();
