// LightmapSettings: the scene's baked lighting: the lightmaps renderers point into by lightmap index, the lightmaps
// mode and the scene's light probes, with the lightmap table the render loops bind from.
#include "render/LightmapSettings.h"

#include <algorithm>
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/MessageHandler.h"
#include "object/PostLoadQueue.h"
#include "render/Renderer.h"
#include "scripting/MonoBehaviour.h"
#include "serialize/Transfer.h"
#include "textures/Texture2D.h"

namespace
{
// Keeps the scene's lightmap list and, derived from it, a table of texture instance IDs that is
// rebuilt after loading and whenever the list is replaced or extended. The current settings are
// looked up in the manager context on every call, so callers get whatever the slot holds at that
// moment. An additive load first shifts the lightmap indices of the loaded objects by the number
// of lightmaps present and then appends the loaded lightmaps, which keeps indices and textures
// matched.
const char* const kLightmapsModeNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};

// The engine's own terrain script keeps lightmap indices of its own and is told when they move.
const char* const kTerrainScriptClass = "TavixEngine.Terrain";

InstanceID ResolvedTextureID(const PPtr<Texture2D>& reference)
{
    const Texture2D* texture = reference.Resolve();
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// Loaded renderers that use a lightmap point past the lightmaps already in the scene; the terrain script hears the
// same shift.
void ShiftLoadedLightmapIndices(PostLoadQueue& loadedObjects, int32_t shift)
{
    for (int32_t queue = 0; queue < PostLoadQueue::kQueueCount; ++queue)
        for (const PostLoadQueueEntry& entry : loadedObjects.GetQueue(queue))
        {
            // The queued class ID decides the cast, so it is tested before the object is looked
            // up. The lookup can still give null, which is skipped.
            if (IsDerivedFrom(entry.classID, ClassIDs::Renderer))
            {
                auto* renderer = static_cast<Renderer*>(FindLoadedObject(entry.instanceID));
                // With 3 lightmaps present, a loaded index 1 becomes 4, where the append will put
                // that lightmap. A renderer without a lightmap keeps its value, since adding to it
                // could make it look like a real index.
                if (renderer != nullptr && renderer->IsLightmapped())
                    renderer->SetLightmapIndexInt(renderer->GetLightmapIndexInt() + shift);
            }
            else if (IsDerivedFrom(entry.classID, ClassIDs::MonoBehaviour))
            {
                auto* script = static_cast<MonoBehaviour*>(FindLoadedObject(entry.instanceID));
                if (script == nullptr || script->GetScriptFullClassName() != kTerrainScriptClass)
                    continue;
                // The message carries the distance to move, not a new index, so the script has to
                // add it to the indices it holds.
                MessageData data;
                data.kind = kMessageParameterInt;
                data.intValue = shift;
                DispatchMessageToObject(script, kShiftLightmapIndexMessage, data);
            }
        }
}
} // namespace

template <class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Lightmap);
    TRANSFER(m_IndirectLightmap);
}

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

LightmapSettings::~LightmapSettings() = default;

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_LightProbes);
    TRANSFER(m_Lightmaps);
    TRANSFER(m_LightmapsMode);
    TRANSFER(m_BakedColorSpace);
    TRANSFER(m_UseDualLightmapsInForward);
    // The last field is a bool, so the stream is brought back to alignment before whatever
    // follows.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

void LightmapSettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LightmapSettings, sizeof(LightmapSettings),
                                     &ProduceObject<LightmapSettings>);
}

void LightmapSettings::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // The table is not among the transferred fields, so it can only be derived once the lightmap
    // list and the mode have been read.
    RebuildLightmapTable();
}

Object* LightmapSettings::GetLightProbes() const
{
    return CheckReferencedClass(ResolveObjectRef(m_LightProbes.GetInstanceID()), ClassIDs::LightProbes);
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    m_LightmapsMode = mode;
    // The table holds its own copy of the mode. Writing both keeps them equal without resolving
    // the textures again.
    lightmapTable.mode = mode;
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTable();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int32_t present = static_cast<int32_t>(m_Lightmaps.size());
    int32_t count = static_cast<int32_t>(lightmaps.size());
    if (count + present > kMaxLightmapCount)
    {
        // With two places left and five lightmaps coming, this gives 2. SetLightmaps does not
        // apply the limit, so the list may already be longer than it; the clamp then gives 0
        // instead of a negative count.
        const int32_t fitting = std::max(kMaxLightmapCount - present, 0);
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                 "get proper lightmaps.",
                                 count, kMaxLightmapCount, fitting)
                        .c_str());
        count = fitting;
    }
    // With nothing to append, the list and the table stay as they are.
    if (count <= 0)
        return;
    // Taken out first: the list may be this object's own.
    const std::vector<LightmapData> added(lightmaps.begin(), lightmaps.begin() + count);
    m_Lightmaps.insert(m_Lightmaps.end(), added.begin(), added.end());
    RebuildLightmapTable();
}

void LightmapSettings::RebuildLightmapTable()
{
    // Entry i belongs to lightmap i, so a renderer's index works for both. The entries are built
    // aside and swapped in whole. IDs are resolved only here, so a texture that becomes available
    // later keeps 0 until the next rebuild.
    std::vector<LightmapTextures> entries(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        entries[i].lightmap = ResolvedTextureID(m_Lightmaps[i].m_Lightmap);
        entries[i].indirectLightmap = ResolvedTextureID(m_Lightmaps[i].m_IndirectLightmap);
        entries[i].thirdLightmap = ResolvedTextureID(m_Lightmaps[i].thirdLightmap);
    }
    lightmapTable.lightmaps.swap(entries);
    lightmapTable.mode = m_LightmapsMode;
}

const char* LightmapSettings::GetLightmapsModeName(int32_t mode)
{
    // Mode 1 gives "Dual Lightmaps"; -1 and 4 both fall outside the four names.
    return mode >= 0 && mode < static_cast<int32_t>(std::size(kLightmapsModeNames)) ? kLightmapsModeNames[mode] : "";
}

LightmapSettings* GetLightmapSettingsPtr()
{
    Object* manager = GetManagerContext().GetManager(kLightmapSettingsSlot);
    // The slot hands back a plain Object, so the class ID is compared before the downcast.
    return manager != nullptr && manager->GetClassID() == ClassIDs::LightmapSettings
               ? static_cast<LightmapSettings*>(manager)
               : nullptr;
}

LightmapSettings& GetLightmapSettings()
{
    // Only for callers that know settings exist; the others need GetLightmapSettingsPtr and a null
    // test.
    return *GetLightmapSettingsPtr();
}

const LightmapTable& GetCurrentLightmapTable()
{
    // Static, so the returned reference stays valid after the call. The other branch returns a
    // reference into the settings object, which lasts only as long as that object.
    static const LightmapTable kNoLightmaps;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapTable() : kNoLightmaps;
}

void MergeAdditiveLightmaps(Object& loadedLightmapSettings, PostLoadQueue& loadedObjects)
{
    const LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr || loadedLightmapSettings.GetClassID() != ClassIDs::LightmapSettings)
        return;
    const auto& loaded = static_cast<const LightmapSettings&>(loadedLightmapSettings);
    if (loaded.GetLightmaps().empty())
        return;
    const int32_t currentMode = current->GetLightmapsMode();
    // A differing mode does not stop the merge. Only the lightmaps are handed over below, so the
    // current mode stays in force.
    if (loaded.GetLightmapsMode() != currentMode)
    {
        const char* currentName = LightmapSettings::GetLightmapsModeName(currentMode);
        const std::string message = FormatString(
            "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. "
            "Will use: %s.",
            currentName, LightmapSettings::GetLightmapsModeName(loaded.GetLightmapsMode()), currentName);
        WriteLogEntry(message.c_str(), 0, "", 615, kLogModeScriptWarning, 0, 0);
    }
    // Copied before any script hears of the shift: nothing below touches the two settings objects directly.
    const std::vector<LightmapData> appended = loaded.GetLightmaps();
    // Counted before the append, because afterwards the size would include the loaded lightmaps
    // and the shift would be too large. With none present the indices are already right.
    const int32_t present = static_cast<int32_t>(current->GetLightmaps().size());
    if (present > 0)
        ShiftLoadedLightmapIndices(loadedObjects, present);
    // Fetched again because script message handlers may have run during the shift and could have
    // changed what the slot holds.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->AppendLightmaps(appended);
}
