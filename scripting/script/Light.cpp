// Light: registration in the engine's managed library and the members over the Light bindings file.
#include "scripting/script/Light.h"

#include "scripting/script/LightBindings.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_LIGHT_CALLS)
} // namespace

Color Light::GetColor()
{
    Color value{0.0f, 0.0f, 0.0f, 0.0f};
    Light_INTERNAL_get_color(this, &value);
    return value;
}

void Light::SetColor(Color value) { Light_INTERNAL_set_color(this, &value); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Light, "TavixEngine.dll", "TavixEngine", "Light")
{
    using T = TavixEngine::Light;
    b.Parent<TavixEngine::Behaviour>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("GetColor", &T::GetColor);
    b.Method("SetColor", &T::SetColor);
}
