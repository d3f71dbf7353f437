// PerObjectLights: light selection per object (importance order, main, pixel, vertex and SH lights with their
// cross-fades) and the constants of the base, additive and fixed-function passes.
#include "render/PerObjectLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "render/BaseRenderer.h"
#include "render/Culling.h"
#include "render/LightBridge.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightProbes.h"
#include "render/Renderer.h"
#include "shaders/ColorConversion.h"
#include "shaders/ShaderKeywords.h"

namespace
{
// The square root of pi. AddAmbientToSH multiplies by twice this value and SetSHShaderConstants
// divides by it again, so both have to use the same constant for the ambient colour to reach the
// shader unchanged.
constexpr float kSqrtPi = 1.7724539f;
// Caps the pointers stored per object in the vertex-lit layouts, on top of the limit the device
// reports.
constexpr int32_t kMaxFallbackLights = 8;
// Render-mode offsets keep forced pixel lights ahead of, and forced vertex lights behind, every automatic one.
constexpr float kRenderModeOffset = 1000.0f;

// With the arguments in this order a NaN comes out as 0, because std::max returns its first
// argument when the comparison is false.
float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// The fade of the light at sorted position p between its neighbours; 1 unless the three are close enough.
bool CrossFade(const std::vector<LightImportance>& sorted, int32_t p, float& outFade)
{
    const int32_t n = static_cast<int32_t>(sorted.size());
    // The first and last positions lack a neighbour on one side. This also turns away the -1 that
    // SelectForwardLights passes when no light took the last pixel slot. On each false return
    // outFade keeps the caller's value.
    if (p <= 0 || p >= n - 1)
        return false;
    // The list is in descending order, so the spread is zero or positive.
    const float spread = sorted[p - 1].importance - sorted[p + 1].importance;
    if (spread >= kRenderModeOffset)
        return false;
    // With neighbours at 6 and 2 and the light at 3, the fade is (3 - 2) / 4.001, about 0.25. It
    // nears 1 as the light catches up with the one before it and is 0 when it ties with the one
    // after. The 0.001 avoids dividing by zero when all three are equal.
    outFade = Clamp01((sorted[p].importance - sorted[p + 1].importance) / (spread + 0.001f));
    return true;
}

// Assigns the constant term instead of adding to it, so it has to run before lights or probes are
// accumulated into the same array.
void AddAmbientToSH(const ColorRGBAf& ambient, float sh[kSHCoefficientCount])
{
    // SetSHShaderConstants multiplies coefficient 0 by 1 / (2 * sqrt(pi)), which undoes this
    // factor: an ambient of 0.2 is stored as about 0.709 and arrives in the shader as 0.2.
    sh[0] = ambient.r * 2.0f * kSqrtPi;
    sh[1] = ambient.g * 2.0f * kSqrtPi;
    sh[2] = ambient.b * 2.0f * kSqrtPi;
}

// Reserves one record and its trailing pointers at the end of the buffer. Growing the vector can
// move its storage, so the returned pointer is good only until the next append; the byte offset is
// what stays valid. With 8-byte pointers the record is 136 bytes, so three lights make it 160.
ObjectLightSelection* AppendSelection(LightSelectionBuffer& buffer, size_t pointerCount, size_t& outOffset)
{
    // Taken before the resize, while the size is still the start of the new record.
    outOffset = buffer.size();
    buffer.resize(buffer.size() + sizeof(ObjectLightSelection) + pointerCount * sizeof(const VisibleLight*));
    return reinterpret_cast<ObjectLightSelection*>(buffer.data() + outOffset);
}

// Channels 0 and 1 are red and green, and every other value reads blue. The conversion is done per
// channel, after the pick.
float ChannelOf(const ColorRGBAf& color, int32_t channel, bool linear)
{
    const float value = channel == 0 ? color.r : (channel == 1 ? color.g : color.b);
    return linear ? GammaToLinear(value) : value;
}

// Parameter indices resolved by name once, so that setting an object's constants needs no string
// lookups.
struct BuiltinLightVectors
{
    int32_t shAr, shAg, shAb, shBr, shBg, shBb, shC;
    int32_t posX, posY, posZ, atten;
    // Builtins fills these four slots one by one, so a change to kMaxVertexLights needs matching
    // lines there.
    int32_t colors[kMaxVertexLights];
    int32_t worldSpaceLightPos, lightColor;
    // An index into the built-in matrices, not the vectors; it comes from a different lookup than
    // the other members.
    int32_t lightMatrix;
};

int32_t VectorIndex(const char* name)
{
    // Starts at -1, so a lookup that leaves it untouched doesn't pass for index 0.
    int32_t index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

// The table is a function-local static, built by the lambda on the first call. Later calls return
// the same object, so the indices are assumed to hold for the life of the program.
const BuiltinLightVectors& Builtins()
{
    static const BuiltinLightVectors builtins = [] {
        BuiltinLightVectors b{};
        b.shAr = VectorIndex("tavix_SHAr");
        b.shAg = VectorIndex("tavix_SHAg");
        b.shAb = VectorIndex("tavix_SHAb");
        b.shBr = VectorIndex("tavix_SHBr");
        b.shBg = VectorIndex("tavix_SHBg");
        b.shBb = VectorIndex("tavix_SHBb");
        b.shC = VectorIndex("tavix_SHC");
        b.posX = VectorIndex("tavix_4LightPosX0");
        b.posY = VectorIndex("tavix_4LightPosY0");
        b.posZ = VectorIndex("tavix_4LightPosZ0");
        b.atten = VectorIndex("tavix_4LightAtten0");
        b.colors[0] = VectorIndex("tavix_LightColor0");
        b.colors[1] = VectorIndex("tavix_LightColor1");
        b.colors[2] = VectorIndex("tavix_LightColor2");
        b.colors[3] = VectorIndex("tavix_LightColor3");
        b.worldSpaceLightPos = VectorIndex("_WorldSpaceLightPos0");
        b.lightColor = VectorIndex("_LightColor0");
        FindBuiltinMatrixParam("_LightMatrix0", b.lightMatrix);
        return b;
    }();
    return builtins;
}
} // namespace

// Starts from the light's luminance, scales it by distance or by shadow casting, and shifts it by
// the render mode last. The result only orders lights for one object centre; it isn't a brightness
// used for shading.
float ObjectLightImportance(const VisibleLight& light, const Vector3f& objectCenter)
{
    const LightCullSource& source = light.source;
    float importance = LightLuminanceImportance(source);
    if (light.type == kLightDirectional)
    {
        // A directional light that casts shadows weighs sixteen times more, which favours it for
        // the main light slot.
        if (source.shadowType != 0)
            importance *= 16.0f;
    }
    else
    {
        // The falloff is 1 at the light and 1/26 at its range. For a range of 10 and a distance of
        // 5 it is 1 / (1 + 0.25 * 25), about 0.14.
        const float distanceSquared = SqrMagnitude(objectCenter - source.Position());
        importance *= 1.0f / (1.0f + 25.0f / (source.range * source.range) * distanceSquared);
    }
    // Added after the scaling, so distance can't shrink the offset: a forced pixel light worth 0.1
    // ranks at 1000.1, a forced vertex light worth 5 at -995.
    if (light.renderMode == kLightRenderAlwaysPerPixel)
        importance += kRenderModeOffset;
    else if (light.renderMode == kLightRenderNeverPerPixel)
        importance -= kRenderModeOffset;
    return importance;
}

// Refills out for one object, keeping its capacity. The stored index still refers to the visible
// lights, while the place in out is the rank that the cross-fades work with.
void SortLightsByImportance(std::span<const int32_t> lightIndices, const VisibleLightSet& lights,
                            const Vector3f& objectCenter, std::vector<LightImportance>& out)
{
    out.clear();
    for (int32_t index : lightIndices)
    {
        const VisibleLight& light = lights.lights[static_cast<uint64_t>(index)];
        // A light a script destroyed after the cull lights nothing.
        if (light.destroyed)
            continue;
        out.push_back({index, ObjectLightImportance(light, objectCenter)});
    }
    // std::sort isn't stable, so lights of equal importance may come out in either order.
    std::sort(out.begin(), out.end(),
              [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

// Treats the light as coming from one direction over the whole object and adds its projection to
// the nine coefficients of each channel. The weight is 1 for a whole light, or the part a fading
// pixel light has given up.
void AddLightToSH(const VisibleNode& node, const VisibleLight& light, float sh[kSHCoefficientCount], float weight,
                  bool linear)
{
    const LightCullSource& source = light.source;
    const Vector3f center = node.worldAABB.m_Center;
    // Stays zero when a point or spot light sits at the object's centre. The three linear terms
    // then vanish and no division by zero takes place.
    Vector3f direction(0, 0, 0);
    float intensity = source.intensity;
    if (light.type == kLightDirectional)
        direction = -source.Forward();
    else
    {
        const Vector3f toLight = source.Position() - center;
        const float distance = Magnitude(toLight);
        if (distance > 0.00001f)
            direction = toLight / distance;
        const float rangeSquared = source.range * source.range;
        const float size = SqrMagnitude(node.localAABB.m_Extent) / node.inverseScale;
        // An object larger than the light's reach gets proportionally less of it: a size of 400
        // against a range of 10 leaves 100 / 400, a quarter of the intensity.
        if (size > rangeSquared)
            intensity *= rangeSquared / size;
        // The object's size serves as a floor for the squared distance, so a light near the centre
        // of a large object doesn't peak. With range 10, size 4 and distance 1 the factor is 1 /
        // (1 + 0.25 * 4) = 0.5 instead of 0.8.
        intensity *= 1.0f / (1.0f + 25.0f / rangeSquared * std::max(size, distance * distance));
    }
    const float x = direction.x, y = direction.y, z = direction.z;
    // The terms run constant, y, z, x, xy, yz, z squared, xz, x squared minus y squared.
    // SetSHShaderConstants relies on this order and on the negative signs, which it cancels, so
    // the two have to change together.
    const float basis[9] = {0.2820948f,           -0.48860252f * y,      0.48860252f * z,
                            -0.48860252f * x,     1.0925485f * x * y,    -1.0925485f * y * z,
                            0.9461747f * (z * z - 1.0f / 3.0f), -1.0925485f * x * z, 0.54627424f * (x * x - y * y)};
    // Channels are interleaved: coefficient 2 of green lands in sh[3 * 2 + 1], which is sh[7].
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        const float s = 2.0f * weight * intensity * ChannelOf(source.color, channel, linear) * 2.956793f;
        for (int32_t k = 0; k < 9; ++k)
            sh[3 * k + channel] += basis[k] * s;
    }
}

void AddLightProbesToSH(Renderer& renderer, const VisibleNode& node, float sh[kSHCoefficientCount])
{
    // Without probes the coefficients stay as the caller left them.
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
        return;
    const Vector3f position = renderer.GetLightProbeAnchorPosition(node.worldAABB.m_Center);
    int32_t cell = renderer.GetLightProbeTetrahedronHint();
    float probeSH[kSHCoefficientCount];
    Vector4f weights;
    float t = 0.0f;
    probes->Interpolate(position, &renderer, probeSH, cell, weights, t);
    // Adds to what is there, so the ambient and light terms gathered earlier survive.
    for (int32_t k = 0; k < kSHCoefficientCount; ++k)
        sh[k] += probeSH[k];
}

// Appends exactly one record for the object through one of three exits: no lights at all, the
// vertex-lit fallback, or the full split into main, pixel, vertex and SH lights. The record holds
// pointers into the visible light set, so that set must outlive the buffer's use and must not be
// reallocated.
void SelectForwardLights(LightSelectionBuffer& buffer, const ForwardLightRequest& request)
{
    const VisibleLightSet& set = *request.lights;
    const VisibleNode& node = *request.node;
    std::span<const int32_t> indices = request.lightIndices;
    if (!request.vertexLitFallback)
    {
        // Off-screen lights close every list; the forward passes leave them out.
        size_t kept = 0;
        // Only the leading run of on-screen lights is kept: a list of two on-screen lights
        // followed by three off-screen ones is cut to two.
        while (kept < indices.size() && !set.lights[static_cast<uint64_t>(indices[kept])].offScreen)
            ++kept;
        indices = indices.first(kept);
    }
    // An empty list isn't enough for this exit, because the preset main light may still apply to
    // an object whose own list is empty.
    if (indices.empty() && !set.hasMainLight && !request.vertexLitFallback)
    {
        // No light reaches the object: the ambient, and the probes' light where the renderer takes them.
        float sh[kSHCoefficientCount] = {};
        AddAmbientToSH(request.ambient, sh);
        if (Renderer* probeRenderer = FindLightProbeRenderer(node.rendererID))
            AddLightProbesToSH(*probeRenderer, node, sh);
        size_t offset = 0;
        ObjectLightSelection* record = AppendSelection(buffer, 0, offset);
        std::copy(std::begin(sh), std::end(sh), record->sh);
        record->mainLight = nullptr;
        record->pixelLightCount = 0;
        record->vertexLightCount = 0;
        record->lastPixelLightFade = 1.0f;
        record->lastVertexLightFade = 1.0f;
        return;
    }
    // Static so the allocation is reused from object to object. Two threads must therefore not run
    // this function at once; the pixel and vertex lists below carry the same condition.
    static std::vector<LightImportance> sorted;
    SortLightsByImportance(indices, set, node.worldAABB.m_Center, sorted);
    const int32_t n = static_cast<int32_t>(sorted.size());
    // Takes a rank in the sorted list, not an index into the visible lights. fadePosition is a
    // rank of this kind.
    auto lightAt = [&](int32_t position) -> const VisibleLight& {
        return set.lights[static_cast<uint64_t>(sorted[static_cast<size_t>(position)].index)];
    };

    size_t offset = 0;
    if (request.vertexLitFallback)
    {
        // A device limit below zero would make this negative, hence the clamps to 0 where it is
        // used.
        const int32_t count = std::min({n, request.deviceMaxLights, kMaxFallbackLights});
        ObjectLightSelection* record = AppendSelection(buffer, static_cast<size_t>(std::max(count, 0)), offset);
        // The fallback record carries no SH and no main light; its lights are all listed as vertex
        // lights, strongest first.
        std::fill(std::begin(record->sh), std::end(record->sh), 0.0f);
        record->mainLight = nullptr;
        record->pixelLightCount = 0;
        record->vertexLightCount = std::max(count, 0);
        record->lastPixelLightFade = 1.0f;
        record->lastVertexLightFade = 1.0f;
        // Lights() hands out a read-only view, but the memory belongs to the writable buffer that
        // was just grown.
        const VisibleLight** pointers = const_cast<const VisibleLight**>(record->Lights());
        for (int32_t i = 0; i < record->vertexLightCount; ++i)
            pointers[i] = &lightAt(i);
        return;
    }

    // A renderer that takes the scene's probes gets the baked lights from them.
    Renderer* probeRenderer = FindLightProbeRenderer(node.rendererID);
    const bool usesProbes = probeRenderer != nullptr;
    float sh[kSHCoefficientCount] = {};
    const VisibleLight* mainLight = nullptr;
    // Masking with 31 keeps the shift defined for any layer value; layer 9 gives 1 << 9, or 512.
    const uint32_t layerBit = 1u << (static_cast<uint32_t>(node.renderer->GetLayer()) & 31u);
    if (set.hasMainLight)
    {
        const VisibleLight& preset = set.lights[0];
        // The probes already hold this light's contribution, so using it as the main light too
        // would count it twice.
        const bool inProbes = usesProbes && !request.dualLightmaps &&
                              preset.lightmappingMode == kLightmappingAuto;
        // When the preset light is turned down, mainLight stays null and the loop below may
        // promote another directional light.
        if (!preset.destroyed && (preset.cullingMask & layerBit) != 0 && !preset.hasCookie && !inProbes)
            mainLight = &preset;
    }
    // Must come first, because it overwrites the constant term that the lights below add to.
    AddAmbientToSH(request.ambient, sh);

    static std::vector<const VisibleLight*> pixelLights;
    static std::vector<const VisibleLight*> vertexLights;
    pixelLights.clear();
    vertexLights.clear();
    // Stays -1 unless an automatic light fills the last pixel slot, and CrossFade rejects -1.
    int32_t fadePosition = -1;
    for (int32_t position = 0; position < n; ++position)
    {
        const VisibleLight& light = lightAt(position);
        const bool excluded = request.lightmapped && light.lightmappingMode == kLightmappingRealtimeOnly;
        const int32_t pixelCount = static_cast<int32_t>(pixelLights.size());
        // The preset main light can also be in the object's list; without this check it would be
        // drawn again in an additive pass. It is recognised by its address, since it is element 0
        // of the set.
        if (mainLight != nullptr && &light == &set.lights[0] && !excluded)
            continue;
        // The list runs from strong to weak, so the first match is the most important directional
        // light that qualifies.
        if (mainLight == nullptr && light.type == kLightDirectional && light.renderMode != kLightRenderNeverPerPixel &&
            !excluded && !light.hasCookie)
        {
            mainLight = &light;
            continue;
        }
        // Forced pixel lights are taken even beyond the budget and still use it up. With a budget
        // of 2 and three forced lights, all three become pixel lights and no automatic one does.
        if ((light.renderMode == kLightRenderAlwaysPerPixel ||
             (light.renderMode == kLightRenderAutomatic && pixelCount < request.maxPixelLights)) &&
            !request.noAdditivePass)
        {
            pixelLights.push_back(&light);
            // Only an automatic light that exactly fills the budget can fade; a forced one keeps
            // its full strength.
            if (static_cast<int32_t>(pixelLights.size()) == request.maxPixelLights &&
                light.renderMode != kLightRenderAlwaysPerPixel)
                fadePosition = position;
            continue;
        }
        // A lightmapped object takes neither vertex nor SH lights, so what is left over is dropped
        // here.
        if (request.lightmapped)
            continue;
        // The vertex slots hold positional lights only. Directional lights, and whatever comes
        // after the fourth vertex light, go into the SH at full weight.
        if (light.type == kLightDirectional || vertexLights.size() >= kMaxVertexLights)
            AddLightToSH(node, light, sh, 1.0f, request.linear);
        else
            vertexLights.push_back(&light);
    }
    const int32_t pixelCount = static_cast<int32_t>(pixelLights.size());
    // Counted before the cross-fade below inserts or removes entries.
    const int32_t vertexCountBefore = static_cast<int32_t>(vertexLights.size());

    // The last pixel light fades out of its pass as the next light comes close, and the rest of it lights the
    // object per vertex or through the SH.
    float lastPixelFade = 1.0f;
    bool droppedVertexLight = false;
    const VisibleLight* dropped = nullptr;
    float fade = 1.0f;
    if (CrossFade(sorted, fadePosition, fade))
    {
        // Set for lightmapped objects as well; they just get nothing in return for the part that
        // fades out.
        lastPixelFade = fade;
        if (!request.lightmapped)
        {
            const VisibleLight& light = lightAt(fadePosition);
            if (light.type == kLightDirectional)
                AddLightToSH(node, light, sh, 1.0f - fade, request.linear);
            else
            {
                // All four slots are taken, so the weakest vertex light makes room for the fading
                // pixel light.
                if (vertexLights.size() >= kMaxVertexLights)
                {
                    dropped = vertexLights.back();
                    vertexLights.pop_back();
                    droppedVertexLight = true;
                }
                // Goes to the front because SetupForwardBaseLights gives entry 0 the complement of
                // the pixel fade. At a fade of 0.25 the additive pass shows a quarter of the light
                // and the vertex slot the other three quarters.
                vertexLights.insert(vertexLights.begin(), &light);
            }
        }
    }
    float lastVertexFade = 1.0f;
    // With 2 pixel and 3 vertex lights this is 4. With 2 and 4, where one was dropped, it is 4 as
    // well, since the last vertex light kept stands one rank earlier.
    const int32_t c = pixelCount + vertexCountBefore - (droppedVertexLight ? 2 : 1);
    if (!vertexLights.empty())
        CrossFade(sorted, c, lastVertexFade);

    if (usesProbes)
        AddLightProbesToSH(*probeRenderer, node, sh);

    // A dropped light gets a slot behind the counted pointers. vertexLightCount doesn't include
    // it, so code that walks by the counts passes it by.
    const size_t pointerCount = pixelLights.size() + vertexLights.size() + (dropped != nullptr ? 1 : 0);
    ObjectLightSelection* record = AppendSelection(buffer, pointerCount, offset);
    std::copy(std::begin(sh), std::end(sh), record->sh);
    record->mainLight = mainLight;
    record->pixelLightCount = pixelCount;
    record->vertexLightCount = static_cast<int32_t>(vertexLights.size());
    record->lastPixelLightFade = lastPixelFade;
    record->lastVertexLightFade = lastVertexFade;
    const VisibleLight** pointers = const_cast<const VisibleLight**>(record->Lights());
    std::copy(pixelLights.begin(), pixelLights.end(), pointers);
    std::copy(vertexLights.begin(), vertexLights.end(), pointers + pixelCount);
    if (dropped != nullptr)
        pointers[pointerCount - 1] = dropped;
}

// Writes a more compact layout than ObjectLightSelection, with no SH and no fades. A given offset
// must be read back with the layout that wrote it.
void SelectVertexLitLights(LightSelectionBuffer& buffer, std::span<const int32_t> lightIndices,
                           const VisibleLightSet& lights, const VisibleNode& node, int32_t deviceMaxLights)
{
    static std::vector<LightImportance> sorted;
    SortLightsByImportance(lightIndices, lights, node.worldAABB.m_Center, sorted);
    const int32_t count = std::min({static_cast<int32_t>(sorted.size()), deviceMaxLights, kMaxFallbackLights});
    const size_t offset = buffer.size();
    // The count takes 4 bytes, but the pointers start at the next pointer boundary. With 8-byte
    // pointers, three lights take 8 + 24 = 32 bytes, which also keeps the next record aligned.
    constexpr size_t kHeader = alignof(const VisibleLight*);
    buffer.resize(offset + kHeader + static_cast<size_t>(std::max(count, 0)) * sizeof(const VisibleLight*));
    const int32_t stored = std::max(count, 0);
    std::memcpy(buffer.data() + offset, &stored, sizeof(stored));
    for (int32_t i = 0; i < stored; ++i)
    {
        const VisibleLight* light = &lights.lights[static_cast<uint64_t>(sorted[static_cast<size_t>(i)].index)];
        std::memcpy(buffer.data() + offset + kHeader + static_cast<size_t>(i) * sizeof(light), &light,
                    sizeof(light));
    }
}

// Packs the 27 coefficients into seven vectors, so a shader can evaluate the lighting with a few
// dot products: two vectors per channel and one shared by all three.
void SetSHShaderConstants(const float sh[kSHCoefficientCount], GfxDevice& device)
{
    const float a = 1.0f / (2.0f * kSqrtPi);
    const float b = std::sqrt(3.0f) / (3.0f * kSqrtPi);
    const float c = std::sqrt(5.0f) / (16.0f * kSqrtPi);
    const float e = std::sqrt(15.0f) / (8.0f * kSqrtPi);
    const BuiltinLightVectors& names = Builtins();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    const int32_t first[3] = {names.shAr, names.shAg, names.shAb};
    const int32_t second[3] = {names.shBr, names.shBg, names.shBb};
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        auto L = [&](int32_t k) { return sh[3 * k + channel]; };
        // The first three components multiply the normal's x, y and z, which is why coefficients
        // 3, 1 and 2 appear in that order. The z squared term is 3c * z * z - c, and its constant
        // part is folded into w here.
        params.SetVector(first[channel], -b * L(3), -b * L(1), b * L(2), a * L(0) - c * L(6));
        params.SetVector(second[channel], e * L(4), -e * L(5), 3.0f * c * L(6), -e * L(7));
    }
    // Coefficient 8 starts at sh[24], so the three values are its red, green and blue.
    params.SetVector(names.shC, e * 0.5f * sh[24], e * 0.5f * sh[25], e * 0.5f * sh[26], 1.0f);
}

// Loads what the base pass reads for one object. Constants and keywords persist on the device, so
// each branch also resets what an earlier object may have left.
void SetupForwardBaseLights(const ObjectLightSelection& selection, bool linear, GfxDevice& device)
{
    SetSHShaderConstants(selection.sh, device);
    const BuiltinLightVectors& names = Builtins();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();

    static const int32_t vertexLightKeyword = GetShaderKeywordIndex("VERTEXLIGHT_ON");
    const ShaderKeywordSet keywordBit = AddShaderKeywordIndex(0, vertexLightKeyword);
    const int32_t vertexCount = std::min(selection.vertexLightCount, kMaxVertexLights);
    if (vertexCount > 0)
    {
        float positionX[4] = {0, 0, 0, 0}, positionY[4] = {0, 0, 0, 0}, positionZ[4] = {0, 0, 0, 0};
        // Unused slots keep an attenuation of 1 and, through the loop below, a black colour, so
        // they add nothing.
        float attenuation[4] = {1, 1, 1, 1};
        for (int32_t j = 0; j < kMaxVertexLights; ++j)
        {
            float* color = params.Vector(names.colors[j]);
            // Cleared for all four slots before the count is checked; otherwise an object with
            // fewer lights would inherit colours from the previous one.
            std::fill(color, color + 4, 0.0f);
            if (j >= vertexCount)
                continue;
            const LightCullSource& light = selection.VertexLights()[j]->source;
            const Vector3f position = light.Position();
            positionX[j] = position.x;
            positionY[j] = position.y;
            positionZ[j] = position.z;
            // The same falloff as in ObjectLightImportance, with the squared distance left to the
            // shader: a range of 10 gives 0.25.
            attenuation[j] = 25.0f / (light.range * light.range);
            // The first vertex light may be the last pixel light fading out of its pass; the last one fades out
            // as the next light would take its place.
            float fade = 1.0f;
            if (j == 0 && selection.lastPixelLightFade != 1.0f)
                fade = 1.0f - selection.lastPixelLightFade;
            else if (j == selection.vertexLightCount - 1)
                fade = selection.lastVertexLightFade;
            // An intensity of 1 at a fade of 0.25 gives 0.5. The doubling matches the factor of 2
            // in AddLightToSH, so a light keeps its strength when it moves between vertex and SH.
            const float scale = 2.0f * light.intensity * fade;
            params.SetVector(names.colors[j], ChannelOf(light.color, 0, linear) * scale,
                             ChannelOf(light.color, 1, linear) * scale, ChannelOf(light.color, 2, linear) * scale,
                             light.color.a * scale);
        }
        params.SetVector(names.posX, positionX[0], positionX[1], positionX[2], positionX[3]);
        params.SetVector(names.posY, positionY[0], positionY[1], positionY[2], positionY[3]);
        params.SetVector(names.posZ, positionZ[0], positionZ[1], positionZ[2], positionZ[3]);
        params.SetVector(names.atten, attenuation[0], attenuation[1], attenuation[2], attenuation[3]);
        SetActiveShaderKeywords(GetActiveShaderKeywords() | keywordBit);
    }
    else
        SetActiveShaderKeywords(GetActiveShaderKeywords() & ~keywordBit);

    // Without a main light only its colour is set to black; the direction and matrix keep their
    // old values, which a black light doesn't show.
    if (selection.mainLight != nullptr)
    {
        const Vector3f toLight = -selection.mainLight->source.Forward();
        // A w of 0 marks a direction towards the light, while SetupAdditiveLight uses 1 for a
        // position.
        params.SetVector(names.worldSpaceLightPos, toLight.x, toLight.y, toLight.z, 0.0f);
        Matrix4x4f lightMatrix;
        // Loaded with the current values first, so that anything ComputeLightMatrix leaves unset
        // is written back unchanged.
        lightMatrix.FromFloats(params.Matrix(names.lightMatrix));
        ComputeLightMatrix(*selection.mainLight, lightMatrix);
        std::copy(lightMatrix.m_Data, lightMatrix.m_Data + 16, params.Matrix(names.lightMatrix));
        SetLightKeyword(*selection.mainLight);
        SetLightColorAndTexture(*selection.mainLight, 1.0f);
    }
    else
        params.SetVector(names.lightColor, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Prepares one additive pass. It leaves the SH and vertex light constants alone, so those of the
// last base pass stay loaded.
void SetupAdditiveLight(const VisibleLight& light, float fade, GfxDevice& device)
{
    const BuiltinLightVectors& names = Builtins();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    if (light.type == kLightDirectional)
    {
        const Vector3f toLight = -light.source.Forward();
        params.SetVector(names.worldSpaceLightPos, toLight.x, toLight.y, toLight.z, 0.0f);
    }
    else
    {
        const Vector3f position = light.source.Position();
        params.SetVector(names.worldSpaceLightPos, position.x, position.y, position.z, 1.0f);
    }
    Matrix4x4f lightMatrix;
    lightMatrix.FromFloats(params.Matrix(names.lightMatrix));
    ComputeLightMatrix(light, lightMatrix);
    std::copy(lightMatrix.m_Data, lightMatrix.m_Data + 16, params.Matrix(names.lightMatrix));
    SetLightKeyword(light);
    SetLightColorAndTexture(light, fade);
}

void SetupFixedFunctionLights(int32_t count, const VisibleLight* const* lights, GfxDevice& device)
{
    // Lights past the device's limit are ignored. A negative count runs no iteration and is passed
    // on below as 0.
    const int32_t used = std::min(count, GetGraphicsCaps().maxLights);
    for (int32_t i = 0; i < used; ++i)
        SetupFixedFunctionLight(*lights[i], i, lights[i]->fade);
    device.DisableLights(std::max(used, 0));
}
