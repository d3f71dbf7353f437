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

} // namespace ravlex
