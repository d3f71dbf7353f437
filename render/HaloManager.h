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

    // The halo drawing joins with the halo components; until then the queue position draws nothing.
    void RenderCustom(int32_t renderQueue) override;

private:
    void LeaveCameraRegistry();

    std::vector<HaloEntry> m_Entries;
    bool m_InCameraRegistry = false;
};

// The current scene's halo manager (manager slot 19); none while no scene has one.
HaloManager* GetHaloManagerPtr();
