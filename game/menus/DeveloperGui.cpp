// DeveloperGui: the engine's GUI behind the developer screens' seam.
#include "game/menus/DeveloperGui.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIUtility.h"

namespace game {

namespace {

// Passes the developer screens' controls on to the engine's immediate-mode GUI. Screens get the
// one shared object from Engine, build their rectangles with At and call the controls during their
// GUI pass; the object holds no state between calls.
struct EngineGui final : DeveloperGui {
    bool Button(TavixEngine::Rect position, ravlex::String* text) override
    {
        return TavixEngine::GUI::ButtonText(position, text);
    }
    void Label(TavixEngine::Rect position, ravlex::String* text) override
    {
        TavixEngine::GUI::LabelText(position, text);
    }
    ravlex::String* Field(TavixEngine::Rect position, ravlex::String* text, int32_t maxLength) override
    {
        // A negative limit leaves the length free as well, just like 0.
        return maxLength > 0 ? TavixEngine::GUI::TextFieldLimited(position, text, maxLength)
                             : TavixEngine::GUI::TextFieldText(position, text);
    }
    void ScaleAroundPivot(TavixEngine::Vector2 scale, TavixEngine::Vector2 pivot) override
    {
        TavixEngine::GUIUtility::ScaleAroundPivot(scale, pivot);
    }
    bool Drawing() override
    {
        constexpr int32_t kDrawEventType = 7;  // the engine's repaint event
        TavixEngine::Event* current = TavixEngine::Event::get_current();
        // With no current event the answer is false rather than an error.
        return current != nullptr && current->get_type() == kDrawEventType;
    }
};

} // namespace

DeveloperGui& DeveloperGui::Engine()
{
    // Made on the first call and kept for the rest of the run, so callers may hold the reference
    // and must not delete it.
    static EngineGui gui;
    return gui;
}

TavixEngine::Rect DeveloperGui::At(float x, float y, float width, float height)
{
    TavixEngine::Rect rect;
    rect.Set(x, y, width, height);
    return rect;
}

} // namespace game
