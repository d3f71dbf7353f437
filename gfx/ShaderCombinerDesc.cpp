// ShaderCombinerDesc: the record of a fixed-function pass's stages and the rule for when a device can make it.
#include "gfx/ShaderCombinerDesc.h"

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
