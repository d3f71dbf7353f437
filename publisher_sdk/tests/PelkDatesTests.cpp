// Tests of the SDK's date texts, the device's zone and the Pacific calendar day.
#include "publisher_sdk/PelkDates.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Host.h"
#include "kits/ios/HostDate.h"

#include <gtest/gtest.h>

#include <ctime>

namespace PelkUtils = pelk::PelkUtils;

namespace
{
// Seconds since 1970 of a UTC wall-clock time, by the C library's own reckoning.
double Utc(int year, int month, int day, int hour, int minute, int second)
{
    // timegm reads these fields as UTC whatever zone the machine is in. tm_year counts from 1900
    // and tm_mon from 0, so January 2025 becomes 125 and 0.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<double>(timegm(&fields));
}

class PelkDatesTest : public pelk_test::SdkTestFixture
{
protected:
    // Positive offsets lie east of UTC: 19800 seconds is +05:30. The whole host configuration is
    // read back and set again, so that its other settings survive the change.
    void SetZone(int32_t offsetSeconds)
    {
        ioskit::HostConfig config = ioskit::GetHostConfig();
        config.device.utcOffsetSeconds = offsetSeconds;
        ioskit::ConfigureHost(config);
    }
};

TEST_F(PelkDatesTest, UtcIsoFormWithSixFractionDigitsAndItsParse)
{
    // A quarter second is exact in binary, so the parsed date can be compared for equality without
    // a tolerance.
    const double date = Utc(2025, 1, 15, 7, 59, 59) + 0.25;
    EXPECT_EQ(PelkUtils::utcFormattedISODateFrom(date), "2025-01-15T07:59:59.250000+0000");
    EXPECT_EQ(PelkUtils::dateFromFormattedISO("2025-01-15T07:59:59.250000+0000"), date);
    // Doubles near this date are about 0.12 microseconds apart, so the added microsecond is stored
    // as roughly 0.95. The formatter has to round, as cutting off would print .000000.
    EXPECT_EQ(PelkUtils::utcFormattedISODateFrom(Utc(1999, 12, 31, 23, 0, 5) + 0.000001),
              "1999-12-31T23:00:05.000001+0000");
    // Another offset is read as such.
    EXPECT_EQ(PelkUtils::dateFromFormattedISO("2025-01-15T13:29:59.250000+0530"), date);
    // In turn: no fraction, a day that February lacks, a fraction of two digits, a space in place
    // of the T, and no text. The impossible day is refused, not carried over into March.
    const char* refused[] = {"2025-01-15T07:59:59+0000", "2025-02-30T00:00:00.000000+0000",
                             "2025-01-15T07:59:59.25+0000", "2025-01-15 07:59:59.250000+0000", ""};
    for (const char* text : refused)
        EXPECT_EQ(PelkUtils::dateFromFormattedISO(text), std::nullopt) << text;
    // The present date is the host's, on virtual time the virtual one.
    ioskit::SetVirtualStartDate(Utc(2024, 2, 29, 12, 0, 0) - ioskit::kUnixSecondsAtReferenceDate);
    EXPECT_EQ(PelkUtils::utcFormattedISODate(), "2024-02-29T12:00:00.000000+0000");
    ioskit::ResetVirtualStartDate();
}

TEST_F(PelkDatesTest, ServerFormBothWays)
{
    const double date = Utc(2025, 7, 4, 18, 5, 9);
    EXPECT_EQ(PelkUtils::serverUTCFormattedDateFrom(date), "2025/07/04 18:05:09 +0000");
    EXPECT_EQ(PelkUtils::dateFromFormattedServerUTCTime("2025/07/04 18:05:09 +0000"), date);
    // 11:05:09 at seven hours behind UTC is 18:05:09 UTC, the same instant as above.
    EXPECT_EQ(PelkUtils::dateFromFormattedServerUTCTime("2025/07/04 11:05:09 -0700"), date);
    EXPECT_EQ(PelkUtils::dateFromFormattedServerUTCTime("2025-07-04 18:05:09 +0000"), std::nullopt);
    // A text without an offset is refused, not taken to be UTC.
    EXPECT_EQ(PelkUtils::dateFromFormattedServerUTCTime("2025/07/04 18:05:09"), std::nullopt);
}

TEST_F(PelkDatesTest, LocalIsoFormAndOffsetInTheDevicesZone)
{
    const double date = Utc(2025, 1, 15, 20, 45, 0);
    EXPECT_EQ(PelkUtils::utcTimezoneOffset(), 0.0);
    EXPECT_EQ(PelkUtils::iso8601String(date), "2025-01-15T20:45:00+0000");
    SetZone(5 * 3600 + 30 * 60);
    EXPECT_EQ(PelkUtils::utcTimezoneOffset(), 5.5);
    // 20:45 plus 5:30 passes midnight, so the day changes as well as the hour.
    EXPECT_EQ(PelkUtils::iso8601String(date), "2025-01-16T02:15:00+0530");
    // The minutes of a negative offset take its sign too: -34200 seconds must print as -0930, not
    // as -1030 with 30 minutes added back.
    SetZone(-(9 * 3600 + 30 * 60));
    EXPECT_EQ(PelkUtils::utcTimezoneOffset(), -9.5);
    EXPECT_EQ(PelkUtils::iso8601String(date), "2025-01-15T11:15:00-0930");
    ioskit::SetVirtualStartDate(date - ioskit::kUnixSecondsAtReferenceDate);
    // localDate is the present instant moved by the zone's offset, here 34200 seconds back, so it
    // must not be used as a true instant.
    EXPECT_EQ(PelkUtils::localDate(), date - 9.5 * 3600);
    ioskit::ResetVirtualStartDate();
}

TEST_F(PelkDatesTest, PacificDaysSplitAtEightUtcInWinterAndSevenInSummer)
{
    struct Case
    {
        const char* name;
        double first;
        double second;
        bool sameDay;
    };
    // A fixed offset of eight hours would pass the January rows and fail in July, where 06:59:59
    // and 07:00:00 UTC would both fall at 22:59:59 and 23:00:00 of one day. The spring change's
    // day lasts 23 hours and the autumn one 25, so adding 24 hours to a day's start does not find
    // its end.
    const Case cases[] = {
        {"January: 23:59:59 and midnight PST", Utc(2025, 1, 15, 7, 59, 59), Utc(2025, 1, 15, 8, 0, 0), false},
        {"January: the whole Pacific day", Utc(2025, 1, 15, 8, 0, 0), Utc(2025, 1, 16, 7, 59, 59), true},
        {"July: 23:59:59 and midnight PDT", Utc(2025, 7, 15, 6, 59, 59), Utc(2025, 7, 15, 7, 0, 0), false},
        {"July: the whole Pacific day", Utc(2025, 7, 15, 7, 0, 0), Utc(2025, 7, 16, 6, 59, 59), true},
        {"July at 07:30 UTC is not yet the next day", Utc(2025, 7, 15, 7, 30, 0), Utc(2025, 7, 16, 6, 30, 0), true},
        // 9 March 2025, the second Sunday: the day starts in standard time and ends in daylight time.
        {"the spring change's day starts at 08:00 UTC", Utc(2025, 3, 9, 7, 59, 59), Utc(2025, 3, 9, 8, 0, 0), false},
        {"and ends at 07:00 UTC", Utc(2025, 3, 9, 8, 0, 0), Utc(2025, 3, 10, 6, 59, 59), true},
        {"the next one starts then", Utc(2025, 3, 10, 6, 59, 59), Utc(2025, 3, 10, 7, 0, 0), false},
        // 2 November 2025, the first Sunday: it starts in daylight time and ends in standard time.
        {"the autumn change's day starts at 07:00 UTC", Utc(2025, 11, 2, 6, 59, 59), Utc(2025, 11, 2, 7, 0, 0), false},
        {"and ends at 08:00 UTC", Utc(2025, 11, 2, 7, 0, 0), Utc(2025, 11, 3, 7, 59, 59), true},
        {"the next one starts then", Utc(2025, 11, 3, 7, 59, 59), Utc(2025, 11, 3, 8, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PelkUtils::sameDayPST(c.first, c.second), c.sameDay);
        // The answer must not depend on which date comes first.
        EXPECT_EQ(PelkUtils::sameDayPST(c.second, c.first), c.sameDay);
    }
}
}
