// SceneSettings: the scene's baked occlusion data, the renderers its objects stand for and the portals its gates
// stand for (per-scene manager slot 17).
#pragma once

#include <cstdint>
#include <vector>

#include "object/GameManager.h"
#include "object/PPtr.h"
#include "render/OcclusionPortal.h"
#include "render/Renderer.h"
#include "serialize/SerializeObject.h"

class ByteStreamReader;
namespace tavix::occlusion {
class OcclusionData;
}

class SceneSettings : public LevelGameManager
{
    using Super = LevelGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::SceneSettings;

    SceneSettings(MemoryLabel label, ObjectCreationMode mode);
    // The culling scene stops using the data before it goes.
    ~SceneSettings() override;
    int32_t GetClassID() const override { return ClassIDs::SceneSettings; }
    // The next on-screen camera rebuilds the scene's static order and occlusion query from this data.
    void OnAfterLoad(int32_t mode) override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // The class's start-up and shutdown: the culling scene lives with it.
    static void InitializeClass();
    static void CleanupClass();

    // Null without data (none stored, or an older format that was dropped).
    const tavix::occlusion::OcclusionData* GetOcclusionData() const { return occlusionData; }
    // Frees the data held and loads the bytes; empty bytes leave no data. The bytes are kept for writing.
    void SetOcclusionBytes(const std::vector<uint8_t>& bytes);

    // The renderer of each data object and the portal of each gate, by instance ID; 0 past the arrays.
    uint32_t GetObjectCount() const;
    InstanceID GetObjectRendererID(uint32_t index) const;
    uint32_t GetPortalCount() const;
    InstanceID GetPortalID(uint32_t index) const;
    void SetObjects(const std::vector<PPtr<Renderer>>& renderers);
    void SetPortals(const std::vector<PPtr<OcclusionPortal>>& portals);
    // One reference array from a byte stream: with a resource image pending, a count and a byte offset whose
    // range must lie in the image, the image's instance IDs then used in place (not owned); otherwise inline.
    void ReadObjectsArray(ByteStreamReader& reader);
    void ReadPortalsArray(ByteStreamReader& reader);
    bool ObjectsUsedInPlace() const { return objects.inPlace != nullptr; }

private:
    // A reference array as stored: owned, or (from a resource image) instance IDs used in place.
    template <class T>
    struct ReferenceArray
    {
        std::vector<PPtr<T>> owned;
        const InstanceID* inPlace = nullptr;
        uint32_t inPlaceCount = 0;

        uint32_t Size() const { return inPlace != nullptr ? inPlaceCount : static_cast<uint32_t>(owned.size()); }
        InstanceID At(uint32_t i) const
        {
            if (i >= Size())
                return 0;
            return inPlace != nullptr ? inPlace[i] : owned[i].GetInstanceID();
        }
    };
    template <class T>
    static void ReadReferenceArray(ByteStreamReader& reader, ReferenceArray<T>& array);
    void FreeOcclusionData();

    std::vector<uint8_t> pvsBytes;
    ReferenceArray<Renderer> objects;
    ReferenceArray<OcclusionPortal> portals;
    tavix::occlusion::OcclusionData* occlusionData = nullptr;
};

// The current scene's settings (manager slot 17); null while no scene has them.
SceneSettings* GetSceneSettingsPtr();
SceneSettings& GetSceneSettings();
