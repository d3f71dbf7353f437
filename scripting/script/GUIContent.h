// GUIContent: what a GUI control shows: a text, an image and a tooltip.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstddef>

namespace TavixEngine {

struct Texture;

struct GUIContent : ravlex::Object {
    ravlex::String* text = nullptr;
    Texture* image = nullptr;
    ravlex::String* tooltip = nullptr;

    RAVLEX_STAMP_CONSTRUCTOR(GUIContent, ravlex::Object)
    // Text and tooltip empty, no image.
    GUIContent();
    // As the empty one, with the text.
    explicit GUIContent(ravlex::String* text);
    // As the empty one, with the source's text, image and tooltip; a null source raises NullReferenceException.
    explicit GUIContent(GUIContent* source);

    // The shared empty content controls and styles compare against, and the scratch contents bare-string and
    // bare-image calls reuse; all made on the first use of the class.
    static GUIContent* none();
    static GUIContent* scratchText();
    static GUIContent* scratchImage();
    static GUIContent* scratchTextImage();
    // The text in the shared scratch content; a caller must not hold on to it.
    static GUIContent* ScratchFromText(ravlex::String* text);
    // A new array of new contents, one per text; a null array raises NullReferenceException.
    static ravlex::ArrayOf<GUIContent*>* ArrayFromTexts(ravlex::ArrayOf<ravlex::String*>* texts);
    // Drops what the scratch contents hold, at the end of every GUI pass.
    static void ClearScratch();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GUIContent)
