// Font: a font asset as scripts see it: its material, size, whether it is dynamic and which characters it has.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

struct Material;
struct Font;

// Font.RebuildCallback: a font's own handler of its rebuilt texture, without arguments.
struct FontRebuildCallbackKind {};
using FontRebuildCallback = ravlex::DelegateOf<void(), FontRebuildCallbackKind>;
// The handlers of the static texture-rebuilt event, given the font.
using FontTextureRebuiltHandler = ravlex::ActionOf<Font*>;

// Every member raises NullReferenceException (empty message) for a destroyed font.
struct Font : Object {
    Font() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Font, Object)

    // The material text drawn with the font uses; null when it has none.
    Material* get_material();
    // A dynamic font has every character from 32 up; a static one those of its glyph table.
    bool HasCharacter(char16_t c);
    bool get_dynamic();
    // The nominal size in pixels.
    int32_t get_fontSize();

    // What the engine calls after the font's glyph texture was rebuilt: the static event's handlers, then the
    // font's own callback.
    static void InvokeTextureRebuilt_Internal(Font* font);
    static void AddTextureRebuiltHandler(FontTextureRebuiltHandler* handler);
    static void RemoveTextureRebuiltHandler(FontTextureRebuiltHandler* handler);

    FontRebuildCallback* m_FontTextureRebuildCallback = nullptr;
    // A static field, so the collector sees the handlers.
    static FontTextureRebuiltHandler* textureRebuilt;
};

} // namespace TavixEngine

namespace ravlex {
// Font.RebuildCallback is a delegate type of its own.
template <>
struct ClassDecl<TavixEngine::FontRebuildCallback> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(TavixEngine::Font)
