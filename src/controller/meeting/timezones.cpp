/*
 * Holds the fixed table of time zones and serves it in two shapes, as a vector of rows and as a
 * variant map, and finds the row that suits a given zone. The raw table is plain character data;
 * the first call of timeZoneRows() turns it into strings, and the other two functions read that
 * one copy. Row positions carry meaning, since zoneRowFor() answers with an index into the table,
 * so moving a row changes what an index stands for.
 */
#include "timezones.h"

#include <QVariantList>

#include <cstdlib>
#include <iterator>

namespace {

// Plain pointers keep the table a compile-time constant. The fields stand in the same order as in
// TimeZoneRow, which timeZoneRows() relies on when it fills a row by position.
struct RawRow {
    const char *firstLetterCH;
    const char *gmt;
    const char *firstLetterEN;
    const char *nameEN;
    const char *nameCH;
};

// The order is the one users know from the zone box; do not sort it. The
// trailing blank of most Chinese names is part of the displayed text.
constexpr RawRow kRows[] = {
    {"B", "GMT+08:00", "S", "Asia/Shanghai", "时区：上海"},
    {"X", "GMT+08:00", "H", "Asia/Hong_Kong", "香港时间 (香港)"},
    {"T", "GMT+08:00", "T", "Asia/Taipei", "台北北时间 (台北)"},
    {"S", "GMT+09:00", "S", "Asia/Seoul", "首尔时间 (首尔)"},
    {"D", "GMT+09:00", "T", "Asia/Tokyo", "东京时间 (东京)"},
    {"D", "GMT-07:00", "D", "America/Denver", "丹佛 "},
    {"G", "GMT-06:00", "C", "America/Costa_Rica", "哥斯达黎加 "},
    {"Z", "GMT-06:00", "C", "America/Chicago", "芝加哥 "},
    {"L", "GMT-06:00", "R", "America/Regina", "里贾纳 "},
    {"M", "GMT+12:00", "M", "Pacific/Majuro", "马朱罗 "},
    {"Z", "GMT-11:00", "M", "Pacific/Midway", "中途岛 "},
    {"T", "GMT-10:00", "H", "Pacific/Honolulu", "檀香山 "},
    {"A", "GMT-09:00", "A", "America/Anchorage", "安克雷奇 "},
    {"L", "GMT-08:00", "L", "America/Los_Angeles", "洛杉矶 "},
    {"D", "GMT-08:00", "T", "America/Tijuana", "蒂华纳 "},
    {"F", "GMT-07:00", "P", "America/Phoenix", "凤凰城 "},
    {"Q", "GMT-06:00", "C", "America/Chihuahua", "奇瓦瓦 "},
    {"B", "GMT-05:00", "B", "America/Bogota", "波哥大 "},
    {"N", "GMT-05:00", "N", "America/New_York", "纽约 "},
    {"J", "GMT-04:00", "C", "America/Caracas", "加拉加斯 "},
    {"B", "GMT-04:00", "B", "America/Barbados", "巴巴多斯 "},
    {"M", "GMT-04:00", "M", "America/Manaus", "马瑙斯 "},
    {"S", "GMT-04:00", "S", "America/Santiago", "圣地亚哥 "},
    {"S", "GMT-03:30", "S", "America/St_Johns", "圣约翰 "},
    {"S", "GMT-03:00", "S", "America/Sao_Paulo", "圣保罗 "},
    {"B", "GMT-03:00", "B", "America/Argentina/Buenos_Aires", "布宜诺斯艾利斯 "},
    {"G", "GMT-02:00", "G", "America/Godthab", "戈特霍布 "},
    {"M", "GMT-03:00", "M", "America/Montevideo", "蒙得维的亚 "},
    {"N", "GMT-02:00", "S", "Atlantic/South_Georgia", "南乔治亚 "},
    {"F", "GMT-01:00", "C", "Atlantic/Cape_Verde", "佛得角 "},
    {"K", "GMT+01:00", "C", "Africa/Casablanca", "卡萨布兰卡 "},
    {"L", "GMT+00:00", "L", "Europe/London", "伦敦 "},
    {"A", "GMT+01:00", "A", "Europe/Amsterdam", "阿姆斯特丹 "},
    {"B", "GMT+01:00", "B", "Europe/Belgrade", "贝尔格莱德 "},
    {"B", "GMT+01:00", "B", "Europe/Brussels", "布鲁塞尔 "},
    {"S", "GMT+01:00", "S", "Europe/Sarajevo", "萨拉热窝 "},
    {"W", "GMT+02:00", "W", "Africa/Windhoek", "温得和克 "},
    {"B", "GMT+01:00", "B", "Africa/Brazzaville", "布拉柴维尔 "},
    {"A", "GMT+03:00", "A", "Asia/Amman", "安曼 "},
    {"Y", "GMT+02:00", "A", "Europe/Athens", "雅典 "},
    {"B", "GMT+02:00", "B", "Asia/Beirut", "贝鲁特 "},
    {"K", "GMT+02:00", "C", "Africa/Cairo", "开罗 "},
    {"H", "GMT+02:00", "H", "Europe/Helsinki", "赫尔辛基 "},
    {"Y", "GMT+02:00", "J", "Asia/Jerusalem", "耶路撒冷 "},
    {"M", "GMT+03:00", "M", "Europe/Minsk", "明斯克 "},
    {"H", "GMT+02:00", "H", "Africa/Harare", "哈拉雷 "},
    {"B", "GMT+03:00", "B", "Asia/Baghdad", "巴格达 "},
    {"M", "GMT+03:00", "M", "Europe/Moscow", "莫斯科 "},
    {"K", "GMT+03:00", "K", "Asia/Kuwait", "科威特 "},
    {"N", "GMT+03:00", "N", "Africa/Nairobi", "内罗毕 "},
    {"D", "GMT+03:30", "T", "Asia/Tehran", "德黑兰 "},
    {"B", "GMT+04:00", "B", "Asia/Baku", "巴库 "},
    {"D", "GMT+04:00", "T", "Asia/Tbilisi", "第比利斯 "},
    {"A", "GMT+04:00", "Y", "Asia/Yerevan", "埃里温 "},
    {"D", "GMT+04:00", "D", "Asia/Dubai", "迪拜 "},
    {"K", "GMT+04:30", "K", "Asia/Kabul", "喀布尔 "},
    {"K", "GMT+05:00", "K", "Asia/Karachi", "卡拉奇 "},
    {"W", "GMT+05:00", "O", "Asia/Oral", "乌拉尔 "},
    {"Y", "GMT+05:00", "Y", "Asia/Yekaterinburg", "叶卡捷琳堡 "},
    {"J", "GMT+05:30", "C", "Asia/Calcutta", "加尔各答 "},
    {"K", "GMT+05:30", "C", "Asia/Colombo", "科伦坡 "},
    {"J", "GMT+05:45", "K", "Asia/Katmandu", "加德满都 "},
    {"A", "GMT+05:00", "A", "Asia/Almaty", "阿拉木图 "},
    {"Y", "GMT+06:30", "R", "Asia/Rangoon", "仰光 "},
    {"K", "GMT+07:00", "K", "Asia/Krasnoyarsk", "克拉斯诺亚尔斯克 "},
    {"M", "GMT+07:00", "B", "Asia/Bangkok", "曼谷 "},
    {"Y", "GMT+08:00", "I", "Asia/Irkutsk", "伊尔库茨克 "},
    {"J", "GMT+08:00", "K", "Asia/Kuala_Lumpur", "吉隆坡 "},
    {"P", "GMT+08:00", "P", "Australia/Perth", "珀斯 "},
    {"Y", "GMT+09:00", "Y", "Asia/Yakutsk", "雅库茨克 "},
    {"A", "GMT+09:30", "A", "Australia/Adelaide", "阿德莱德 "},
    {"D", "GMT+09:30", "D", "Australia/Darwin", "达尔文 "},
    {"B", "GMT+10:00", "B", "Australia/Brisbane", "布里斯班 "},
    {"H", "GMT+10:00", "H", "Australia/Hobart", "霍巴特 "},
    {"X", "GMT+10:00", "S", "Australia/Sydney", "悉尼 "},
    {"H", "GMT+10:00", "V", "Asia/Vladivostok", "海参崴 "},
    {"G", "GMT+10:00", "G", "Pacific/Guam", "关岛 "},
    {"M", "GMT+11:00", "M", "Asia/Magadan", "马加丹"},
    {"A", "GMT+12:00", "A", "Pacific/Auckland", "奥克兰"},
    {"F", "GMT+12:00", "F", "Pacific/Fiji", "斐济"},
    {"D", "GMT+13:00", "T", "Pacific/Tongatapu", "东加塔布"},
};

// Adding or dropping a row stops the build here until the number is changed too, so the table
// cannot grow or shrink unnoticed.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 81, "the zone box lists 81 zones");

} // namespace

const std::vector<TimeZoneRow> &timeZoneRows()
{
    // Built once, on the first call; the language makes this initialisation safe with several
    // threads. The reference handed out stays valid until the program ends, and the rows are not
    // changed afterwards.
    static const std::vector<TimeZoneRow> rows = [] {
        std::vector<TimeZoneRow> out;
        out.reserve(std::size(kRows));
        for (const RawRow &r : kRows) {
            // The source texts are UTF-8, and the Chinese names would be garbled by a Latin-1
            // conversion.
            out.push_back({QString::fromUtf8(r.firstLetterCH), QString::fromUtf8(r.gmt),
                           QString::fromUtf8(r.firstLetterEN), QString::fromUtf8(r.nameEN),
                           QString::fromUtf8(r.nameCH)});
        }
        return out;
    }();
    return rows;
}

// Works in two passes: first by name, then by distance from UTC. Asia/Singapore is not in the
// table, but row 0, Asia/Shanghai, has the same offset, so the answer is 0. An alias is caught the
// same way: Asia/Kolkata has no row of that name and ends on Asia/Calcutta, the first row at
// +05:30.
int zoneRowFor(const QTimeZone &zone, const QDateTime &at)
{
    const std::vector<TimeZoneRow> &rows = timeZoneRows();
    const QByteArray id = zone.id();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].nameEN.toLatin1() == id)
            return int(i);
    }
    // Offsets are taken from the zone data for the moment `at`, so daylight saving counts. The gmt
    // column is not used for this, as it holds only a fixed text.
    const int offset = zone.offsetFromUtc(at);
    int nearest = 0;
    // -1 means that no row has been measured yet. If none can be, nearest keeps its 0 and the
    // first row is the answer.
    int nearestDistance = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QTimeZone rowZone(rows[i].nameEN.toLatin1());
        // The system's zone data may not know a name from the table; such a row cannot be compared
        // and is passed over.
        if (!rowZone.isValid())
            continue;
        const int distance = std::abs(rowZone.offsetFromUtc(at) - offset);
        if (distance == 0)
            return int(i);
        // The strict comparison keeps the earlier of two equally near rows. For Pacific/Marquesas
        // at -09:30, Honolulu is 1800 seconds away and becomes nearest at index 11; Anchorage,
        // also 1800 away in winter, comes later and does not replace it.
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = int(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The map is made afresh on each call. The list keeps the table's order, so an index from
// zoneRowFor() points to the same zone here.
QVariantMap time_zone()
{
    QVariantList list;
    for (const TimeZoneRow &row : timeZoneRows()) {
        list.append(QVariantMap{{QStringLiteral("firstLetterCH"), row.firstLetterCH},
                                {QStringLiteral("gmt"), row.gmt},
                                {QStringLiteral("firstLetterEN"), row.firstLetterEN},
                                {QStringLiteral("nameEN"), row.nameEN},
                                {QStringLiteral("nameCH"), row.nameCH}});
    }
    return {{QStringLiteral("list"), list}};
}
