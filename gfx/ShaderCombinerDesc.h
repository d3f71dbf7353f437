// ShaderCombinerDesc: one texture stage of a fixed-function pass as the devices take it, and the record a device
// makes of a pass's stages.
#pragma once

#include <cstdint>

struct ShaderCombinerDesc
{
    int32_t textureProperty = -1;       // property name index of the stage's texture
    int32_t matrixProperty = -1;        // of its texture matrix; -1 none
    uint32_t colorCombiner = 0x01010000u;   // packed combiner words (CombinerWord.h)
    uint32_t alphaCombiner = 0x01050004u;
    float constantColor[4] = {};        // literal components of the constant colour
    int32_t constantProperties[4] = {-1, -1, -1, -1};   // float property per component instead of the literal
    int32_t colorProperty = -1;         // a vector property that replaces the four components
};

struct TextureBinding;

// The dimension a combiner stage's texture lookup asks for: any.
constexpr int32_t kCombinerAnyDimension = 5;

// Where a stage's texture, texture matrix and constant colour came from, for a display list that refreshes them at
// each call.
struct CombinerStageSources
{
    void* slot = nullptr;          // the texture slot of the sheet's owner; borrowed
    int32_t textureSource = 0;     // lookup source code (0 the pass's own sheet ... 4 absent)
    int32_t matrixName = -1;       // the texture-matrix property the stage or the slot names; -1 none
    int32_t matrixSource = 0;
    // The constant colour: the whole colour's value and source when the stage names colorProperty, else each
    // named component's (constantProperties); the values point into the sheets.
    const float* colorValue = nullptr;
    int32_t colorSource = 0;
    const float* componentValues[4] = {};
    int32_t componentSources[4] = {};
};

// What the fixed-function stages take from the property sheet a pass is applied with. The shader side owns the
// sheet and answers per stage; the device reads nothing of the sheet itself.
class CombinerSheetView
{
public:
    // The stage's texture (ID, dimension and generation bits, mip bias, matrix) and its constant colour.
    virtual void ResolveStage(const ShaderCombinerDesc& stage, TextureBinding& outBinding,
                              float outColor[4]) const = 0;
    // A view that knows no sources answers the pass's own sheet for everything, so nothing is refreshed.
    virtual void ResolveStageSources(const ShaderCombinerDesc& stage, CombinerStageSources& outSources) const
    {
        (void)stage;
        outSources = CombinerStageSources{};
    }

protected:
    ~CombinerSheetView() = default;
};

// What CreateTextureCombiners hands out: the stage count and the caller's stages (not copied).
struct TextureCombiners
{
    int32_t count = 0;
    const ShaderCombinerDesc* combiners = nullptr;
};

// The OpenGL ES devices' rule for a fixed-function pass: each stage takes a texture-coordinate attribute beside
// position, normal and colour, so the stages must fit below the vertex attribute limit. A new record (freed with
// delete), or null when they do not fit.
TextureCombiners* MakeTextureCombinersWithinAttributes(int32_t count, const ShaderCombinerDesc* combiners,
                                                        int32_t maxVertexAttribs);

// SetTextureCombiners of the devices with fixed-function stages: the stages' textures and constant colours as the
// sheet resolves them (at most 8 stages; without a sheet only the literal colours are known and no texture is
// bound), handed to the device's SetTextureCombinersThreadable. Null combiners do nothing.
class GfxThreadableDevice;
void SetTextureCombinersFromSheet(GfxThreadableDevice& device, TextureCombiners* combiners,
                                  const CombinerSheetView* sheet);
