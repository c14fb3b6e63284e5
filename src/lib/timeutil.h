#pragma once

#include <QDate>
#include <QString>

#include <chrono>
#include <optional>

// Date and time helpers in the computer's local time, the request id, MD5 and
// random numbers of a given length. Moments carry microseconds, which QDateTime
// cannot, so they are system_clock time points.
using QvMoment = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// The clock every helper here reads. Tests fix it to a moment.
class QvClock final {
public:
    [[nodiscard]] static QvMoment now();
    static void setFixed(std::optional<QvMoment> moment);
};

inline constexpr const char *STR_DATE_FORMAT_8 = "%Y%m%d";
inline constexpr const char *STR_DATE_FORMAT_10 = "%Y-%m-%d";
inline constexpr const char *STR_DATE_FORMAT_10_2 = "%Y/%m/%d";
inline constexpr const char *STR_TIME_FORMAT_14 = "%Y%m%d%H%M%S";
inline constexpr const char *STR_TIME_FORMAT_19 = "%Y-%m-%d %H:%M:%S";
inline constexpr const char *STR_TIME_FORMAT_19_WITH_MILLISECOND = "%Y-%m-%d %H:%M:%S.%f";
inline constexpr const char *STR_TIME_FORMAT_FULL_DATETIEM_WITH_MICROSECOND = "%Y%m%d%H%M%S%f";

// Raised when a text does not match the format it is read with.
class TimeParseError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Building and taking apart local moments.
[[nodiscard]] QvMoment localMoment(int year, int month, int dayOfMonth, int hour = 0, int minute = 0,
                                   int second = 0, int microsecond = 0);
[[nodiscard]] QvMoment localMoment(const QDate &date);
[[nodiscard]] QDate localDate(QvMoment moment);
// strftime notation plus %f (six-digit microseconds).
[[nodiscard]] QString formatMoment(QvMoment moment, const char *format);
// Strict reading of %Y %m %d %H %M %S %f and literal characters; throws TimeParseError.
[[nodiscard]] QvMoment parseMoment(const QString &text, const char *format);

// Formatting; without a moment the current local time is used.
[[nodiscard]] QString get_date_8(std::optional<QvMoment> t = {});
[[nodiscard]] QString get_date_10(std::optional<QvMoment> t = {});
[[nodiscard]] QString get_date_10_2(std::optional<QvMoment> t = {});
[[nodiscard]] QString get_datetime_14(std::optional<QvMoment> t = {});
[[nodiscard]] QString get_datetime_19(std::optional<QvMoment> t = {});
[[nodiscard]] QString get_datetime_19_with_millisecond(std::optional<QvMoment> t = {});
[[nodiscard]] QString get_datetime_with_microsecond(std::optional<QvMoment> t = {});

// Days and months.
[[nodiscard]] QvMoment now();
[[nodiscard]] QString day();
[[nodiscard]] QString get_today_date();
[[nodiscard]] QString get_yesterday_date();
[[nodiscard]] QString get_today_begin();
[[nodiscard]] QString get_yesterday_begin();
[[nodiscard]] QString get_days_before_begin(int n);
[[nodiscard]] QString get_days_after_begin(int n);
[[nodiscard]] QString str_get_today_month();
[[nodiscard]] QString get_month_begin(const QString &t);
[[nodiscard]] QString get_months_after_begin(int n, const std::optional<QString> &t = {});

// Conversions.
[[nodiscard]] QDate datetime_10_to_date(const QString &text);
[[nodiscard]] QDate datetime_19_to_date(const QString &text);
[[nodiscard]] QvMoment strtime_to_timedelta(const QString &text, const char *format = STR_TIME_FORMAT_19);
[[nodiscard]] QString trans_datetime_str(const QString &text, const char *oldFormat, const char *newFormat);
[[nodiscard]] QString timestamp_to_strtime(qint64 seconds, const char *format = STR_TIME_FORMAT_19);
[[nodiscard]] qint64 strtime_to_timestamp(const QString &text, const char *format = STR_TIME_FORMAT_19);
[[nodiscard]] qint64 get_unix_timestamp();
[[nodiscard]] QvMoment seconds_add(QvMoment moment, qint64 n);
[[nodiscard]] qint64 get_datetime14_difference_seconds(const QString &begin, const QString &end);
[[nodiscard]] qint64 get_datetime19_difference_seconds(const QString &begin, const QString &end);
[[nodiscard]] bool is_valid_date(const QString &text, const char *format);

// Identifiers.
[[nodiscard]] QString gen_stid(); // throws ConstMissingError without PLATFORM_CODE
[[nodiscard]] QString md5(const QByteArray &bytes);
[[nodiscard]] qint64 get_random_int_by_length(int n);
