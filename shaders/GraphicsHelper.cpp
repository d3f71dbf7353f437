// GraphicsHelper: program variants, value blocks and the device hand-over.
#include "shaders/GraphicsHelper.h"

#include <algorithm>

#include "core/ColorRGBA.h"
#include "core/MemoryManager.h"
#include "core/Vector4.h"
#include "gfx/threaded/DisplayListPatch.h"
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
// Hands one pass's programs and parameter values to the device by one of two routes. A device that
// is not threadable gets the base-slot programs and parameter sets with null value blocks. A
// threadable device gets, for each used stage, the program of the current fog mode and a temporary
// block that WriteParamValues fills from the sheet. Those blocks live just long enough for the
// hand-over call. Renderers not listed here stay on variant 0.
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
    // A negative fog mode is raised to 0 because the variant indexes the programs array directly.
    const int32_t variant = UsesFogVariants(device.GetRenderer()) ? std::max(device.GetFogMode(), 0) : 0;
    uint8_t* ownedBlocks[kShaderStageCount] = {};
    const void* channels[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        GpuProgramVariantSet* set = sets[stage];
        if (set == nullptr)
            continue;
        // An empty slot is patched before it is read, so the first draw in a fog mode picks up
        // what the device put there.
        if (set->programs[variant] == nullptr)
            threadable.PatchProgramForFog(*set, variant);
        programs[stage] = set->programs[variant];
        GpuProgramParamSet* stageParams = set->ParamsForFogMode(variant);
        params[stage] = stageParams;
        channels[stage] = set->channels.get();
        if (stageParams == nullptr)
            continue;
        // Finalizing comes before GetValueBytes, because that count sizes the block the writer
        // fills.
        stageParams->FinalizeIfChanged();
        const int32_t bytes = stageParams->GetValueBytes();
        if (bytes < 1)
            continue;
        ownedBlocks[stage] = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, static_cast<size_t>(bytes), 16));
        if (ownedBlocks[stage] == nullptr)
            continue;
        // While the device records a display list the values' patch entries go with the block.
        DisplayListPatchTables* patches = device.GetParamPatchTables(stage);
        bool failed = false;
        // Entries are offsets into this stage's block, so those of an earlier block must go before
        // new ones are written.
        if (patches != nullptr)
            patches->Clear();
        Shadekiln::WriteParamValues(*stageParams, sheet, ownedBlocks[stage], patches, &failed);
        if (failed)
            device.MarkRecordingUnusable();
        blocks[stage] = ownedBlocks[stage];
    }
    threadable.SetShadersThreadable(channels, programs, params, blocks);
    // The device is given raw pointers to these blocks, so they are freed after the call and not
    // inside the stage loop.
    for (uint8_t* block : ownedBlocks)
    {
        if (block != nullptr)
            FreeWithLabel(block, kMemTempAlloc);
    }
}
} // namespace GraphicsHelper
