// Guid: System.Guid.
#include "kits/ravlex/Guid.h"

#include "kits/ravlex/CharInfo.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/SeededRandom.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace ravlex {

namespace {

Guid GuidFromRawBytes(const uint8_t* bytes)
{
    Guid guid;
    guid._a = static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    guid._b = static_cast<int16_t>(bytes[4] | (bytes[5] << 8));
    guid._c = static_cast<int16_t>(bytes[6] | (bytes[7] << 8));
    std::memcpy(&guid._d, bytes + 8, 8);
    return guid;
}

void GuidRawBytes(const Guid& guid, uint8_t* out)
{
    const uint32_t a = static_cast<uint32_t>(guid._a);
    const uint16_t b = static_cast<uint16_t>(guid._b);
    const uint16_t c = static_cast<uint16_t>(guid._c);
    const uint8_t head[8] = {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16),
                             static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8),
                             static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
    std::memcpy(out, head, 8);
    std::memcpy(out + 8, &guid._d, 8);
}

bool GuidTryParseText(std::u16string_view text, Guid& outValue)
{
    while (!text.empty() && CharIsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && CharIsWhiteSpace(text.back()))
        text.remove_suffix(1);
    if (text.size() == 38 && ((text.front() == u'{' && text.back() == u'}') || (text.front() == u'(' && text.back() == u')')))
        text = text.substr(1, 36);
    const bool dashed = text.size() == 36;
    if (!dashed && text.size() != 32)
        return false;
    uint8_t nibbles[32];
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != u'-')
                return false;
            continue;
        }
        const int value = CharHexDigitValue(text[i]);
        if (value < 0)
            return false;
        nibbles[count++] = static_cast<uint8_t>(value);
    }
    // The text shows the first three fields as numbers, most significant digit first.
    uint8_t bytes[16];
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int k = 0; k < 16; ++k)
        bytes[order[k]] = static_cast<uint8_t>((nibbles[2 * k] << 4) | nibbles[2 * k + 1]);
    outValue = GuidFromRawBytes(bytes);
    return true;
}

} // namespace

Guid Guid::NewGuid()
{
    uint8_t bytes[16];
    if (!DrawRuntimeRandom(bytes, sizeof(bytes)) &&
        getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) {
        std::random_device device;
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(device());
    }
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 10
    return GuidFromRawBytes(bytes);
}

Guid Guid::FromBytes(const ArrayOf<uint8_t>* bytes)
{
    if (!bytes)
        Raise<ArgumentNullException>("Value cannot be null.");
    if (bytes->Length() != 16)
        Raise<ArgumentException>("Byte array for GUID must be exactly 16 bytes long.");
    return GuidFromRawBytes(bytes->Elements());
}

String* Guid::ToString(const String* format) const
{
    const std::u16string_view units = format && format->Length() > 0 ? format->View() : std::u16string_view(u"D");
    const char16_t letter = units.size() == 1 ? static_cast<char16_t>(units[0] & ~0x20) : u'?';
    if (letter != u'D' && letter != u'N' && letter != u'B' && letter != u'P')
        Raise<FormatException>("Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
    const char* pattern = letter == u'N' ? "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x"
                                         : "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
    char text[48];
    const int length = std::snprintf(text + 1, sizeof(text) - 2, pattern, static_cast<uint32_t>(_a), static_cast<uint16_t>(_b),
                                     static_cast<uint16_t>(_c), _d, _e, _f, _g, _h, _i, _j, _k);
    if (letter == u'B' || letter == u'P') {
        text[0] = letter == u'B' ? '{' : '(';
        text[length + 1] = letter == u'B' ? '}' : ')';
        text[length + 2] = '\0';
        return StringNew(text);
    }
    return StringNew(text + 1);
}

ArrayOf<uint8_t>* Guid::ToByteArray() const
{
    ArrayOf<uint8_t>* bytes = NewArray<uint8_t>(16);
    GuidRawBytes(*this, bytes->Elements());
    return bytes;
}

bool Guid::operator==(const Guid& other) const
{
    return std::memcmp(this, &other, sizeof(Guid)) == 0;
}

Guid GuidParse(const String* text)
{
    if (!text)
        Raise<ArgumentNullException>("Value cannot be null.");
    Guid guid;
    if (!GuidTryParseText(text->View(), guid))
        Raise<FormatException>("Unrecognized Guid format.");
    return guid;
}

bool GuidTryParse(const String* text, Guid& outValue)
{
    outValue = Guid();
    return text && GuidTryParseText(text->View(), outValue);
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::Guid, ravlex::kCorlibAssembly, "System", "Guid")
{
    using ravlex::Guid;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("_a", &Guid::_a, ravlex::FieldAttributes::Private);
    b.Field("_b", &Guid::_b, ravlex::FieldAttributes::Private);
    b.Field("_c", &Guid::_c, ravlex::FieldAttributes::Private);
    b.Field("_d", &Guid::_d, ravlex::FieldAttributes::Private);
    b.Field("_e", &Guid::_e, ravlex::FieldAttributes::Private);
    b.Field("_f", &Guid::_f, ravlex::FieldAttributes::Private);
    b.Field("_g", &Guid::_g, ravlex::FieldAttributes::Private);
    b.Field("_h", &Guid::_h, ravlex::FieldAttributes::Private);
    b.Field("_i", &Guid::_i, ravlex::FieldAttributes::Private);
    b.Field("_j", &Guid::_j, ravlex::FieldAttributes::Private);
    b.Field("_k", &Guid::_k, ravlex::FieldAttributes::Private);
    b.Method("NewGuid", &Guid::NewGuid);
    b.Method("ToByteArray", &Guid::ToByteArray);
    b.VirtualMethod("ToString", static_cast<ravlex::String* (Guid::*)() const>(&Guid::ToString));
    b.Method("ToString", static_cast<ravlex::String* (Guid::*)(const ravlex::String*) const>(&Guid::ToString));
}
