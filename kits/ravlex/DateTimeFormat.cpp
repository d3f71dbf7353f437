// DateTimeFormat: standard and custom date patterns and the date parser.
#include "kits/ravlex/DateTimeFormat.h"

#include "kits/ravlex/Exception.h"

#include <cstdio>
#include <string>

namespace ravlex {

namespace {

// Turns DateTime values into text and text back into DateTime values, with English names
// throughout. Formatting expands a one-letter format into a custom pattern, then walks the pattern
// run by run. Free parsing reads a small fixed grammar of dates and times through a cursor. Exact
// parsing walks a pattern as formatting does, but collects the values in a parts record, which is
// then completed with defaults, checked and turned into ticks. In both parsers a text with a zone
// is brought to UTC and then converted to local time.
constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed from zero: formatting uses Month() - 1, and exact parsing adds 1 to the index it finds.
constexpr const char* kMonthNames[12] = {"January", "February", "March", "April", "May", "June",
                                         "July", "August", "September", "October", "November", "December"};

// Reports a broken pattern, from formatting as well as from exact parsing. Text that does not fit
// a sound pattern goes to DateParseBad instead.
[[noreturn]] void DateFormatBad()
{
    Raise<FormatException>("Input string was not in a correct format.");
}

[[noreturn]] void DateParseBad()
{
    Raise<FormatException>("String was not recognized as a valid DateTime.");
}

// The standard letter's custom pattern; null for no standard letter.
const char* DateStandardPattern(char letter)
{
    // Case matters for some letters and not for others: 'd' is the short date and 'D' the long
    // one, while 'm' and 'M' mean the same.
    switch (letter) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    // 'U' shares the pattern of 'F'; DateTimeToString converts the value to UTC before using it.
    case 'F': case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm': case 'M': return "MMMM dd";
    case 'o': case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    // GMT has to be quoted, because its M would otherwise print the month. The exact parser also
    // recognises this quoted literal as a UTC mark.
    case 'r': case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'y': case 'Y': return "yyyy MMMM";
    default: return nullptr;
    }
}

// Pads with zeros to at least the given width and does not shorten longer numbers: 5 with width 2
// gives "05", 2024 with width 3 gives "2024".
std::string DateNumber(int64_t value, int digits)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%0*lld", digits, static_cast<long long>(value));
    return buffer;
}

// "+hh:mm" style offsets of local time; `form` 1 "+h", 2 "+hh", 3 "+hh:mm".
std::string DateOffsetText(DateTime value, int form)
{
    const DateTime local = value.Kind() == DateTimeKind::Utc ? value.ToLocalTime() : value;
    // The ticks are relabelled as local so that ToUniversalTime applies the zone offset. The
    // difference is that offset: local 12:00 against UTC 10:30 is 90 minutes, giving "+1", "+01"
    // or "+01:30" by form.
    const DateTime asUtc = DateTime::FromTicks(local.Ticks(), DateTimeKind::Local).ToUniversalTime();
    const int64_t minutes = (local.Ticks() - asUtc.Ticks()) / TimeSpan::kTicksPerMinute;
    // The sign is split off so that division and remainder work on a positive number: -210 minutes
    // becomes "-03:30".
    const int64_t magnitude = minutes < 0 ? -minutes : minutes;
    std::string text = minutes < 0 ? "-" : "+";
    text += form == 1 ? std::to_string(magnitude / 60) : DateNumber(magnitude / 60, 2);
    if (form >= 3)
        text += ":" + DateNumber(magnitude % 60, 2);
    return text;
}

// Takes the pattern as runs of one repeated letter, whose length selects the style: "dd/MM" is a
// run of two, a run of one and a run of two. Quotes, '%' and backslash move the index themselves
// and skip the step at the bottom.
std::string DateFormatPattern(DateTime value, std::u16string_view pattern)
{
    std::string out;
    const int64_t fraction = value.Ticks() % TimeSpan::kTicksPerSecond;
    for (size_t i = 0; i < pattern.size();) {
        const char16_t letter = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == letter)
            ++run;
        const int count = static_cast<int>(run);
        switch (letter) {
        case u'd':
            // One or two letters give the number, three the short name and four or more the full
            // name: "Wed" against "Wednesday".
            if (count <= 2)
                out += DateNumber(value.Day(), count);
            else
                out += std::string(kDayNames[static_cast<int>(value.GetDayOfWeek())]).substr(0, count == 3 ? 3 : std::string::npos);
            break;
        case u'M':
            if (count <= 2)
                out += DateNumber(value.Month(), count);
            else
                out += std::string(kMonthNames[value.Month() - 1]).substr(0, count == 3 ? 3 : std::string::npos);
            break;
        case u'y':
            // Up to two letters keep the last two digits, so 2005 gives "5" or "05". Longer runs
            // print the whole year padded to the run length, so year 987 under yyyy gives "0987".
            out += count <= 2 ? DateNumber(value.Year() % 100, count) : DateNumber(value.Year(), count);
            break;
        // The 12-hour clock has no zero: hours 0 and 12 both print as 12, and 13 prints as 1.
        case u'h': out += DateNumber(value.Hour() % 12 == 0 ? 12 : value.Hour() % 12, count >= 2 ? 2 : 1); break;
        case u'H': out += DateNumber(value.Hour(), count >= 2 ? 2 : 1); break;
        case u'm': out += DateNumber(value.Minute(), count >= 2 ? 2 : 1); break;
        case u's': out += DateNumber(value.Second(), count >= 2 ? 2 : 1); break;
        case u'f':
        case u'F': {
            if (count > 7)
                DateFormatBad();
            // The fraction is cut, not rounded. It is padded to seven digits first so leading
            // zeros count: 1234567 ticks under fff give "123", and 50000 ticks give "005".
            std::string digits = DateNumber(fraction, 7).substr(0, run);
            if (letter == u'F') {
                // F drops trailing zeros, so half a second under FFF gives "5" where fff gives
                // "500".
                while (!digits.empty() && digits.back() == '0')
                    digits.pop_back();
                if (digits.empty() && !out.empty() && out.back() == '.')
                    out.pop_back(); // nothing after the point: the point goes too
            }
            out += digits;
            break;
        }
        case u't': out += count == 1 ? (value.Hour() < 12 ? "A" : "P") : (value.Hour() < 12 ? "AM" : "PM"); break;
        case u'z': out += DateOffsetText(value, count >= 3 ? 3 : count); break;
        case u'K':
            // Each K writes the zone once: "Z" for UTC, the full offset for local time, nothing
            // for an unspecified kind.
            for (int k = 0; k < count; ++k)
                out += value.Kind() == DateTimeKind::Utc ? "Z" : value.Kind() == DateTimeKind::Local ? DateOffsetText(value, 3) : "";
            break;
        case u'\'':
        case u'"': {
            // Looks for the matching quote of the same sort, stepping over escaped characters so
            // that a backslash can put the quote itself into the literal. A quote left open
            // raises.
            size_t close = i + 1;
            while (close < pattern.size() && pattern[close] != letter) {
                if (pattern[close] == u'\\' && close + 1 < pattern.size())
                    ++close;
                ++close;
            }
            if (close >= pattern.size())
                DateFormatBad();
            for (size_t k = i + 1; k < close; ++k) {
                if (pattern[k] == u'\\' && k + 1 < close)
                    ++k;
                out += StringToUtf8(StringNewUtf16(&pattern[k], 1));
            }
            // The run length means nothing for quotes: two in a row are a run of two, yet they
            // open and close an empty literal. The index therefore jumps past the closing quote.
            i = close + 1;
            continue;
        }
        case u'%':
            // '%' makes a custom pattern out of a single letter: "d" alone is the short date, "%d"
            // the day number. The nested call gets that one character, and since it cannot be '%'
            // the recursion goes no deeper.
            if (i + 1 >= pattern.size() || pattern[i + 1] == u'%')
                DateFormatBad();
            out += DateFormatPattern(value, pattern.substr(i + 1, 1));
            i += 2;
            continue;
        case u'\\':
            if (i + 1 >= pattern.size())
                DateFormatBad();
            out += StringToUtf8(StringNewUtf16(&pattern[i + 1], 1));
            i += 2;
            continue;
        default:
            // Characters without a meaning, '/' and ':' among them, are copied as they stand.
            for (int k = 0; k < count; ++k)
                out += StringToUtf8(StringNewUtf16(&pattern[i], 1));
            break;
        }
        i += run;
    }
    return out;
}

// A cursor over the text being parsed.
struct DateCursor {
    // A view, not a copy: the text must outlive the cursor.
    std::u16string_view text;
    size_t at = 0;

    bool Done() const { return at >= text.size(); }
    // Moves on a match and otherwise leaves the position alone, so alternatives can be tried in a
    // row with ||.
    bool Skip(char16_t unit)
    {
        if (Done() || text[at] != unit)
            return false;
        ++at;
        return true;
    }
    void SkipSpaces()
    {
        while (!Done() && (text[at] == u' ' || text[at] == u'\t'))
            ++at;
    }
    // minDigits to maxDigits decimal digits; false when fewer.
    bool Number(int minDigits, int maxDigits, int64_t& outValue, int* outDigits = nullptr)
    {
        // Stops at maxDigits and leaves further digits in place: "12345" with a maximum of 4 reads
        // 1234. Digits read stay consumed even when the result is false, so a caller that wants
        // another try must restore the position.
        int digits = 0;
        outValue = 0;
        while (!Done() && digits < maxDigits && text[at] >= u'0' && text[at] <= u'9') {
            outValue = outValue * 10 + (text[at++] - u'0');
            ++digits;
        }
        if (outDigits)
            *outDigits = digits;
        return digits >= minDigits;
    }
};

// Reads hours and minutes, then optional seconds, an optional fraction and an optional AM or PM.
// outTicks is written on success alone.
bool DateParseTime(DateCursor& cursor, int64_t& outTicks)
{
    int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    int fractionDigits = 0;
    if (!cursor.Number(1, 2, hour) || !cursor.Skip(u':') || !cursor.Number(2, 2, minute))
        return false;
    if (cursor.Skip(u':')) {
        if (!cursor.Number(2, 2, second))
            return false;
        // A point must be followed by one to seven digits. An eighth stays unread and makes the
        // caller's end-of-text check fail.
        if (cursor.Skip(u'.') && !cursor.Number(1, 7, fraction, &fractionDigits))
            return false;
    }
    // Scales the fraction to seven digits, which is the tick unit: ".25" reads as 25 with two
    // digits and becomes 2500000.
    for (int k = fractionDigits; k < 7; ++k)
        fraction *= 10;
    cursor.SkipSpaces();
    // Remembers where the letter stands, because the successful Skip has already moved past it.
    const size_t mark = cursor.at;
    if (cursor.Skip(u'A') || cursor.Skip(u'a') || cursor.Skip(u'P') || cursor.Skip(u'p')) {
        const bool pm = cursor.text[mark] == u'P' || cursor.text[mark] == u'p';
        if (!(cursor.Skip(u'M') || cursor.Skip(u'm')) || hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 3 PM is 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    outTicks = hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond + fraction;
    return true;
}

// Accepts year-month-day, month/day/year or a bare time of day. outValue stays untouched until the
// parse has succeeded.
bool DateTryParseText(std::u16string_view text, DateTime& outValue)
{
    DateCursor cursor{text};
    cursor.SkipSpaces();
    int64_t year = 0, month = 0, day = 0, timeTicks = 0;
    int firstDigits = 0;
    int64_t first = 0;
    const size_t start = cursor.at;
    if (!cursor.Number(1, 4, first, &firstDigits))
        return false;
    bool iso = false;
    bool dateGiven = true;
    // The digit count and the separator after the first number decide the form. Four digits and a
    // dash mean the year comes first, which is also the one form that permits 'T' and a zone.
    if (firstDigits == 4 && cursor.Skip(u'-')) {
        iso = true;
        year = first;
        if (!cursor.Number(1, 2, month) || !cursor.Skip(u'-') || !cursor.Number(1, 2, day))
            return false;
    } else if (firstDigits <= 2 && cursor.Skip(u'/')) {
        // Month comes before day: "3/4/2024" is the fourth of March.
        month = first;
        if (!cursor.Number(1, 2, day) || !cursor.Skip(u'/') || !cursor.Number(4, 4, year))
            return false;
    } else {
        // The number already read was the hour, so the cursor goes back and DateParseTime reads it
        // again.
        cursor.at = start; // a bare time of day
        dateGiven = false;
    }
    bool timeGiven = false;
    if (dateGiven) {
        if (iso && cursor.Skip(u'T')) {
            timeGiven = true;
        } else {
            const size_t beforeSpaces = cursor.at;
            cursor.SkipSpaces();
            // A time is expected when spaces were passed and text still follows. Trailing spaces
            // alone leave it a plain date, and "2024-05-07Z" goes straight on to the zone.
            timeGiven = !cursor.Done() && cursor.at > beforeSpaces;
        }
    } else {
        timeGiven = true;
    }
    if (timeGiven && !DateParseTime(cursor, timeTicks))
        return false;
    // A zone: "Z" or "+hh:mm" / "+hhmm" / "+hh".
    bool zoned = false;
    int64_t offsetMinutes = 0;
    cursor.SkipSpaces();
    if (iso && (cursor.Skip(u'Z') || cursor.Skip(u'z'))) {
        zoned = true;
    } else if (iso && !cursor.Done() && (cursor.text[cursor.at] == u'+' || cursor.text[cursor.at] == u'-')) {
        const bool negative = cursor.text[cursor.at++] == u'-';
        int64_t hours = 0, minutes = 0;
        if (!cursor.Number(2, 2, hours))
            return false;
        // The colon is optional, so the result is ignored: "+05:30" and "+0530" both give 330
        // minutes, and "+05" at the end of the text gives 300.
        cursor.Skip(u':');
        if (!cursor.Done() && !cursor.Number(2, 2, minutes))
            return false;
        if (hours > 14 || minutes > 59)
            return false;
        offsetMinutes = (hours * 60 + minutes) * (negative ? -1 : 1);
        zoned = true;
    }
    cursor.SkipSpaces();
    // Leftover text fails the parse instead of being ignored.
    if (!cursor.Done())
        return false;
    int64_t dayTicks = 0;
    if (dateGiven) {
        // The order counts: the month is known to be 1 to 12 before DaysInMonth is asked. The year
        // needs no upper test, as at most four digits were read.
        if (year < 1 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(static_cast<int32_t>(year), static_cast<int32_t>(month)))
            return false;
        dayTicks = DateTime::FromParts(static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day)).Ticks();
    } else {
        dayTicks = DateTime::Today().Ticks();
    }
    // Subtracting the offset leads to UTC: 12:00 at +02:00 is 10:00. Near the ends of the calendar
    // this can leave the range, as midnight of 1 January of year 1 at +01:00 does, hence the test
    // that follows.
    const int64_t ticks = dayTicks + timeTicks - offsetMinutes * TimeSpan::kTicksPerMinute;
    if (ticks < 0 || ticks > DateTime::kMaxTicks)
        return false;
    outValue = zoned ? DateTime::FromTicks(ticks, DateTimeKind::Utc).ToLocalTime() : DateTime::FromTicks(ticks);
    return true;
}

// ---- exact parsing ----

// What an exact parse has read so far; -1 for a part not given.
struct DateExactParts {
    // Zero is a real value for hours, minutes and seconds, so -1 marks a part that was not given.
    int64_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int64_t fraction = 0;      // ticks below the second
    // Index into kDayNames, Sunday being 0. It is compared with the finished date and does not
    // help to choose it.
    int dayOfWeek = -1;
    int meridiem = -1;         // 0 AM, 1 PM
    bool twoDigitYear = false;
    bool hour12 = false;
    bool zoned = false;
    int64_t offsetMinutes = 0;
};

// Folds ASCII letters, which is enough for the English names and the AM and PM marks.
char16_t DateFold(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// The longest of the names (or their first three letters) at the cursor, ignoring case; -1 for none.
int DateMatchName(DateCursor& cursor, const char* const* names, int count, bool abbreviated)
{
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < count; ++i) {
        std::string name = names[i];
        if (abbreviated)
            name.resize(3);
        // Skips names that could not beat the best match so far or would run past the end of the
        // text, which also keeps the indexing below in bounds.
        if (name.size() <= bestLength || cursor.text.size() - cursor.at < name.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = DateFold(cursor.text[cursor.at + k]) == DateFold(static_cast<char16_t>(name[k]));
        if (same) {
            best = i;
            bestLength = name.size();
        }
    }
    // With no match bestLength is 0, so the cursor stays where it was.
    cursor.at += bestLength;
    return best;
}

// Sets a part once; a second, different value for it fails the parse.
bool DateSetPart(int64_t& part, int64_t value)
{
    // A pattern may name a part twice if both agree: "dd dd" accepts "05 05" and rejects "05 06".
    if (part != -1 && part != value)
        return false;
    part = value;
    return true;
}

bool DateLiteral(DateCursor& cursor, char16_t unit)
{
    return cursor.Skip(unit);
}

// "+h", "+hh", "+hh:mm" (count 1, 2, 3+); "Z" for a zone-less UTC mark where allowed.
bool DateParseOffset(DateCursor& cursor, int count, DateExactParts& parts)
{
    // An offset begins with a sign here; the K case tests for 'Z' itself before calling.
    if (cursor.Done() || (cursor.text[cursor.at] != u'+' && cursor.text[cursor.at] != u'-'))
        return false;
    const bool negative = cursor.text[cursor.at++] == u'-';
    int64_t hours = 0, minutes = 0;
    // One letter takes one or two hour digits, more letters take exactly two, and from three
    // letters on a colon and two minute digits must follow.
    if (!cursor.Number(count == 1 ? 1 : 2, 2, hours))
        return false;
    if (count >= 3 && (!cursor.Skip(u':') || !cursor.Number(2, 2, minutes)))
        return false;
    if (hours > 14 || minutes > 59)
        return false;
    parts.zoned = true;
    parts.offsetMinutes = (hours * 60 + minutes) * (negative ? -1 : 1);
    return true;
}

// Reads text by a custom pattern; false at the first part that does not match. Raises FormatException for a
// broken pattern (an open quote, a lone "%" or "\", more than seven fraction letters).
bool DateParseByPattern(DateCursor& cursor, std::u16string_view pattern, DateExactParts& parts)
{
    // Splits the pattern into runs as DateFormatPattern does, so a change to a letter's meaning
    // belongs in both. On false, parts and cursor are left half-way, and the caller gives up on
    // them.
    for (size_t i = 0; i < pattern.size();) {
        const char16_t letter = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == letter)
            ++run;
        const int count = static_cast<int>(run);
        int64_t value = 0;
        switch (letter) {
        case u'd':
            if (count <= 2) {
                // A single letter takes one or two digits and a double one exactly two. That fixed
                // width lets "ddMMyyyy" split "07052024" without separators.
                if (!cursor.Number(count, 2, value) || !DateSetPart(parts.day, value))
                    return false;
            } else {
                const int found = DateMatchName(cursor, kDayNames, 7, count == 3);
                if (found < 0 || (parts.dayOfWeek != -1 && parts.dayOfWeek != found))
                    return false;
                parts.dayOfWeek = found;
            }
            break;
        case u'M':
            if (count <= 2) {
                if (!cursor.Number(count, 2, value) || !DateSetPart(parts.month, value))
                    return false;
            } else {
                const int found = DateMatchName(cursor, kMonthNames, 12, count == 3);
                if (found < 0 || !DateSetPart(parts.month, found + 1))
                    return false;
            }
            break;
        case u'y':
            if (!cursor.Number(count <= 2 ? count : count, count <= 2 ? 2 : count, value) || !DateSetPart(parts.year, value))
                return false;
            // The short year is stored as read; DateFromExactParts adds the century.
            parts.twoDigitYear = count <= 2;
            break;
        case u'h':
        case u'H':
            if (!cursor.Number(count >= 2 ? 2 : 1, 2, value) || !DateSetPart(parts.hour, value))
                return false;
            // Both letters fill the same hour, and this mark lets the final check refuse an hour
            // above 12 for 'h'.
            parts.hour12 = letter == u'h';
            break;
        case u'm':
            if (!cursor.Number(count >= 2 ? 2 : 1, 2, value) || !DateSetPart(parts.minute, value))
                return false;
            break;
        case u's':
            if (!cursor.Number(count >= 2 ? 2 : 1, 2, value) || !DateSetPart(parts.second, value))
                return false;
            break;
        case u'f':
        case u'F': {
            if (count > 7)
                DateFormatBad();
            int digits = 0;
            // f demands as many digits as there are letters, while F takes up to that many, or
            // none.
            if (!cursor.Number(letter == u'f' ? count : 0, count, value, &digits))
                return false;
            // Brings the digits to ticks: "25" under ff becomes 2500000.
            for (int k = digits; k < 7; ++k)
                value *= 10;
            parts.fraction = value;
            break;
        }
        case u't': {
            const size_t remaining = cursor.text.size() - cursor.at;
            if (remaining < 1)
                return false;
            const char16_t first = DateFold(cursor.text[cursor.at]);
            if (first != u'a' && first != u'p')
                return false;
            // A single t reads just A or P; two or more also need the M.
            if (count >= 2 && (remaining < 2 || DateFold(cursor.text[cursor.at + 1]) != u'm'))
                return false;
            cursor.at += count >= 2 ? 2 : 1;
            parts.meridiem = first == u'p' ? 1 : 0;
            break;
        }
        case u'z':
            if (!DateParseOffset(cursor, count, parts))
                return false;
            break;
        case u'K':
            // The zone may be missing: with neither 'Z' nor a sign at the cursor, K matches
            // nothing and the time stays unzoned.
            if (cursor.Skip(u'Z')) {
                parts.zoned = true;
                parts.offsetMinutes = 0;
            } else if (!cursor.Done() && (cursor.text[cursor.at] == u'+' || cursor.text[cursor.at] == u'-')) {
                if (!DateParseOffset(cursor, 3, parts))
                    return false;
            }
            break;
        case u'\'':
        case u'"': {
            size_t close = i + 1;
            std::u16string literal;
            while (close < pattern.size() && pattern[close] != letter) {
                if (pattern[close] == u'\\' && close + 1 < pattern.size())
                    ++close;
                literal += pattern[close++];
            }
            if (close >= pattern.size())
                DateFormatBad();
            // The literal is compared with case, after its escapes were removed. If less text
            // remains, the shorter piece differs and the match fails.
            if (cursor.text.substr(cursor.at, literal.size()) != literal)
                return false;
            cursor.at += literal.size();
            // A quoted "Z" or "GMT" (the "u" and "r" forms) marks the time as UTC.
            if (literal == u"Z" || literal == u"GMT") {
                parts.zoned = true;
                parts.offsetMinutes = 0;
            }
            i = close + 1;
            continue;
        }
        case u'%':
            if (i + 1 >= pattern.size() || pattern[i + 1] == u'%')
                DateFormatBad();
            // Matches the one character after '%' as a pattern of its own, filling the same parts
            // and moving the same cursor.
            if (!DateParseByPattern(cursor, pattern.substr(i + 1, 1), parts))
                return false;
            i += 2;
            continue;
        case u'\\':
            if (i + 1 >= pattern.size())
                DateFormatBad();
            if (!DateLiteral(cursor, pattern[i + 1]))
                return false;
            i += 2;
            continue;
        default:
            for (int k = 0; k < count; ++k) {
                if (DateLiteral(cursor, letter))
                    continue;
                // A point before optional fraction digits ("ss.FFF") may be missing along with them.
                if (letter == u'.' && count == 1 && i + 1 < pattern.size() && pattern[i + 1] == u'F') {
                    // Widens the run over the F letters too, so the step at the bottom passes
                    // point and digits together: for ".FFF" it grows from 1 to 4, and "ss.FFF"
                    // accepts a plain "10".
                    while (i + run < pattern.size() && pattern[i + run] == u'F')
                        ++run;
                    break;
                }
                return false;
            }
            break;
        }
        i += run;
    }
    // The whole pattern was matched, which says nothing about text left over; the caller checks
    // that.
    return true;
}

// The date and time the parts name, with the class library's defaults for parts not given.
bool DateFromExactParts(DateExactParts parts, DateTime& outValue)
{
    // With no date part at all the date is today, and a year alone means its first of January.
    // Otherwise a missing year is this year and a missing month or day is 1, so "MMMM dd" falls in
    // the current year.
    if (parts.year == -1 || parts.month == -1 || parts.day == -1) {
        const DateTime today = DateTime::Today();
        if (parts.month == -1 && parts.day == -1) {
            if (parts.year == -1) {
                parts.year = today.Year();
                parts.month = today.Month();
                parts.day = today.Day();
            } else {
                parts.month = 1;
                parts.day = 1;
            }
        } else {
            if (parts.year == -1)
                parts.year = today.Year();
            if (parts.month == -1)
                parts.month = 1;
            if (parts.day == -1)
                parts.day = 1;
        }
    }
    // For example 29 becomes 2029 and 30 becomes 1930.
    if (parts.twoDigitYear && parts.year < 100)
        parts.year += parts.year <= 29 ? 2000 : 1900; // the invariant calendar's two-digit year window ends at 2029
    int64_t hour = parts.hour == -1 ? 0 : parts.hour;
    if (parts.hour12 && (hour > 12))
        return false;
    if (parts.meridiem != -1) {
        // An hour such as 14 contradicts an AM or PM mark, so it fails instead of being folded by
        // the remainder below.
        if (hour > 12)
            return false;
        hour = hour % 12 + (parts.meridiem == 1 ? 12 : 0);
    }
    const int64_t minute = parts.minute == -1 ? 0 : parts.minute;
    const int64_t second = parts.second == -1 ? 0 : parts.second;
    // Guards FromParts and the DaysInMonth call inside the condition, which is reached once year
    // and month are in range. The limit of 9999 matters because a run of five y letters reads five
    // digits.
    if (parts.year < 1 || parts.year > 9999 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
        parts.day > DateTime::DaysInMonth(static_cast<int32_t>(parts.year), static_cast<int32_t>(parts.month)) ||
        hour > 23 || minute > 59 || second > 59)
        return false;
    const DateTime date = DateTime::FromParts(static_cast<int32_t>(parts.year), static_cast<int32_t>(parts.month),
                                              static_cast<int32_t>(parts.day));
    // A weekday in the text must fit the date: "Tue, 07 May 2024" passes and "Mon, 07 May 2024"
    // fails.
    if (parts.dayOfWeek != -1 && static_cast<int>(date.GetDayOfWeek()) != parts.dayOfWeek)
        return false;
    // The fraction is already in ticks, and the offset is taken off to reach UTC.
    const int64_t ticks = date.Ticks() + hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute +
                          second * TimeSpan::kTicksPerSecond + parts.fraction -
                          parts.offsetMinutes * TimeSpan::kTicksPerMinute;
    if (ticks < 0 || ticks > DateTime::kMaxTicks)
        return false;
    outValue = parts.zoned ? DateTime::FromTicks(ticks, DateTimeKind::Utc).ToLocalTime() : DateTime::FromTicks(ticks);
    return true;
}

// Raises for a format that names no pattern; false when the text does not match it.
bool DateTryParseExactText(std::u16string_view text, std::u16string_view format, DateTime& outValue)
{
    if (format.empty())
        Raise<FormatException>("Format specifier was invalid.");
    std::u16string pattern(format);
    if (format.size() == 1) {
        // The range test comes before the narrowing cast: U+0164 cut to one byte would become
        // 0x64, the letter 'd', and pass for a standard format.
        const char* standard = format[0] < 0x80 ? DateStandardPattern(static_cast<char>(format[0])) : nullptr;
        if (!standard)
            Raise<FormatException>("Format specifier was invalid.");
        pattern = Utf8ToUtf16(standard);
    }
    DateCursor cursor{text};
    DateExactParts parts;
    // Spaces are not skipped here, so a blank the pattern does not name fails the match, at the
    // end of the text as well.
    if (!DateParseByPattern(cursor, pattern, parts) || !cursor.Done())
        return false;
    return DateFromExactParts(parts, outValue);
}

} // namespace

String* DateTimeToString(DateTime value, const String* format)
{
    // A null or empty format means "G", the short date with seconds.
    const std::u16string_view units = format && format->Length() > 0 ? format->View() : std::u16string_view(u"G");
    // One character is looked up as a standard letter, and an unknown one raises. Two or more are
    // taken as a custom pattern.
    if (units.size() == 1) {
        const char16_t letter = units[0];
        const char* pattern = letter < 0x80 ? DateStandardPattern(static_cast<char>(letter)) : nullptr;
        if (!pattern)
            DateFormatBad();
        if (letter == u'U')
            value = value.ToUniversalTime();
        return StringNew(DateFormatPattern(value, Utf8ToUtf16(pattern)).c_str());
    }
    return StringNew(DateFormatPattern(value, units).c_str());
}

String* DateTime::ToString() const
{
    return DateTimeToString(*this, nullptr);
}

// Null and unreadable text raise different exceptions, so callers can tell them apart;
// DateTimeTryParse answers false for both.
DateTime DateTimeParse(const String* text)
{
    if (!text)
        Raise<ArgumentNullException>("String reference not set to an instance of a String.");
    DateTime value;
    if (!DateTryParseText(text->View(), value))
        DateParseBad();
    return value;
}

bool DateTimeTryParse(const String* text, DateTime& outValue)
{
    // Reset first, because DateTryParseText writes nothing when it fails; the caller then finds
    // the default value.
    outValue = DateTime();
    return text && DateTryParseText(text->View(), outValue);
}

DateTime DateTimeParseExact(const String* text, const String* format)
{
    // The text is tested before the format, so with both null the exception names s.
    if (!text)
        Raise<ArgumentNullException>("String reference not set to an instance of a String.\nParameter name: s");
    if (!format)
        Raise<ArgumentNullException>("String reference not set to an instance of a String.\nParameter name: format");
    DateTime value;
    if (!DateTryParseExactText(text->View(), format->View(), value))
        DateParseBad();
    return value;
}

bool DateTimeTryParseExact(const String* text, const String* format, DateTime& outValue)
{
    outValue = DateTime();
    // Null is a failed try here, where DateTimeParseExact raises.
    if (!text || !format)
        return false;
    // The exact parser raises for a broken format even when the text is fine, so the exception has
    // to be turned into false here.
    try {
        if (DateTryParseExactText(text->View(), format->View(), outValue))
            return true;
    } catch (const ScriptException&) {
        // A format that names no pattern is a failed try, not an error.
    }
    outValue = DateTime();
    return false;
}

} // namespace ravlex
