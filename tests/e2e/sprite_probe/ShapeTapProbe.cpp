// ShapeTapProbe: taps that test the shapes' box colliders and resize the shapes.
#include "tests/e2e/sprite_probe/ShapeTapProbe.h"

#include "tests/e2e/sprite_probe/TouchRay.h"

#include "game/sprites/sp2dClippedSprite.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dTiledSprite.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"
#include "scripting/script/Physics.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

// Each touch that begins is first tested with CastTouchRay and logged, and only then may change
// the shapes, so the touch that triggers the resize is still reported against the old sizes. The
// resize happens once in the component's life; later touches only log. Without a living camera
// nothing is done, and the one-time resize stays pending.
void ShapeTapProbe::Update()
{
    if (!TavixEngine::Alive(m_Camera))
        return;
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        // A held or moving finger is skipped here, so one touch gives one log line however many
        // frames it lasts.
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        ravlex::String* where = TouchPointText(touch.m_Position);
        TavixEngine::RaycastHit hit;
        // The hit record is read only when the cast returns true; otherwise the line carries just
        // the touch point.
        if (CastTouchRay(m_Camera, touch.m_Position, &hit))
            TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("ShapeTap: hit "),
                                                          ravlex::NullCheck(hit.m_Collider)->get_name(),
                                                          ravlex::StringNew(" at "), where}));
        else
            TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("ShapeTap: nothing at "), where}));
        if (resized)
            continue;
        // The flag is set even if some of the three shapes are absent. Each shape is optional and
        // checked by itself, so a level can wire up only the one it tests.
        resized = true;
        if (TavixEngine::Alive(m_Panel))
            m_Panel->ChangeSize(m_PanelSize);
        if (TavixEngine::Alive(m_Bar))
            m_Bar->set_ClipHigh(m_BarHigh);
        if (TavixEngine::Alive(m_Area))
            m_Area->SetSize(m_AreaSize);
        TavixEngine::Debug::Log(ravlex::StringNew("ShapeTap: resized"));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ShapeTapProbe, "Assembly-CSharp.dll", "E2E", "ShapeTapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_Panel, m_PanelSize, m_Bar, m_BarHigh, m_Area, m_AreaSize);
    // Private and not serialized: the flag is run state, not a level setting like the fields
    // above.
    RAVLEX_FIELD(resized, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
}
