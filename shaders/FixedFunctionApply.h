// FixedFunctionApply: a pass's fixed-function values (alpha reference, material, constant colour, fog) as
// literals or property references, resolved through a property sheet and handed to the device; while the device
// records a display list, named references are handed over unresolved instead, so that each call reads them anew.
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "shaders/ShaderParseTree.h"

class GfxDevice;
struct DeviceBlendState;

namespace Shadekiln
{
class PropertySheet;

// The literal when the property index is -1, else the sheet's value (with the global sheet and defaults).
float ResolveFloatReference(const ParserValue& value, const PropertySheet* sheet);
// The whole-vector property when the colour names one, else each component resolved.
ColorRGBAf ResolveColorReference(const ParserColorValue& color, const PropertySheet* sheet);

void ApplyBlendState(GfxDevice& device, const DeviceBlendState* state, const ParserValue& alphaReference,
                     const PropertySheet* sheet);
void ApplyMaterial(GfxDevice& device, const ParserColorValue& ambient, const ParserColorValue& diffuse,
                   const ParserColorValue& specular, const ParserColorValue& emission, const ParserValue& shininess,
                   const PropertySheet* sheet);
void ApplyColor(GfxDevice& device, const ParserColorValue& color, const PropertySheet* sheet);
void ApplyFog(GfxDevice& device, int32_t fogMode, const ParserValue& start, const ParserValue& end,
              const ParserValue& density, const ParserColorValue& color, const PropertySheet* sheet);
} // namespace Shadekiln
