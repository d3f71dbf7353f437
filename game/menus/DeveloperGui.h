// DeveloperGui: the few immediate-mode controls the developer screens draw, behind one seam, so a screen's pass
// runs whole against the engine's GUI in the player and against a recorder in tests.
#pragma once

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct DeveloperGui {
    virtual ~DeveloperGui() = default;
    // True in the pass in which the button is clicked.
    virtual bool Button(TavixEngine::Rect position, ravlex::String* text) = 0;
    virtual void Label(TavixEngine::Rect position, ravlex::String* text) = 0;
    // The field's text after this pass's typing; maxLength 0 leaves the length free.
    virtual ravlex::String* Field(TavixEngine::Rect position, ravlex::String* text, int32_t maxLength) = 0;
    virtual void ScaleAroundPivot(TavixEngine::Vector2 scale, TavixEngine::Vector2 pivot) = 0;
    // Whether this pass draws: a frame's GUI runs a layout pass before the one that reaches the screen.
    virtual bool Drawing() = 0;

    // The engine's GUI, which the screens' OnGUI passes draw with.
    static DeveloperGui& Engine();
    static TavixEngine::Rect At(float x, float y, float width, float height);
};

// A registry text as the runtime's string.
inline ravlex::String* DevText(const char* text) { return ravlex::StringNew(text); }

} // namespace game
