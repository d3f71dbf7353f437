// UTF16String: a small holder of UTF-16 text that either owns a heap copy or borrows the characters of a script
// string for the length of a call.
#pragma once

#include <cstdint>

#include "core/UTF8.h"

namespace ravlex { struct String; }

struct UTF16String
{
    UTF16* text = nullptr;  // not terminated; null when empty
    int32_t length = 0;
    bool owns = false;

    UTF16String() = default;
    // FromUTF8.
    explicit UTF16String(const char* utf8);
    // Copy: an owning copy.
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Empty for an empty text or an illegal UTF-8 sequence; else an owned conversion.
    void FromUTF8(const char* utf8);
    // An owning copy of exactly the other's units; empty when it is empty.
    void Copy(const UTF16String& other);
    void CopyUnits(const UTF16* units, int32_t count);
    void Assign(const UTF16String& other);
    // Borrows the script string's characters (valid while it lives); empty for null or an empty string.
    void AssignScriptString(const ravlex::String* string);

private:
    void Release();
};

// What the native GUI works on.
struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;  // instance ID of the image texture, 0 for none
};

namespace TavixEngine { struct GUIContent; }

// Fills the one shared native content from a script content: texts borrowed, the image's instance ID when it is a
// live texture. A null content logs "GUIContent is null. Use GUIContent.none." and gives an empty one. Valid until
// the next conversion.
GUIContent& GetNativeGUIContent(TavixEngine::GUIContent* content);
