// CharInfo: classification from the C library's wide-character tables under the C.UTF-8 locale, which cover
// Unicode; ASCII is answered without them.
#include "kits/ravlex/CharInfo.h"

#include "kits/ravlex/Exception.h"

#include <locale.h>
#include <wctype.h>

namespace ravlex {

namespace {

locale_t CharLocale()
{
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made != static_cast<locale_t>(0) ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

bool CharIsSurrogateUnit(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

} // namespace

bool CharIsLetter(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
    return !CharIsSurrogateUnit(unit) && iswalpha_l(unit, CharLocale()) && !CharIsDigit(unit);
}

bool CharIsDigit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= '0' && unit <= '9';
    return CharGetNumericValue(unit) >= 0;
}

bool CharIsLetterOrDigit(char16_t unit)
{
    return CharIsLetter(unit) || CharIsDigit(unit);
}

bool CharIsUpper(char16_t unit)
{
    return !CharIsSurrogateUnit(unit) && iswupper_l(unit, CharLocale());
}

bool CharIsLower(char16_t unit)
{
    return !CharIsSurrogateUnit(unit) && iswlower_l(unit, CharLocale());
}

bool CharIsPunctuation(char16_t unit)
{
    // The C tables count symbols ($ + < = > ^ ` | ~) as punctuation; the class library does not.
    switch (unit) {
    case u'$': case u'+': case u'<': case u'=': case u'>': case u'^': case u'`': case u'|': case u'~':
        return false;
    default:
        break;
    }
    return !CharIsSurrogateUnit(unit) && iswpunct_l(unit, CharLocale()) && !CharIsLetterOrDigit(unit) &&
           !CharIsWhiteSpace(unit);
}

bool CharIsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit < 0xA0);
}

bool CharIsSurrogate(char16_t unit)
{
    return CharIsSurrogateUnit(unit);
}

double CharGetNumericValue(char16_t unit)
{
    if (unit >= '0' && unit <= '9')
        return unit - '0';
    // Blocks of ten decimal digits outside ASCII start at these units.
    static const char16_t kDigitZeros[] = {0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                           0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090,
                                           0x17E0, 0x1810, 0x1946, 0x19D0, 0xA620, 0xA8D0, 0xA900, 0xAA50, 0xFF10};
    for (char16_t zero : kDigitZeros)
        if (unit >= zero && unit < zero + 10)
            return unit - zero;
    return -1;
}

int32_t CharHexDigitValue(char16_t unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

char16_t CharAt(const String* text, int32_t index)
{
    if (!text)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: s");
    if (index < 0 || index >= text->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.\nParameter name: index");
    return text->Chars()[index];
}

} // namespace ravlex
