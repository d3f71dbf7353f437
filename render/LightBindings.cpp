// LightBindings: the engine's implementations of the internal calls of TavixEngine.Light.
#include "render/RenderScriptBindings.h"

#include "render/Light.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/script/LightBindings.h"

namespace {

// Resolves the script object to its native light, then copies the colour across field by field;
// the resolving step comes first, so a failed conversion throws before anything is read or
// written.
Light& NativeLightOrThrow(ravlex::Object* self)
{
    return static_cast<Light&>(ScriptingObjectToLightOrThrow(self));
}

} // namespace

namespace LightBindings {

void Light_INTERNAL_get_color(ravlex::Object* self, TavixEngine::Color* out)
{
    const ColorRGBAf& color = NativeLightOrThrow(self).GetColor();
    *out = TavixEngine::Color{color.r, color.g, color.b, color.a};
}

void Light_INTERNAL_set_color(ravlex::Object* self, TavixEngine::Color* value)
{
    // SetColor also renews the final colour, halo and flare.
    NativeLightOrThrow(self).SetColor(ColorRGBAf{value->r, value->g, value->b, value->a});
}

} // namespace LightBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_LIGHT_CALLS, LightBindings, RegisterLightBindings)
