// FixedFunctionApply: resolving a pass's fixed-function references, or recording them unresolved.
#include "shaders/FixedFunctionApply.h"

#include "core/Vector4.h"
#include "gfx/GfxDevice.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"

namespace Shadekiln
{
namespace
{
// The device keeps the sheet opaque and hands it back to the run-time when it replays the recording.
const ShaderPropertySheet* Opaque(const PropertySheet* sheet)
{
    // Only the pointer's type changes; SheetOf in DisplayListLookups.cpp casts it back to a
    // PropertySheet.
    return reinterpret_cast<const ShaderPropertySheet*>(sheet);
}

// The device's form of a colour reference: the names it holds, and its literal components.
GfxColorReference DeviceReference(const ParserColorValue& color)
{
    GfxColorReference reference;
    reference.colorProperty = color.colorPropertyIndex;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Name and literal are both copied for each component; an index of -1 means that the
        // literal counts.
        reference.componentProperties[i] = color.components[i].propertyIndex;
        reference.literal[i] = color.components[i].value;
    }
    // A whole-vector name wins over component names, as in ResolveColorReference. Clearing the
    // component names leaves the device a single source for the colour.
    if (reference.colorProperty != -1)
        for (int32_t& component : reference.componentProperties)
            component = -1;
    return reference;
}
} // namespace

float ResolveFloatReference(const ParserValue& value, const PropertySheet* sheet)
{
    // -1 marks a literal, which is returned without any lookup, so the sheet plays no part.
    if (value.propertyIndex == -1)
        return value.value;
    int32_t source = 0;
    return *PropertySheet::LookupFloatValue(sheet, FastPropertyName(value.propertyIndex), source);
}

ColorRGBAf ResolveColorReference(const ParserColorValue& color, const PropertySheet* sheet)
{
    // When the colour names a vector, the four components are ignored, even if some of them name
    // properties themselves.
    if (color.colorPropertyIndex != -1)
    {
        int32_t source = 0;
        const Vector4f& v = *PropertySheet::LookupVectorValue(sheet, FastPropertyName(color.colorPropertyIndex), source);
        return ColorRGBAf{v.x, v.y, v.z, v.w};
    }
    // Literals and names may be mixed: with 1, 0, 0 and a named alpha, only the alpha is looked
    // up.
    return ColorRGBAf{ResolveFloatReference(color.components[0], sheet),
                      ResolveFloatReference(color.components[1], sheet),
                      ResolveFloatReference(color.components[2], sheet),
                      ResolveFloatReference(color.components[3], sheet)};
}

// A recording patches only named values: a literal goes into the recording through the plain setter, where it
// stays as it was.
void ApplyBlendState(GfxDevice& device, const DeviceBlendState* state, const ParserValue& alphaReference,
                     const PropertySheet* sheet)
{
    if (device.IsRecording() && alphaReference.propertyIndex != -1)
        device.RecordSetBlendState(state, alphaReference.propertyIndex, Opaque(sheet));
    else
        device.SetBlendState(state, ResolveFloatReference(alphaReference, sheet));
}

void ApplyMaterial(GfxDevice& device, const ParserColorValue& ambient, const ParserColorValue& diffuse,
                   const ParserColorValue& specular, const ParserColorValue& emission, const ParserValue& shininess,
                   const PropertySheet* sheet)
{
    // Built before the recording test because IsNamed works on the device's form of the reference.
    const GfxColorReference references[4] = {DeviceReference(ambient), DeviceReference(diffuse),
                                             DeviceReference(specular), DeviceReference(emission)};
    // One name anywhere is enough to record the whole material. With four literal colours and a
    // named shininess, the colours go along as literals inside their references.
    const bool named = shininess.propertyIndex != -1 || references[0].IsNamed() || references[1].IsNamed() ||
                       references[2].IsNamed() || references[3].IsNamed();
    if (device.IsRecording() && named)
    {
        // Shininess passes both its index and its literal, so the device can tell which of the two
        // applies.
        device.RecordSetMaterial(references[0], references[1], references[2], references[3],
                                 GfxFloatReference(shininess.propertyIndex, shininess.value), Opaque(sheet));
        return;
    }
    // Reached outside a recording, and also within one when all five values are literals.
    // Everything is then resolved to plain numbers for the ordinary setter.
    const ColorRGBAf ambientColor = ResolveColorReference(ambient, sheet);
    const ColorRGBAf diffuseColor = ResolveColorReference(diffuse, sheet);
    const ColorRGBAf specularColor = ResolveColorReference(specular, sheet);
    const ColorRGBAf emissionColor = ResolveColorReference(emission, sheet);
    device.SetMaterial(ambientColor, diffuseColor, specularColor, emissionColor,
                       ResolveFloatReference(shininess, sheet));
}

void ApplyColor(GfxDevice& device, const ParserColorValue& color, const PropertySheet* sheet)
{
    const GfxColorReference reference = DeviceReference(color);
    // Follows the same rule as ApplyMaterial: only a named colour is recorded by reference, while
    // a literal one goes through the plain setter.
    if (device.IsRecording() && reference.IsNamed())
        device.RecordSetColor(reference, Opaque(sheet));
    else
        device.SetColor(ResolveColorReference(color, sheet));
}

// Unlike the other Apply functions, this does not test for names: while recording, even fog made
// only of literals goes through RecordEnableFog, with -1 as its indices.
void ApplyFog(GfxDevice& device, int32_t fogMode, const ParserValue& start, const ParserValue& end,
              const ParserValue& density, const ParserColorValue& color, const PropertySheet* sheet)
{
    GfxFogParams fog;
    fog.mode = fogMode;
    // Resolved in both cases, so a recording receives the colour as it stands now together with
    // the reference for looking it up again.
    const ColorRGBAf c = ResolveColorReference(color, sheet);
    fog.color[0] = c.r;
    fog.color[1] = c.g;
    fog.color[2] = c.b;
    fog.color[3] = c.a;
    if (device.IsRecording())
    {
        // These are the raw literals, not looked-up values. For a named parameter, the index
        // passed below says where the value comes from.
        fog.start = start.value;
        fog.end = end.value;
        fog.density = density.value;
        device.RecordEnableFog(fog, DeviceReference(color), start.propertyIndex, end.propertyIndex,
                               density.propertyIndex, Opaque(sheet));
        return;
    }
    // Outside a recording the three distances and densities are resolved at once, so the device
    // gets finished numbers and needs no sheet.
    fog.start = ResolveFloatReference(start, sheet);
    fog.end = ResolveFloatReference(end, sheet);
    fog.density = ResolveFloatReference(density, sheet);
    device.EnableFog(fog);
}
} // namespace Shadekiln
