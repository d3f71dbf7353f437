// FlareManager: the process-wide list of lens flare sources (lens flare components and lights with a flare) and,
// per camera with a flare layer, one visibility per source that fades with what the camera sees of it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/Log.h"
#include "core/Vector3.h"

class Camera;
class Material;

struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position;              // world position, or the source's direction when directional
    InstanceID flare = 0;           // the Flare asset; 0: none
    uint32_t layerMask = ~0u;       // 1 << the source's layer
    uint32_t ignoreLayers = ~0u;    // layers the occlusion ray passes through
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = false;
};

// A visibility one frame on: towards 1 by step, towards 0 by half a step, within [0, 1].
float StepFlareVisibility(float visibility, float target, float step);
// On screen means strictly inside the viewport: a source on its border is off screen.
bool IsFlareOnScreen(const Vector3f& viewportPoint);

// One element's atlas cell: u from uMin to uMax, v from vMin to vMax.
struct FlareAtlasCell
{
    float uMin, uMax, vMin, vMax;
};
// The cell of image index `image` in the atlas cut by `layout`, inset by the half-texel offsets (hu, hv).
FlareAtlasCell GetFlareAtlasCell(int32_t layout, uint32_t image, float hu, float hv);

class FlareManager
{
public:
    // The lowest free entry, or a new one; its visibility starts at 0 for every camera.
    int32_t AddFlare();
    void UpdateFlare(int32_t handle, InstanceID flare, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    // Frees the entry for reuse; a handle outside the entries or already free changes nothing.
    void DeleteFlare(int32_t handle);
    // Cameras are kept by instance ID, so a new camera never inherits a destroyed one's visibilities.
    void AddCamera(InstanceID camera);
    void RemoveCamera(InstanceID camera);
    // Null when the camera has no visibilities.
    const std::vector<float>* GetVisibilities(InstanceID camera) const;
    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }

    // One frame of fading for the camera's visibilities; sources are occluded through the installed raycast.
    void UpdateVisibilities(Camera& camera, float deltaTime);
    // The flares of the camera registry's current camera, with the flare material; nothing without either.
    void RenderFlares(float deltaTime);
    // Fades the camera's visibilities by one frame, then draws every visible flare with pass 0 of the material.
    void RenderFlares(Camera& camera, Material& material, float deltaTime);

private:
    std::vector<FlareEntry> m_Entries;
    std::map<InstanceID, std::vector<float>> m_Visibilities;
};

// The process-wide manager, made on first use.
FlareManager& GetFlareManager();
// The flare material on "Hidden/Internal-Flare"; null while that shader cannot be found.
Material* GetFlareMaterial();
