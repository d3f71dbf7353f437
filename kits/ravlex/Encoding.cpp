// Encoding: UTF-8, UTF-16 and ASCII encodings, and Base64.
#include "kits/ravlex/Encoding.h"

#include "kits/ravlex/Exception.h"

#include <cstring>

namespace ravlex {

namespace {

// Position is the six-bit value, so the order matters. Base64Value is the inverse and must be
// changed together with it.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes a void pointer so that strings and arrays share one null check.
void EncodingRequire(const void* value)
{
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
}

void EncodingCheckRange(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    EncodingRequire(bytes);
    if (index < 0 || count < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    // Written as a subtraction because index + count could overflow. With 10 bytes, index 8 and
    // count 3 raise as 3 > 2. An index beyond the end makes the right side negative, so even a
    // count of 0 is refused there.
    if (count > bytes->Length() - index)
        Raise<ArgumentOutOfRangeException>("Index and count must refer to a location within the buffer.");
}

// Copies data into a new array, so the caller's buffer may go away afterwards. The count has to
// fit an int32_t. For 0 the copy is skipped and an empty array is returned.
ArrayOf<uint8_t>* EncodingBytesOf(const void* data, size_t count)
{
    ArrayOf<uint8_t>* bytes = NewArray<uint8_t>(static_cast<int32_t>(count));
    if (count > 0)
        std::memcpy(bytes->Elements(), data, count);
    return bytes;
}

// Root cells for the shared encodings, created once.
template <class T>
Encoding* EncodingShared(bool flag = false)
{
    // Each T has its own static, initialised on the first call only, so the flag of a later call
    // would be ignored. The static keeps the address of the root cell and every call reads the
    // encoding through it.
    static Encoding** cell = [flag] {
        Encoding** root = static_cast<Encoding**>(AllocateRoot(sizeof(Encoding*)));
        if constexpr (std::is_same_v<T, UTF8Encoding>)
            *root = New<UTF8Encoding>(flag);
        else
            *root = New<T>();
        return root;
    }();
    return *cell;
}

// Gives 0 to 63, or -1 for any other unit: 'a' is 26 and '0' is 52. '=' also gives -1, which is
// how FromBase64String detects padding in the wrong place.
int Base64Value(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return unit - u'A';
    if (unit >= u'a' && unit <= u'z')
        return unit - u'a' + 26;
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0' + 52;
    if (unit == u'+')
        return 62;
    if (unit == u'/')
        return 63;
    return -1;
}

[[noreturn]] void Base64Bad()
{
    Raise<FormatException>("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding characters, or a non-white space character among the padding characters. ");
}

} // namespace

std::string EncodeUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t code = units[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls to the branch below and becomes U+FFFD, like any other unpaired surrogate.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment then
            // skips the low surrogate just used.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string DecodeUtf8(const uint8_t* bytes, size_t count)
{
    std::u16string units;
    // An upper bound: no byte yields more than one unit, and a four-byte sequence yields two.
    units.reserve(count);
    size_t i = 0;
    while (i < count) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            units += lead;
            ++i;
            continue;
        }
        // The allowed range of the second byte excludes overlong forms, surrogates and values past U+10FFFF.
        int extra = 0;
        uint32_t code = 0;
        uint8_t low = 0x80, high = 0xBF;
        // Leads C0 and C1 could only start overlong forms. They, stray continuation bytes and F5
        // to FF reach the last branch, which replaces a single byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
            // ED A0 80 would encode a surrogate. A0 is above the 9F limit for ED, so ED becomes
            // one replacement, and A0 and 80 are then read as leads and replaced as well, three in
            // all.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            units += u'\xFFFD';
            ++i;
            continue;
        }
        // Counts the accepted bytes, lead included. Leaving the loop early skips the increment, so
        // the offending byte is not counted and is read again as a new lead: E2 82 41 gives one
        // U+FFFD followed by 'A'.
        size_t used = 1;
        bool complete = true;
        for (int k = 0; k < extra; ++k, ++used) {
            if (i + used >= count) {
                complete = false;
                break;
            }
            const uint8_t next = bytes[i + used];
            const uint8_t min = k == 0 ? low : 0x80;
            const uint8_t max = k == 0 ? high : 0xBF;
            if (next < min || next > max) {
                complete = false;
                break;
            }
            // Each continuation byte adds six bits. E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (!complete) {
            units += u'\xFFFD'; // the broken part up to the offending byte stands for one replacement
            i += used;
            continue;
        }
        i += used;
        if (code >= 0x10000) {
            // The reverse of the pairing in EncodeUtf8: 0x1F600 leaves 0xF600, whose upper ten
            // bits give D83D and lower ten DE00.
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

// The null check must precede Length. The decoding itself is left to the three-argument GetString
// of the concrete encoding.
String* Encoding::GetString(const ArrayOf<uint8_t>* bytes)
{
    EncodingRequire(bytes);
    return GetString(bytes, 0, bytes->Length());
}

Encoding* Encoding::UTF8() { return EncodingShared<UTF8Encoding>(true); }
Encoding* Encoding::Unicode() { return EncodingShared<UnicodeEncoding>(); }
Encoding* Encoding::ASCII() { return EncodingShared<ASCIIEncoding>(); }
Encoding* Encoding::Latin1() { return EncodingShared<Latin1Encoding>(); }

Encoding* Encoding::GetEncoding(const String* name)
{
    EncodingRequire(name);
    std::string key;
    // Lowers A to Z only, so "UTF-8" becomes "utf-8" whatever the locale. Any non-ASCII unit
    // becomes 0x7F, which occurs in no alias, so such a name cannot match by accident.
    for (char16_t unit : name->View())
        key += unit < 0x80 ? static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit) : '\x7f';
    // Holds a function rather than an encoding, so filling the table creates no encoding objects;
    // only the matching one is requested.
    struct Alias {
        const char* name;
        Encoding* (*encoding)();
    };
    // Names here must be lower case, since they are compared with the lowered key.
    static const Alias kAliases[] = {
        {"utf-8", &Encoding::UTF8},          {"utf8", &Encoding::UTF8},
        {"unicode-1-1-utf-8", &Encoding::UTF8},
        {"utf-16", &Encoding::Unicode},      {"utf-16le", &Encoding::Unicode},
        {"unicode", &Encoding::Unicode},
        {"us-ascii", &Encoding::ASCII},      {"ascii", &Encoding::ASCII},
        {"us", &Encoding::ASCII},            {"ansi_x3.4-1968", &Encoding::ASCII},
        {"iso646-us", &Encoding::ASCII},     {"cp367", &Encoding::ASCII},
        {"iso-8859-1", &Encoding::Latin1},   {"iso8859-1", &Encoding::Latin1},
        {"iso_8859-1", &Encoding::Latin1},   {"latin1", &Encoding::Latin1},
        {"l1", &Encoding::Latin1},           {"iso-ir-100", &Encoding::Latin1},
        {"cp819", &Encoding::Latin1},        {"ibm819", &Encoding::Latin1},
    };
    for (const Alias& alias : kAliases)
        if (key == alias.name)
            return alias.encoding();
    // Quotes the name as the caller wrote it, not the lowered key.
    const std::string message =
        "'" + EncodeUtf8(name->View()) + "' is not a supported encoding name.\nParameter name: name";
    Raise<ArgumentException>(message.c_str());
}

// Each of these four names is also an alias in GetEncoding, so a name obtained here leads back to
// the same shared encoding. Keep the two in step.
String* UTF8Encoding::get_WebName() { return StringNew("utf-8"); }
String* UnicodeEncoding::get_WebName() { return StringNew("utf-16"); }
String* ASCIIEncoding::get_WebName() { return StringNew("us-ascii"); }
String* Latin1Encoding::get_WebName() { return StringNew("iso-8859-1"); }

// Unpaired surrogates are written as U+FFFD, so such text does not survive a round trip. The byte
// order mark is not added; it comes from GetPreamble alone.
ArrayOf<uint8_t>* UTF8Encoding::GetBytes(const String* text)
{
    EncodingRequire(text);
    const std::string bytes = EncodeUtf8(text->View());
    return EncodingBytesOf(bytes.data(), bytes.size());
}

// A leading EF BB BF is not removed but decoded like other bytes, to U+FEFF. Callers that read
// files have to skip it themselves.
String* UTF8Encoding::GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    EncodingCheckRange(bytes, index, count);
    return StringNewUtf16(DecodeUtf8(bytes->Elements() + index, static_cast<size_t>(count)));
}

ArrayOf<uint8_t>* UTF8Encoding::GetPreamble()
{
    static const uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
    // A count of 0 gives an empty array rather than null.
    return EncodingBytesOf(kMark, emitUTF8Identifier ? 3 : 0);
}

ArrayOf<uint8_t>* UnicodeEncoding::GetBytes(const String* text)
{
    EncodingRequire(text);
    // Two bytes per unit, low byte first: U+20AC becomes AC 20. Surrogates are copied as they are,
    // paired or not.
    ArrayOf<uint8_t>* bytes = NewArray<uint8_t>(text->Length() * 2);
    for (int32_t i = 0; i < text->Length(); ++i) {
        bytes->Elements()[2 * i] = static_cast<uint8_t>(text->Chars()[i]);
        bytes->Elements()[2 * i + 1] = static_cast<uint8_t>(text->Chars()[i] >> 8);
    }
    return bytes;
}

String* UnicodeEncoding::GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    EncodingCheckRange(bytes, index, count);
    std::u16string units;
    const uint8_t* data = bytes->Elements() + index;
    // Stops before an incomplete pair. With count 5 the pairs at 0 and 2 are read, and the odd
    // last byte turns into one U+FFFD below.
    for (int32_t i = 0; i + 1 < count; i += 2)
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (count % 2 != 0)
        units += u'\xFFFD';
    return StringNewUtf16(units);
}

ArrayOf<uint8_t>* UnicodeEncoding::GetPreamble()
{
    static const uint8_t kMark[] = {0xFF, 0xFE};
    return EncodingBytesOf(kMark, 2);
}

ArrayOf<uint8_t>* ASCIIEncoding::GetBytes(const String* text)
{
    EncodingRequire(text);
    ArrayOf<uint8_t>* bytes = NewArray<uint8_t>(text->Length());
    // Works on UTF-16 units, not characters, so the array is as long as the text and a surrogate
    // pair becomes two question marks.
    for (int32_t i = 0; i < text->Length(); ++i)
        bytes->Elements()[i] = text->Chars()[i] < 0x80 ? static_cast<uint8_t>(text->Chars()[i]) : '?';
    return bytes;
}

String* ASCIIEncoding::GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    EncodingCheckRange(bytes, index, count);
    std::u16string units;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes->Elements()[index + i];
        // Bytes from 0x80 up have no ASCII meaning and become '?', so decoding loses them.
        units += byte < 0x80 ? static_cast<char16_t>(byte) : u'?';
    }
    return StringNewUtf16(units);
}

ArrayOf<uint8_t>* ASCIIEncoding::GetPreamble()
{
    return NewArray<uint8_t>(0);
}

ArrayOf<uint8_t>* Latin1Encoding::GetBytes(const String* text)
{
    EncodingRequire(text);
    ArrayOf<uint8_t>* bytes = NewArray<uint8_t>(text->Length());
    // The first 256 code points equal their byte values, so U+00E9 becomes E9. Larger units become
    // '?'.
    for (int32_t i = 0; i < text->Length(); ++i)
        bytes->Elements()[i] = text->Chars()[i] < 0x100 ? static_cast<uint8_t>(text->Chars()[i]) : '?';
    return bytes;
}

String* Latin1Encoding::GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    EncodingCheckRange(bytes, index, count);
    std::u16string units;
    units.reserve(static_cast<size_t>(count));
    // Every byte value maps to the unit of the same number, so this decoding never fails and
    // GetBytes restores the same bytes.
    for (int32_t i = 0; i < count; ++i)
        units += static_cast<char16_t>(bytes->Elements()[index + i]);
    return StringNewUtf16(units);
}

ArrayOf<uint8_t>* Latin1Encoding::GetPreamble()
{
    return NewArray<uint8_t>(0);
}

String* Convert::ToBase64String(const ArrayOf<uint8_t>* bytes)
{
    EncodingRequire(bytes);
    return ToBase64String(bytes, 0, bytes->Length());
}

String* Convert::ToBase64String(const ArrayOf<uint8_t>* bytes, int32_t offset, int32_t length)
{
    EncodingRequire(bytes);
    if (offset < 0 || length < 0)
        Raise<ArgumentOutOfRangeException>("Value must be positive.");
    // length is known to be non-negative, so the subtraction cannot overflow. A length above the
    // array's makes the right side negative and is refused for every offset.
    if (offset > bytes->Length() - length)
        Raise<ArgumentOutOfRangeException>("Offset and length must refer to a position in the string.");
    const uint8_t* data = bytes->Elements() + offset;
    std::u16string text;
    // Four characters for each started group of three: 3 bytes need 4, and 4 bytes need 8.
    text.reserve(static_cast<size_t>(length + 2) / 3 * 4);
    for (int32_t i = 0; i < length; i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for those past the end. The single byte
        // 4D gives 0x4D0000, whose top two six-bit values are 19 and 16, so the text is "TQ==".
        const uint32_t group = (data[i] << 16) | (i + 1 < length ? data[i + 1] << 8 : 0) | (i + 2 < length ? data[i + 2] : 0);
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += i + 1 < length ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < length ? kBase64Alphabet[group & 63] : '=';
    }
    return StringNewUtf16(text);
}

ArrayOf<uint8_t>* Convert::FromBase64String(const String* text)
{
    EncodingRequire(text);
    std::u16string units;
    // White space goes first, so that line breaks neither disturb the length test nor separate the
    // padding characters.
    for (char16_t unit : text->View())
        if (unit != u' ' && unit != u'\t' && unit != u'\r' && unit != u'\n')
            units += unit;
    // Empty input passes this test and ends as an empty array.
    if (units.size() % 4 != 0)
        Raise<FormatException>("Invalid length for a Base-64 char array or string.");
    size_t padding = 0;
    // Counts two at most. A third '=' stays in the data part, where Base64Value returns -1 and the
    // input is rejected.
    while (padding < 2 && padding < units.size() && units[units.size() - 1 - padding] == u'=')
        ++padding;
    std::string bytes;
    uint32_t group = 0;
    for (size_t i = 0; i < units.size() - padding; ++i) {
        const int value = Base64Value(units[i]);
        if (value < 0)
            Base64Bad();
        group = (group << 6) | static_cast<uint32_t>(value);
        // Four characters fill 24 bits, which the casts cut into three bytes. Resetting group
        // keeps these bits out of the leftover handled after the loop.
        if (i % 4 == 3) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
        }
    }
    // Three characters are left, 18 bits for two bytes, so the lowest two bits are dropped. "TWE="
    // leaves 0x13584, which gives 4D and 61.
    if (padding == 1) {
        bytes += static_cast<char>(group >> 10);
        bytes += static_cast<char>(group >> 2);
    } else if (padding == 2) {
        // Two characters are left, 12 bits for one byte: "TQ==" leaves 0x4D0, which gives 4D. The
        // dropped low bits are not examined.
        bytes += static_cast<char>(group >> 4);
    }
    return EncodingBytesOf(bytes.data(), bytes.size());
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::Encoding, kCorlibAssembly, "System.Text", "Encoding")
{
    using ravlex::Encoding;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.VirtualMethod("GetBytes", &Encoding::GetBytes);
    // GetString is overloaded, so the casts select which of the two is meant. Only the form with
    // index and count is registered as virtual; the other one forwards to it.
    b.VirtualMethod("GetString", static_cast<ravlex::String* (Encoding::*)(const ravlex::ArrayOf<uint8_t>*, int32_t, int32_t)>(&Encoding::GetString));
    b.Method("GetString", static_cast<ravlex::String* (Encoding::*)(const ravlex::ArrayOf<uint8_t>*)>(&Encoding::GetString));
    b.Method("GetByteCount", &Encoding::GetByteCount);
    b.VirtualMethod("GetPreamble", &Encoding::GetPreamble);
    // UTF8, Unicode, ASCII and Latin1 are registered as property getters, hence the get_ prefix
    // that their C++ names lack.
    b.Method("get_UTF8", &Encoding::UTF8);
    b.Method("get_Unicode", &Encoding::Unicode);
    b.Method("get_ASCII", &Encoding::ASCII);
    b.Method("get_Latin1", &Encoding::Latin1);
    b.Method("GetEncoding", &Encoding::GetEncoding);
    b.VirtualMethod("get_WebName", &Encoding::get_WebName);
    b.VirtualMethod("get_HeaderName", &Encoding::get_HeaderName);
}
RAVLEX_DEFINE_CLASS(ravlex::UTF8Encoding, kCorlibAssembly, "System.Text", "UTF8Encoding")
{
    // Only the constructor-independent parts are listed: the parent supplies the methods, and the
    // preamble flag is the one field added.
    b.Parent<ravlex::Encoding>().Flags(ravlex::TypeAttributes::Serializable);
    b.Field("emitUTF8Identifier", &ravlex::UTF8Encoding::emitUTF8Identifier, ravlex::FieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(ravlex::UnicodeEncoding, kCorlibAssembly, "System.Text", "UnicodeEncoding")
{
    b.Parent<ravlex::Encoding>().Flags(ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::ASCIIEncoding, kCorlibAssembly, "System.Text", "ASCIIEncoding")
{
    b.Parent<ravlex::Encoding>().Flags(ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::Latin1Encoding, kCorlibAssembly, "System.Text", "Latin1Encoding")
{
    b.Parent<ravlex::Encoding>().Flags(ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::Convert, kCorlibAssembly, "System", "Convert")
{
    using ravlex::Convert;
    // Sealed together with Abstract is how .NET metadata marks a static class, one that can be
    // neither created nor derived from.
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Abstract);
    // The casts use plain function pointers, not member pointers, because the methods of Convert
    // are static.
    b.Method("ToBase64String", static_cast<ravlex::String* (*)(const ravlex::ArrayOf<uint8_t>*)>(&Convert::ToBase64String));
    b.Method("ToBase64String", static_cast<ravlex::String* (*)(const ravlex::ArrayOf<uint8_t>*, int32_t, int32_t)>(&Convert::ToBase64String));
    b.Method("FromBase64String", &Convert::FromBase64String);
}
