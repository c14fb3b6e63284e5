/*
 * Turns moments into local-time texts and back, and adds small id, hash and random helpers. A
 * moment is a count of microseconds since the Unix epoch; toLocalTm and fromLocalFields are the
 * two crossings between it and local calendar fields, and formatMoment and parseMoment build on
 * them. The short named functions mostly pick a format and pass the work on. The present time is
 * read through QvClock::now, so a moment set with setFixed reaches them too; that moment is shared
 * state, kept under a mutex.
 */
#include "timeutil.h"

#include "base/globalconst.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <atomic>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <random>

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::seconds;

namespace {

// Guards g_fixedNow, which now() may read on one thread while setFixed() writes it on another.
std::mutex g_clockGuard;
std::optional<QvMoment> g_fixedNow;

std::tm toLocalTm(QvMoment moment, int *microsecond)
{
    const auto us = moment.time_since_epoch().count();
    qint64 secs = us / 1000000;
    qint64 rest = us % 1000000;
    // Division rounds toward zero, so a moment before 1970 can leave a negative remainder; one
    // second is borrowed to keep the microseconds within 0 to 999999. For -1 microsecond, 0 and -1
    // become -1 second and 999999.
    if (rest < 0) {
        rest += 1000000;
        --secs;
    }
    if (microsecond)
        *microsecond = int(rest);
    const std::time_t tt = std::time_t(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// Fields outside their range are not refused here, because mktime carries them over; parseMoment
// therefore checks its fields before calling.
QvMoment fromLocalFields(int year, int month, int dayOfMonth, int hour, int minute, int second,
                         int microsecond)
{
    std::tm tm{};
    // A tm counts years from 1900 and months from 0: May 2024 is 124 and 4.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = dayOfMonth;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1; // let the calendar decide daylight saving
    const std::time_t tt = std::mktime(&tm);
    return QvMoment(microseconds(qint64(tt) * 1000000 + microsecond));
}

QvMoment current(std::optional<QvMoment> t) { return t ? *t : QvClock::now(); }

QString midnight(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

// Reads up to maxDigits digits (at least one) at pos.
bool readNumber(const QString &text, int &pos, int minDigits, int maxDigits, int &value, int *digits = nullptr)
{
    int n = 0;
    value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // number, so only ASCII ones count.
    while (n < maxDigits && pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
        ++n;
    }
    if (digits)
        *digits = n;
    return n >= minDigits;
}

} // namespace

QvMoment QvClock::now()
{
    {
        std::lock_guard<std::mutex> lock(g_clockGuard);
        if (g_fixedNow)
            return *g_fixedNow;
    }
    return std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now());
}

// An empty moment hands now() back to the system clock.
void QvClock::setFixed(std::optional<QvMoment> moment)
{
    std::lock_guard<std::mutex> lock(g_clockGuard);
    g_fixedNow = moment;
}

QvMoment localMoment(int year, int month, int dayOfMonth, int hour, int minute, int second, int microsecond)
{
    return fromLocalFields(year, month, dayOfMonth, hour, minute, second, microsecond);
}

QvMoment localMoment(const QDate &date) { return fromLocalFields(date.year(), date.month(), date.day(), 0, 0, 0, 0); }

QDate localDate(QvMoment moment)
{
    const std::tm tm = toLocalTm(moment, nullptr);
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

QString formatMoment(QvMoment moment, const char *format)
{
    int micro = 0;
    const std::tm tm = toLocalTm(moment, &micro);
    // %f is ours; expand it before strftime sees the format.
    std::string fmt;
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'f') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%06d", micro);
            fmt += buf;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            // Both signs are copied and skipped together, so the f in "%%f" is not taken for
            // microseconds; strftime later turns the pair into one sign.
            fmt += "%%";
            ++p;
        } else {
            fmt += *p;
        }
    }
    char out[256];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty text.
    const size_t n = std::strftime(out, sizeof out, fmt.c_str(), &tm);
    return QString::fromUtf8(out, int(n));
}

QvMoment parseMoment(const QString &text, const char *format)
{
    // Fields the format does not name keep these values, so a format with a date alone gives
    // midnight.
    int year = 1900, month = 1, dayOfMonth = 1, hour = 0, minute = 0, second = 0, micro = 0;
    int pos = 0;
    const auto fail = [&]() {
        return TimeParseError(QStringLiteral("time data '%1' does not match format '%2'")
                                  .arg(text, QString::fromUtf8(format))
                                  .toStdString());
    };
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            if (pos >= text.size() || text.at(pos) != QLatin1Char(*p))
                throw fail();
            ++pos;
            continue;
        }
        // A format ending in a lone "%" reaches its closing zero here and fails in the default
        // branch, before the loop could step past the end.
        ++p;
        bool ok = true;
        switch (*p) {
        case 'Y': ok = readNumber(text, pos, 4, 4, year); break;
        // Up to two digits are taken greedily: "2024517" read with "%Y%m%d" gives month 51 and day
        // 7, which the date check below refuses.
        case 'm': ok = readNumber(text, pos, 1, 2, month); break;
        case 'd': ok = readNumber(text, pos, 1, 2, dayOfMonth); break;
        case 'H': ok = readNumber(text, pos, 1, 2, hour); break;
        case 'M': ok = readNumber(text, pos, 1, 2, minute); break;
        case 'S': ok = readNumber(text, pos, 1, 2, second); break;
        case 'f': {
            int digits = 0;
            ok = readNumber(text, pos, 1, 6, micro, &digits);
            // The digits are a decimal fraction, so a short one is scaled up: "25" has 2 digits
            // and becomes 250000 microseconds.
            for (int i = digits; i < 6; ++i)
                micro *= 10;
            break;
        }
        case '%':
            ok = pos < text.size() && text.at(pos) == QLatin1Char('%');
            ++pos;
            break;
        default: ok = false;
        }
        if (!ok)
            throw fail();
    }
    // Text left over after the format is an error. The date is checked here because mktime would
    // quietly turn 31 April into 1 May. Seconds 60 and 61 pass, as in strptime notation, and are
    // carried into the next minute.
    if (pos != text.size() || !QDate::isValid(year, month, dayOfMonth) || hour > 23 || minute > 59 || second > 61)
        throw fail();
    return fromLocalFields(year, month, dayOfMonth, hour, minute, second, micro);
}

QString get_date_8(std::optional<QvMoment> t) { return formatMoment(current(t), STR_DATE_FORMAT_8); }
QString get_date_10(std::optional<QvMoment> t) { return formatMoment(current(t), STR_DATE_FORMAT_10); }
QString get_date_10_2(std::optional<QvMoment> t) { return formatMoment(current(t), STR_DATE_FORMAT_10_2); }
QString get_datetime_14(std::optional<QvMoment> t) { return formatMoment(current(t), STR_TIME_FORMAT_14); }
QString get_datetime_19(std::optional<QvMoment> t) { return formatMoment(current(t), STR_TIME_FORMAT_19); }

QString get_datetime_19_with_millisecond(std::optional<QvMoment> t)
{
    // The last three of the six digits are cut, not rounded: ".123999" ends as ".123".
    return formatMoment(current(t), STR_TIME_FORMAT_19_WITH_MILLISECOND).chopped(3);
}

QString get_datetime_with_microsecond(std::optional<QvMoment> t)
{
    return formatMoment(current(t), STR_TIME_FORMAT_FULL_DATETIEM_WITH_MICROSECOND);
}

QvMoment now() { return QvClock::now(); }
QString day() { return formatMoment(QvClock::now(), "%d"); }
QString get_today_date() { return get_date_10(); }
// Steps back one calendar day rather than 24 hours, so a daylight saving change cannot skip or
// repeat a date.
QString get_yesterday_date() { return localDate(QvClock::now()).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")); }
QString get_today_begin() { return midnight(localDate(QvClock::now())); }
QString get_yesterday_begin() { return get_days_before_begin(1); }
QString get_days_before_begin(int n) { return midnight(localDate(QvClock::now()).addDays(-n)); }
QString get_days_after_begin(int n) { return midnight(localDate(QvClock::now()).addDays(n)); }
QString str_get_today_month() { return formatMoment(QvClock::now(), "%Y%m"); }

// Works on the characters alone and checks nothing: the text must begin with "yyyy-MM-".
// "2024-05-17" gives "2024-05-01 00:00:00".
QString get_month_begin(const QString &t) { return t.left(8) + QStringLiteral("01 00:00:00"); }

// Only the month moves, and the time becomes midnight: "2024-01-31 08:00:00" with n = 1 gives
// "2024-02-29 00:00:00". A given t must have the 19-character form, otherwise TimeParseError is
// thrown.
QString get_months_after_begin(int n, const std::optional<QString> &t)
{
    const QDate base = t ? localDate(parseMoment(*t, STR_TIME_FORMAT_19)) : localDate(QvClock::now());
    // QDate::addMonths keeps the day and clamps it to the end of the target month.
    return midnight(base.addMonths(n));
}

QDate datetime_10_to_date(const QString &text) { return localDate(parseMoment(text, STR_DATE_FORMAT_10)); }
QDate datetime_19_to_date(const QString &text) { return localDate(parseMoment(text, STR_TIME_FORMAT_19)); }

QvMoment strtime_to_timedelta(const QString &text, const char *format) { return parseMoment(text, format); }

// Going through localDate drops the time of day, so a new format with hours shows midnight.
QString trans_datetime_str(const QString &text, const char *oldFormat, const char *newFormat)
{
    return formatMoment(localMoment(localDate(parseMoment(text, oldFormat))), newFormat);
}

QString timestamp_to_strtime(qint64 secs, const char *format)
{
    return formatMoment(QvMoment(duration_cast<microseconds>(seconds(secs))), format);
}

qint64 strtime_to_timestamp(const QString &text, const char *format)
{
    return duration_cast<seconds>(parseMoment(text, format).time_since_epoch()).count();
}

qint64 get_unix_timestamp() { return duration_cast<seconds>(QvClock::now().time_since_epoch()).count(); }

QvMoment seconds_add(QvMoment moment, qint64 n) { return moment + seconds(n); }

// Both texts are read as local time and compared as Unix seconds; the result is negative when end
// lies before begin.
qint64 get_datetime14_difference_seconds(const QString &begin, const QString &end)
{
    return strtime_to_timestamp(end, STR_TIME_FORMAT_14) - strtime_to_timestamp(begin, STR_TIME_FORMAT_14);
}

qint64 get_datetime19_difference_seconds(const QString &begin, const QString &end)
{
    return strtime_to_timestamp(end, STR_TIME_FORMAT_19) - strtime_to_timestamp(begin, STR_TIME_FORMAT_19);
}

bool is_valid_date(const QString &text, const char *format)
{
    try {
        (void)parseMoment(text, format);
        return true;
    } catch (const TimeParseError &e) {
        // A mismatch is an expected answer here, so it is printed and not passed on.
        std::cout << e.what() << std::endl;
        return false;
    }
}

QString gen_stid()
{
    // The time part is 20 digits, 14 for date and time and 6 for microseconds; two calls within
    // the same microsecond give the same id.
    return globalconst().text(QStringLiteral("PLATFORM_CODE")) + get_datetime_with_microsecond();
}

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

qint64 get_random_int_by_length(int n)
{
    qint64 low = 1;
    for (int i = 1; i < n; ++i)
        low *= 10;
    const qint64 high = low * 10;
    return std::uniform_int_distribution<qint64>(low, high)(*QRandomGenerator::global());
}
