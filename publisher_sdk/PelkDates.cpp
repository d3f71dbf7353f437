// PelkDates: date texts in UTC, the server's form, the device's zone and the Pacific zone.
#include "publisher_sdk/PelkDates.h"

#include "kits/ios/Host.h"
#include "kits/ios/HostDate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pelk::PelkUtils
{
namespace
{
struct Fields
{
    int64_t year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Days from 1970-01-01 of a proleptic Gregorian date, and back (the civil-date algorithms).
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // January and February count to the year before, so a year runs from March and the leap day
    // falls at its very end, where it shifts no other month.
    year -= month <= 2;
    // Division rounds toward zero, so negative years are shifted first to get the floor. An era is
    // 400 years, or 146097 days, after which the calendar repeats.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March as 0, and (153 * m + 2) / 5 is the number of days before month m:
    // for April, m is 1 and 155 / 5 gives March's 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 the year is 1969,
    // the era 4 and the day of the era 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, Fields& out)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // The three corrections take out the leap days gathered so far, so that dividing by 365 does
    // not run into the next year at the end of a leap year or an era.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    out.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // Indexes 0 to 9 are March to December; 10 and 11 are January and February, for which the next
    // line adds back the year that began in March.
    out.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    out.year = yearOfEra + era * 400 + (out.month <= 2);
}

Fields FieldsOf(int64_t wholeSeconds)
{
    Fields fields;
    // Rounds down for times before 1970 as well, which keeps the time of day from going negative:
    // -1 gives day -1 and second 86399, which is 1969-12-31 23:59:59.
    const int64_t days = wholeSeconds >= 0 ? wholeSeconds / 86400 : -((-wholeSeconds + 86399) / 86400);
    const int64_t inDay = wholeSeconds - days * 86400;
    CivilFromDays(days, fields);
    fields.hour = static_cast<int>(inDay / 3600);
    fields.minute = static_cast<int>(inDay / 60 % 60);
    fields.second = static_cast<int>(inDay % 60);
    return fields;
}

std::string OffsetText(int32_t offsetSeconds)
{
    const int32_t magnitude = std::abs(offsetSeconds) / 60;
    char text[16];
    // The sign is written apart from the hours, since -1800 has zero hours and would lose it.
    // -12600 gives 210 minutes and so "-0330"; seconds left over are dropped.
    std::snprintf(text, sizeof text, "%c%02d%02d", offsetSeconds < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

std::string DateText(int64_t wholeSeconds, char dateSeparator, char timeSeparator)
{
    const Fields f = FieldsOf(wholeSeconds);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld%c%02d%c%02d%c%02d:%02d:%02d", static_cast<long long>(f.year),
                  dateSeparator, f.month, dateSeparator, f.day, timeSeparator, f.hour, f.minute, f.second);
    return text;
}

bool ValidFields(const Fields& f)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes the table. Negative hours, minutes and seconds need no
    // test, as ReadDigits accepts no sign. A leap second, 60, is refused.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > kDays[f.month - 1] || f.hour > 23 || f.minute > 59 ||
        f.second > 59)
        return false;
    // The table allows 29 days in February, so the leap rule decides here: 2000 has the day, 2100
    // does not.
    const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
    return !(f.month == 2 && f.day == 29 && !leap);
}

// Reads digits at the position into a number; false unless exactly count digits stand there.
bool ReadDigits(const std::string& text, size_t& position, size_t count, int64_t& outNumber)
{
    if (position + count > text.size())
        return false;
    outNumber = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const char c = text[position + i];
        if (c < '0' || c > '9')
            return false;
        outNumber = outNumber * 10 + (c - '0');
    }
    // The position moves only when all digits were read; after a failure outNumber may hold part
    // of a number and must not be used.
    position += count;
    return true;
}

bool Expect(const std::string& text, size_t& position, char c)
{
    if (position >= text.size() || text[position] != c)
        return false;
    ++position;
    return true;
}

// "+HHMM" or "-HHMM" at the position, in seconds east of UTC.
bool ReadOffset(const std::string& text, size_t& position, int64_t& outSeconds)
{
    if (position >= text.size() || (text[position] != '+' && text[position] != '-'))
        return false;
    const bool west = text[position++] == '-';
    int64_t hours = 0;
    int64_t minutes = 0;
    if (!ReadDigits(text, position, 2, hours) || !ReadDigits(text, position, 2, minutes) || hours > 23 || minutes > 59)
        return false;
    // Minutes take the sign of the hours: "-0330" gives -(10800 + 1800) = -12600.
    outSeconds = (west ? -1 : 1) * (hours * 3600 + minutes * 60);
    return true;
}

// Year, month, day, a separator, hours, minutes and seconds; the date's separator is given.
bool ReadDateTime(const std::string& text, size_t& position, char dateSeparator, char timeSeparator, Fields& out)
{
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, position, 4, year) || !Expect(text, position, dateSeparator) ||
        !ReadDigits(text, position, 2, month) || !Expect(text, position, dateSeparator) ||
        !ReadDigits(text, position, 2, day) || !Expect(text, position, timeSeparator) ||
        !ReadDigits(text, position, 2, hour) || !Expect(text, position, ':') ||
        !ReadDigits(text, position, 2, minute) || !Expect(text, position, ':') ||
        !ReadDigits(text, position, 2, second))
        return false;
    out = Fields{year, static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                 static_cast<int>(minute), static_cast<int>(second)};
    // The form may be right and the date still impossible, such as 30 February, which is refused
    // rather than carried into March.
    return ValidFields(out);
}

double SecondsOf(const Fields& f)
{
    return static_cast<double>(DaysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 +
                               f.second);
}

double HostUnixNow()
{
    return ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate;
}

// The day of the month of the n-th Sunday (from 1) of a month.
int NthSunday(int64_t year, int month, int n)
{
    const int64_t first = DaysFromCivil(year, month, 1);
    // 1970-01-01 was a Thursday: weekday 0 is Sunday.
    const int weekday = static_cast<int>(((first % 7) + 7 + 4) % 7);
    // March 2027 starts on a Monday, weekday 1: the first Sunday is 1 + 6 = 7 and the second is
    // 14. A month that starts on a Sunday gives 1.
    return 1 + (7 - weekday) % 7 + 7 * (n - 1);
}

// The Pacific zone's offset at a UTC instant: daylight time (-7 h) from the second Sunday of March at 2:00
// standard time to the first Sunday of November at 2:00 daylight time, standard time (-8 h) otherwise.
int32_t PacificOffsetSeconds(int64_t unixSeconds)
{
    // The local year is read in standard time, which is the one in force around New Year.
    const int64_t year = FieldsOf(unixSeconds - 8 * 3600).year;
    // Both limits are UTC instants: 2:00 standard time is 10:00 UTC and 2:00 daylight time is 9:00
    // UTC. The range includes its start and excludes its end.
    const int64_t daylightStarts = DaysFromCivil(year, 3, NthSunday(year, 3, 2)) * 86400 + 2 * 3600 + 8 * 3600;
    const int64_t daylightEnds = DaysFromCivil(year, 11, NthSunday(year, 11, 1)) * 86400 + 2 * 3600 + 7 * 3600;
    return unixSeconds >= daylightStarts && unixSeconds < daylightEnds ? -7 * 3600 : -8 * 3600;
}
}

std::string utcFormattedISODateFrom(double unixSeconds)
{
    const double whole = std::floor(unixSeconds);
    // Rounding can reach 1000000, which would need a seventh digit; it is held at 999999 instead
    // of carrying into the seconds. As the whole part is floored, -0.25 gives second -1 and 750000
    // micros.
    const int64_t micros = std::min<int64_t>(999999, std::llround((unixSeconds - whole) * 1e6));
    char fraction[24];
    std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(micros));
    return DateText(static_cast<int64_t>(whole), '-', 'T') + fraction + "+0000";
}

std::string utcFormattedISODate()
{
    return utcFormattedISODateFrom(HostUnixNow());
}

std::optional<double> dateFromFormattedISO(const std::string& text)
{
    size_t position = 0;
    Fields fields;
    int64_t micros = 0;
    int64_t offset = 0;
    // Exactly six fraction digits and a numeric offset are required, and the last test refuses any
    // text that follows.
    if (!ReadDateTime(text, position, '-', 'T', fields) || !Expect(text, position, '.') ||
        !ReadDigits(text, position, 6, micros) || !ReadOffset(text, position, offset) || position != text.size())
        return std::nullopt;
    // The fields are local to the offset, so it is subtracted to reach UTC: 03:04:05 at +0100 is
    // 02:04:05 UTC.
    return SecondsOf(fields) - static_cast<double>(offset) + static_cast<double>(micros) / 1e6;
}

std::optional<double> dateFromFormattedServerUTCTime(const std::string& text)
{
    size_t position = 0;
    Fields fields;
    int64_t offset = 0;
    // Reads the form serverUTCFormattedDateFrom writes, such as "2027/01/02 03:04:05 +0000", with
    // no fraction; other offsets are accepted too.
    if (!ReadDateTime(text, position, '/', ' ', fields) || !Expect(text, position, ' ') ||
        !ReadOffset(text, position, offset) || position != text.size())
        return std::nullopt;
    return SecondsOf(fields) - static_cast<double>(offset);
}

std::string serverUTCFormattedDateFrom(double unixSeconds)
{
    return DateText(static_cast<int64_t>(std::floor(unixSeconds)), '/', ' ') + " +0000";
}

std::string iso8601String(double unixSeconds)
{
    const int32_t offset = ioskit::GetHostConfig().device.utcOffsetSeconds;
    // The instant is shifted by the device's offset and then formatted as if UTC, with the offset
    // named after it: 0 at 19800 seconds gives "1970-01-01T05:30:00+0530".
    return DateText(static_cast<int64_t>(std::floor(unixSeconds)) + offset, '-', 'T') + OffsetText(offset);
}

double utcTimezoneOffset()
{
    // Divided as a double to keep zones of part hours: 19800 gives 5.5.
    return ioskit::GetHostConfig().device.utcOffsetSeconds / 3600.0;
}

// The result is shifted, not a true Unix time: read as UTC it shows the local clock, so giving it
// to iso8601String would apply the offset twice.
double localDate()
{
    return HostUnixNow() + ioskit::GetHostConfig().device.utcOffsetSeconds;
}

bool sameDayPST(double firstUnixSeconds, double secondUnixSeconds)
{
    auto pacificDay = [](double unixSeconds) {
        const int64_t whole = static_cast<int64_t>(std::floor(unixSeconds));
        // Each instant gets its own offset, so two times on either side of a daylight change
        // compare correctly. 25200 and 28800 share a UTC day but fall on 31 December and 1 January
        // in Pacific time.
        const Fields f = FieldsOf(whole + PacificOffsetSeconds(whole));
        return DaysFromCivil(f.year, f.month, f.day);
    };
    return pacificDay(firstUnixSeconds) == pacificDay(secondUnixSeconds);
}
}
