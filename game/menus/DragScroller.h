// DragScroller: a rectangular area that one finger drags. On the vertical axis it stacks its items below each
// other (each item's LayoutItem gives its size) and is dragged between a top and a bottom limit; on the horizontal
// axis it is dragged while its content still covers the strip from 0 to 480. Its reference point is its top-left
// corner. Touch positions are divided by the display's content scale; the drag steps are applied as they come.
#pragma once

#include "scripting/script/Input.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct DragScroller : TavixEngine::MonoBehaviour {
    // The axis and layout texts default to horizontal and stack.
    DragScroller();
    RAVLEX_STAMP_CONSTRUCTOR(DragScroller, TavixEngine::MonoBehaviour)

    // The horizontal drag keeps this strip covered.
    static constexpr float kCoveredStripWidth = 480.0f;

    TavixEngine::GameObject* alignmentSource = nullptr;  // its LayoutItem's alignment places every stacked item
    ravlex::String* scrollAxis = nullptr;                // the registry's horizontal or vertical text
    ravlex::String* layoutMode = nullptr;                // items are stacked only under the stack text
    float viewWidth = 480;
    float viewHeight = 320;
    float spacing = 0;          // added below every stacked item
    float viewTop = 0;          // the area's y at start-up
    float viewBottom = 0;       // viewTop - viewHeight at start-up
    float lastTop = 0;          // the area's y at the last vertical drag step
    float contentBottom = 0;    // the content's lower edge
    float layoutCursor = 0;     // the next item's top edge below the area's top (zero or negative)
    float widestItem = 0;
    float contentHeight = 0;    // the stacked heights plus their spacings

    void Start();
    void SetViewSize(float width, float height);
    void ResetLayout();
    void AddItem(TavixEngine::GameObject* item);
    void PlaceAtX(float x);
    void PlaceAt(float x, float y);
    float CentreX(float x) { return x + viewWidth * 0.5f; }
    float CentreYBelow(float y) { return y - viewHeight * 0.5f; }
    // The frame's touches from the input.
    void Update();
    // One frame's drag from the touch count, the first touch and the content scale; Update hands in the input's.
    void DragWith(int32_t touchCount, TavixEngine::TouchPoint touch, float contentScale);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DragScroller)
