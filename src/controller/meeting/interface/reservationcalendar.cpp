#include "controller/meeting/interface/reservationcalendar.h"

#include "lib/joinlink.h"

#include <libical/ical.h>

#include <QMap>
#include <QTimeZone>

#include <memory>

namespace
{

const char kProdId[] = "-//Chenghui//Meetings//ZH";
const char kChinaZone[] = "Asia/Shanghai";

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype utcTime(qint64 seconds)
{
    return icaltime_from_timet_with_zone(time_t(seconds), 0, icaltimezone_get_utc_timezone());
}

QByteArray zoneName(const QString &zoneId)
{
    const QByteArray id = zoneId.toLatin1();
    if (!id.isEmpty() && QTimeZone(id).isValid() && icaltimezone_get_builtin_timezone(id.constData()))
        return id;
    return QByteArray(kChinaZone);
}

// The zone's rules from a year before the first event to the last one, under
// its plain IANA name, so that every reader finds it by that name too.
icalcomponent *vtimezone(const QByteArray &zone, qint64 from, qint64 to)
{
    icaltimezone *builtin = icaltimezone_get_builtin_timezone(zone.constData());
    icalcomponent *vtz = icalcomponent_new_clone(icaltimezone_get_component(builtin));
    icaltimezone_truncate_vtimezone(vtz, utcTime(from - 366 * 24 * 3600), utcTime(to), 0);
    if (icalproperty *tzid = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, zone.constData());
    return vtz;
}

icalproperty *zonedTime(icalproperty *property, qint64 seconds, const QByteArray &zone)
{
    icaltimezone *builtin = icaltimezone_get_builtin_timezone(zone.constData());
    icaltimetype local = icaltime_convert_to_zone(utcTime(seconds), builtin);
    // Written as floating wall-clock time with the TZID parameter naming the zone.
    local.zone = nullptr;
    local.is_date = 0;
    if (icalproperty_isa(property) == ICAL_DTSTART_PROPERTY)
        icalproperty_set_dtstart(property, local);
    else
        icalproperty_set_dtend(property, local);
    icalproperty_add_parameter(property, icalparameter_new_tzid(zone.constData()));
    return property;
}

} // namespace

namespace reservationcalendar
{

Entry entryOf(const ServiceJson &record, const QString &zoneId)
{
    Entry entry;
    entry.seqid = memberTextOr(record, "seqid");
    entry.theme = memberTextOr(record, "theme");
    entry.start = memberTextOr(record, "timestamp").toLongLong();
    entry.minutes = memberTextOr(record, "duration").toInt();
    entry.zoneId = zoneId;
    entry.confid = memberTextOr(record, "confid");
    return entry;
}

QString uidOf(const QString &seqid)
{
    return QStringLiteral("reservation-%1@meetings.chenghui").arg(seqid);
}

QByteArray toICalendar(const QList<Entry> &entries, const QDateTime &stamp)
{
    Component calendar(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                           icalproperty_new_prodid(kProdId),
                                           icalproperty_new_method(ICAL_METHOD_PUBLISH), nullptr));
    // The zones used, each with the span of its events.
    QMap<QByteArray, QPair<qint64, qint64>> spans;
    for (const Entry &entry : entries) {
        const QByteArray zone = zoneName(entry.zoneId);
        const qint64 end = entry.start + qint64(entry.minutes) * 60;
        auto span = spans.find(zone);
        if (span == spans.end())
            spans.insert(zone, {entry.start, end});
        else
            *span = {std::min(span->first, entry.start), std::max(span->second, end)};
    }
    for (auto span = spans.cbegin(); span != spans.cend(); ++span)
        icalcomponent_add_component(calendar.get(), vtimezone(span.key(), span->first, span->second));

    for (const Entry &entry : entries) {
        const QByteArray zone = zoneName(entry.zoneId);
        icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(uidOf(entry.seqid).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(utcTime(stamp.toSecsSinceEpoch())));
        icalcomponent_add_property(event, zonedTime(icalproperty_new_dtstart(icaltime_null_time()), entry.start, zone));
        icalcomponent_add_property(event, zonedTime(icalproperty_new_dtend(icaltime_null_time()),
                                                    entry.start + qint64(entry.minutes) * 60, zone));
        icalcomponent_add_property(event, icalproperty_new_summary(entry.theme.toUtf8().constData()));
        QString description = QStringLiteral("会议号：") + entry.confid;
        if (joinlink::isMeetingNumber(entry.confid)) {
            const QString link = joinlink::linkFor(entry.confid);
            description += QStringLiteral("\n加入会议：") + link;
            icalcomponent_add_property(event, icalproperty_new_url(link.toUtf8().constData()));
        }
        icalcomponent_add_property(event, icalproperty_new_description(description.toUtf8().constData()));
        icalcomponent_add_component(calendar.get(), event);
    }
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray written(text);
    icalmemory_free_buffer(text);
    return written;
}

QString fileNameFor(const QString &theme)
{
    QString name;
    for (const QChar c : theme.trimmed()) {
        // Nothing that names another folder or upsets a file manager.
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
        else
            name += QLatin1Char('_');
    }
    name = name.left(60).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("会议");
    return name + QStringLiteral(".ics");
}

} // namespace reservationcalendar
