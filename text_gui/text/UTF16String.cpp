// UTF16String: conversion, copies and borrowing; the shared native GUI content.
#include "text_gui/text/UTF16String.h"

#include <cstring>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "kits/ravlex/String.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/Texture.h"

namespace
{
// The label has to match the one Release and FromUTF8 free with.
UTF16* AllocateUnits(size_t bytes)
{
    return static_cast<UTF16*>(AllocWithLabel(bytes, 16, kMemUTF16String, kAllocateOptionNone, __FILE__, __LINE__));
}
} // namespace

UTF16String::UTF16String(const char* utf8)
{
    FromUTF8(utf8);
}

UTF16String::UTF16String(const UTF16String& other)
{
    Copy(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

// Frees only an owned text; a borrowed one is just forgotten. Resetting the three fields makes a
// second call harmless.
void UTF16String::Release()
{
    if (owns && text != nullptr)
        FreeWithLabel(text, kMemUTF16String);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::FromUTF8(const char* utf8)
{
    Release();
    const size_t bytes = utf8 != nullptr ? strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // One UTF-8 byte never gives more than one unit.
    UTF16* units = AllocateUnits(bytes * sizeof(UTF16));
    if (units == nullptr)
        return;
    size_t count = 0;
    if (!UTF8ToUTF16(utf8, bytes, units, count) || count == 0)
    {
        // An illegal sequence converts to nothing: the holder stays empty.
        FreeWithLabel(units, kMemUTF16String);
        return;
    }
    // Set only after a good conversion. The buffer may be larger than the length says: the three
    // bytes of a euro sign give one unit.
    text = units;
    owns = true;
    length = static_cast<int32_t>(count);
}

void UTF16String::Copy(const UTF16String& other)
{
    CopyUnits(other.text, other.length);
}

// A null pointer or a count of 0 or less gives an empty holder, and so does a failed allocation;
// the old text is gone in each case.
void UTF16String::CopyUnits(const UTF16* units, int32_t count)
{
    if (count <= 0 || units == nullptr)
    {
        Release();
        return;
    }
    // The units may be this very holder's: take the copy before letting go.
    UTF16* copy = AllocateUnits(static_cast<size_t>(count) * sizeof(UTF16));
    if (copy == nullptr)
    {
        Release();
        return;
    }
    memcpy(copy, units, static_cast<size_t>(count) * sizeof(UTF16));
    Release();
    text = copy;
    length = count;
    owns = true;
}

void UTF16String::Assign(const UTF16String& other)
{
    CopyUnits(other.text, other.length);
}

void UTF16String::AssignScriptString(const ravlex::String* string)
{
    Release();
    if (string == nullptr || string->Length() <= 0)
        return;
    // owns stays false from Release, so the script string's memory is not freed here. The const is
    // cast away only to fit the field; the units must not be written.
    text = const_cast<UTF16*>(reinterpret_cast<const UTF16*>(string->Chars()));
    length = string->Length();
}

// Both texts are borrowed, so the script strings must outlive the use of the result. Copying the
// struct gives owning copies of the texts, for a caller that has to keep them.
GUIContent& GetNativeGUIContent(TavixEngine::GUIContent* content)
{
    static GUIContent shared;
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        shared.text.AssignScriptString(nullptr);
        shared.tooltip.AssignScriptString(nullptr);
        shared.image = 0;
        return shared;
    }
    shared.text.AssignScriptString(content->text);
    shared.tooltip.AssignScriptString(content->tooltip);
    Object* image = ScriptingObjectToObject(content->image);
    // An object of another class counts as no image.
    shared.image =
        image != nullptr && IsDerivedFrom(image->GetClassID(), ClassIDs::Texture) ? image->GetInstanceID() : 0;
    return shared;
}
