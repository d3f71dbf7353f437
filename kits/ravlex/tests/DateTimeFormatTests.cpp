// Tests of DateTime texts, parsing and local time, TimeSpan texts, Stopwatch and Guid.
#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/Guid.h"
#include "kits/ravlex/Stopwatch.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

// Converting to std::string makes the checks compare contents rather than string object addresses,
// and lets a failing check print both texts.
std::string Utf8(const String* string)
{
    return StringToUtf8(string);
}

// Runs the test in a fixed zone (one hour east of UTC, summer time +2 from the last Sunday of March)
// and restores the process zone afterwards.
class FixedTimeZone {
public:
    // The old value is saved before it is overwritten. A test should create this object before its
    // first conversion or call to Today, so that inputs and expected values use the same zone.
    FixedTimeZone()
    {
        const char* zone = std::getenv("TZ");
        // The text is copied because the pointer from getenv may no longer be valid once setenv
        // replaces the variable.
        saved = zone ? zone : "";
        // Remembers whether the variable existed at all, since an unset TZ and an empty one are
        // different states and the destructor must restore the right one.
        hadZone = zone != nullptr;
        // POSIX offsets count westward, so CET-1 means one hour ahead of UTC. Summer time starts
        // on the last Sunday of March at the default 02:00 and ends on the last Sunday of October
        // at 03:00.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // The C library keeps its own copy of the zone rules, so a changed TZ is applied
        // explicitly here and again after the restore.
        tzset();
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so the
    // zone does not leak into later tests.
    ~FixedTimeZone()
    {
        if (hadZone)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved;
    bool hadZone = false;
};

// Current reading of the fake clock, in ticks of 100 ns, so 10000 make a millisecond. It is a
// global because the clock is installed as a plain function pointer, which can carry no state.
int64_t g_FakeTimestamp = 0;
int64_t FakeTimestamp()
{
    return g_FakeTimestamp;
}

} // namespace

TEST(DateTimeFormat, StandardAndCustomFormats)
{
    // 42 ms are 420000 ticks, and the extra 1234 give 421234, so the seven fraction digits read
    // 0421234. Each digit differs enough to show where a shorter format cuts. The date is a leap
    // day and the hour is past noon, which also exercises the 12-hour forms.
    const DateTime date = DateTime::FromParts(2016, 2, 29, 21, 7, 5, 42, DateTimeKind::Utc).AddTicks(1234);
    struct FormatCase {
        const char* format;
        const char* expected;
    };
    // A single letter picks a standard format, while longer texts are custom patterns; "%d" forces
    // the custom reading, so it gives the day 29 where "d" gives the whole short date. Fractions
    // are cut, not rounded: .0421234 becomes 042 with fff and 04 with FF. K writes Z because the
    // date is UTC.
    const FormatCase cases[] = {
        {"", "02/29/2016 21:07:05"},
        {"d", "02/29/2016"},
        {"D", "Monday, 29 February 2016"},
        {"f", "Monday, 29 February 2016 21:07"},
        {"g", "02/29/2016 21:07"},
        {"M", "February 29"},
        {"Y", "2016 February"},
        {"t", "21:07"},
        {"T", "21:07:05"},
        {"s", "2016-02-29T21:07:05"},
        {"u", "2016-02-29 21:07:05Z"},
        {"o", "2016-02-29T21:07:05.0421234Z"},
        {"R", "Mon, 29 Feb 2016 21:07:05 GMT"},
        {"yyyy-MM-dd HH:mm:ss.fff", "2016-02-29 21:07:05.042"},
        {"d/M/yy h:m:s tt", "29/2/16 9:7:5 PM"},
        {"ddd MMM", "Mon Feb"},
        {"HH'h'mm \"at\" \\y", "21h07 at y"},
        {"%d", "29"},
        {"ss.FFFFFFF", "05.0421234"},
        {"HH:mm:ss.FF", "21:07:05.04"},
        {"yyyyy K", "02016 Z"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Utf8(DateTimeToString(date, StringNew(c.format))), c.expected);
    }
    // With F digits a zero fraction vanishes together with the point before it, so the result is
    // "01" and not "01." or "01.000".
    EXPECT_EQ(Utf8(DateTimeToString(DateTime::FromParts(2016, 1, 1, 0, 0, 1), StringNew("ss.FFF"))), "01");
    // Noon is hour 12 on the 12-hour clock, not 00, and already counts as PM.
    EXPECT_EQ(Utf8(DateTimeToString(DateTime::FromParts(2016, 1, 1, 12, 0, 0), StringNew("hh tt"))), "12 PM");
    EXPECT_EQ(Utf8(date.ToString()), "02/29/2016 21:07:05");
    // These are an unknown standard letter, an unclosed quote, eight fraction digits where seven
    // is the finest a tick can show, and an escape and a percent sign with nothing after them.
    for (const char* bad : {"Q", "'open", "ffffffff", "\\", "%"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RaisedBy([&] { DateTimeToString(date, StringNew(bad)); }), "FormatException: Input string was not in a correct format.");
    }
}

TEST(DateTimeFormat, ParsingAcceptsTheInvariantFormsAndReportsFailure)
{
    // Texts with Z or an offset come back as local time, so their expected values hold only in a
    // known zone.
    FixedTimeZone zone;
    struct ParseCase {
        const char* text;
        const char* expected; // "o" form, or null when the text is refused
    };
    // A text without a zone keeps its clock time and prints no offset. One with a zone is moved to
    // local time: 12:00 at +05:30 is 06:30 UTC, which in July is 08:30 at +02:00. Refused texts
    // include a 29 February outside a leap year, hour 25, hour 13 with PM and trailing characters.
    const ParseCase cases[] = {
        {"2016-02-29", "2016-02-29T00:00:00.0000000"},
        {" 2016-2-9T08:30 ", "2016-02-09T08:30:00.0000000"},
        {"2016-02-29 21:07:05.25", "2016-02-29T21:07:05.2500000"},
        {"02/29/2016 21:07:05", "2016-02-29T21:07:05.0000000"},
        {"2/29/2016 9:07 PM", "2016-02-29T21:07:00.0000000"},
        {"2016-01-15T12:00:00Z", "2016-01-15T13:00:00.0000000+01:00"},
        {"2016-07-15T12:00:00+05:30", "2016-07-15T08:30:00.0000000+02:00"},
        {"2015-02-29", nullptr},
        {"2016-13-01", nullptr},
        {"29.02.2016", nullptr},
        {"2016-02-29 25:00", nullptr},
        {"13:00 PM", nullptr},
        {"2016-02-29x", nullptr},
        {"", nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a nonzero date, so the zero ticks checked after a refusal prove that the
        // failed call overwrote the output.
        DateTime parsed = DateTime::FromParts(2000, 1, 1);
        EXPECT_EQ(DateTimeTryParse(StringNew(c.text), parsed), c.expected != nullptr);
        if (c.expected)
            EXPECT_EQ(Utf8(DateTimeToString(parsed, StringNew("o"))), c.expected);
        else
            EXPECT_EQ(parsed.Ticks(), 0);
    }
    // A time without a date is placed on today's date, 10 hours and 15 minutes after local
    // midnight.
    EXPECT_EQ(DateTimeParse(StringNew("10:15")).Ticks(), DateTime::Today().Ticks() + 10 * TimeSpan::kTicksPerHour + 15 * TimeSpan::kTicksPerMinute);
    EXPECT_EQ(RaisedBy([] { DateTimeParse(StringNew("soon")); }), "FormatException: String was not recognized as a valid DateTime.");
}

TEST(DateTimeFormat, ParseExactReadsStrictlyByTheFormat)
{
    FixedTimeZone zone;
    // This and the next value are computed at run time, because formats that lack a year or a date
    // are filled in from the current day.
    const int32_t thisYear = DateTime::Today().Year();
    const std::string today = Utf8(DateTimeToString(DateTime::Today(), StringNew("yyyy-MM-dd")));
    struct ExactCase {
        const char* text;
        const char* format;
        std::string expected; // "o" form, or empty when the text is refused
    };
    // Several rows come in pairs that differ in one detail. With fff exactly three digits must
    // follow, so .12 is refused, while FFF takes up to three and accepts it. A zone in the text
    // again shifts the result to local time: 21:07:05Z in February becomes 22:07:05+01:00.
    const ExactCase cases[] = {
        {"2016-02-29 21:07:05", "yyyy-MM-dd HH:mm:ss", "2016-02-29T21:07:05.0000000"},
        {"29/02/2016", "dd/MM/yyyy", "2016-02-29T00:00:00.0000000"},
        {"9/2/2016", "d/M/yyyy", "2016-02-09T00:00:00.0000000"},
        {"09/2/2016", "d/M/yyyy", "2016-02-09T00:00:00.0000000"}, // "d" takes one or two digits
        {"9/02/2016", "dd/MM/yyyy", ""},                           // "dd" needs two
        {"20160229213005", "yyyyMMddHHmmss", "2016-02-29T21:30:05.0000000"},
        {"Monday, 29 February 2016", "dddd, dd MMMM yyyy", "2016-02-29T00:00:00.0000000"},
        {"mon 29 FEB 2016", "ddd dd MMM yyyy", "2016-02-29T00:00:00.0000000"},  // names ignore case
        {"Tuesday, 29 February 2016", "dddd, dd MMMM yyyy", ""},   // the wrong day of the week
        {"02/29/16 9:05 PM", "MM/dd/yy h:mm tt", "2016-02-29T21:05:00.0000000"},
        {"12:30 AM", "hh:mm tt", today + "T00:30:00.0000000"},    // no date: today
        {"13:30 PM", "hh:mm tt", ""},
        {"01/01/30", "MM/dd/yy", "1930-01-01T00:00:00.0000000"},   // two-digit years run to 2029
        {"01/01/29", "MM/dd/yy", "2029-01-01T00:00:00.0000000"},
        {"03-15", "MM-dd", std::to_string(thisYear) + "-03-15T00:00:00.0000000"}, // no year: this year
        {"2016", "yyyy", "2016-01-01T00:00:00.0000000"},
        {"21:07:05.123", "HH:mm:ss.fff", today + "T21:07:05.1230000"},
        {"21:07:05.12", "HH:mm:ss.fff", ""},
        {"21:07:05.12", "HH:mm:ss.FFF", today + "T21:07:05.1200000"},
        {"21:07:05", "HH:mm:ss.FFF", today + "T21:07:05.0000000"}, // the point may go with no digits
        {"21:07:05", "HH:mm:ss.fff", ""},
        {"2016-01-15T12:00:00Z", "yyyy-MM-dd'T'HH:mm:ssK", "2016-01-15T13:00:00.0000000+01:00"},
        {"2016-07-15 12:00 +05:30", "yyyy-MM-dd HH:mm zzz", "2016-07-15T08:30:00.0000000+02:00"},
        {"Day 5", "'Day' d", std::to_string(thisYear) + "-01-05T00:00:00.0000000"}, // a day alone: January
        {"2016-02-29", "d", ""},                                    // "d" is the standard short date
        {"02/29/2016", "d", "2016-02-29T00:00:00.0000000"},
        {"2016-02-29 21:07:05Z", "u", "2016-02-29T22:07:05.0000000+01:00"},
        {"Mon, 29 Feb 2016 21:07:05 GMT", "r", "2016-02-29T22:07:05.0000000+01:00"},
        {"2016-02-29T21:07:05", "s", "2016-02-29T21:07:05.0000000"},
        {"2016-02-29 ", "yyyy-MM-dd", ""},                          // nothing may follow
        {" 2016-02-29", "yyyy-MM-dd", ""},
        {"2015-02-29", "yyyy-MM-dd", ""},
        {"2016-02-29 24:00", "yyyy-MM-dd HH:mm", ""},
        {"2016-02-29 5%", "yyyy-MM-dd d'%'", ""},                   // the day read twice, differently
        {"2016-02-29 29%", "yyyy-MM-dd d'%'", "2016-02-29T00:00:00.0000000"},
    };
    for (const ExactCase& c : cases) {
        // The same text appears with different formats, so the trace names both to identify the
        // failing row.
        SCOPED_TRACE(std::string(c.text) + " by " + c.format);
        DateTime parsed = DateTime::FromParts(2000, 1, 1);
        const bool read = DateTimeTryParseExact(StringNew(c.text), StringNew(c.format), parsed);
        EXPECT_EQ(read, !c.expected.empty());
        if (read)
            EXPECT_EQ(Utf8(DateTimeToString(parsed, StringNew("o"))), c.expected);
        else
            EXPECT_EQ(parsed.Ticks(), 0);
    }
    // Here the format is valid and the text does not fit it, which gives a different message from
    // the calls below, where the format itself is at fault.
    EXPECT_EQ(RaisedBy([] { DateTimeParseExact(StringNew("2016"), StringNew("MM")); }),
              "FormatException: String was not recognized as a valid DateTime.");
    EXPECT_EQ(RaisedBy([] { DateTimeParseExact(StringNew("2016"), StringNew("")); }),
              "FormatException: Format specifier was invalid.");
    EXPECT_EQ(RaisedBy([] { DateTimeParseExact(StringNew("2016"), StringNew("Q")); }),
              "FormatException: Format specifier was invalid.");
    // An unclosed quote raises the general format message, unlike an unknown specifier.
    EXPECT_EQ(RaisedBy([] { DateTimeParseExact(StringNew("2016"), StringNew("yyyy'")); }),
              "FormatException: Input string was not in a correct format.");
    // Null arguments are reported by parameter name, s for the text and format for the pattern.
    EXPECT_EQ(RaisedBy([] { DateTimeParseExact(nullptr, StringNew("yyyy")); }),
              "ArgumentNullException: String reference not set to an instance of a String.\nParameter name: s");
    EXPECT_EQ(RaisedBy([] { DateTimeParseExact(StringNew("2016"), nullptr); }),
              "ArgumentNullException: String reference not set to an instance of a String.\nParameter name: format");
    DateTime value = DateTime::Today();
    EXPECT_FALSE(DateTimeTryParseExact(StringNew("2016"), StringNew("Q"), value)); // a failed try, not an error
    EXPECT_EQ(value.Ticks(), 0);
}

TEST(DateTimeFormat, LocalTimeFollowsTheZoneAndItsSummerTime)
{
    FixedTimeZone zone;
    // One date on each side of the summer time change: 12:00 UTC is 13:00 in January and 14:00 in
    // July, so a fixed offset could not pass both checks.
    const DateTime winter = DateTime::FromParts(2016, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc);
    const DateTime summer = DateTime::FromParts(2016, 7, 15, 12, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(winter.ToLocalTime().Hour(), 13);
    EXPECT_EQ(summer.ToLocalTime().Hour(), 14);
    EXPECT_EQ(summer.ToLocalTime().Kind(), DateTimeKind::Local);
    EXPECT_EQ(summer.ToLocalTime().ToUniversalTime().Ticks(), summer.Ticks());
    // Unspecified counts as local when converted to UTC.
    EXPECT_EQ(DateTime::FromParts(2016, 7, 15, 12, 0, 0).ToUniversalTime().Hour(), 10);
    // zzz writes the offset as hours and minutes with two digits each, z only the hours without
    // padding.
    EXPECT_EQ(Utf8(DateTimeToString(summer.ToLocalTime(), StringNew("zzz z"))), "+02:00 +2");
    // The two clock reads happen at slightly different moments, so the results are compared with
    // ten seconds of slack. A wrong zone offset would show up as an hour or more.
    const int64_t skew = DateTime::Now().Ticks() - DateTime::UtcNow().ToLocalTime().Ticks();
    EXPECT_LT(skew < 0 ? -skew : skew, 10 * TimeSpan::kTicksPerSecond);
}

TEST(DateTimeFormat, ArithmeticAndCalendar)
{
    // The 31st is chosen because many months lack it, which forces month arithmetic to clamp the
    // day.
    const DateTime date = DateTime::FromParts(2016, 1, 31, 10, 0, 0);
    // February 2016 ends on the 29th, so the day is cut from 31 to 29 instead of running over into
    // March.
    EXPECT_EQ(Utf8(DateTimeToString(date.AddMonths(1), StringNew("s"))), "2016-02-29T10:00:00");
    // Thirteen months back crosses two year boundaries, from January 2016 to December 2014, where
    // day 31 exists and is kept.
    EXPECT_EQ(Utf8(DateTimeToString(date.AddMonths(-13), StringNew("s"))), "2014-12-31T10:00:00");
    // One year on is 2017-01-31 10:00, and half a day less is 22:00 on the 30th.
    EXPECT_EQ(Utf8(DateTimeToString(date.AddYears(1).AddDays(-0.5), StringNew("s"))), "2017-01-30T22:00:00");
    // The argument is rounded to whole milliseconds, so 1.5 adds 2 and no half millisecond
    // remains.
    EXPECT_EQ(Utf8(DateTimeToString(date.AddMilliseconds(1.5), StringNew("fff"))), "002");
    EXPECT_EQ(date.GetDayOfWeek(), DayOfWeek::Sunday);
    EXPECT_EQ(date.DayOfYear(), 31);
    EXPECT_EQ(DateTime::FromParts(2016, 12, 31).DayOfYear(), 366);
    // A century year is a leap year only when 400 divides it, so 1900 has 28 days in February and
    // 2000 has 29.
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(date.Date().Ticks() + 10 * TimeSpan::kTicksPerHour, date.Ticks());
    // Seconds since 1970-01-01 00:00:00 UTC.
    EXPECT_EQ(DateTime::FromParts(2016, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc).Subtract(DateTime::FromTicks(DateTime::kUnixEpochTicks)).TotalSeconds(),
              1451606400.0);
    // The next day would fall in year 10000, beyond the representable range, so the addition
    // raises instead of wrapping.
    EXPECT_EQ(RaisedBy([] { DateTime::FromParts(9999, 12, 31).AddDays(1); }),
              "ArgumentOutOfRangeException: The added or subtracted value results in an un-representable DateTime.");

    struct SpanCase {
        TimeSpan span;
        const char* expected;
    };
    // Days appear only when there are any, followed by a point, and a fraction is written with all
    // seven digits or left out. A negative span has one sign in front of the whole text: -90
    // minutes is -01:30:00.
    const SpanCase spans[] = {
        {TimeSpan::FromParts(0, 1, 2, 3), "01:02:03"},
        {TimeSpan::FromParts(2, 0, 0, 0, 500), "2.00:00:00.5000000"},
        {TimeSpan::FromTicks(-15), "-00:00:00.0000015"},
        {TimeSpan::FromMinutes(-90), "-01:30:00"},
    };
    for (const SpanCase& c : spans)
        EXPECT_EQ(Utf8(c.span.ToString()), c.expected);
    EXPECT_EQ(TimeSpan::FromHours(1.5).Add(TimeSpan::FromMinutes(30)).TotalHours(), 2.0);
    EXPECT_EQ(TimeSpan::FromSeconds(-3).Duration().Seconds(), 3);
    EXPECT_EQ(RaisedBy([] { TimeSpan::FromDays(1e20); }), "OverflowException: TimeSpan overflowed because the duration is too long.");
    // The sum exceeds the 64-bit tick count by one, the smallest overflow there can be.
    EXPECT_EQ(RaisedBy([] { TimeSpan::FromTicks(INT64_MAX).Add(TimeSpan::FromTicks(1)); }),
              "OverflowException: TimeSpan overflowed because the duration is too long.");
}

TEST(Stopwatch, CountsOnlyWhileRunning)
{
    // Installed before the watch starts, so that its start and every later reading come from the
    // same clock.
    SetStopwatchClock(&FakeTimestamp);
    g_FakeTimestamp = 1000;
    Stopwatch* watch = Stopwatch::StartNew();
    g_FakeTimestamp = 1000 + 25 * 10000; // 25 ms later
    EXPECT_TRUE(watch->IsRunning());
    EXPECT_EQ(watch->ElapsedMilliseconds(), 25);
    watch->Stop();
    g_FakeTimestamp += 1000 * 10000; // a second while stopped does not count
    EXPECT_EQ(watch->Elapsed().TotalMilliseconds(), 25.0);
    // Start after Stop resumes and keeps the 25 ms already counted, so 5 ms more give 30 ms, or
    // 300000 ticks.
    watch->Start();
    g_FakeTimestamp += 5 * 10000;
    EXPECT_EQ(watch->ElapsedTicks(), 30 * 10000);
    // Restart drops the counted time but leaves the watch running, whereas Reset below also stops
    // it.
    watch->Restart();
    EXPECT_EQ(watch->ElapsedTicks(), 0);
    watch->Reset();
    EXPECT_FALSE(watch->IsRunning());
    // Takes the fake clock out again, so the timestamps below and in later tests do not come from
    // it.
    SetStopwatchClock(nullptr);
    const int64_t before = Stopwatch::GetTimestamp();
    // Two quick reads may return the same value, so the check allows equality and only rules out
    // going backwards.
    EXPECT_GE(Stopwatch::GetTimestamp(), before);
}

TEST(Guid, TextFormsBytesAndVersion4)
{
    // Braces and capital digits are accepted on input, while the texts below are written in lower
    // case.
    const Guid guid = GuidParse(StringNew("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    EXPECT_EQ(Utf8(guid.ToString()), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Utf8(guid.ToString(StringNew("N"))), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(Utf8(guid.ToString(StringNew("B"))), "{00112233-4455-6677-8899-aabbccddeeff}");
    EXPECT_EQ(Utf8(guid.ToString(StringNew("p"))), "(00112233-4455-6677-8899-aabbccddeeff)");
    const ArrayOf<uint8_t>* bytes = guid.ToByteArray();
    // The first three groups are stored with their low byte first, so 00112233 becomes 33 22 11
    // 00. The last eight bytes keep the order of the text.
    const uint8_t expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    // Both strings are built from a pointer range, so the zero byte counts as content and does not
    // end the comparison.
    EXPECT_EQ(std::string(bytes->Elements(), bytes->Elements() + 16), std::string(expected, expected + 16));
    EXPECT_TRUE(Guid::FromBytes(bytes) == guid);
    // New values are random, so several are drawn to make a wrongly set bit unlikely to slip
    // through.
    for (int i = 0; i < 8; ++i) {
        const std::string text = Utf8(Guid::NewGuid().ToString());
        ASSERT_EQ(text.size(), 36u);
        // Index 14 is the first digit after the second hyphen and holds the version.
        EXPECT_EQ(text[14], '4');
        // Index 19 opens the fourth group. Its top two bits are fixed to binary 10, which leaves
        // only the digits 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        Guid again;
        EXPECT_TRUE(GuidTryParse(StringNew(text.c_str()), again));
    }
    EXPECT_FALSE(Guid::NewGuid() == Guid::NewGuid());
    Guid parsed;
    // One digit too few, 32 digits with a single stray hyphen, braces around digits without
    // hyphens, and a letter that is not hexadecimal.
    for (const char* bad : {"00112233-4455-6677-8899-AABBCCDDEEF", "0011223344556677889-AABBCCDDEEFF0", "{00112233445566778899AABBCCDDEEFF}", "g0112233445566778899aabbccddeeff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GuidTryParse(StringNew(bad), parsed));
    }
    EXPECT_EQ(RaisedBy([] { GuidParse(StringNew("x")); }), "FormatException: Unrecognized Guid format.");
    EXPECT_EQ(RaisedBy([&] { guid.ToString(StringNew("X")); }),
              "FormatException: Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
}
