// SceneSettings: reads and writes the scene's occlusion data and its reference arrays, and tells the culling
// scene when the data it uses comes or goes.
#include "render/SceneSettings.h"

#include <cstdint>
#include <type_traits>

#include "core/Log.h"
#include "kits/occlusion/OcclusionKit.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "render/CullingScene.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/Transfer.h"

namespace to = tavix::occlusion;

// Holds a scene's baked occlusion data together with the two reference arrays that map its objects
// to renderers and its gates to portals. Reading loads the bytes through SetOcclusionBytes first,
// then the arrays, which are either owned vectors or instance IDs used directly inside a resource
// image. Writing reverses this, after turning in-place arrays into owned ones. The culling scene
// may be using the loaded data, so it is told before that data is freed and again after a load.
// The scene itself is created and destroyed with this class.
SceneSettings::SceneSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

SceneSettings::~SceneSettings()
{
    FreeOcclusionData();
}

// Clears the pointer at the end, so a second call, such as the destructor's after a failed load,
// does nothing.
void SceneSettings::FreeOcclusionData()
{
    if (occlusionData == nullptr)
        return;
    CullingScene* scene = GetCullingScenePtr();
    // The comparison and the mark must come before the free, while the pointer still names live
    // data. Data the scene does not use is freed without disturbing it.
    if (scene != nullptr && scene->GetOcclusionData() == occlusionData)
        scene->MarkOcclusionDirty();
    to::FreeOcclusionData(occlusionData);
    occlusionData = nullptr;
}

// The old data goes before the new bytes are examined, so empty, unloadable or outdated input
// leaves no data rather than the previous scene's.
void SceneSettings::SetOcclusionBytes(const std::vector<uint8_t>& bytes)
{
    FreeOcclusionData();
    pvsBytes.clear();
    if (bytes.empty())
        return;
    to::OcclusionData* loaded = to::LoadOcclusionData(bytes.data(), bytes.size());
    if (loaded == nullptr)
        return;
    if (to::GetStatus(loaded) != 0)
    {
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        // The rejected object was not stored in occlusionData, so nothing else would free it.
        to::FreeOcclusionData(loaded);
        return;
    }
    occlusionData = loaded;
    // Kept only once the load is accepted, so the stored bytes belong to the data in use.
    pvsBytes = bytes;
}

template <class T>
void SceneSettings::ReadReferenceArray(ByteStreamReader& reader, ReferenceArray<T>& array)
{
    // Both forms are reset first, so an empty or rejected array reads as size 0 instead of showing
    // earlier contents.
    array.owned.clear();
    array.inPlace = nullptr;
    array.inPlaceCount = 0;
    if (reader.GetStream().GetPendingResourceImage() != nullptr)
    {
        // A count and an offset; the image holds the instance IDs and outlives the manager's use of them. The
        // range is checked against the image before any element is read.
        uint32_t count = 0;
        const uint8_t* bytes = reader.FetchPendingImageArray(sizeof(InstanceID), count);
        if (bytes == nullptr || count == 0)
            return;
        // The IDs are read straight through the cast pointer, which is only valid at an address
        // that suits their type. On failure the array stays empty.
        if (reinterpret_cast<uintptr_t>(bytes) % alignof(InstanceID) != 0)
        {
            ErrorString("Occlusion references in a resource image are not aligned to their elements");
            return;
        }
        array.inPlace = reinterpret_cast<const InstanceID*>(bytes);
        array.inPlaceCount = count;
        return;
    }
    reader.Transfer(array.owned, "array");
}

void SceneSettings::ReadObjectsArray(ByteStreamReader& reader)
{
    ReadReferenceArray(reader, objects);
}

void SceneSettings::ReadPortalsArray(ByteStreamReader& reader)
{
    ReadReferenceArray(reader, portals);
}

template <class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        std::vector<uint8_t> bytes;
        transfer.Transfer(bytes, "m_PVSData");
        transfer.Align();
        SetOcclusionBytes(bytes);
        // A byte stream may carry the arrays in a resource image. The other readers take them
        // inline, by name.
        if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
        {
            ReadObjectsArray(transfer);
            ReadPortalsArray(transfer);
        }
        else
        {
            // Size and At prefer the in-place pointer, so a stale one would hide the vector about
            // to be read.
            objects.inPlace = nullptr;
            portals.inPlace = nullptr;
            transfer.Transfer(objects.owned, "m_PVSObjectsArray");
            transfer.Transfer(portals.owned, "m_PVSPortalsArray");
        }
    }
    else
    {
        std::vector<uint8_t> bytes;
        // The length comes from the loaded data, not from the kept bytes. Without data an empty
        // array is written.
        if (occlusionData != nullptr)
            bytes.assign(pvsBytes.begin(), pvsBytes.begin() + static_cast<std::ptrdiff_t>(to::GetSizeInBytes(occlusionData)));
        transfer.Transfer(bytes, "m_PVSData");
        transfer.Align();
        // Arrays used in place become owned ones for writers and the remap pass, which may change them.
        if (objects.inPlace != nullptr)
            SetObjects(std::vector<PPtr<Renderer>>(objects.inPlace, objects.inPlace + objects.inPlaceCount));
        if (portals.inPlace != nullptr)
            SetPortals(std::vector<PPtr<OcclusionPortal>>(portals.inPlace, portals.inPlace + portals.inPlaceCount));
        transfer.Transfer(objects.owned, "m_PVSObjectsArray");
        transfer.Transfer(portals.owned, "m_PVSPortalsArray");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

void SceneSettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SceneSettings, sizeof(SceneSettings), &ProduceObject<SceneSettings>);
}

void SceneSettings::InitializeClass()
{
    CreateCullingScene();
}

void SceneSettings::CleanupClass()
{
    DestroyCullingScene();
}

void SceneSettings::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (CullingScene* scene = GetCullingScenePtr())
        scene->MarkOcclusionDirty();
}

uint32_t SceneSettings::GetObjectCount() const { return objects.Size(); }
InstanceID SceneSettings::GetObjectRendererID(uint32_t index) const { return objects.At(index); }
uint32_t SceneSettings::GetPortalCount() const { return portals.Size(); }
InstanceID SceneSettings::GetPortalID(uint32_t index) const { return portals.At(index); }

// Dropping the in-place pointer makes the owned vector the one that Size and At see. The image's
// memory is not owned here, so it is not freed.
void SceneSettings::SetObjects(const std::vector<PPtr<Renderer>>& renderers)
{
    objects.inPlace = nullptr;
    objects.inPlaceCount = 0;
    objects.owned = renderers;
}

void SceneSettings::SetPortals(const std::vector<PPtr<OcclusionPortal>>& list)
{
    portals.inPlace = nullptr;
    portals.inPlaceCount = 0;
    portals.owned = list;
}

// The class ID is checked before the downcast, so another class's manager in the slot gives null.
SceneSettings* GetSceneSettingsPtr()
{
    Object* manager = GetManagerContext().GetManager(kSceneSettingsSlot);
    return manager != nullptr && manager->GetClassID() == ClassIDs::SceneSettings ? static_cast<SceneSettings*>(manager)
                                                                                   : nullptr;
}

// For callers that know the scene has settings; others need GetSceneSettingsPtr and its null.
SceneSettings& GetSceneSettings()
{
    return *GetSceneSettingsPtr();
}
