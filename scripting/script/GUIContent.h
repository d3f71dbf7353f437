// GUIContent: what a GUI control shows: a text, an image and a tooltip.
#pragma once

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
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GUIContent)
