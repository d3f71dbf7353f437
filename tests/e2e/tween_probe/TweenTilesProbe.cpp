// TweenTilesProbe: the colour operation in its table form over a renderer's materials and its child's.
#include "tests/e2e/tween_probe/TweenTilesProbe.h"
#include "tests/e2e/tween_probe/ProbeArgs.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/Material.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Every material's main colour, "(r, g, b, a)" each.
ravlex::String* ColoursOf(TavixEngine::GameObject* object)
{
    auto* renderer = static_cast<TavixEngine::Renderer*>(ravlex::NullCheck(object)->get_renderer());
    // The array is fetched once for the whole loop, so every colour in the text comes from the
    // same set of materials.
    auto* materials = ravlex::NullCheck(
        static_cast<ravlex::ArrayOf<TavixEngine::Material*>*>(ravlex::NullCheck(renderer)->get_materials()));
    // Starting from an empty text means that a renderer without materials gives an empty string.
    ravlex::String* text = Text("");
    for (int32_t i = 0; i < materials->Length(); ++i)
    {
        // The colour is looked up by its shader property name, so each material's shader needs a
        // property called _Color.
        const TavixEngine::Color c = ravlex::NullCheck((*materials)[i])->GetColorByName(Text("_Color"));
        // Only the first group goes without a leading space: two materials give "(r, g, b, a) (r,
        // g, b, a)".
        text = ravlex::StringConcat({text, Text(i == 0 ? "(" : " ("), Number(c.r), Text(", "), Number(c.g),
                                     Text(", "), Number(c.b), Text(", "), Number(c.a), Text(")")});
    }
    return text;
}

} // namespace

void TweenTilesProbe::Start()
{
    // Only the parent is passed; the child's material changes only if the operation itself goes
    // down to the children, which is what the second half of each log line shows.
    game::TweenEngine::TweenColorTo(m_Tiles, LinearArgs("Color", ravlex::BoxValue(m_Color), m_Duration));
}

void TweenTilesProbe::LateUpdate()
{
    m_Frame = m_Frame + 1;
    auto* tiles = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(ravlex::NullCheck(m_Tiles)->get_transform()));
    // The first child must exist and have a renderer, since ColoursOf reads it just like the
    // parent.
    auto* child = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(tiles->GetChild(0))->GetGameObject());
    LogLine("TweenTiles: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" tiles "), ColoursOf(m_Tiles),
                             Text(" child "), ColoursOf(child)});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenTilesProbe, "Assembly-CSharp.dll", "E2E", "TweenTilesProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Tiles, m_Color, m_Duration);
    // Running state, registered as private.
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
}
