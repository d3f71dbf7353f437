// SystemMath: System.Math, System.Random, System.TimeSpan and System.DateTime.
#include "kits/ravlex/SystemMath.h"

#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/SeededRandom.h"
#include "kits/ravlex/Stopwatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <climits>
#include <cmath>
#include <ctime>

namespace ravlex {

namespace {

// Implements the number functions, the seeded random generator, and spans and dates held as 64-bit
// counts of 100 ns ticks, then registers them all under their script names. Dates go from parts to
// a day number to ticks, with the kind packed into the top two bits, and DateFromDayNumber takes
// the day number apart again for the getters and AddMonths. Arithmetic that leaves the range
// raises, while clock readings and time zone conversions are held at the calendar's ends. The
// clock source is shared by the whole process; the random state belongs to each Random object.
constexpr int64_t kTicksPerDay = TimeSpan::kTicksPerDay;
constexpr int64_t kMaxTicks = DateTime::kMaxTicks;
constexpr int64_t kUnixEpochTicks = DateTime::kUnixEpochTicks;
// INT64_MAX / 10000 rounded down, so a millisecond count within this limit can be multiplied into
// ticks without overflow.
constexpr double kMaxMilliseconds = 922337203685477.0; // the largest span in whole milliseconds
// Days of the year before each month, from index 0 for January. Entry month minus entry month - 1
// is the month's length: for March 90 - 59 = 31. The last entry is the length of the year.
constexpr int32_t kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

bool DateIsLeapYear(int32_t year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A whole number of milliseconds as ticks, rounded half away from zero.
int64_t TimeSpanTicksOfMilliseconds(double milliseconds)
{
    // Must come first: NaN fails both range comparisons below and would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(milliseconds))
        Raise<ArgumentException>("TimeSpan does not accept floating point Not-a-Number values.");
    // The cast below cuts toward zero, so adding a half away from zero rounds: 1.5 becomes 2.0 and
    // gives 2, -1.5 gives -2.
    const double rounded = milliseconds + (milliseconds >= 0 ? 0.5 : -0.5);
    if (rounded > kMaxMilliseconds || rounded < -kMaxMilliseconds)
        Raise<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return static_cast<int64_t>(rounded) * TimeSpan::kTicksPerMillisecond;
}

[[noreturn]] void DateRaiseUnrepresentable()
{
    Raise<ArgumentOutOfRangeException>("The added or subtracted value results in an un-representable DateTime.");
}

// Seconds east of UTC in effect at the Unix time.
int64_t DateLocalOffsetAt(int64_t unixSeconds)
{
    const std::time_t when = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // A time the C library cannot break down is treated as UTC.
    if (!localtime_r(&when, &local))
        return 0;
    // tm_gmtoff already includes daylight saving time where it applies at that instant.
    return local.tm_gmtoff;
}

// Year, month and day of a day number counted from 0001-01-01.
void DateFromDayNumber(int64_t days, int32_t& outYear, int32_t& outMonth, int32_t& outDay)
{
    // Peels off whole cycles of 400, 100, 4 and 1 years, which have 146097, 36524, 1461 and 365
    // days. The day number must not be negative.
    const int64_t y400 = days / 146097;
    days -= y400 * 146097;
    int64_t y100 = days / 36524;
    // The last day of a 400-year cycle would count as a fifth century, since that cycle has one
    // day more than four times 36524. Day 146096 gives 4 here, is held at 3, and comes out as
    // 0400-12-31.
    if (y100 == 4)
        y100 = 3;
    days -= y100 * 36524;
    const int64_t y4 = days / 1461;
    days -= y4 * 1461;
    // The same happens on the last day of a leap year: day 1460 of a 4-year cycle divides to 4 and
    // is held at 3, which leaves day 365 of the fourth year.
    int64_t y1 = days / 365;
    if (y1 == 4)
        y1 = 3;
    days -= y1 * 365;
    outYear = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int32_t* table = DateIsLeapYear(outYear) ? kDaysToMonth366 : kDaysToMonth365;
    int32_t month = 1;
    // Stops at month 12 at the latest, because the remaining days are fewer than the table's last
    // entry.
    while (days >= table[month])
        ++month;
    outMonth = month;
    outDay = static_cast<int32_t>(days - table[month - 1] + 1);
}

// The subtractive generator's ints wrap, as the script library's unchecked arithmetic does: a seed above the
// generator's constant starts it from a negative word.
int32_t WrappingSubtract(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the subtraction is done unsigned, where it wraps
    // modulo 2^32.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

double Math::Round(double value)
{
    // 2.5 gives 2 and 3.5 gives 4. The result follows the thread's floating-point rounding mode,
    // so code that changes that mode changes this too.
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
    // INT32_MIN has no positive counterpart in 32 bits, so negating it below would overflow.
    if (value == INT32_MIN)
        Raise<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

double Math::Round(double value, int32_t digits)
{
    if (digits < 0 || digits > 15)
        Raise<ArgumentOutOfRangeException>("Rounding digits must be between 0 and 15, inclusive.");
    // Doubles this large have no fractional part, so there is nothing to round; infinities also
    // leave here unchanged.
    if (std::fabs(value) >= 1e16)
        return value;
    // Shifts the wanted digits in front of the point, rounds half to even and shifts back: 0.125
    // with 2 digits becomes 12.5, then 12, then 0.12.
    const double power10 = std::pow(10.0, digits);
    return std::nearbyint(value * power10) / power10;
}

double Math::Truncate(double value) { return std::trunc(value); }
double Math::Tan(double value) { return std::tan(value); }
double Math::Asin(double value) { return std::asin(value); }
double Math::Acos(double value) { return std::acos(value); }
double Math::Atan(double value) { return std::atan(value); }
double Math::Log10(double value) { return std::log10(value); }
double Math::AbsDouble(double value) { return std::fabs(value); }
// The NaN tests are needed because a comparison with NaN is false: without them a NaN in a would
// yield b, hiding the NaN.
double Math::MaxDouble(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : (a > b ? a : b); }
double Math::MinDouble(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : (a < b ? a : b); }

double Math::Log(double value, double newBase)
{
    if (std::isnan(value))
        return value;
    if (std::isnan(newBase))
        return newBase;
    // The logarithm of base 1 is zero and cannot divide. Bases 0 and infinity have infinite
    // logarithms and are accepted just for the value 1, whose logarithm in them is 0.
    if (newBase == 1.0 || (value != 1.0 && (newBase == 0.0 || std::isinf(newBase))))
        return NAN;
    const double quotient = std::log(value) / std::log(newBase);
    // Negative zero compares equal to 0.0, so this turns it into +0. The value 1 in base 0.5 would
    // otherwise give -0.
    return quotient == 0.0 ? 0.0 : quotient;
}

int32_t Math::Sign(double value)
{
    // Without this check NaN would fail both comparisons below and be reported as 0.
    if (std::isnan(value))
        Raise<OverflowException>("Function does not accept floating point Not-a-Number values.");
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

Random::Random() : Random(UnseededSeed())
{
}

// The seeded runtime source when the host gave one, else the stopwatch's clock, which the host may put on its own
// (virtual) time.
int32_t Random::UnseededSeed()
{
    uint8_t bytes[4];
    if (DrawRuntimeRandom(bytes, sizeof(bytes))) {
        // Puts the bytes together lowest first. The top byte is widened to unsigned before its
        // shift, since a value of 128 or more would run into the sign bit of an int. The mask then
        // clears that bit, so the seed is never negative.
        const uint32_t word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        return static_cast<int32_t>(word & INT32_MAX);
    }
    return static_cast<int32_t>(Stopwatch::GetTimestamp() & INT32_MAX);
}

Random::Random(int32_t seed)
{
    Seed(seed);
}

// Fills words 1 to 55 of the state from the seed and resets both indexes, so equal seeds repeat
// the same sequence. Entry 0 is not used by the generator.
void Random::Seed(int32_t seed)
{
    SeedArray = NewArray<int32_t>(56);
    int32_t* seeds = SeedArray->Elements();
    // The sign of the seed is dropped, so 5 and -5 give the same sequence. INT32_MIN cannot be
    // negated and shares the state of INT32_MAX.
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = 161803398 - subtraction;
    seeds[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i) {
        // 21 and 55 have no common factor, so i from 1 to 54 reaches each slot from 1 to 54
        // exactly once, in the order 21, 42, 8 and so on; slot 55 was set above.
        const int32_t ii = (21 * i) % 55;
        seeds[ii] = mk;
        // Each word is the difference of the two before it, lifted by INT32_MAX when negative.
        // Seed 0 starts with 1, 161803397, 1985680251.
        mk = WrappingSubtract(mj, mk);
        if (mk < 0)
            mk += INT32_MAX;
        mj = seeds[ii];
    }
    // Four passes mix the words, each subtracting the one 31 places ahead in the ring. From i = 25
    // on, that partner was already changed in the same pass, so the loop order is part of the
    // sequence.
    for (int32_t k = 1; k < 5; ++k) {
        for (int32_t i = 1; i < 56; ++i) {
            seeds[i] = WrappingSubtract(seeds[i], seeds[1 + (i + 30) % 55]);
            if (seeds[i] < 0)
                seeds[i] += INT32_MAX;
        }
    }
    // Sample advances both indexes before it reads, so the first draw uses words 1 and 32.
    inext = 0;
    inextp = 31;
}

double Random::Sample()
{
    if (!SeedArray)
        Seed(0); // an object made without its constructor
    int32_t* seeds = SeedArray->Elements();
    // Both indexes run from 1 to 55 and wrap to 1, skipping entry 0 and keeping their distance of
    // 31 places in the ring.
    if (++inext >= 56)
        inext = 1;
    if (++inextp >= 56)
        inextp = 1;
    int32_t result = WrappingSubtract(seeds[inext], seeds[inextp]);
    if (result < 0)
        result += INT32_MAX;
    // Written back before the adjustment below, so the state keeps the unadjusted word and later
    // draws do not depend on that adjustment.
    seeds[inext] = result;
    if (result == INT32_MAX)
        --result; // keeps every sample below 1
    return result * (1.0 / INT32_MAX);
}

int32_t Random::Next()
{
    return static_cast<int32_t>(Sample() * INT32_MAX);
}

double Random::NextDouble()
{
    return Sample();
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        Raise<ArgumentOutOfRangeException>("'maxValue' must be greater than zero.");
    // A maxValue of 0 returns without drawing, so the sequence does not advance; a maxValue of 1
    // does draw, though the result is 0.
    return maxValue > 0 ? static_cast<int32_t>(Sample() * maxValue) : 0;
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        Raise<ArgumentOutOfRangeException>("'minValue' cannot be greater than maxValue.");
    // The distance can exceed INT32_MAX, up to 4294967295 for the full int range, so it is taken
    // in unsigned arithmetic.
    const uint32_t range = static_cast<uint32_t>(maxValue) - static_cast<uint32_t>(minValue);
    if (range <= 1)
        return minValue;
    // The offset is added modulo 2^32, which also works for a negative minimum: from -10 to 10 the
    // range is 20, a sample of 0.75 gives 15, and the result is 5.
    return static_cast<int32_t>(static_cast<uint32_t>(Sample() * range) + static_cast<uint32_t>(minValue));
}

TimeSpan TimeSpan::FromDays(double days) { return {TimeSpanTicksOfMilliseconds(days * 86400000.0)}; }
TimeSpan TimeSpan::FromHours(double hours) { return {TimeSpanTicksOfMilliseconds(hours * 3600000.0)}; }
TimeSpan TimeSpan::FromMinutes(double minutes) { return {TimeSpanTicksOfMilliseconds(minutes * 60000.0)}; }
// Fractions below a millisecond are lost in these conversions: 0.0004 seconds is 0.4 ms and gives
// zero ticks, while 1.5 seconds gives 15000000.
TimeSpan TimeSpan::FromSeconds(double seconds) { return {TimeSpanTicksOfMilliseconds(seconds * 1000.0)}; }
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) { return {TimeSpanTicksOfMilliseconds(milliseconds)}; }

TimeSpan TimeSpan::FromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
{
    // Widened to 64 bits before multiplying, since 24856 days in seconds already pass the int
    // range. Parts may be negative or beyond their usual limits and simply add up: 25 hours are
    // one day and one hour.
    const int64_t totalMilliseconds = ((static_cast<int64_t>(days) * 86400 + static_cast<int64_t>(hours) * 3600 +
                                        static_cast<int64_t>(minutes) * 60 + seconds) * 1000) + milliseconds;
    // Raises ArgumentOutOfRangeException, where the From functions taking a double raise
    // OverflowException for the same condition.
    if (totalMilliseconds > static_cast<int64_t>(kMaxMilliseconds) || totalMilliseconds < -static_cast<int64_t>(kMaxMilliseconds))
        Raise<ArgumentOutOfRangeException>("TimeSpan overflowed because the duration is too long.");
    return {totalMilliseconds * kTicksPerMillisecond};
}

TimeSpan TimeSpan::Add(TimeSpan other) const
{
    int64_t sum = 0;
    // The builtin reports the overflow instead of running into undefined signed arithmetic.
    if (__builtin_add_overflow(_ticks, other._ticks, &sum))
        Raise<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return {sum};
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(_ticks, other._ticks, &difference))
        Raise<OverflowException>("TimeSpan overflowed because the duration is too long.");
    return {difference};
}

TimeSpan TimeSpan::Negate() const
{
    // INT64_MIN has no positive counterpart, so the negation below would overflow.
    if (_ticks == INT64_MIN)
        Raise<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return {-_ticks};
}

TimeSpan TimeSpan::Duration() const
{
    if (_ticks == INT64_MIN)
        Raise<OverflowException>("The duration cannot be returned for TimeSpan.MinValue because the absolute value of TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return {_ticks < 0 ? -_ticks : _ticks};
}

String* TimeSpan::ToString() const
{
    // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN, namely 2^63.
    const uint64_t magnitude = _ticks < 0 ? 0 - static_cast<uint64_t>(_ticks) : static_cast<uint64_t>(_ticks);
    const uint64_t days = magnitude / kTicksPerDay;
    const uint64_t rest = magnitude % kTicksPerDay;
    char text[64];
    // Starts the text and its length even when there is no sign; the later pieces are appended at
    // length.
    int length = std::snprintf(text, sizeof(text), "%s", _ticks < 0 ? "-" : "");
    if (days > 0)
        length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%llu.", static_cast<unsigned long long>(days));
    // The hours need no remainder by 24, because rest is already less than a day.
    length += std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), "%02llu:%02llu:%02llu",
                            static_cast<unsigned long long>(rest / kTicksPerHour), static_cast<unsigned long long>(rest / kTicksPerMinute % 60),
                            static_cast<unsigned long long>(rest / kTicksPerSecond % 60));
    // A tick is 1e-7 seconds, hence seven digits: 1.5 seconds reads "00:00:01.5000000". Whole
    // seconds show no fraction.
    if (rest % kTicksPerSecond != 0)
        std::snprintf(text + length, sizeof(text) - static_cast<size_t>(length), ".%07llu", static_cast<unsigned long long>(rest % kTicksPerSecond));
    return StringNew(text);
}

namespace {
// Atomic, so the source can be replaced on one thread while another reads the time.
std::atomic<UtcNowTicksSource> s_UtcNowTicksSource{nullptr};

int64_t SystemUtcNowTicks()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The system clock counts from 1970, so its nanoseconds are cut to ticks and moved to the
    // calendar's start in year 1.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100 + DateTime::kUnixEpochTicks;
}
} // namespace

void SetUtcNowTicksSource(UtcNowTicksSource source)
{
    s_UtcNowTicksSource.store(source);
}

DateTime DateTime::UtcNow()
{
    // Loaded once, so the pointer tested for null is the same one that is called.
    const UtcNowTicksSource source = s_UtcNowTicksSource.load();
    int64_t ticks = source != nullptr ? source() : SystemUtcNowTicks();
    // A source outside the calendar's years is held at their ends rather than giving a date no one can read.
    ticks = std::clamp<int64_t>(ticks, 0, kMaxTicks);
    // Sets the kind to Utc, which is 1 in the top two bits. The clamp has kept the ticks below
    // 2^62, so they cannot spill into the kind.
    return {static_cast<uint64_t>(ticks) | (1ull << 62)};
}

DateTime DateTime::Now()
{
    return UtcNow().ToLocalTime();
}

DateTime DateTime::Today()
{
    // Date keeps the kind, so the result is local midnight marked Local.
    return Now().Date();
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    return FromParts(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified);
}

DateTime DateTime::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                             int32_t millisecond, DateTimeKind kind)
{
    // The month must be checked before it indexes the tables below.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        Raise<ArgumentOutOfRangeException>("Year, Month, and Day parameters describe an un-representable DateTime.");
    const int32_t* table = DateIsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // The length depends on the year: 29 February 2023 is refused because 59 - 31 = 28.
    if (day < 1 || day > table[month] - table[month - 1])
        Raise<ArgumentOutOfRangeException>("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        Raise<ArgumentOutOfRangeException>("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    if (millisecond < 0 || millisecond > 999)
        Raise<ArgumentOutOfRangeException>("Valid values are between 0 and 999, inclusive.");
    const int64_t y = year - 1;
    // Days of the completed years with their leap days, then the months and days before this one.
    // For 2000-03-01: 1999 * 365 + 499 - 19 + 4 + 60 + 1 - 1 = 730179.
    const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
    const int64_t ticks = days * kTicksPerDay + (hour * 3600 + minute * 60 + second) * TimeSpan::kTicksPerSecond +
                          millisecond * TimeSpan::kTicksPerMillisecond;
    return FromTicks(ticks, kind);
}

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > kMaxTicks)
        Raise<ArgumentOutOfRangeException>("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    // The range check above keeps the ticks under 2^62, which leaves the top two bits free for the
    // kind.
    return {static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)};
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        Raise<ArgumentOutOfRangeException>("Year must be between 1 and 9999.");
    return DateIsLeapYear(year);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        Raise<ArgumentOutOfRangeException>("Month must be between one and twelve.");
    // IsLeapYear also checks the year and raises when it is outside 1 to 9999.
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return table[month] - table[month - 1];
}

int32_t DateTime::Year() const
{
    int32_t year, month, day;
    // The division drops the time of day. Year, Month, Day and DayOfYear each repeat this whole
    // conversion, as no parts are stored.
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

int32_t DateTime::DayOfYear() const
{
    int32_t year, month, day;
    DateFromDayNumber(Ticks() / kTicksPerDay, year, month, day);
    // Days before the month plus the day: 1 March of a leap year is 60 + 1 = 61.
    return (DateIsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365)[month - 1] + day;
}

DateTime DateTime::Add(TimeSpan span) const
{
    const int64_t ticks = Ticks();
    // Compares the span with the room left on either side instead of forming the sum first, which
    // could overflow for a very large span.
    if (span._ticks > kMaxTicks - ticks || span._ticks < -ticks)
        DateRaiseUnrepresentable();
    // The mask carries over the two kind bits.
    return {static_cast<uint64_t>(ticks + span._ticks) | (dateData & 0xC000000000000000ull)};
}

DateTime DateTime::AddMilliseconds(double milliseconds) const
{
    if (std::isnan(milliseconds))
        DateRaiseUnrepresentable();
    const double rounded = milliseconds + (milliseconds >= 0 ? 0.5 : -0.5);
    // Refuses amounts longer than the whole calendar before the cast, which is undefined for
    // doubles outside the int64 range. Add then makes the exact check against this date.
    if (rounded >= static_cast<double>(kMaxTicks / TimeSpan::kTicksPerMillisecond) + 1 ||
        rounded <= -static_cast<double>(kMaxTicks / TimeSpan::kTicksPerMillisecond) - 1)
        DateRaiseUnrepresentable();
    return Add({static_cast<int64_t>(rounded) * TimeSpan::kTicksPerMillisecond});
}

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        Raise<ArgumentOutOfRangeException>("Months value must be between +/-120000.");
    int32_t year, month, day;
    DateFromDayNumber(Ticks() / kTicksPerDay, year, month, day);
    // Months counted from January of the current year, starting at 0. The limit on months above
    // keeps this sum far from overflow.
    const int32_t index = month - 1 + months;
    // Integer division cuts toward zero, so negative counts are shifted by 11 to round down.
    // January minus one month has index -1, a year shift of -1 and month -1 + 12 + 1 = 12,
    // December of the year before.
    const int32_t yearShift = index >= 0 ? index / 12 : (index - 11) / 12;
    year += yearShift;
    month = index - yearShift * 12 + 1;
    if (year < 1 || year > 9999)
        DateRaiseUnrepresentable();
    const int32_t* table = DateIsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // A day the target month lacks becomes its last day: 31 January plus one month is 28 or 29
    // February.
    day = std::min(day, table[month] - table[month - 1]);
    const int64_t y = year - 1;
    const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
    // Puts back the time of day and the kind of the original date.
    return {static_cast<uint64_t>(days * kTicksPerDay + Ticks() % kTicksPerDay) | (dateData & 0xC000000000000000ull)};
}

DateTime DateTime::ToUniversalTime() const
{
    if (Kind() == DateTimeKind::Utc)
        return *this;
    // The offset in effect at that local time: the offset of the instant it would be without one, checked
    // once more at the corrected instant so a time right after a change uses the new offset.
    const int64_t localSeconds = Ticks() / TimeSpan::kTicksPerSecond - kUnixEpochTicks / TimeSpan::kTicksPerSecond;
    // With a fixed offset of 3600 both lookups agree, and 10:00 local becomes 09:00 UTC.
    int64_t offset = DateLocalOffsetAt(localSeconds);
    offset = DateLocalOffsetAt(localSeconds - offset);
    // The offset is taken from the full ticks, so the fraction of a second is kept.
    const int64_t ticks = Ticks() - offset * TimeSpan::kTicksPerSecond;
    // Near the first and last day the offset can push the ticks past the calendar. They are
    // clamped, since FromTicks would raise.
    return FromTicks(std::clamp<int64_t>(ticks, 0, kMaxTicks), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (Kind() == DateTimeKind::Local)
        return *this;
    // Dividing before the epoch is subtracted keeps the dividend non-negative, so times before
    // 1970 with a fraction round down rather than toward 1970.
    const int64_t offset = DateLocalOffsetAt(Ticks() / TimeSpan::kTicksPerSecond - kUnixEpochTicks / TimeSpan::kTicksPerSecond);
    const int64_t ticks = Ticks() + offset * TimeSpan::kTicksPerSecond;
    return FromTicks(std::clamp<int64_t>(ticks, 0, kMaxTicks), DateTimeKind::Local);
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::Math, kCorlibAssembly, "System", "Math")
{
    using ravlex::Math;
    // Sealed and abstract together are how the common type system marks a static class.
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Abstract);
    // The casts pick one overload of the C++ name, as the address of an overloaded function is
    // ambiguous.
    b.Method("Round", static_cast<double (*)(double)>(&Math::Round));
    b.Method("Round", static_cast<double (*)(double, int32_t)>(&Math::Round));
    b.Method("Floor", &Math::Floor);
    b.Method("Ceiling", &Math::Ceiling);
    b.Method("Sqrt", &Math::Sqrt);
    b.Method("Pow", &Math::Pow);
    b.Method("Sin", &Math::Sin);
    b.Method("Cos", &Math::Cos);
    b.Method("Atan2", &Math::Atan2);
    b.Method("Log", static_cast<double (*)(double)>(&Math::Log));
    b.Method("Log", static_cast<double (*)(double, double)>(&Math::Log));
    b.Method("Log10", &Math::Log10);
    b.Method("Truncate", &Math::Truncate);
    b.Method("Tan", &Math::Tan);
    b.Method("Asin", &Math::Asin);
    b.Method("Acos", &Math::Acos);
    b.Method("Atan", &Math::Atan);
    // The double versions have C++ names of their own but share the script names Abs, Max and Min
    // with the int versions, told apart by parameter type.
    b.Method("Abs", &Math::AbsDouble);
    b.Method("Max", &Math::MaxDouble);
    b.Method("Min", &Math::MinDouble);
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
    // The three fields are the generator's complete state. Seed and Sample are not registered as
    // methods.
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
    b.Method("FromDays", &TimeSpan::FromDays);
    b.Method("FromHours", &TimeSpan::FromHours);
    b.Method("FromMinutes", &TimeSpan::FromMinutes);
    b.Method("FromMilliseconds", &TimeSpan::FromMilliseconds);
    b.Method("FromTicks", &TimeSpan::FromTicks);
    // The get_ prefix is the naming convention for property getters, so scripts see these as
    // properties.
    b.Method("get_Ticks", &TimeSpan::Ticks);
    b.Method("get_TotalDays", &TimeSpan::TotalDays);
    b.Method("get_TotalHours", &TimeSpan::TotalHours);
    b.Method("get_TotalMinutes", &TimeSpan::TotalMinutes);
    b.Method("get_TotalSeconds", &TimeSpan::TotalSeconds);
    b.Method("get_TotalMilliseconds", &TimeSpan::TotalMilliseconds);
    b.Method("get_Days", &TimeSpan::Days);
    b.Method("get_Hours", &TimeSpan::Hours);
    b.Method("get_Minutes", &TimeSpan::Minutes);
    b.Method("get_Seconds", &TimeSpan::Seconds);
    b.Method("get_Milliseconds", &TimeSpan::Milliseconds);
    b.Method("Add", &TimeSpan::Add);
    b.Method("Subtract", &TimeSpan::Subtract);
    b.Method("Negate", &TimeSpan::Negate);
    b.Method("Duration", &TimeSpan::Duration);
    b.VirtualMethod("ToString", &TimeSpan::ToString);
}
namespace {

// ParseExact(s, format, provider) and TryParseExact(s, format, provider, styles, out result): the provider is
// the invariant culture whatever is passed; styles other than None are refused rather than ignored.
ravlex::DateTime DateTimeParseExactScript(const ravlex::String* text, const ravlex::String* format, ravlex::Object*)
{
    return ravlex::DateTimeParseExact(text, format);
}

bool DateTimeTryParseExactScript(const ravlex::String* text, const ravlex::String* format, ravlex::Object*, int32_t styles,
                                 ravlex::DateTime& outValue)
{
    // Checked before the text is read, so other styles raise even when the text would not parse,
    // instead of returning false.
    if (styles != 0)
        ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
    return ravlex::DateTimeTryParseExact(text, format, outValue);
}

} // namespace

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
    b.Method("get_Today", &DateTime::Today);
    b.Method("get_Kind", &DateTime::Kind);
    b.Method("get_DayOfYear", &DateTime::DayOfYear);
    b.Method("get_DayOfWeek", &DateTime::GetDayOfWeek);
    b.Method("get_Hour", &DateTime::Hour);
    b.Method("get_Minute", &DateTime::Minute);
    b.Method("get_Second", &DateTime::Second);
    b.Method("get_Millisecond", &DateTime::Millisecond);
    b.Method("get_Date", &DateTime::Date);
    b.Method("get_TimeOfDay", &DateTime::TimeOfDay);
    b.Method("IsLeapYear", &DateTime::IsLeapYear);
    b.Method("DaysInMonth", &DateTime::DaysInMonth);
    b.Method("Add", &DateTime::Add);
    b.Method("AddTicks", &DateTime::AddTicks);
    b.Method("AddMilliseconds", &DateTime::AddMilliseconds);
    b.Method("AddSeconds", &DateTime::AddSeconds);
    b.Method("AddMinutes", &DateTime::AddMinutes);
    b.Method("AddHours", &DateTime::AddHours);
    b.Method("AddDays", &DateTime::AddDays);
    b.Method("AddMonths", &DateTime::AddMonths);
    b.Method("AddYears", &DateTime::AddYears);
    // Subtracting a date gives a span and subtracting a span gives a date; the casts name the
    // wanted signature.
    b.Method("Subtract", static_cast<ravlex::TimeSpan (DateTime::*)(DateTime) const>(&DateTime::Subtract));
    b.Method("Subtract", static_cast<DateTime (DateTime::*)(ravlex::TimeSpan) const>(&DateTime::Subtract));
    b.Method("ToUniversalTime", &DateTime::ToUniversalTime);
    b.Method("ToLocalTime", &DateTime::ToLocalTime);
    b.Method("CompareTo", &DateTime::CompareTo);
    b.VirtualMethod("ToString", &DateTime::ToString);
    b.Method("Parse", &ravlex::DateTimeParse);
    b.Method("TryParse", &ravlex::DateTimeTryParse);
    // Parse and TryParse bind the formatting functions directly, while these two go through
    // wrappers because the script signatures carry a provider and styles.
    b.Method("ParseExact", &DateTimeParseExactScript);
    b.Method("TryParseExact", &DateTimeTryParseExactScript);
}
RAVLEX_DEFINE_CLASS(ravlex::DateTimeKind, kCorlibAssembly, "System", "DateTimeKind")
{
    // The numbers behind these names are also the values stored in the top two bits of dateData,
    // so changing them would change how existing dates are read.
    b.Value("Unspecified", ravlex::DateTimeKind::Unspecified);
    b.Value("Utc", ravlex::DateTimeKind::Utc);
    b.Value("Local", ravlex::DateTimeKind::Local);
}
RAVLEX_DEFINE_CLASS(ravlex::DayOfWeek, kCorlibAssembly, "System", "DayOfWeek")
{
    using ravlex::DayOfWeek;
    // The numbering from Sunday as 0 is what GetDayOfWeek relies on: day number 0, 0001-01-01,
    // gives (0 + 1) % 7 = 1, a Monday.
    b.Value("Sunday", DayOfWeek::Sunday);
    b.Value("Monday", DayOfWeek::Monday);
    b.Value("Tuesday", DayOfWeek::Tuesday);
    b.Value("Wednesday", DayOfWeek::Wednesday);
    b.Value("Thursday", DayOfWeek::Thursday);
    b.Value("Friday", DayOfWeek::Friday);
    b.Value("Saturday", DayOfWeek::Saturday);
}
