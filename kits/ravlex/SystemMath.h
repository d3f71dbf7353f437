// SystemMath: System.Math, System.Random, System.TimeSpan and System.DateTime basics.
#pragma once

#include "kits/ravlex/Array.h"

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
};

// The subtractive generator of the script library, so a seed gives the same sequence everywhere.
struct Random : Object {
    ArrayOf<int32_t>* SeedArray = nullptr; // 56 entries
    int32_t inext = 0;
    int32_t inextp = 0;

    Random();                              // seeded from the clock
    explicit Random(int32_t seed);
    int32_t Next();                        // [0, Int32.MaxValue)
    int32_t Next(int32_t maxValue);        // [0, maxValue)
    int32_t Next(int32_t minValue, int32_t maxValue);
    double NextDouble();                   // [0, 1)

private:
    void Seed(int32_t seed);
    int32_t InternalSample();
};

struct TimeSpan {
    int64_t _ticks = 0; // 100-nanosecond units

    static constexpr int64_t kTicksPerSecond = 10000000;
    static TimeSpan FromSeconds(double seconds);
    double TotalSeconds() const { return static_cast<double>(_ticks) / kTicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(_ticks) / 10000.0; }
    int32_t Days() const { return static_cast<int32_t>(_ticks / (86400 * kTicksPerSecond)); }
    int32_t Hours() const { return static_cast<int32_t>(_ticks / (3600 * kTicksPerSecond) % 24); }
    int32_t Minutes() const { return static_cast<int32_t>(_ticks / (60 * kTicksPerSecond) % 60); }
    int32_t Seconds() const { return static_cast<int32_t>(_ticks / kTicksPerSecond % 60); }
};

struct DateTime {
    uint64_t dateData = 0; // ticks since 0001-01-01 in the low 62 bits, the kind in the top 2 (1 UTC, 2 local)

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0);
    int64_t Ticks() const { return static_cast<int64_t>(dateData & 0x3FFFFFFFFFFFFFFFull); }
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t Hour() const { return static_cast<int32_t>(Ticks() / (3600 * TimeSpan::kTicksPerSecond) % 24); }
    int32_t Minute() const { return static_cast<int32_t>(Ticks() / (60 * TimeSpan::kTicksPerSecond) % 60); }
    int32_t Second() const { return static_cast<int32_t>(Ticks() / TimeSpan::kTicksPerSecond % 60); }
    DateTime Add(TimeSpan span) const;     // raises ArgumentOutOfRangeException outside years 1 to 9999
    DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
    TimeSpan Subtract(DateTime other) const { return {Ticks() - other.Ticks()}; }
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Math)
RAVLEX_DECLARE_CLASS(ravlex::Random)
RAVLEX_DECLARE_CLASS(ravlex::TimeSpan)
RAVLEX_DECLARE_CLASS(ravlex::DateTime)
