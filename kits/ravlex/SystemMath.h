// SystemMath: System.Math, System.Random, System.TimeSpan and System.DateTime; date texts are in DateTimeFormat.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"

namespace ravlex {

struct Math : Object {
    static double Round(double value);            // to even at midpoint, as the script library does
    static double Floor(double value);
    static double Ceiling(double value);
    static double Sqrt(double value);
    static double Pow(double x, double y);
    static double Sin(double value);
    static double Cos(double value);
    static double Atan2(double y, double x);
    static double Log(double value);
    static double Exp(double value);
    static int32_t Abs(int32_t value);           // raises OverflowException for the minimum value
    static int32_t Max(int32_t a, int32_t b);
    static int32_t Min(int32_t a, int32_t b);
    static int32_t Sign(double value);           // raises OverflowException for NaN
    static double Round(double value, int32_t digits); // digits 0 to 15, else ArgumentOutOfRangeException
    static double Truncate(double value);
    static double Tan(double value);
    static double Asin(double value);
    static double Acos(double value);
    static double Atan(double value);
    static double Log(double value, double newBase); // a zero quotient is +0
    static double Log10(double value);
    static double AbsDouble(double value);
    static double MaxDouble(double a, double b);     // NaN when either is NaN
    static double MinDouble(double a, double b);
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double E = 2.7182818284590452354;
};

// The subtractive generator of the script library (Knuth's, with the second index starting 31 places
// ahead), so a seed gives the same sequence everywhere. Next(max) and Next(min, max) scale a sample
// in [0, 1); a range of at most one value returns its minimum without drawing.
struct Random : Object {
    ArrayOf<int32_t>* SeedArray = nullptr; // 56 entries
    int32_t inext = 0;
    int32_t inextp = 0;

    Random();                              // seeded from the runtime source (SeededRandom.h) or the clock
    explicit Random(int32_t seed);
    int32_t Next();                        // [0, Int32.MaxValue)
    int32_t Next(int32_t maxValue);        // [0, maxValue)
    int32_t Next(int32_t minValue, int32_t maxValue);
    double NextDouble();                   // [0, 1)

private:
    static int32_t UnseededSeed();
    void Seed(int32_t seed);
    double Sample();
};

struct TimeSpan {
    int64_t _ticks = 0; // 100-nanosecond units

    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    // The From* functions round to whole milliseconds, half away from zero; past the range they raise
    // OverflowException, and NaN raises ArgumentException.
    static TimeSpan FromDays(double days);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);
    static TimeSpan FromTicks(int64_t ticks) { return {ticks}; }
    static TimeSpan FromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0);
    int64_t Ticks() const { return _ticks; }
    double TotalDays() const { return static_cast<double>(_ticks) / kTicksPerDay; }
    double TotalHours() const { return static_cast<double>(_ticks) / kTicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(_ticks) / kTicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(_ticks) / kTicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(_ticks) / kTicksPerMillisecond; }
    int32_t Days() const { return static_cast<int32_t>(_ticks / kTicksPerDay); }
    int32_t Hours() const { return static_cast<int32_t>(_ticks / kTicksPerHour % 24); }
    int32_t Minutes() const { return static_cast<int32_t>(_ticks / kTicksPerMinute % 60); }
    int32_t Seconds() const { return static_cast<int32_t>(_ticks / kTicksPerSecond % 60); }
    int32_t Milliseconds() const { return static_cast<int32_t>(_ticks / kTicksPerMillisecond % 1000); }
    TimeSpan Add(TimeSpan other) const;      // raises OverflowException past the range
    TimeSpan Subtract(TimeSpan other) const;
    TimeSpan Negate() const;
    TimeSpan Duration() const;
    // "[-][d.]hh:mm:ss[.fffffff]"
    String* ToString() const;
};

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek : int32_t { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// Where DateTime.UtcNow reads the time: ticks of 100 ns since 0001-01-01 UTC. The host installs its own clock
// so scripts and the device agree on the date; null restores the system clock.
using UtcNowTicksSource = int64_t (*)();
void SetUtcNowTicksSource(UtcNowTicksSource source);

struct DateTime {
    uint64_t dateData = 0; // ticks since 0001-01-01 in the low 62 bits, the kind in the top 2 (1 UTC, 2 local)

    static constexpr int64_t kMaxTicks = 3652059 * TimeSpan::kTicksPerDay - 1; // the last tick of 9999-12-31
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today();
    // Raises ArgumentOutOfRangeException for parts that name no date or time.
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0);
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                              int32_t millisecond, DateTimeKind kind);
    // Raises ArgumentOutOfRangeException for ticks outside years 1 to 9999.
    static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);
    int64_t Ticks() const { return static_cast<int64_t>(dateData & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind Kind() const { return static_cast<DateTimeKind>(dateData >> 62); }
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t DayOfYear() const;
    ravlex::DayOfWeek GetDayOfWeek() const { return static_cast<ravlex::DayOfWeek>((Ticks() / TimeSpan::kTicksPerDay + 1) % 7); }
    int32_t Hour() const { return static_cast<int32_t>(Ticks() / TimeSpan::kTicksPerHour % 24); }
    int32_t Minute() const { return static_cast<int32_t>(Ticks() / TimeSpan::kTicksPerMinute % 60); }
    int32_t Second() const { return static_cast<int32_t>(Ticks() / TimeSpan::kTicksPerSecond % 60); }
    int32_t Millisecond() const { return static_cast<int32_t>(Ticks() / TimeSpan::kTicksPerMillisecond % 1000); }
    DateTime Date() const { return FromTicks(Ticks() - Ticks() % TimeSpan::kTicksPerDay, Kind()); }
    TimeSpan TimeOfDay() const { return {Ticks() % TimeSpan::kTicksPerDay}; }
    // The Add functions keep the kind and raise ArgumentOutOfRangeException outside years 1 to 9999;
    // fractional amounts round to whole milliseconds.
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const { return Add({ticks}); }
    DateTime AddMilliseconds(double milliseconds) const;
    DateTime AddSeconds(double seconds) const { return AddMilliseconds(seconds * 1000.0); }
    DateTime AddMinutes(double minutes) const { return AddMilliseconds(minutes * 60000.0); }
    DateTime AddHours(double hours) const { return AddMilliseconds(hours * 3600000.0); }
    DateTime AddDays(double days) const { return AddMilliseconds(days * 86400000.0); }
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const { return AddMonths(years * 12); }
    TimeSpan Subtract(DateTime other) const { return {Ticks() - other.Ticks()}; }
    DateTime Subtract(TimeSpan span) const { return Add({-span._ticks}); }
    // Unspecified times count as local for ToUniversalTime and as UTC for ToLocalTime.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    // Compares ticks only, whatever the kinds.
    int32_t CompareTo(DateTime other) const { return Ticks() < other.Ticks() ? -1 : Ticks() > other.Ticks() ? 1 : 0; }
    bool operator==(DateTime other) const { return Ticks() == other.Ticks(); }
    String* ToString() const; // the general "G" form (DateTimeFormat)
    bool operator<(DateTime other) const { return Ticks() < other.Ticks(); }
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Math)
RAVLEX_DECLARE_CLASS(ravlex::Random)
RAVLEX_DECLARE_CLASS(ravlex::TimeSpan)
RAVLEX_DECLARE_CLASS(ravlex::DateTime)
RAVLEX_DECLARE_CLASS(ravlex::DateTimeKind)
RAVLEX_DECLARE_CLASS(ravlex::DayOfWeek)
