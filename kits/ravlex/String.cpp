// String: UTF-16 script strings, conversions to and from UTF-8 and numbers, and composite formatting.
#include "kits/ravlex/String.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <wctype.h>

namespace ravlex {

namespace {

// Creates and processes managed UTF-16 strings. Incoming UTF-8 is decoded to units and then copied
// into a block from StringAllocate, which hands out one shared object for length 0. Operations
// that produce text build a new string or return an existing one, leaving their inputs unchanged.
// Comparison, equality and hashing share the same case mapping, so their results agree. Formatting
// parses each item, turns its argument into UTF-8 text through StringFormatItem, and converts that
// back to UTF-16 for padding and output.
constexpr size_t kStringCharsOffset = 20; // header, then the int32 length

// Lets callers treat null as empty text, which is how hashing, case conversion, trimming and
// replacing accept a null string.
std::u16string_view StringViewOf(const String* string)
{
    return string ? string->View() : std::u16string_view();
}

// The caller must fill in the units. For length 0 the result is shared by the whole program, so
// nothing may be written to it.
String* StringAllocate(int32_t length)
{
    if (length == 0)
        return StringEmpty(); // one shared empty string
    Class* klass = ClassOf<String>();
    const void* vtable = ClassVtable(klass);
    // Header, length, the units and a terminating 0; strings hold no references.
    const size_t bytes = kStringCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    // A string of 3 units takes 20 + (3 + 1) * 2 = 28 bytes.
    void* memory = AllocateAtomic(bytes);
    std::memcpy(memory, &vtable, sizeof(vtable));
    String* string = static_cast<String*>(memory);
    string->runtimeClass = klass;
    string->m_stringLength = length;
    return string;
}

// Widens each byte to one unit without decoding UTF-8, so it suits ASCII text such as numbers,
// type names and item formats. The unsigned cast keeps bytes above 0x7F from being sign-extended.
String* StringFromText(std::string_view text)
{
    String* string = StringAllocate(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        string->Chars()[i] = static_cast<unsigned char>(text[i]);
    return string;
}

[[noreturn]] void StringBadFormat()
{
    Raise<FormatException>("Input string was not in a correct format.");
}

// One format item's value: numbers take the standard numeric formats, enums "D" and "X", and dates
// their own formats; other values ignore the format.
std::string StringFormatItem(Object* argument, std::string_view itemFormat)
{
    if (!argument)
        return std::string();
    std::string text;
    // Numbers are tried first; a true result means text already holds the finished output.
    if (FormatBoxedNumber(argument, itemFormat, text))
        return text;
    const Class* klass = argument->GetClass();
    if (klass == ClassOf<DateTime>() && !itemFormat.empty())
        return StringToUtf8(DateTimeToString(*static_cast<const DateTime*>(UnboxUnchecked(argument)), StringFromText(itemFormat)));
    if (klass->enumType && !itemFormat.empty()) {
        // Clearing bit 0x20 folds ASCII lower case to upper case, so 'x' and 'X' take the same
        // branch.
        const char kind = static_cast<char>(itemFormat[0] & ~0x20);
        if (itemFormat.size() == 1 && kind == 'D')
            return FormatIntegerText(EnumToInt64(argument), klass->valueSize, "D");
        // Hex output is padded to two digits per byte of the underlying type: a 4-byte enum with
        // "X" is formatted as "X8". The letter's own case is passed on.
        if (itemFormat.size() == 1 && kind == 'X')
            return FormatIntegerText(EnumToInt64(argument), klass->valueSize, itemFormat[0] == 'x' ? "x" + std::to_string(2 * klass->valueSize)
                                                                                             : "X" + std::to_string(2 * klass->valueSize));
        // "G" and "F" pass this check and use the ordinary text below; another letter or a longer
        // format raises.
        if (itemFormat.size() != 1 || (kind != 'G' && kind != 'F'))
            Raise<FormatException>("Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
    }
    return StringToUtf8(ObjectToString(argument));
}

} // namespace

// Culture-free case mapping: the simple one-to-one Unicode mappings of the basic plane; surrogates
// and characters whose mapping leaves the plane stay as they are.
namespace {

// Created once on first use and kept for the life of the process. A null result means the locale
// couldn't be made, and the case functions then use their built-in Latin-1 rule.
locale_t StringCaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

} // namespace

char16_t CharToLowerInvariant(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    // Without the locale only U+00C0 to U+00DE are mapped, by adding 32: U+00C9 becomes U+00E9.
    // U+00D7 is the multiplication sign and has no case. Surrogates lie outside this range and
    // return unchanged.
    if ((unit >= 0xD800 && unit <= 0xDFFF) || !StringCaseLocale())
        return unit >= 0xC0 && unit <= 0xDE && unit != 0xD7 ? static_cast<char16_t>(unit + 32) : unit;
    const wint_t mapped = towlower_l(unit, StringCaseLocale());
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

char16_t CharToUpperInvariant(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
    // The mirror of the lower-case rule, leaving out the division sign U+00F7. U+00FF also stays
    // as it is, because its upper-case form U+0178 isn't 32 below it.
    if ((unit >= 0xD800 && unit <= 0xDFFF) || !StringCaseLocale())
        return unit >= 0xE0 && unit <= 0xFE && unit != 0xF7 ? static_cast<char16_t>(unit - 32) : unit;
    const wint_t mapped = towupper_l(unit, StringCaseLocale());
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

bool CharIsWhiteSpace(char16_t unit)
{
    // The space, line and paragraph separators of Unicode, and the controls 9-13 and 0x85.
    return unit == u' ' || (unit >= 0x09 && unit <= 0x0D) || unit == 0xA0 || unit == 0x85 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

// Uses the shortest form for the value: U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Null stays null rather than becoming the empty string, unlike an empty input.
String* StringNew(const char* utf8)
{
    return utf8 ? StringNewWithLength(utf8, std::strlen(utf8)) : nullptr;
}

// The explicit count means zero bytes inside the text are kept as characters.
String* StringNewWithLength(const char* utf8, size_t byteCount)
{
    const std::u16string units = Utf8ToUtf16(std::string_view(utf8, byteCount));
    return StringNewUtf16(units);
}

String* StringNewUtf16(const char16_t* chars, int32_t length)
{
    String* string = StringAllocate(length);
    if (length > 0)
        std::memcpy(string->Chars(), chars, static_cast<size_t>(length) * sizeof(char16_t));
    return string;
}

String* StringNewUtf16(std::u16string_view chars)
{
    return StringNewUtf16(chars.data(), static_cast<int32_t>(chars.size()));
}

// Builds its object directly because StringAllocate calls this function for length 0 and would
// recurse. The static initializer runs once, so each call returns the same object.
String* StringEmpty()
{
    static String** cell = [] {
        String** root = static_cast<String**>(AllocateRoot(sizeof(String*)));
        Class* klass = ClassOf<String>();
        const void* vtable = ClassVtable(klass);
        String* empty = static_cast<String*>(AllocateAtomic(sizeof(String)));
        std::memcpy(static_cast<void*>(empty), &vtable, sizeof(vtable));
        empty->runtimeClass = klass;
        *root = empty;
        return root;
    }();
    return *cell;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string units;
    // The byte count is a sufficient bound: no sequence yields more units than it has bytes, and
    // four bytes give two units.
    units.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The high bits of the lead byte tell how many continuation bytes follow; -1 marks a byte
        // that can't start a sequence.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        uint32_t codePoint = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // The last continuation byte must lie inside the input. A two-byte lead in the final
        // position fails here, before the loop can read past the end.
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!valid || codePoint > 0x10FFFF) {
            units += u'\xFFFD'; // a broken sequence stands for one replacement character
            // Only the lead byte is skipped, so decoding resumes at the very next byte and valid
            // text after an error isn't swallowed. A cut-off E2 82 at the end gives two
            // replacement characters.
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (codePoint >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper ten bits
            // give D83D and lower ten bits DE00.
            codePoint -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            units += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            units += static_cast<char16_t>(codePoint);
        }
    }
    return units;
}

std::string StringToUtf8(const String* string)
{
    std::string out;
    const std::u16string_view units = StringViewOf(string);
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Rejoins a surrogate pair into one code point, D83D DE00 to U+1F600, and the extra
            // increment skips the second half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

String* StringConcat(const String* a, const String* b)
{
    return StringConcat({a, b});
}

// Measures first and copies second, so there is one allocation however many parts are given. Null
// parts count as empty.
String* StringConcat(std::initializer_list<const String*> parts)
{
    // The total is kept in 64 bits so that a sum above INT32_MAX is noticed before it is narrowed.
    int64_t length = 0;
    for (const String* part : parts)
        length += part ? part->Length() : 0;
    if (length > INT32_MAX)
        Raise<OverflowException>("Arithmetic operation resulted in an overflow.");
    String* result = StringAllocate(static_cast<int32_t>(length));
    char16_t* out = result->Chars();
    for (const String* part : parts) {
        // Skipping empty parts also means the shared empty string isn't written to when the whole
        // result is empty.
        if (part && part->Length() > 0) {
            std::memcpy(out, part->Chars(), static_cast<size_t>(part->Length()) * sizeof(char16_t));
            out += part->Length();
        }
    }
    return result;
}

String* StringSubstring(const String* string, int32_t start, int32_t length)
{
    if (!string)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    // Comparing with Length() - length avoids overflow in start + length. A start equal to the
    // string's length is valid with length 0 and gives the empty string.
    if (start < 0 || length < 0 || start > string->Length() - length)
        Raise<ArgumentOutOfRangeException>("Index and length must refer to a location within the string.");
    return StringNewUtf16(string->Chars() + start, length);
}

String* StringSubstring(const String* string, int32_t start)
{
    if (!string)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    // A start past the end makes the computed length negative, which the three-argument version
    // rejects.
    return StringSubstring(string, start, string->Length() - start);
}

// Orders by unit value, with null before any string and a prefix before the longer string. "a"
// against "B" gives 1 by plain unit values but -1 when case is ignored, because the upper-case
// forms are compared.
int32_t StringCompare(const String* a, const String* b, StringComparison comparison)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    const int32_t common = std::min(a->Length(), b->Length());
    for (int32_t i = 0; i < common; ++i) {
        char16_t x = a->Chars()[i];
        char16_t y = b->Chars()[i];
        if (comparison == StringComparison::OrdinalIgnoreCase) {
            x = CharToUpperInvariant(x);
            y = CharToUpperInvariant(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a->Length() == b->Length() ? 0 : (a->Length() < b->Length() ? -1 : 1);
}

bool StringEquals(const String* a, const String* b, StringComparison comparison)
{
    if (a == b)
        return true;
    // Different lengths can be rejected even when case is ignored, because case mapping replaces
    // one unit with exactly one unit.
    if (!a || !b || a->Length() != b->Length())
        return false;
    return StringCompare(a, b, comparison) == 0;
}

int32_t StringHash(const String* string, StringComparison comparison)
{
    uint32_t hash = 2166136261u;
    for (char16_t unit : StringViewOf(string)) {
        // Must fold case exactly as StringCompare does; otherwise strings that compare equal could
        // have different hashes and be missed in a hash table.
        if (comparison == StringComparison::OrdinalIgnoreCase)
            unit = CharToUpperInvariant(unit);
        hash = (hash ^ unit) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

int32_t StringIndexOf(const String* string, const String* value, int32_t start)
{
    if (!string)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
    // A start equal to the length is allowed; an empty value is then found at that position, and
    // another value gives -1.
    if (start < 0 || start > string->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    const size_t found = string->View().find(value->View(), static_cast<size_t>(start));
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

bool StringStartsWith(const String* string, const String* value)
{
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
    // substr shortens the count when the string is too short, so a longer value simply compares
    // unequal. A null string behaves as empty.
    return StringViewOf(string).substr(0, static_cast<size_t>(value->Length())) == value->View();
}

bool StringEndsWith(const String* string, const String* value)
{
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
    const std::u16string_view units = StringViewOf(string);
    // The size test must come first: the unsigned subtraction would wrap for a longer value, and
    // substr would throw.
    return units.size() >= static_cast<size_t>(value->Length()) &&
           units.substr(units.size() - static_cast<size_t>(value->Length())) == value->View();
}

// Compares lower-case forms first and uses case only to break ties, so "a" sorts before "B", and
// "apple" before "Apple".
int32_t StringCompareInvariantCulture(const String* a, const String* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    const std::u16string_view left = a->View();
    const std::u16string_view right = b->View();
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i)
    {
        const char16_t l = CharToLowerInvariant(left[i]);
        const char16_t r = CharToLowerInvariant(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    // Equal but for case: the first unit that differs decides, its lower-case form first.
    for (size_t i = 0; i < common; ++i)
        if (left[i] != right[i])
            return left[i] == CharToLowerInvariant(left[i]) ? -1 : 1;
    return 0;
}

String* StringToLowerInvariant(const String* string)
{
    std::u16string units(StringViewOf(string));
    for (char16_t& unit : units)
        unit = CharToLowerInvariant(unit);
    return StringNewUtf16(units);
}

String* StringToUpperInvariant(const String* string)
{
    std::u16string units(StringViewOf(string));
    for (char16_t& unit : units)
        unit = CharToUpperInvariant(unit);
    return StringNewUtf16(units);
}

String* StringReplace(const String* string, const String* oldValue, const String* newValue)
{
    if (!oldValue)
        Raise<ArgumentNullException>("Value cannot be null.");
    // An empty search value would match without advancing the position, and the loop below would
    // never end.
    if (oldValue->Length() == 0)
        Raise<ArgumentException>("String cannot be of zero length.");
    const std::u16string_view units = StringViewOf(string);
    std::u16string result;
    size_t position = 0;
    // The search resumes after each match in the original text, so inserted text isn't searched
    // again: replacing "aa" with "a" in "aaa" gives "aa". A null newValue removes the matches.
    for (size_t found; (found = units.find(oldValue->View(), position)) != std::u16string_view::npos;
         position = found + static_cast<size_t>(oldValue->Length())) {
        result += units.substr(position, found - position);
        result += StringViewOf(newValue);
    }
    result += units.substr(position);
    return StringNewUtf16(result);
}

String* StringTrim(const String* string)
{
    std::u16string_view units = StringViewOf(string);
    while (!units.empty() && CharIsWhiteSpace(units.front()))
        units.remove_prefix(1);
    while (!units.empty() && CharIsWhiteSpace(units.back()))
        units.remove_suffix(1);
    return StringNewUtf16(units);
}

bool StringIsNullOrEmpty(const String* string)
{
    return !string || string->Length() == 0;
}

String* BooleanToString(bool value)
{
    return StringFromText(value ? "True" : "False");
}

// Tries the cases from most to least specific: null, a string itself, a ToString method, enum
// text, a built-in value, then the type name. A string is returned as the same object, not a copy.
String* ObjectToString(Object* object)
{
    if (!object)
        return StringEmpty();
    Class* klass = object->GetClass();
    if (klass == ClassOf<String>())
        return static_cast<String*>(object);
    // A script class's own ToString wins over the default texts.
    const Method* method = ClassFindMethod(klass, "ToString", 0, MethodFilter::RejectStatic);
    // Object's own ToString is excluded so that classes without an override reach the default
    // texts below.
    if (method && method->invoker && method->declaringClass != ClassOf<Object>())
        return static_cast<String*>(method->invoker(*method, object, nullptr));
    // Enums are handled before the value switch, so they get their enum text instead of being
    // printed as plain integers.
    if (klass->enumType)
        return EnumToString(object);
    if (klass->valueType) {
        const void* data = UnboxUnchecked(object);
        switch (klass->byval.code) {
        case TypeCode::Boolean: return BooleanToString(*static_cast<const bool*>(data));
        case TypeCode::Char: return StringNewUtf16(static_cast<const char16_t*>(data), 1);
        case TypeCode::R4: return SingleToString(*static_cast<const float*>(data));
        case TypeCode::R8: return DoubleToString(*static_cast<const double*>(data));
        // Unsigned 64-bit values have their own case because those above INT64_MAX would print as
        // negative through Int64ToString.
        case TypeCode::U8: return StringFromText(std::to_string(*static_cast<const uint64_t*>(data)));
        case TypeCode::I1: case TypeCode::U1: case TypeCode::I2: case TypeCode::U2:
        case TypeCode::I4: case TypeCode::U4: case TypeCode::I8:
            return Int64ToString(EnumToInt64(object));
        default: break;
        }
    }
    return StringFromText(TypeGetName(&klass->byval));
}

String* StringFormat(const String* format, std::initializer_list<Object*> arguments)
{
    return StringFormatArguments(format, arguments.begin(), arguments.size());
}

// Copies literal text and replaces items of the form {index,alignment:format}, where alignment and
// format are optional. Doubled braces stand for one literal brace, and a lone closing brace
// raises.
String* StringFormatArguments(const String* format, Object* const* arguments, size_t argumentCount)
{
    if (!format)
        Raise<ArgumentNullException>("Value cannot be null.");
    const std::u16string_view units = format->View();
    std::u16string result;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == u'}') {
            if (i + 1 < units.size() && units[i + 1] == u'}') {
                result += u'}';
                ++i;
                continue;
            }
            StringBadFormat();
        }
        if (unit != u'{') {
            result += unit;
            continue;
        }
        if (i + 1 < units.size() && units[i + 1] == u'{') {
            result += u'{';
            ++i;
            continue;
        }
        // The item ends at the first closing brace, so a format part can't contain one. The
        // doubled opening brace was handled above, before this search.
        const size_t close = units.find(u'}', i);
        if (close == std::u16string_view::npos)
            StringBadFormat();
        std::string item;
        // Items are parsed as ASCII; other units become '?', which makes an index or alignment
        // invalid but passes through in a format.
        for (char16_t itemUnit : units.substr(i + 1, close - i - 1))
            item += itemUnit < 0x80 ? static_cast<char>(itemUnit) : '?';
        i = close;
        // The colon is located before the comma, so a comma inside the format part isn't taken for
        // an alignment.
        const size_t colon = item.find(':');
        const std::string itemFormat = colon == std::string::npos ? std::string() : item.substr(colon + 1);
        const std::string head = item.substr(0, colon);
        const size_t comma = head.find(',');
        size_t index = 0;
        const std::string indexText = head.substr(0, comma);
        const std::from_chars_result parsed = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The number must use up the whole text: "{0 }", "{ 0}" and "{}" all raise.
        if (indexText.empty() || parsed.ec != std::errc() || parsed.ptr != indexText.data() + indexText.size())
            StringBadFormat();
        if (index >= argumentCount)
            Raise<FormatException>("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        int alignment = 0;
        if (comma != std::string::npos) {
            const std::string alignText = head.substr(comma + 1);
            // A leading minus is accepted and asks for left alignment; a plus sign or a space
            // isn't.
            const std::from_chars_result aligned = std::from_chars(alignText.data(), alignText.data() + alignText.size(), alignment);
            if (alignText.empty() || aligned.ec != std::errc() || aligned.ptr != alignText.data() + alignText.size())
                StringBadFormat();
        }
        const std::u16string text = Utf8ToUtf16(StringFormatItem(arguments[index], itemFormat));
        // The width counts UTF-16 units and is only a minimum: "ab" with alignment 5 gets three
        // spaces in front, with -5 three behind, and longer text isn't cut.
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (alignment > 0 && text.size() < width)
            result.append(width - text.size(), u' ');
        result += text;
        if (alignment < 0 && text.size() < width)
            result.append(width - text.size(), u' ');
    }
    return StringNewUtf16(result);
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::String, ravlex::kCorlibAssembly, "System", "String")
{
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Serializable);
    // Both the by-value and by-reference type descriptions need the String code, since code such
    // as ObjectToString switches on it to recognise built-in types.
    b.GetClass()->byval.code = ravlex::TypeCode::String;
    b.GetClass()->byref.code = ravlex::TypeCode::String;
    // Agrees with StringAllocate, which takes its memory from AllocateAtomic because a string's
    // data holds no references.
    b.GetClass()->hasReferences = false;
    b.Field("m_stringLength", &ravlex::String::m_stringLength, ravlex::FieldAttributes::Private);
    b.Field("m_firstChar", &ravlex::String::m_firstChar, ravlex::FieldAttributes::Private);
}

// These offsets are part of the allocation size: kStringCharsOffset is 20 and must equal the
// offset of m_firstChar, so a layout change has to update both.
RAVLEX_STATIC_ASSERT_OFFSET(ravlex::String, m_stringLength, 16)
RAVLEX_STATIC_ASSERT_OFFSET(ravlex::String, m_firstChar, 20)
