// Encoding: text to bytes and back (UTF-8, UTF-16 little-endian, 7-bit ASCII, Latin-1) and Base64 (Convert).
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"

namespace ravlex {

// Broken input never raises: an invalid UTF-8 sequence decodes to U+FFFD per maximal broken part, a lone
// surrogate encodes as U+FFFD, and ASCII maps everything past 127 to '?'.
struct Encoding : Object {
    virtual ArrayOf<uint8_t>* GetBytes(const String* text) = 0;   // ArgumentNullException for null
    virtual String* GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) = 0;
    String* GetString(const ArrayOf<uint8_t>* bytes);
    int32_t GetByteCount(const String* text) { return GetBytes(text)->Length(); }
    virtual ArrayOf<uint8_t>* GetPreamble() = 0;               // the byte-order mark a file starts with, if any
    // The registered name for web content ("utf-8") and the one for mail headers, as RFC 2047 words carry it.
    virtual String* get_WebName() = 0;
    virtual String* get_HeaderName() { return get_WebName(); }

    static Encoding* UTF8();          // with a byte-order mark as its preamble
    static Encoding* Unicode();       // UTF-16 little-endian
    static Encoding* ASCII();
    static Encoding* Latin1();        // ISO-8859-1: bytes are the first 256 code points
    // By registered name or alias, ignoring case; ArgumentNullException for null, ArgumentException for a name
    // no encoding here answers to.
    static Encoding* GetEncoding(const String* name);
};

struct UTF8Encoding : Encoding {
    bool emitUTF8Identifier = false; // preamble EF BB BF when set; GetBytes never writes one

    UTF8Encoding() = default;
    explicit UTF8Encoding(bool encoderShouldEmitUTF8Identifier) : emitUTF8Identifier(encoderShouldEmitUTF8Identifier) {}
    ArrayOf<uint8_t>* GetBytes(const String* text) override;
    String* GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) override;
    ArrayOf<uint8_t>* GetPreamble() override;
    String* get_WebName() override;
    using Encoding::GetString;
};

struct UnicodeEncoding : Encoding {
    ArrayOf<uint8_t>* GetBytes(const String* text) override;
    String* GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) override; // an odd last byte is U+FFFD
    ArrayOf<uint8_t>* GetPreamble() override;                  // FF FE
    String* get_WebName() override;
    using Encoding::GetString;
};

struct ASCIIEncoding : Encoding {
    ArrayOf<uint8_t>* GetBytes(const String* text) override;
    String* GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) override;
    ArrayOf<uint8_t>* GetPreamble() override;
    String* get_WebName() override;
    using Encoding::GetString;
};

// Code points past 255 encode as '?'.
struct Latin1Encoding : Encoding {
    ArrayOf<uint8_t>* GetBytes(const String* text) override;
    String* GetString(const ArrayOf<uint8_t>* bytes, int32_t index, int32_t count) override;
    ArrayOf<uint8_t>* GetPreamble() override;
    String* get_WebName() override;
    using Encoding::GetString;
};

// UTF-8 bytes of the units as the UTF-8 encoding writes them, and their decoding.
std::string EncodeUtf8(std::u16string_view units);
std::u16string DecodeUtf8(const uint8_t* bytes, size_t count);

struct Convert : Object {
    // Standard alphabet with "=" padding, no line breaks.
    static String* ToBase64String(const ArrayOf<uint8_t>* bytes);
    static String* ToBase64String(const ArrayOf<uint8_t>* bytes, int32_t offset, int32_t length);
    // White space is skipped; anything else outside the alphabet, a length that is not a multiple of
    // four, or padding before the end raises FormatException.
    static ArrayOf<uint8_t>* FromBase64String(const String* text);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Encoding)
RAVLEX_DECLARE_CLASS(ravlex::UTF8Encoding)
RAVLEX_DECLARE_CLASS(ravlex::UnicodeEncoding)
RAVLEX_DECLARE_CLASS(ravlex::ASCIIEncoding)
RAVLEX_DECLARE_CLASS(ravlex::Latin1Encoding)
RAVLEX_DECLARE_CLASS(ravlex::Convert)
