// DateTimeFormat: standard and custom date patterns and the date parser.
#include "kits/ravlex/DateTimeFormat.h"

#include "kits/ravlex/Exception.h"

#include <cstdio>
#include <string>

namespace ravlex {

namespace {

constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January", "February", "March", "April", "May", "June",
                                         "July", "August", "September", "October", "November", "December"};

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
    switch (letter) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm': case 'M': return "MMMM dd";
    case 'o': case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r': case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'y': case 'Y': return "yyyy MMMM";
    default: return nullptr;
    }
}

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
    const DateTime asUtc = DateTime::FromTicks(local.Ticks(), DateTimeKind::Local).ToUniversalTime();
    const int64_t minutes = (local.Ticks() - asUtc.Ticks()) / TimeSpan::kTicksPerMinute;
    const int64_t magnitude = minutes < 0 ? -minutes : minutes;
    std::string text = minutes < 0 ? "-" : "+";
    text += form == 1 ? std::to_string(magnitude / 60) : DateNumber(magnitude / 60, 2);
    if (form >= 3)
        text += ":" + DateNumber(magnitude % 60, 2);
    return text;
}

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
            out += count <= 2 ? DateNumber(value.Year() % 100, count) : DateNumber(value.Year(), count);
            break;
        case u'h': out += DateNumber(value.Hour() % 12 == 0 ? 12 : value.Hour() % 12, count >= 2 ? 2 : 1); break;
        case u'H': out += DateNumber(value.Hour(), count >= 2 ? 2 : 1); break;
        case u'm': out += DateNumber(value.Minute(), count >= 2 ? 2 : 1); break;
        case u's': out += DateNumber(value.Second(), count >= 2 ? 2 : 1); break;
        case u'f':
        case u'F': {
            if (count > 7)
                DateFormatBad();
            std::string digits = DateNumber(fraction, 7).substr(0, run);
            if (letter == u'F') {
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
            for (int k = 0; k < count; ++k)
                out += value.Kind() == DateTimeKind::Utc ? "Z" : value.Kind() == DateTimeKind::Local ? DateOffsetText(value, 3) : "";
            break;
        case u'\'':
        case u'"': {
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
            i = close + 1;
            continue;
        }
        case u'%':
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
    std::u16string_view text;
    size_t at = 0;

    bool Done() const { return at >= text.size(); }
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

bool DateParseTime(DateCursor& cursor, int64_t& outTicks)
{
    int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    int fractionDigits = 0;
    if (!cursor.Number(1, 2, hour) || !cursor.Skip(u':') || !cursor.Number(2, 2, minute))
        return false;
    if (cursor.Skip(u':')) {
        if (!cursor.Number(2, 2, second))
            return false;
        if (cursor.Skip(u'.') && !cursor.Number(1, 7, fraction, &fractionDigits))
            return false;
    }
    for (int k = fractionDigits; k < 7; ++k)
        fraction *= 10;
    cursor.SkipSpaces();
    const size_t mark = cursor.at;
    if (cursor.Skip(u'A') || cursor.Skip(u'a') || cursor.Skip(u'P') || cursor.Skip(u'p')) {
        const bool pm = cursor.text[mark] == u'P' || cursor.text[mark] == u'p';
        if (!(cursor.Skip(u'M') || cursor.Skip(u'm')) || hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    outTicks = hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond + fraction;
    return true;
}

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
    if (firstDigits == 4 && cursor.Skip(u'-')) {
        iso = true;
        year = first;
        if (!cursor.Number(1, 2, month) || !cursor.Skip(u'-') || !cursor.Number(1, 2, day))
            return false;
    } else if (firstDigits <= 2 && cursor.Skip(u'/')) {
        month = first;
        if (!cursor.Number(1, 2, day) || !cursor.Skip(u'/') || !cursor.Number(4, 4, year))
            return false;
    } else {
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
        cursor.Skip(u':');
        if (!cursor.Done() && !cursor.Number(2, 2, minutes))
            return false;
        if (hours > 14 || minutes > 59)
            return false;
        offsetMinutes = (hours * 60 + minutes) * (negative ? -1 : 1);
        zoned = true;
    }
    cursor.SkipSpaces();
    if (!cursor.Done())
        return false;
    int64_t dayTicks = 0;
    if (dateGiven) {
        if (year < 1 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(static_cast<int32_t>(year), static_cast<int32_t>(month)))
            return false;
        dayTicks = DateTime::FromParts(static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day)).Ticks();
    } else {
        dayTicks = DateTime::Today().Ticks();
    }
    const int64_t ticks = dayTicks + timeTicks - offsetMinutes * TimeSpan::kTicksPerMinute;
    if (ticks < 0 || ticks > DateTime::kMaxTicks)
        return false;
    outValue = zoned ? DateTime::FromTicks(ticks, DateTimeKind::Utc).ToLocalTime() : DateTime::FromTicks(ticks);
    return true;
}

} // namespace

String* DateTimeToString(DateTime value, const String* format)
{
    const std::u16string_view units = format && format->Length() > 0 ? format->View() : std::u16string_view(u"G");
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
    outValue = DateTime();
    return text && DateTryParseText(text->View(), outValue);
}

} // namespace ravlex
