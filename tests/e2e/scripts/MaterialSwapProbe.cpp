// MaterialSwapProbe: the swap and its log line.
#include "tests/e2e/scripts/MaterialSwapProbe.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

using namespace TavixEngine;

// Gives the renderer a green material of its own in the first Update, and in the third logs
// whether that copy is still in use, with the figures that place the object on screen. m_Updates
// selects the step, and m_Tinted carries the copy from the swap to the check. The small helpers
// turn floats, flags, vectors and rectangles into script strings, which Update joins into a single
// line.
ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }
// "R" is the round-trip format: the text reads back as the same float.
ravlex::String* Number(float value) { return ravlex::SingleToString(value, Text("R")); }
ravlex::String* Truth(bool value) { return ravlex::BooleanToString(value); }

ravlex::String* Format(Vector3 v)
{
    return ravlex::StringConcat(
        {Text("("), Number(v.x), Text(", "), Number(v.y), Text(", "), Number(v.z), Text(")")});
}

ravlex::String* Format(Rect r)
{
    return ravlex::StringConcat({Text("("), Number(r.m_XMin), Text(", "), Number(r.m_YMin), Text(", "),
                                 Number(r.m_Width), Text(", "), Number(r.m_Height), Text(")")});
}

} // namespace

void MaterialSwapProbe::Update()
{
    // The old value is kept, so calls count from 0: call 0 swaps, call 1 does nothing, call 2
    // logs, and later calls return early.
    const int32_t update = m_Updates++;
    auto* renderer = static_cast<Renderer*>(ravlex::NullCheck(get_renderer()));
    if (update == 0)
    {
        // The copy is remembered here because the later check compares the renderer's materials
        // against this very object.
        m_Tinted = renderer->get_material();
        ravlex::NullCheck(m_Tinted)->SetMainColor(Color{0.0f, 1.0f, 0.0f, 1.0f});
        return;
    }
    // The cameras measure the screen from the first render on.
    if (update != 2)
        return;
    // True only if asking for the material again gives the same object and the shared material is
    // that object too.
    const bool sameCopy = Object::EqualityOperator(renderer->get_material(), m_Tinted) &&
                          Object::EqualityOperator(renderer->get_sharedMaterial(), m_Tinted);
    const Bounds bounds = renderer->GetBounds();
    Camera* camera = ravlex::NullCheck(Camera::get_main());
    // Where the centre's pixel lies back in the world, 10 in front of the camera.
    const Rect pixels = camera->GetPixelRect();
    // Half the width and height with a depth of 10: a viewport of 800 by 600 pixels gives (400,
    // 300, 10). The same point goes to ScreenToWorldPoint below, so both results describe one
    // spot.
    const Vector3 viewport = camera->ScreenToViewportPoint(Vector3{pixels.m_Width / 2, pixels.m_Height / 2, 10});
    Debug::Log(ravlex::StringConcat(
        {Text("Swap: material "), ravlex::NullCheck(m_Tinted)->get_name(), Text(" same copy "), Truth(sameCopy), Text(" bounds centre "),
         Format(bounds.m_Center), Text(" extents "), Format(bounds.m_Extents), Text(" camera pixels "), Format(pixels),
         Text(" orthographic "), Truth(camera->get_orthographic()), Text(" size "),
         Number(camera->get_orthographicSize()), Text(" screen centre viewport "), Format(viewport),
         Text(" world "), Format(camera->ScreenToWorldPoint(Vector3{pixels.m_Width / 2, pixels.m_Height / 2, 10})),
         Text(" screen "), Number(static_cast<float>(Screen::get_width())), Text(" x "),
         Number(static_cast<float>(Screen::get_height()))}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MaterialSwapProbe, "Assembly-CSharp.dll", "E2E", "MaterialSwapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Tinted, m_Updates);
    b.Method("Update", &e2e_scripts::MaterialSwapProbe::Update);
}
