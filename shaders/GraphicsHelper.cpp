// GraphicsHelper: program variants, value blocks and the device hand-over.
#include "shaders/GraphicsHelper.h"

#include <algorithm>

#include "core/ColorRGBA.h"
#include "core/MemoryManager.h"
#include "core/Vector4.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "shaders/FastPropertyName.h"
#include "shaders/GpuProgramParamValues.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderParseTree.h"

namespace GraphicsHelper
{
namespace
{
bool UsesFogVariants(int32_t renderer)
{
    return renderer == 0 || renderer == kGfxRendererGLES20 || renderer == 10 || renderer == kGfxRendererGLES30;
}
} // namespace

void SetShaders(GfxDevice& device, GpuProgramVariantSet* const sets[kShaderStageCount],
                const Shadekiln::PropertySheet* sheet)
{
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParamSet* params[kShaderStageCount] = {};
    const uint8_t* blocks[kShaderStageCount] = {};
    if (!device.IsThreadable())
    {
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            if (sets[stage] == nullptr)
                continue;
            programs[stage] = sets[stage]->programs[GpuProgramVariantSet::kBaseSlot];
            params[stage] = sets[stage]->params[GpuProgramVariantSet::kBaseSlot].get();
        }
        device.SetShadersMainThread(programs, params, blocks);
        return;
    }

    auto& threadable = static_cast<GfxThreadableDevice&>(device);
    const int32_t variant = UsesFogVariants(device.GetRenderer()) ? std::max(device.GetFogMode(), 0) : 0;
    uint8_t* ownedBlocks[kShaderStageCount] = {};
    const void* channels[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        GpuProgramVariantSet* set = sets[stage];
        if (set == nullptr)
            continue;
        if (set->programs[variant] == nullptr)
            threadable.PatchProgramForFog(*set, variant);
        programs[stage] = set->programs[variant];
        GpuProgramParamSet* stageParams = set->ParamsForFogMode(variant);
        params[stage] = stageParams;
        channels[stage] = set->channels.get();
        if (stageParams == nullptr)
            continue;
        stageParams->FinalizeIfChanged();
        const int32_t bytes = stageParams->GetValueBytes();
        if (bytes < 1)
            continue;
        ownedBlocks[stage] = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, static_cast<size_t>(bytes), 16));
        if (ownedBlocks[stage] == nullptr)
            continue;
        Shadekiln::WriteParamValues(*stageParams, sheet, ownedBlocks[stage]);
        blocks[stage] = ownedBlocks[stage];
    }
    threadable.SetShadersThreadable(channels, programs, params, blocks);
    for (uint8_t* block : ownedBlocks)
    {
        if (block != nullptr)
            FreeWithLabel(block, kMemTempAlloc);
    }
}

float ResolveValue(const Shadekiln::ParserValue& value, const Shadekiln::PropertySheet* sheet)
{
    if (value.propertyIndex == -1)
        return value.value;
    int32_t source = 0;
    return *Shadekiln::PropertySheet::LookupFloatValue(sheet, FastPropertyName(value.propertyIndex), source);
}

ColorRGBAf ResolveColor(const Shadekiln::ParserColorValue& color, const Shadekiln::PropertySheet* sheet)
{
    if (color.colorPropertyIndex != -1)
    {
        int32_t source = 0;
        const Vector4f& v =
            *Shadekiln::PropertySheet::LookupVectorValue(sheet, FastPropertyName(color.colorPropertyIndex), source);
        return ColorRGBAf(v.x, v.y, v.z, v.w);
    }
    return ColorRGBAf(ResolveValue(color.components[0], sheet), ResolveValue(color.components[1], sheet),
                      ResolveValue(color.components[2], sheet), ResolveValue(color.components[3], sheet));
}

namespace
{
// The device's recording forms take the sheet as the device layer's opaque sheet type.
const ShaderPropertySheet* AsDeviceSheet(const Shadekiln::PropertySheet* sheet)
{
    return reinterpret_cast<const ShaderPropertySheet*>(sheet);
}
} // namespace

void EnableFog(GfxDevice& device, int32_t fogMode, const Shadekiln::ParserValue& start, const Shadekiln::ParserValue& end,
               const Shadekiln::ParserValue& density, const Shadekiln::ParserColorValue& color, const Shadekiln::PropertySheet* sheet)
{
    if (device.IsRecording())
    {
        device.RecordEnableFog(fogMode, start.propertyIndex, end.propertyIndex, density.propertyIndex,
                               AsDeviceSheet(sheet));
        return;
    }
    GfxFogParams fog;
    fog.mode = fogMode;
    const ColorRGBAf c = ResolveColor(color, sheet);
    fog.color[0] = c.r;
    fog.color[1] = c.g;
    fog.color[2] = c.b;
    fog.color[3] = c.a;
    fog.start = ResolveValue(start, sheet);
    fog.end = ResolveValue(end, sheet);
    fog.density = ResolveValue(density, sheet);
    device.EnableFog(fog);
}

void SetMaterial(GfxDevice& device, const Shadekiln::ParserColorValue& ambient, const Shadekiln::ParserColorValue& diffuse,
                 const Shadekiln::ParserColorValue& specular, const Shadekiln::ParserColorValue& emission, const Shadekiln::ParserValue& shininess,
                 const Shadekiln::PropertySheet* sheet)
{
    const ColorRGBAf a = ResolveColor(ambient, sheet);
    const ColorRGBAf d = ResolveColor(diffuse, sheet);
    const ColorRGBAf s = ResolveColor(specular, sheet);
    const ColorRGBAf e = ResolveColor(emission, sheet);
    if (device.IsRecording())
    {
        device.RecordSetMaterial(a, d, s, e, shininess.propertyIndex, AsDeviceSheet(sheet));
        return;
    }
    device.SetMaterial(a, d, s, e, ResolveValue(shininess, sheet));
}

void SetColor(GfxDevice& device, const Shadekiln::ParserColorValue& color, const Shadekiln::PropertySheet* sheet)
{
    if (device.IsRecording() && color.colorPropertyIndex != -1)
    {
        device.RecordSetColor(color.colorPropertyIndex, AsDeviceSheet(sheet));
        return;
    }
    device.SetColor(ResolveColor(color, sheet));
}

void SetBlendState(GfxDevice& device, const DeviceBlendState* state, const Shadekiln::ParserValue& alphaReference,
                   const Shadekiln::PropertySheet* sheet)
{
    if (device.IsRecording() && alphaReference.propertyIndex != -1)
    {
        device.RecordSetBlendState(state, alphaReference.propertyIndex, AsDeviceSheet(sheet));
        return;
    }
    device.SetBlendState(state, ResolveValue(alphaReference, sheet));
}
} // namespace GraphicsHelper
