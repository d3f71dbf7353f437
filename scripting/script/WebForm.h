// WebForm: the fields of a form a script posts, and the request headers and body they make (URL-encoded, or
// multipart form data once a binary field is in). WebEscaping: the byte escaping of URL text and of RFC 2047
// encoded words that both forms and WWW use.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct WebForm : ravlex::Object {
    ravlex::List<ravlex::ArrayOf<uint8_t>*>* formData = nullptr;
    ravlex::List<ravlex::String*>* fieldNames = nullptr;
    ravlex::List<ravlex::String*>* fileNames = nullptr;      // null entries for text fields
    ravlex::List<ravlex::String*>* types = nullptr;
    ravlex::ArrayOf<uint8_t>* boundary = nullptr;           // 40 digits and letters
    bool containsFiles = false;

    // Each boundary byte is a Random.RandomRangeInt(48, 110) draw mapped onto the 62 digits and letters.
    WebForm();
    RAVLEX_STAMP_CONSTRUCTOR(WebForm, ravlex::Object)

    // The boundary character of one draw in [48, 110).
    static uint8_t BoundaryCharOfDraw(int32_t draw);

    void AddField(ravlex::String* fieldName, ravlex::String* value);
    void AddFieldWithEncoding(ravlex::String* fieldName, ravlex::String* value, ravlex::Encoding* encoding);
    void AddBinaryField(ravlex::String* fieldName, ravlex::ArrayOf<uint8_t>* contents);
    // Null contents raise NullReferenceException. Makes the whole form multipart.
    void AddBinaryFieldWithFile(ravlex::String* fieldName, ravlex::ArrayOf<uint8_t>* contents,
                                ravlex::String* fileName, ravlex::String* mimeType);
    // "Content-Type" only.
    ravlex::Hashtable* RequestHeaders();
    ravlex::ArrayOf<uint8_t>* BodyBytes();
};

struct WebEscaping : ravlex::Object {
    static ravlex::ArrayOf<uint8_t>* ucHexChars;
    static ravlex::ArrayOf<uint8_t>* lcHexChars;
    static uint8_t urlEscapeChar;
    static uint8_t urlSpace;
    static ravlex::ArrayOf<uint8_t>* urlForbidden;
    static uint8_t qpEscapeChar;
    static uint8_t qpSpace;
    static ravlex::ArrayOf<uint8_t>* qpForbidden;
    static void StaticConstructor();

    // Blank as the space byte; 33..126 outside the forbidden set as they are; everything else as the escape
    // byte and two hex digits.
    static ravlex::ArrayOf<uint8_t>* EscapeBytes(ravlex::ArrayOf<uint8_t>* input, uint8_t escapeChar, uint8_t space,
                                                 ravlex::ArrayOf<uint8_t>* forbidden, bool uppercase);
    static ravlex::ArrayOf<uint8_t>* PercentEscapeBytes(ravlex::ArrayOf<uint8_t>* input);
    static ravlex::String* PercentEscapeText(ravlex::String* text, ravlex::Encoding* encoding);
    static ravlex::String* QEncode(ravlex::String* text, ravlex::Encoding* encoding);
    static bool IsPrintableAscii(ravlex::ArrayOf<uint8_t>* input);
    static bool IsPrintableAsciiText(ravlex::String* text, ravlex::Encoding* encoding);
    static ravlex::ArrayOf<uint8_t>* HexPair(uint8_t value, ravlex::ArrayOf<uint8_t>* digits);
    static bool ContainsByte(ravlex::ArrayOf<uint8_t>* set, uint8_t value);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::WebForm)
RAVLEX_DECLARE_CLASS(TavixEngine::WebEscaping)
