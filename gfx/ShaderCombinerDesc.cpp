// ShaderCombinerDesc: the record of a fixed-function pass's stages and the rule for when a device can make it.
#include "gfx/ShaderCombinerDesc.h"

#include <algorithm>

#include "gfx/GfxDevice.h"

TextureCombiners* MakeTextureCombinersWithinAttributes(int32_t count, const ShaderCombinerDesc* combiners,
                                                        int32_t maxVertexAttribs)
{
    // Position, normal and colour come first; a stage's coordinates take the next attribute.
    if (count < 0 || count + 3 >= maxVertexAttribs)
        return nullptr;
    auto* record = new TextureCombiners;
    record->count = count;
    record->combiners = combiners;
    return record;
}

void SetTextureCombinersFromSheet(GfxThreadableDevice& device, TextureCombiners* combiners,
                                  const CombinerSheetView* sheet)
{
    if (combiners == nullptr)
        return;
    TextureBinding bindings[8];
    float colors[8 * 4] = {};
    const int32_t count = std::clamp(combiners->count, 0, 8);
    for (int32_t unit = 0; unit < count; ++unit)
    {
        const ShaderCombinerDesc& stage = combiners->combiners[unit];
        float* color = colors + unit * 4;
        if (sheet != nullptr)
        {
            sheet->ResolveStage(stage, bindings[unit], color);
        }
        else
        {
            std::copy(stage.constantColor, stage.constantColor + 4, color);
            bindings[unit].flags = 2 | 0x100u;
        }
    }
    device.SetTextureCombinersThreadable(combiners, bindings, colors);
}
