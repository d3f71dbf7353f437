// PelkDates: the SDK's date texts: the UTC ISO form with six fraction digits, the server's form, the device's local
// ISO form, the device's offset from UTC, and the Pacific calendar day. Dates are seconds since 1970 UTC.
#pragma once

#include <optional>
#include <string>

namespace pelk::PelkUtils
{
// "yyyy-MM-dd'T'HH:mm:ss.SSSSSSZ" in UTC, e.g. "2025-01-15T07:59:59.250000+0000".
std::string utcFormattedISODateFrom(double unixSeconds);
// The host's present date in that form (on virtual time the virtual date).
std::string utcFormattedISODate();
std::optional<double> dateFromFormattedISO(const std::string& text);
// "yyyy/MM/dd HH:mm:ss Z", the server's form: written in UTC, read with any offset.
std::optional<double> dateFromFormattedServerUTCTime(const std::string& text);
std::string serverUTCFormattedDateFrom(double unixSeconds);
// "yyyy-MM-dd'T'HH:mm:ssZZZ" in the device's time zone.
std::string iso8601String(double unixSeconds);
// The device's offset from UTC in hours (5.5 for 5 h 30 min east).
double utcTimezoneOffset();
// The present date moved by the device's offset, so its UTC fields read as the local wall-clock time.
double localDate();
// Both dates on the same calendar day in the Pacific zone, with its daylight-saving rules.
bool sameDayPST(double firstUnixSeconds, double secondUnixSeconds);
}
