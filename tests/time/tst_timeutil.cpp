/*
 * Tests the date, time and identifier helpers with a fixed clock and a chosen time zone, so that
 * the expected values can be literals. init() sets the Shanghai zone, the clock and the built-in
 * registry values again for each test, which lets a test change the zone or the registry without
 * undoing it. The clock is released after the last test.
 */
#include "base/globalconst.h"
#include "lib/timeutil.h"

#include <QtTest>

#include <ctime>

namespace {

void useZone(const char *zone)
{
    // The C library takes up a changed TZ at tzset(), so the two calls belong together.
    qputenv("TZ", zone);
    tzset();
}

// Built after the zone is set: 3 March 2021, 09:05:07.004321 local time.
QvMoment moment() { return localMoment(2021, 3, 3, 9, 5, 7, 4321); }

} // namespace

class TstTimeUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        useZone("Asia/Shanghai");
        QvClock::setFixed(moment());
        globalconst().resetToBuiltins();
    }
    void cleanupTestCase() { QvClock::setFixed(std::nullopt); }

    void formats()
    {
        QCOMPARE(get_date_8(), QStringLiteral("20210303"));
        QCOMPARE(get_date_10(), QStringLiteral("2021-03-03"));
        QCOMPARE(get_date_10_2(), QStringLiteral("2021/03/03"));
        QCOMPARE(get_datetime_14(), QStringLiteral("20210303090507"));
        QCOMPARE(get_datetime_19(), QStringLiteral("2021-03-03 09:05:07"));
        // The fixed 4321 microseconds show as .004 when cut to milliseconds and as 004321 in six
        // digits.
        QCOMPARE(get_datetime_19_with_millisecond(), QStringLiteral("2021-03-03 09:05:07.004"));
        QCOMPARE(get_datetime_with_microsecond(), QStringLiteral("20210303090507004321"));
        // Milliseconds are cut, never rounded up into the next second.
        QCOMPARE(get_datetime_19_with_millisecond(localMoment(2021, 3, 3, 9, 5, 7, 999999)),
                 QStringLiteral("2021-03-03 09:05:07.999"));
    }

    void daysAndMonths_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day") << day() << "03";
        QTest::newRow("yesterday") << get_yesterday_date() << "2021-03-02";
        QTest::newRow("today begin") << get_today_begin() << "2021-03-03 00:00:00";
        // Three days before 3 March is 28 February, as 2021 is no leap year.
        QTest::newRow("days before crosses february") << get_days_before_begin(3) << "2021-02-28 00:00:00";
        // 3 + 29 = 32, one day past the end of March.
        QTest::newRow("days after") << get_days_after_begin(29) << "2021-04-01 00:00:00";
        QTest::newRow("month") << str_get_today_month() << "202103";
        QTest::newRow("month begin") << get_month_begin("2021-03-03 09:05:07") << "2021-03-01 00:00:00";
        // There is no 31 February, so the day is clamped to the last one of the target month.
        QTest::newRow("31 jan + 1 month") << get_months_after_begin(1, QStringLiteral("2021-01-31 10:00:00"))
                                          << "2021-02-28 00:00:00";
        QTest::newRow("leap year") << get_months_after_begin(1, QStringLiteral("2020-01-31 10:00:00"))
                                   << "2020-02-29 00:00:00";
        // Thirteen months before March 2021 is February 2020, a leap year, so the 31st becomes the
        // 29th.
        QTest::newRow("backwards over a year") << get_months_after_begin(-13, QStringLiteral("2021-03-31 00:00:00"))
                                               << "2020-02-29 00:00:00";
        QTest::newRow("from today") << get_months_after_begin(2) << "2021-05-03 00:00:00";
        // The target format has room for a time, yet 09:05:07 comes out as 000000.
        QTest::newRow("trans keeps date only")
            << trans_datetime_str("2021-03-03 09:05:07", STR_TIME_FORMAT_19, STR_TIME_FORMAT_14) << "20210303000000";
    }
    void daysAndMonths()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void conversionsFollowTheLocalCalendar()
    {
        // 09:05:07 in Shanghai is 01:05:07 UTC, which is second 1614733507.
        QCOMPARE(strtime_to_timestamp("2021-03-03 09:05:07"), qint64(1614733507));
        QCOMPARE(timestamp_to_strtime(1614733507), QStringLiteral("2021-03-03 09:05:07"));
        QCOMPARE(get_unix_timestamp(), qint64(1614733507));
        QCOMPARE(datetime_19_to_date("2021-03-03 09:05:07"), QDate(2021, 3, 3));
        // One day and one second: 86400 + 1.
        QCOMPARE(get_datetime14_difference_seconds("20210303090507", "20210304090508"), qint64(86401));
        // Daylight saving: that local night in Berlin is one hour short.
        useZone("Europe/Berlin");
        // The clock jumps from 02:00 to 03:00, so 00:00 to 04:00 takes three hours, and 01:30 plus
        // 3600 seconds reads 03:30.
        QCOMPARE(get_datetime19_difference_seconds("2021-03-28 00:00:00", "2021-03-28 04:00:00"), qint64(3 * 3600));
        QCOMPARE(formatMoment(seconds_add(strtime_to_timedelta("2021-03-28 01:30:00"), 3600), STR_TIME_FORMAT_19),
                 QStringLiteral("2021-03-28 03:30:00"));
    }

    void validity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ok") << "2021-03-03 09:05:07" << STR_TIME_FORMAT_19 << true;
        QTest::newRow("not a leap year") << "2021-02-29" << STR_DATE_FORMAT_10 << false;
        QTest::newRow("leap year") << "2020-02-29" << STR_DATE_FORMAT_10 << true;
        // The whole text has to match, not just its beginning.
        QTest::newRow("trailing text") << "2021-03-03x" << STR_DATE_FORMAT_10 << false;
        QTest::newRow("hour 24") << "2021-03-03 24:00:00" << STR_TIME_FORMAT_19 << false;
        QTest::newRow("wrong separator") << "2021/03/03" << STR_DATE_FORMAT_10 << false;
        // One digit of the fraction is enough here, although get_datetime_19_with_millisecond()
        // writes three.
        QTest::newRow("microseconds") << "2021-03-03 09:05:07.5" << STR_TIME_FORMAT_19_WITH_MILLISECOND << true;
    }
    void validity()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, valid);
        QCOMPARE(is_valid_date(text, format.toLatin1().constData()), valid);
    }

    void identifiers()
    {
        // init() has put the registry back to its built-in values, which lack PLATFORM_CODE.
        QVERIFY_EXCEPTION_THROWN((void)gen_stid(), ConstMissingError);
        globalconst().set("PLATFORM_CODE", QStringLiteral("PC"));
        const QString a = gen_stid();
        QCOMPARE(a, QStringLiteral("PC20210303090507004321"));
        QCOMPARE(gen_stid(), a); // no random part: same microsecond, same id

        // md5() gives uppercase hex, unlike QByteArray::toHex().
        QCOMPARE(md5("abc"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));

        // Length 2 means 10 to 100 with both ends included. If the 91 values are equally likely,
        // 5000 draws miss a given end with a chance of about 1 in 10^24.
        bool sawLow = false, sawHigh = false;
        for (int i = 0; i < 5000; ++i) {
            const qint64 v = get_random_int_by_length(2);
            QVERIFY2(v >= 10 && v <= 100, qPrintable(QString::number(v)));
            sawLow |= v == 10;
            sawHigh |= v == 100;
        }
        QVERIFY(sawLow && sawHigh);
    }
};

// No widgets are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstTimeUtil)
#include "tst_timeutil.moc"
