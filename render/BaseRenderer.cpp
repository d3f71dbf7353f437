// BaseRenderer: what the culling scene and the render loops know of any renderer: transform and bounds, lightmap
// and shadow settings, per-renderer property overrides and the sort key.
#include "render/BaseRenderer.h"

#include <algorithm>

#include "core/ColorRGBA.h"
#include "core/Log.h"
#include "core/MurmurHash.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"

BaseRenderer::BaseRenderer(RendererKind rendererKind) : kind(rendererKind)
{
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::GetWorldAABB(AABB& outBounds)
{
    if (transformDirty || boundsDirty)
    {
        UpdateTransformInfo();
        transformDirty = false;
        boundsDirty = false;
    }
    outBounds = worldBounds;
}

void BaseRenderer::SetLightmapIndexInt(int32_t index)
{
    if (index == -1)
    {
        m_LightmapIndex = kNoLightmapIndex;
        return;
    }
    // Compared unsigned: a negative index other than -1 is as out of range as 256.
    if (static_cast<uint32_t>(index) >= 256)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kNoLightmapIndex;
        return;
    }
    m_LightmapIndex = static_cast<uint8_t>(index);
}

void BaseRenderer::UpdateCustomPropertiesHash()
{
    if (propertyBlock == nullptr)
    {
        propertyBlockHash = 0;
        return;
    }
    const LabeledArray<float>& values = propertyBlock->GetValues();
    propertyBlockHash = MurmurHash2A(values.Data(), static_cast<int32_t>(values.Size() * sizeof(float)),
                                     kPropertyBlockHashSeed);
}

void BaseRenderer::ApplyPropertiesToMaterial(Material& material, const Shadekiln::IntShader& shader,
                                             int32_t passIndex) const
{
    if (propertyBlock == nullptr || shader.GetSubShaderCount() == 0)
        return;
    const Shadekiln::SubShader& subShader = shader.GetActiveSubShader();
    if (passIndex < 0 || passIndex >= static_cast<int32_t>(subShader.passes.size()))
        return;
    const std::vector<int32_t>& passNames = subShader.passes[static_cast<size_t>(passIndex)]->referencedProperties;
    if (passNames.empty())
        return;
    const float* values = propertyBlock->GetValues().Data();
    for (const CustomPropertyRecord& record : propertyBlock->GetRecords())
    {
        if (!std::binary_search(passNames.begin(), passNames.end(), record.nameIndex))
            continue;
        const FastPropertyName name(record.nameIndex);
        const float* value = values + record.valueOffset;
        if (record.rows == 1 && record.columns == 4)
            material.SetColor(name, ColorRGBAf(value[0], value[1], value[2], value[3]));
        else if (record.rows == 1 && record.columns == 1)
            material.SetFloat(name, value[0]);
        else if (record.rows == 4 && record.columns == 4)
            material.SetMatrix(name, value);
    }
}
