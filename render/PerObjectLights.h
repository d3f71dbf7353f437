// PerObjectLights: which of an object's lights light it and how. One main directional light for the base pass,
// a budget of per-pixel lights for additive passes, up to four per-vertex lights in the base pass, and the rest
// folded with the ambient colour into nine spherical-harmonics coefficients per channel. Also the shader
// constants the passes read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/Vector3.h"

struct VisibleLight;
struct VisibleLightSet;
struct VisibleNode;
class Renderer;
class GfxDevice;

constexpr int32_t kSHCoefficientCount = 27;   // nine per channel, (r, g, b) interleaved
constexpr int32_t kMaxVertexLights = 4;

// One object's lights for the forward path, followed in its buffer by pixelLightCount + vertexLightCount
// pointers: the pixel lights in selection order, then the vertex lights.
struct ObjectLightSelection
{
    float sh[kSHCoefficientCount];
    const VisibleLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    const VisibleLight* const* Lights() const { return reinterpret_cast<const VisibleLight* const*>(this + 1); }
    const VisibleLight* const* PixelLights() const { return Lights(); }
    const VisibleLight* const* VertexLights() const { return Lights() + pixelLightCount; }
};
static_assert(sizeof(ObjectLightSelection) % alignof(const VisibleLight*) == 0);

// Records appended one after another; an object remembers the byte offset of its own.
using LightSelectionBuffer = std::vector<uint8_t>;
inline const ObjectLightSelection& SelectionAt(const LightSelectionBuffer& buffer, size_t offset)
{
    return *reinterpret_cast<const ObjectLightSelection*>(buffer.data() + offset);
}

struct ForwardLightRequest
{
    std::span<const int32_t> lightIndices;   // the node's list from light culling
    const VisibleLightSet* lights = nullptr;
    const VisibleNode* node = nullptr;
    bool lightmapped = false;
    bool dualLightmaps = false;
    bool vertexLitFallback = false;
    int32_t maxPixelLights = 0;
    bool noAdditivePass = false;
    ColorRGBAf ambient;                       // linear when rendering linear
    bool linear = false;                      // colour space of the render
    int32_t deviceMaxLights = 8;
};
// The renderer's own lights, and the scene's probe lighting at its probe position when it uses probes.
void SelectForwardLights(LightSelectionBuffer& buffer, const ForwardLightRequest& request);
// Adds the probes' SH at the renderer's anchor (else its bounds' centre), walking from and updating its cell.
void AddLightProbesToSH(Renderer& renderer, const VisibleNode& node, float sh[kSHCoefficientCount]);
// An int32 count, padding to pointer alignment, then that many pointers.
void SelectVertexLitLights(LightSelectionBuffer& buffer, std::span<const int32_t> lightIndices,
                           const VisibleLightSet& lights, const VisibleNode& node, int32_t deviceMaxLights);

struct LightImportance
{
    int32_t index;       // into the visible lights
    float importance;
};
void SortLightsByImportance(std::span<const int32_t> lightIndices, const VisibleLightSet& lights,
                            const Vector3f& objectCenter, std::vector<LightImportance>& out);
float ObjectLightImportance(const VisibleLight& light, const Vector3f& objectCenter);
void AddLightToSH(const VisibleNode& node, const VisibleLight& light, float sh[kSHCoefficientCount], float weight,
                  bool linear);

// Shader constants and device state for a pass.
void SetSHShaderConstants(const float sh[kSHCoefficientCount], GfxDevice& device);
void SetupForwardBaseLights(const ObjectLightSelection& selection, bool linear, GfxDevice& device);
void SetupAdditiveLight(const VisibleLight& light, float fade, GfxDevice& device);
void SetupFixedFunctionLights(int32_t count, const VisibleLight* const* lights, GfxDevice& device);
