// BatcherTapProbe: ray casts on a batch's merged collider, before and after the batcher flattens its depth.
#include "tests/e2e/sprite_probe/BatcherTapProbe.h"

#include "tests/e2e/sprite_probe/TouchRay.h"

#include "game/sprites/sp2dStaticSpriteBatcher.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"
#include "scripting/script/Physics.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Update casts a ray from the camera through each touch that begins and logs the collider, point
// and distance, so hits before and after the flattening can be compared. Before casting it counts
// the tap and, on the second one, sets the batcher's flag. The tap count is the only state of its
// own that the probe carries from frame to frame.
ravlex::String* PointText(TavixEngine::Vector3 p)
{
    return ravlex::StringConcat({ravlex::StringNew("("), ravlex::SingleToString(p.x), ravlex::StringNew(", "),
                                 ravlex::SingleToString(p.y), ravlex::StringNew(", "), ravlex::SingleToString(p.z),
                                 ravlex::StringNew(")")});
}

} // namespace

void BatcherTapProbe::Update()
{
    if (!TavixEngine::Alive(m_Camera))
        return;
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        // The count rises before the batcher is checked and is compared with exactly 2, so the
        // flag is set at most once; if the batcher is not alive on that tap, later taps do not try
        // again. The second tap's own ray is already cast with the flag set.
        if (++tapCount == 2 && TavixEngine::Alive(m_Batcher))
        {
            m_Batcher->SetFlag(game::sp2dStaticSpriteBatcher::kFlattenDepth, true);
            TavixEngine::Debug::Log(ravlex::StringNew("BatchTap: flattened"));
        }
        ravlex::String* where = TouchPointText(touch.m_Position);
        TavixEngine::RaycastHit hit;
        // The hit is read only after a successful cast; a miss is logged with the touch point
        // alone and the loop goes on to the next touch.
        if (!CastTouchRay(m_Camera, touch.m_Position, &hit))
        {
            TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("BatchTap: nothing at "), where}));
            continue;
        }
        TavixEngine::Debug::Log(ravlex::StringConcat(
            {ravlex::StringNew("BatchTap: hit "), ravlex::NullCheck(hit.m_Collider)->get_name(),
             ravlex::StringNew(" at "), where, ravlex::StringNew(" point "), PointText(hit.m_Point),
             ravlex::StringNew(" distance "), ravlex::SingleToString(hit.m_Distance)}));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::BatcherTapProbe, "Assembly-CSharp.dll", "E2E", "BatcherTapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_Batcher);
    // Left out of the serialized data, so the count starts at zero and the second tap of a run is
    // the one that flattens.
    RAVLEX_FIELD(tapCount, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
}
