// SpriteTapProbe: taps on toolkit sprites through the camera's ray and the physics scene.
#include "tests/e2e/sprite_probe/SpriteTapProbe.h"

#include "tests/e2e/sprite_probe/TouchRay.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"
#include "scripting/script/Material.h"
#include "scripting/script/Physics.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Makes a runtime string from a UTF-8 literal, which keeps the concatenation lists in Start and
// Update short.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

} // namespace

// The shader lookups come first and the null switch last. The switch is expected to raise a
// null-reference error, and anything placed after it in Start might not run.
void SpriteTapProbe::Start()
{
    for (const char* name : {game::names::BuiltCollectionShaderName, game::names::PremultipliedCollectionShaderName})
    {
        TavixEngine::Shader* shader = TavixEngine::Shader::Find(Text(name));
        TavixEngine::Debug::Log(ravlex::StringConcat({Text("SpriteShader: "), Text(name),
                                                      Text(TavixEngine::Alive(shader) ? " found" : " missing")}));
    }
    // The target is optional; levels that leave it empty only get the shader lines.
    if (TavixEngine::Alive(m_NullSwitchTarget))
    {
        // Logged before the call, so the line is there even when the call below raises its error.
        TavixEngine::Debug::Log(Text("SpriteTap: switching to no collection"));
        m_NullSwitchTarget->SelectCollectionAndSprite(nullptr, 0);
    }
}

// Every beginning touch ends in exactly one of three log lines: nothing hit, a collider without a
// sprite, or a sprite with its state after the switch. Without a living camera the frame is
// ignored.
void SpriteTapProbe::Update()
{
    if (!TavixEngine::Alive(m_Camera))
        return;
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        ravlex::String* where = TouchPointText(touch.m_Position);
        TavixEngine::RaycastHit hit;
        if (!CastTouchRay(m_Camera, touch.m_Position, &hit))
        {
            TavixEngine::Debug::Log(ravlex::StringConcat({Text("SpriteTap: nothing at "), where}));
            continue;
        }
        // The search asks for the base sprite type, so a collider's object matches with any kind
        // of sprite derived from it. Only the object that owns the collider is asked.
        TavixEngine::Component* found = ravlex::NullCheck(hit.m_Collider)->GetComponent(
            ravlex::ClassGetTypeObject(ravlex::ClassOf<game::sp2dBaseSprite>()));
        // IsInstance yields null for a null or foreign component, so the static cast is sound and
        // the Alive test below handles both cases.
        auto* sprite = static_cast<game::sp2dBaseSprite*>(ravlex::IsInstance(found, ravlex::ClassOf<game::sp2dBaseSprite>()));
        if (!TavixEngine::Alive(sprite))
        {
            TavixEngine::Debug::Log(ravlex::StringConcat({Text("SpriteTap: no sprite at "), where}));
            continue;
        }
        // The result only picks the word "switched" or "kept". The index and vertex count are read
        // after this call, so they describe the sprite as it is now shown.
        const bool switched = sprite->SelectSpriteByName(m_SwitchTo);
        TavixEngine::Debug::Log(ravlex::StringConcat(
            {Text("SpriteTap: hit "), sprite->get_name(), Text(" at "), where, Text(switched ? " switched" : " kept"),
             Text(" index "), ravlex::Int32ToString(sprite->CurrentSpriteIndex()), Text(" vertices "),
             ravlex::Int32ToString(sprite->CurrentVertexCount())}));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SpriteTapProbe, "Assembly-CSharp.dll", "E2E", "SpriteTapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_SwitchTo, m_NullSwitchTarget);
}
