// SystemMath: System.Math, System.Random, System.TimeSpan and System.DateTime.
#include "kits/ravlex/SystemMath.h"

#include "kits/ravlex/Exception.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

namespace ravlex {

namespace {

constexpr int64_t kTicksPerDay = 86400 * TimeSpan::kTicksPerSecond;
constexpr int64_t kMaxTicks = 3652059 * kTicksPerDay - 1; // the last tick of 9999-12-31
constexpr int64_t kUnixEpochTicks = 621355968000000000;
constexpr int32_t kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

bool DateIsLeapYear(int32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Year, month and day of a day number counted from 0001-01-01.
void DateFromDayNumber(int64_t days, int32_t& outYear, int32_t& outMonth, int32_t& outDay)
{
    const int64_t y400 = days / 146097;
    days -= y400 * 146097;
    int64_t y100 = days / 36524;
    if (y100 == 4)
        y100 = 3;
    days -= y100 * 36524;
    const int64_t y4 = days / 1461;
    days -= y4 * 1461;
    int64_t y1 = days / 365;
    if (y1 == 4)
        y1 = 3;
    days -= y1 * 365;
    outYear = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int32_t* table = DateIsLeapYear(outYear) ? kDaysToMonth366 : kDaysToMonth365;
    int32_t month = 1;
    while (days >= table[month])
        ++month;
    outMonth = month;
    outDay = static_cast<int32_t>(days - table[month - 1] + 1);
}

} // namespace

double Math::Round(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds half to even
}
double Math::Floor(double value) { return std::floor(value); }
double Math::Ceiling(double value) { return std::ceil(value); }
double Math::Sqrt(double value) { return std::sqrt(value); }
double Math::Pow(double x, double y) { return std::pow(x, y); }
double Math::Sin(double value) { return std::sin(value); }
double Math::Cos(double value) { return std::cos(value); }
double Math::Atan2(double y, double x) { return std::atan2(y, x); }
double Math::Log(double value) { return std::log(value); }
double Math::Exp(double value) { return std::exp(value); }
int32_t Math::Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Math::Min(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t Math::Abs(int32_t value)
{
    if (value == INT32_MIN)
        Raise<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

int32_t Math::Sign(double value)
{
    if (std::isnan(value))
        Raise<OverflowException>("Function does not accept floating point Not-a-Number values.");
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

Random::Random()
    : Random(static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & INT32_MAX))
{
}

Random::Random(int32_t seed)
{
    Seed(seed);
}

void Random::Seed(int32_t seed)
{
    SeedArray = NewArray<int32_t>(56);
    int32_t* seeds = SeedArray->Elements();
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = 161803398 - subtraction;
    seeds[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i) {
        const int32_t ii = (21 * i) % 55;
        seeds[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += INT32_MAX;
        mj = seeds[ii];
    }
    for (int32_t k = 1; k < 5; ++k) {
        for (int32_t i = 1; i < 56; ++i) {
            seeds[i] -= seeds[1 + (i + 30) % 55];
            if (seeds[i] < 0)
                seeds[i] += INT32_MAX;
        }
    }
    inext = 0;
    inextp = 21;
}

int32_t Random::InternalSample()
{
    if (!SeedArray)
        Seed(0); // an object made without its constructor
    int32_t* seeds = SeedArray->Elements();
    if (++inext >= 56)
        inext = 1;
    if (++inextp >= 56)
        inextp = 1;
    int32_t result = seeds[inext] - seeds[inextp];
    if (result == INT32_MAX)
        --result;
    if (result < 0)
        result += INT32_MAX;
    seeds[inext] = result;
    return result;
}

int32_t Random::Next()
{
    return InternalSample();
}

double Random::NextDouble()
{
    return InternalSample() * (1.0 / INT32_MAX);
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        Raise<ArgumentOutOfRangeException>("'maxValue' must be greater than zero.");
    return static_cast<int32_t>(NextDouble() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        Raise<ArgumentOutOfRangeException>("'minValue' cannot be greater than maxValue.");
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    return static_cast<int32_t>(static_cast<int64_t>(NextDouble() * static_cast<double>(range)) + minValue);
}

TimeSpan TimeSpan::FromSeconds(double seconds)
{
    const double ticks = seconds * kTicksPerSecond;
    if (std::isnan(ticks) || ticks > 9.2233720368547758e18 || ticks < -9.2233720368547758e18)
        Raise<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return {static_cast<int64_t>(ticks)};
}

DateTime DateTime::UtcNow()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100 + kUnixEpochTicks;
    return {static_cast<uint64_t>(ticks) | (1ull << 62)};
}

DateTime DateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int64_t ticks = UtcNow().Ticks() + static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond;
    return {static_cast<uint64_t>(ticks) | (2ull << 62)};
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        Raise<ArgumentOutOfRangeException>("Year, Month, and Day parameters describe an un-representable DateTime.");
    const int32_t* table = DateIsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    if (day < 1 || day > table[month] - table[month - 1])
        Raise<ArgumentOutOfRangeException>("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        Raise<ArgumentOutOfRangeException>("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    const int64_t y = year - 1;
    const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
    return {static_cast<uint64_t>(days * kTicksPerDay + (hour * 3600 + minute * 60 + second) * TimeSpan::kTicksPerSecond)};
}

int32_t DateTime::Year() const
{
    int32_t year, month, day;
    DateFromDayNumber(Ticks() / kTicksPerDay, year, month, day);
    return year;
}

int32_t DateTime::Month() const
{
    int32_t year, month, day;
    DateFromDayNumber(Ticks() / kTicksPerDay, year, month, day);
    return month;
}

int32_t DateTime::Day() const
{
    int32_t year, month, day;
    DateFromDayNumber(Ticks() / kTicksPerDay, year, month, day);
    return day;
}

DateTime DateTime::Add(TimeSpan span) const
{
    const int64_t ticks = Ticks();
    if (span._ticks > kMaxTicks - ticks || span._ticks < -ticks)
        Raise<ArgumentOutOfRangeException>("The added or subtracted value results in an un-representable DateTime.");
    return {static_cast<uint64_t>(ticks + span._ticks) | (dateData & 0xC000000000000000ull)};
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::Math, kCorlibAssembly, "System", "Math")
{
    using ravlex::Math;
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Abstract);
    b.Method("Round", &Math::Round);
    b.Method("Floor", &Math::Floor);
    b.Method("Ceiling", &Math::Ceiling);
    b.Method("Sqrt", &Math::Sqrt);
    b.Method("Pow", &Math::Pow);
    b.Method("Sin", &Math::Sin);
    b.Method("Cos", &Math::Cos);
    b.Method("Atan2", &Math::Atan2);
    b.Method("Log", &Math::Log);
    b.Method("Exp", &Math::Exp);
    b.Method("Abs", &Math::Abs);
    b.Method("Max", &Math::Max);
    b.Method("Min", &Math::Min);
    b.Method("Sign", &Math::Sign);
}
RAVLEX_DEFINE_CLASS(ravlex::Random, kCorlibAssembly, "System", "Random")
{
    using ravlex::Random;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("SeedArray", &Random::SeedArray, ravlex::FieldAttributes::Private);
    b.Field("inext", &Random::inext, ravlex::FieldAttributes::Private);
    b.Field("inextp", &Random::inextp, ravlex::FieldAttributes::Private);
    b.Method("Next", static_cast<int32_t (Random::*)()>(&Random::Next));
    b.Method("Next", static_cast<int32_t (Random::*)(int32_t)>(&Random::Next));
    b.Method("Next", static_cast<int32_t (Random::*)(int32_t, int32_t)>(&Random::Next));
    b.Method("NextDouble", &Random::NextDouble);
}
RAVLEX_DEFINE_CLASS(ravlex::TimeSpan, kCorlibAssembly, "System", "TimeSpan")
{
    using ravlex::TimeSpan;
    b.Field("_ticks", &TimeSpan::_ticks, ravlex::FieldAttributes::Private);
    b.Method("FromSeconds", &TimeSpan::FromSeconds);
    b.Method("get_TotalSeconds", &TimeSpan::TotalSeconds);
    b.Method("get_TotalMilliseconds", &TimeSpan::TotalMilliseconds);
}
RAVLEX_DEFINE_CLASS(ravlex::DateTime, kCorlibAssembly, "System", "DateTime")
{
    using ravlex::DateTime;
    b.Field("dateData", &DateTime::dateData, ravlex::FieldAttributes::Private);
    b.Method("get_Now", &DateTime::Now);
    b.Method("get_UtcNow", &DateTime::UtcNow);
    b.Method("get_Ticks", &DateTime::Ticks);
    b.Method("get_Year", &DateTime::Year);
    b.Method("get_Month", &DateTime::Month);
    b.Method("get_Day", &DateTime::Day);
    b.Method("AddSeconds", &DateTime::AddSeconds);
    b.Method("Subtract", &DateTime::Subtract);
}
