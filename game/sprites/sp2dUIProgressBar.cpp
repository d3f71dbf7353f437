// sp2dUIProgressBar: the three displays, the completion rule and the sliced bar's measure.
#include "game/sprites/sp2dUIProgressBar.h"

#include "game/sprites/sp2dClippedSprite.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dSpriteRecord.h"

#include "scripting/script/StaticEvent.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"

#include <algorithm>

namespace game {

// The bar's current size is taken as its full size, so this has to happen before SetValue first
// resizes it.
void sp2dUIProgressBar::Start()
{
    if (TavixEngine::Alive(slicedBar))
        MeasureSlicedBar();
}

// Converts the two borders from fractions of the sprite's width into texels. A width of 2 with
// borders of 0.1 each and a pixel size of 0.05 gives 2 * 0.2 / 0.05 = 8.
void sp2dUIProgressBar::MeasureSlicedBar()
{
    slicedFullSize = slicedBar->get_PanelSize();
    sp2dSpriteRecord* record = ravlex::NullCheck(slicedBar->CurrentRecord());
    ravlex::ArrayOf<TavixEngine::Vector3>* box = ravlex::NullCheck(record->trimmedBox);
    ravlex::ArrayCheckIndex(box, 1);
    const float boundsWidth = (*box)[1].x;
    slicedMinSize = {boundsWidth * (slicedBar->edgeLeft + slicedBar->edgeRight) / record->pixelWorldSize.x,
                     slicedFullSize.y};
}

// Updates the display before the completion check, so handlers find the bar already full.
void sp2dUIProgressBar::SetValue(float v)
{
    // NaN counts as empty, so no display is given it.
    value = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
    if (TavixEngine::Alive(clippedBar))
    {
        clippedBar->set_ClipHigh({value, 1.0f});
    }
    else if (TavixEngine::Alive(scaleTarget))
    {
        // Reads the scale back first so that y and z keep their values.
        TavixEngine::Vector3 scale = scaleTarget->GetLocalScale();
        scale.x = value;
        scaleTarget->SetLocalScale(scale);
    }
    else if (TavixEngine::Alive(slicedBar))
    {
        // At 0 the borders still show. With a minimum of 8 and a full width of 40, a value of 0.25
        // gives 8 + 32 * 0.25 = 16.
        slicedSize = {slicedMinSize.x + (slicedFullSize.x - slicedMinSize.x) * value, slicedFullSize.y};
        slicedBar->ChangeSize(slicedSize);
    }
    // Falling below 1 arms the announcement again: 1, 1, 0.5, 1 announces twice. The exact
    // comparison with 1 works because the clamp yields exactly 1.
    if (complete && value < 1.0f)
    {
        complete = false;
    }
    else if (!complete && value == 1.0f)
    {
        // Set before the handlers run, so one that calls SetValue(1) does not announce again.
        complete = true;
        TavixEngine::FireStaticEvent(CompleteHandlers);
    }
}

// The list belongs to this bar alone, although the helpers are named for static events.
void sp2dUIProgressBar::AddCompleteHandlers(ravlex::Action* handler)
{
    TavixEngine::AddStaticHandler(CompleteHandlers, handler);
}

void sp2dUIProgressBar::RemoveCompleteHandlers(ravlex::Action* handler)
{
    TavixEngine::RemoveStaticHandler(CompleteHandlers, handler);
}

} // namespace game

// The complete flag is saved with the value, so a bar stored as full does not announce again until
// it has dropped below 1.
RAVLEX_DEFINE_CLASS(game::sp2dUIProgressBar, "Assembly-CSharp.dll", "Game", "sp2dUIProgressBar")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(scaleTarget, clippedBar, slicedBar, slicedMinSize, slicedFullSize, slicedSize, value, complete);
    RAVLEX_FIELD(CompleteHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetValue, SetValue, AddCompleteHandlers, RemoveCompleteHandlers);
}
