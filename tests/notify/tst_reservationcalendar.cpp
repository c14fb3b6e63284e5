// Reservations as an iCalendar file: read back with libical and with Python's
// icalendar package (an independent reader), both must find the same start,
// end, zone and UID, the instant the reservation was booked for.

#include "controller/meeting/interface/reservationcalendar.h"
#include "lib/joinlink.h"

#include <libical/ical.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace
{

// Common form for what either reader finds, so that both are held to the same expectations. Start
// and end are epoch seconds, independent of any zone.
struct ReadEvent {
    QString uid;
    qint64 start = 0;
    qint64 end = 0;
    QString tzid;
    QString summary;
    QString url;
};

// The events as libical reads them, start and end turned into instants with
// the VTIMEZONE the file carries.
QList<ReadEvent> readWithLibical(const QByteArray &text)
{
    QList<ReadEvent> events;
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    if (!calendar)
        return events;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ReadEvent read;
        read.uid = QString::fromUtf8(icalcomponent_get_uid(event));
        read.summary = QString::fromUtf8(icalcomponent_get_summary(event));
        icalproperty *start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        icalparameter *tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
        read.tzid = tzid ? QString::fromUtf8(icalparameter_get_tzid(tzid)) : QString();
        // The zone is looked up in the calendar itself and not in the system's database, so a file
        // that names a zone without defining it is noticed.
        icaltimezone *zone = tzid ? icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid)) : nullptr;
        // The added words make the later comparison of the zone name fail and say why. Without
        // them a missing definition could pass, since the TZID alone would still match.
        if (!zone)
            read.tzid += QStringLiteral(" (no VTIMEZONE)");
        read.start = icaltime_as_timet_with_zone(icalcomponent_get_dtstart(event), zone);
        read.end = icaltime_as_timet_with_zone(icalcomponent_get_dtend(event), zone);
        if (icalproperty *url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY))
            read.url = QString::fromUtf8(icalproperty_get_url(url));
        events << read;
    }
    // Freeing the calendar frees its events and their strings as well. The values were converted
    // to QString before this, so nothing in the result points into it.
    icalcomponent_free(calendar);
    return events;
}

// Runs the script on the file and returns its events. On a timeout or a failing exit code the list
// is empty and error holds what the script wrote to standard error; otherwise error is left
// untouched.
QList<ReadEvent> readWithPython(const QString &path, QString *error)
{
    QProcess python;
    python.start(QStringLiteral(QV_SYSTEM_PYTHON3), {QStringLiteral(QV_READICS_SCRIPT), path});
    QList<ReadEvent> events;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return events;
    }
    // The script prints one JSON object per event and line. The output ends with a line break, so
    // splitting gives an empty last piece, which is skipped.
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // JSON numbers come as doubles, which hold whole seconds of this size exactly.
        events << ReadEvent{o.value("uid").toString(),         qint64(o.value("start").toDouble()),
                            qint64(o.value("end").toDouble()), o.value("tzid").toString(),
                            o.value("summary").toString(),     o.value("url").toString()};
    }
    return events;
}

reservationcalendar::Entry entry(const QString &seqid, const QDateTime &start, int minutes, const QString &zone)
{
    reservationcalendar::Entry e;
    e.seqid = seqid;
    // The ampersand and angle brackets are there to show that both readers get the theme back
    // unchanged.
    e.theme = QStringLiteral("季度评审 & <规划>");
    // The start is stored as an instant. The zone only decides how it is written in the file, so
    // the two can be chosen independently.
    e.start = start.toSecsSinceEpoch();
    e.minutes = minutes;
    e.zoneId = zone;
    e.confid = QStringLiteral("8001000001");
    return e;
}

} // namespace

class TestReservationCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothReadersFindTheBookedInstant_data();
    void bothReadersFindTheBookedInstant();
    void aDaysListKeepsEachZone();
    void uidStaysWhenWrittenAgain();
    void fileNameIsOneSafeName_data();
    void fileNameIsOneSafeName();
};

void TestReservationCalendar::bothReadersFindTheBookedInstant_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("start");
    // The exact start line expected in the file. The test also takes the expected zone name from
    // it.
    QTest::addColumn<QString>("wallClock");
    const QTimeZone newYork("America/New_York");
    // Booked in New York at 10:00 in winter (UTC-5) and in summer (UTC-4).
    QTest::newRow("New York, winter") << QStringLiteral("America/New_York")
                                      << QDateTime(QDate(2026, 12, 21), QTime(10, 0), newYork)
                                      << QStringLiteral("DTSTART;TZID=America/New_York:20261221T100000");
    QTest::newRow("New York, summer") << QStringLiteral("America/New_York")
                                      << QDateTime(QDate(2026, 7, 6), QTime(10, 0), newYork)
                                      << QStringLiteral("DTSTART;TZID=America/New_York:20260706T100000");
    QTest::newRow("Shanghai") << QStringLiteral("Asia/Shanghai")
                              << QDateTime(QDate(2026, 12, 21), QTime(9, 30), QTimeZone("Asia/Shanghai"))
                              << QStringLiteral("DTSTART;TZID=Asia/Shanghai:20261221T093000");
    // At UTC+5:45 the local 08:15 is 02:30 UTC; an offset rounded to whole hours would move the
    // meeting.
    QTest::newRow("Kathmandu, a quarter-hour offset")
        << QStringLiteral("Asia/Katmandu") << QDateTime(QDate(2026, 12, 21), QTime(8, 15), QTimeZone("Asia/Katmandu"))
        << QStringLiteral("DTSTART;TZID=Asia/Katmandu:20261221T081500");
    // A zone that cannot be found falls back to China's and keeps the instant: 01:00 UTC is
    // written as 09:00 in Asia/Shanghai.
    QTest::newRow("unknown zone: China time")
        << QStringLiteral("Mars/Olympus") << QDateTime(QDate(2026, 12, 21), QTime(1, 0), Qt::UTC)
        << QStringLiteral("DTSTART;TZID=Asia/Shanghai:20261221T090000");
}

void TestReservationCalendar::bothReadersFindTheBookedInstant()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, start);
    QFETCH(QString, wallClock);
    const QByteArray text = reservationcalendar::toICalendar({entry(QStringLiteral("5000001"), start, 90, zone)},
                                                             QDateTime::currentDateTimeUtc());
    QVERIFY2(text.contains(wallClock.toUtf8()), text.constData());
    QVERIFY(text.contains("BEGIN:VTIMEZONE"));

    // Takes what stands between the equals sign and the next colon:
    // "DTSTART;TZID=Asia/Shanghai:20261221T090000" gives "Asia/Shanghai". The zone column would
    // not do, because the unknown zone is written under another name.
    const QString expectedZone = wallClock.section(QLatin1Char('='), 1).section(QLatin1Char(':'), 0, 0);
    const qint64 instant = start.toSecsSinceEpoch();
    const QString uid = reservationcalendar::uidOf(QStringLiteral("5000001"));

    const QList<ReadEvent> ical = readWithLibical(text);
    QCOMPARE(ical.size(), 1);
    QCOMPARE(ical.first().uid, uid);
    QCOMPARE(ical.first().tzid, expectedZone);
    QCOMPARE(ical.first().start, instant);
    QCOMPARE(ical.first().end, instant + 90 * 60);
    QCOMPARE(ical.first().summary, QStringLiteral("季度评审 & <规划>"));
    QCOMPARE(ical.first().url, joinlink::linkFor(QStringLiteral("8001000001")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meeting.ics"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out the buffered text; the script is another process and would otherwise find
    // the file empty or cut short.
    file.close();
    QString error;
    const QList<ReadEvent> py = readWithPython(path, &error);
    // Checked with a message instead of a comparison, so that a failure shows the script's own
    // error output.
    QVERIFY2(py.size() == 1, qPrintable(error));
    QCOMPARE(py.first().uid, uid);
    QCOMPARE(py.first().tzid, expectedZone);
    QCOMPARE(py.first().start, instant);
    QCOMPARE(py.first().end, instant + 90 * 60);
    QCOMPARE(py.first().summary, ical.first().summary);
}

void TestReservationCalendar::aDaysListKeepsEachZone()
{
    const QDateTime morning(QDate(2026, 12, 21), QTime(1, 0), Qt::UTC);
    const QByteArray text = reservationcalendar::toICalendar(
        {entry(QStringLiteral("1"), morning, 30, QStringLiteral("America/New_York")),
         entry(QStringLiteral("2"), morning.addSecs(3600), 60, QStringLiteral("Asia/Shanghai")),
         entry(QStringLiteral("3"), morning.addSecs(7200), 60, QStringLiteral("America/New_York"))},
        QDateTime::currentDateTimeUtc());
    // Three events in two zones: the definition of New York is written once and shared by the
    // first and third event.
    QCOMPARE(text.count("BEGIN:VTIMEZONE"), 2);
    const QList<ReadEvent> events = readWithLibical(text);
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0).start, morning.toSecsSinceEpoch());
    QCOMPARE(events.at(1).tzid, QStringLiteral("Asia/Shanghai"));
    QCOMPARE(events.at(1).start, morning.addSecs(3600).toSecsSinceEpoch());
    // The third meeting starts two hours after the first and lasts 60 minutes, so it ends at 04:00
    // UTC.
    QCOMPARE(events.at(2).end, morning.addSecs(7200 + 3600).toSecsSinceEpoch());
}

void TestReservationCalendar::uidStaysWhenWrittenAgain()
{
    const QDateTime start(QDate(2026, 12, 21), QTime(1, 0), Qt::UTC);
    auto e = entry(QStringLiteral("5000007"), start, 30, QStringLiteral("Asia/Shanghai"));
    const QByteArray first = reservationcalendar::toICalendar({e}, QDateTime::currentDateTimeUtc());
    // Start, theme and writing time all change while the seqid stays, so the UID may depend on
    // none of these three.
    e.start += 3600;
    e.theme = QStringLiteral("改期");
    const QByteArray again = reservationcalendar::toICalendar({e}, QDateTime::currentDateTimeUtc().addSecs(60));
    // A calendar updates the event it has instead of adding a second one.
    QCOMPARE(readWithLibical(first).first().uid, readWithLibical(again).first().uid);
    // A constant UID would pass the check above; different reservations must also get different
    // ones.
    QVERIFY(reservationcalendar::uidOf(QStringLiteral("5000007")) !=
            reservationcalendar::uidOf(QStringLiteral("5000008")));
}

void TestReservationCalendar::fileNameIsOneSafeName_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("张伟的会议") << QStringLiteral("张伟的会议.ics");
    // Each dot and slash of the leading "../../" becomes an underscore, six in all, and so does
    // the slash before "passwd". The result is one name that cannot leave its folder.
    QTest::newRow("folders") << QStringLiteral("../../etc/passwd") << QStringLiteral("______etc_passwd.ics");
    // A leading dot would make the file hidden, so it is replaced too.
    QTest::newRow("hidden") << QStringLiteral(".profile") << QStringLiteral("_profile.ics");
    // A theme of nothing but spaces counts as empty and gets a general name, so the file is not
    // called just ".ics".
    QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("会议.ics");
}

void TestReservationCalendar::fileNameIsOneSafeName()
{
    QFETCH(QString, theme);
    QFETCH(QString, name);
    QCOMPARE(reservationcalendar::fileNameFor(theme), name);
}

QTEST_GUILESS_MAIN(TestReservationCalendar)
#include "tst_reservationcalendar.moc"
