// HaloManager: the scene's list of halos (light halos and halo components), drawn by the camera render loops when
// they reach render queue 3000.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/Vector3.h"
#include "object/GameManager.h"
#include "render/CameraRegistry.h"
#include "serialize/SerializeObject.h"

struct CullResults;
struct Matrix4x4f;
class Material;

struct HaloEntry
{
    Vector3f position;
    PackedColorRGBA color;
    float size = 1.0f;   // radius
    int32_t id = 0;
    uint32_t layerMask = 1;   // 1 << the owner's layer
};

class HaloManager : public LevelGameManager, public CameraCustomRenderer
{
    using Super = LevelGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::HaloManager;
    static constexpr int32_t kRenderQueue = 3000;

    HaloManager(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the camera registry's custom renderers.
    ~HaloManager() override;
    int32_t GetClassID() const override { return ClassIDs::HaloManager; }
    // Joins the camera registry's custom renderers at queue 3000 (once, however often it runs).
    void OnAfterLoad(int32_t mode) override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // A new entry at the origin, black and opaque, radius 1, layer mask 1; its ID is one past the last entry's.
    int32_t AddHalo();
    // Sets the fields of the entry with that ID; an unknown ID changes nothing.
    void UpdateHalo(int32_t id, PackedColorRGBA color, uint32_t layerMask, const Vector3f& position, float size);
    // Removes the first entry with that ID; the later entries move down.
    void DeleteHalo(int32_t id);
    const std::vector<HaloEntry>& GetEntries() const { return m_Entries; }

    // Draws the halos for the registry's current camera with the cull results of its render loop.
    void RenderCustom(int32_t renderQueue) override;
    // All halos in front of the camera in one strip: 21 vertices each, faded near the camera.
    void RenderHalos(const CullResults* cull);

    static constexpr int32_t kMaxHalos = 3120;   // 21 vertices each stay under 65536
    static constexpr int32_t kVerticesPerHalo = 21;

private:
    void LeaveCameraRegistry();

    std::vector<HaloEntry> m_Entries;
    bool m_InCameraRegistry = false;
};

// The 21 strip vertices of one halo, in camera space: centre raised a third of the radius, rim at depth z.
struct HaloVertex
{
    Vector3f position;
    PackedColorRGBA color;
    float u;
    float v;
};
static_assert(sizeof(HaloVertex) == 24);
// The colour faded by the halo's distance: unchanged at z <= -2r, scaled by (k + 1) / 256 nearer.
PackedColorRGBA FadeHaloColor(PackedColorRGBA color, float z, float r);
void WriteHaloVertices(HaloVertex* out, const Vector3f& center, float r, PackedColorRGBA color);
// Vertices the strip reserves: 21 for each of the first 3120 entries.
uint32_t HaloStripCapacity(const std::vector<HaloEntry>& entries);
// Writes the strip of the drawn halos among the first 3120 entries (in front by at least their radius, on a layer
// of the mask); returns how many were written. out holds HaloStripCapacity(entries) vertices.
int32_t BuildHaloStrip(const std::vector<HaloEntry>& entries, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                       HaloVertex* out);
// The process-wide halo material on "Hidden/Internal-Halo"; null while that shader cannot be found.
Material* GetHaloMaterial();

// The current scene's halo manager (manager slot 19); none while no scene has one.
HaloManager* GetHaloManagerPtr();
