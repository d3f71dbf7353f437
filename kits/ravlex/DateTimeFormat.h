// DateTimeFormat: DateTime to text under the standard and custom formats of the invariant culture, and
// text to DateTime.
#pragma once

#include "kits/ravlex/SystemMath.h"

namespace ravlex {

// Null or empty is "G" ("MM/dd/yyyy HH:mm:ss"). Standard formats: d D f F g G m M o O r R s t T u U y Y;
// any longer text is a custom pattern (d M y h H m s f F t z K, quotes, "\" and "%"). Raises
// FormatException for an unknown standard letter or a broken pattern.
String* DateTimeToString(DateTime value, const String* format);
// Accepts "yyyy-MM-dd", "MM/dd/yyyy" and a bare time, each optionally with a time of day ("HH:mm",
// "HH:mm:ss", fractions, "AM"/"PM") and, after an ISO date, a zone ("Z", "+hh:mm"); a text with a zone
// gives local time. A bare time takes today's date. Raises FormatException when nothing matches.
DateTime DateTimeParse(const String* text);
bool DateTimeTryParse(const String* text, DateTime& outValue);
// The text read strictly by one format (a standard letter or a custom pattern, the invariant culture's
// names and separators): every pattern part must match and nothing may follow. Parts the pattern lacks
// default as the class library's do (no date: today; a month or day without a year: this year; a year
// alone: January 1st); a zone ("z", "K", or "Z"/"GMT" of "u" and "r") gives local time. Raises
// ArgumentNullException, FormatException "Format specifier was invalid." for an empty or unknown format,
// and FormatException "String was not recognized as a valid DateTime." when the text does not match.
DateTime DateTimeParseExact(const String* text, const String* format);
// False (and the default value) for any failure, a broken format included.
bool DateTimeTryParseExact(const String* text, const String* format, DateTime& outValue);

} // namespace ravlex
