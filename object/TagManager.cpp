// TagManager: the names behind tag and layer numbers, and the sorting layers renderers order by.
#include "object/TagManager.h"

#include <map>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/FormatString.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

namespace
{
// Maps tag and layer names to numbers and back, and gives sorting layers their order relative to
// the default one. Names live in one registry shared by the whole program, while the sorting
// layers belong to the TagManager object. Loading resets both to the built-in entries and then
// adds the stored ones; saving collects them again into a stored form. The first registration of a
// name or number wins, so the reset has to come before names are registered anew.
struct TagLayerRegistry
{
    std::map<std::string, uint32_t> tagNumbersByName;   // byte-wise name order
    std::map<uint32_t, std::string> tagNamesByNumber;
    std::map<std::string, int32_t> layersByName;
    std::string layerNames[kLayerCount];                // empty: the layer has no name
};

TagLayerRegistry* gTagLayerRegistry = nullptr;
TagManager* gTagManager = nullptr;
// Lookups return references, so a failed one needs a string that outlives the call.
const std::string kTagEmptyName;

struct BuiltinTag
{
    uint32_t number;
    const char* name;
};
// Number 4 has no built-in name, so TagToString(4) is empty unless something registers it.
constexpr BuiltinTag kBuiltinTags[] = {{0, "Untagged"}, {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
                                       {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};

struct BuiltinLayer
{
    int32_t index;
    const char* name;
};
constexpr BuiltinLayer kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
// Indices 0 to 7 are reserved for built-in layers, though 3, 6 and 7 have no name in the table
// above.
constexpr int32_t kFirstUserLayer = 8;
constexpr uint32_t kTagListMetaFlags = 0x800;
constexpr uint32_t kBuiltinLayerNameMetaFlags = 0x10;

void TagRegistryCreate()
{
    if (gTagLayerRegistry == nullptr)
        gTagLayerRegistry = new TagLayerRegistry();
}

void TagRegistryDestroy()
{
    delete gTagLayerRegistry;
    gTagLayerRegistry = nullptr;
}

InitCleanupRegistrar gTagLayerRegistrar(TagRegistryCreate, TagRegistryDestroy, 0);

// Creates the registry on demand, so a call made before the registrar has run still works. A
// registry made this way is empty: the built-in names arrive with ResetTagsAndLayers.
TagLayerRegistry& TagRegistry()
{
    TagRegistryCreate();
    return *gTagLayerRegistry;
}

void TagRegistryLog(const std::string& message)
{
    WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeLog,
                  gTagManager != nullptr ? gTagManager->GetInstanceID() : 0, 0);
}
} // namespace

int32_t StringToTag(const std::string& name)
{
    const auto& names = TagRegistry().tagNumbersByName;
    auto it = names.find(name);
    return it != names.end() ? static_cast<int32_t>(it->second) : -1;
}

const std::string& TagToString(uint32_t tag)
{
    const auto& numbers = TagRegistry().tagNamesByNumber;
    auto it = numbers.find(tag);
    return it != numbers.end() ? it->second : kTagEmptyName;
}

int32_t NameToLayer(const std::string& name)
{
    const auto& layers = TagRegistry().layersByName;
    auto it = layers.find(name);
    return it != layers.end() ? it->second : -1;
}

const std::string& LayerToName(int32_t index)
{
    // The unsigned cast covers both bounds with one comparison: -1 becomes 4294967295 and fails
    // it. A valid index without a name returns an empty string and logs nothing.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return kTagEmptyName;
    }
    return TagRegistry().layerNames[index];
}

void RegisterTag(uint32_t tag, const std::string& name)
{
    TagLayerRegistry& registry = TagRegistry();
    // The two maps are filled independently. If numbers 20 and 21 are both registered as "A",
    // StringToTag("A") gives 20, while TagToString returns "A" for either. Empty names are exempt
    // from the message because a stored list normally ends with one.
    if (!registry.tagNumbersByName.try_emplace(name, tag).second && !name.empty())
        TagRegistryLog("Default GameObject Tag: " + name + " already registered");
    if (!registry.tagNamesByNumber.try_emplace(tag, name).second)
        TagRegistryLog("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(int32_t index, const std::string& name)
{
    TagLayerRegistry& registry = TagRegistry();
    if (!registry.layersByName.try_emplace(name, index).second && !name.empty())
        TagRegistryLog("Default GameObject BitMask: " + name + " already registered");
    // The index is used unchecked, so the caller must keep it from 0 to kLayerCount - 1. A slot
    // that has a name keeps it; registering an empty name on a free slot leaves it free.
    std::string& slot = registry.layerNames[index];
    if (slot.empty())
        slot = name;
    else
        TagRegistryLog("Default GameObject BitMask for name: " + name + " already registered");
}

void ResetTagsAndLayers()
{
    TagLayerRegistry& registry = TagRegistry();
    registry.tagNumbersByName.clear();
    registry.tagNamesByNumber.clear();
    registry.layersByName.clear();
    for (std::string& name : registry.layerNames)
        name.clear();
    // The registry can be reset before a manager exists; the sorting layers are then left to the
    // manager's own loading.
    if (gTagManager != nullptr)
        gTagManager->ResetSortingLayers();
    for (const BuiltinTag& tag : kBuiltinTags)
        RegisterTag(tag.number, tag.name);
    for (const BuiltinLayer& layer : kBuiltinLayers)
        RegisterLayer(layer.index, layer.name);
}

TagManager* GetTagManagerPtr()
{
    return gTagManager;
}

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    gTagManager = this;
}

TagManager::~TagManager()
{
    // A newer manager may have taken the pointer over in its constructor; destroying the older one
    // must not clear it.
    if (gTagManager == this)
        gTagManager = nullptr;
}

void TagManager::ResetSortingLayers()
{
    m_SortingLayers.assign(1, SortingLayerEntry{"Default", 0, 0});
    m_DefaultSortingLayer = 0;
}

void TagManager::ReadStoredForm(const TagManagerStoredForm& stored)
{
    ResetTagsAndLayers();
    // A tag's number is not stored: it follows from the position in the list, so reordering the
    // stored tags renumbers them.
    for (size_t i = 0; i < stored.tags.size(); ++i)
        RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), stored.tags[i]);
    // Names of the built-in layers always come from the built-in table.
    for (int32_t i = kFirstUserLayer; i < kLayerCount; ++i)
        RegisterLayer(i, stored.layers[i]);
    m_SortingLayers = stored.sortingLayers;
    // Must come before the search below, which relies on an entry with user ID 0. For stored user
    // IDs 3, 0, 5 the search sets the default index to 1.
    EnsureDefaultSortingLayer();
    m_DefaultSortingLayer = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayer = static_cast<int32_t>(i);
            break;
        }
    }
}

void TagManager::WriteStoredForm(TagManagerStoredForm& stored) const
{
    stored.tags.clear();
    const auto& numbers = TagRegistry().tagNamesByNumber;
    // Only the user range is written, in ascending number order. The numbers must be contiguous
    // for reading to give each tag the same number again.
    for (auto it = numbers.lower_bound(kFirstUserTag); it != numbers.end() && it->first <= kLastUserTag; ++it)
        stored.tags.push_back(it->second);
    // The list always ends with an empty name.
    if (stored.tags.empty() || !stored.tags.back().empty())
        stored.tags.emplace_back();
    for (int32_t i = 0; i < kLayerCount; ++i)
        stored.layers[i] = TagRegistry().layerNames[i];
    stored.sortingLayers = m_SortingLayers;
}

template <class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(userID);
    TRANSFER(uniqueID);
    transfer.Align();
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    // Holds no references.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        TagManagerStoredForm stored;
        // Done for reading as well, so a reading transfer starts from the current values.
        WriteStoredForm(stored);
        transfer.Transfer(stored.tags, "tags", kTagListMetaFlags);
        for (int32_t i = 0; i < kLayerCount; ++i)
        {
            const bool builtin = i < kFirstUserLayer;
            // The index runs on across both groups: 3 gives "Builtin Layer 3" and 8 gives "User
            // Layer 8". Built-in names are transferred too, but ReadStoredForm ignores them.
            const std::string fieldName = FormatString(builtin ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(stored.layers[i], fieldName.c_str(), builtin ? kBuiltinLayerNameMetaFlags : 0);
        }
        transfer.Transfer(stored.sortingLayers, "m_SortingLayers");
        if constexpr (TransferFunction::kIsReading)
            ReadStoredForm(stored);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

void TagManager::EnsureDefaultSortingLayer()
{
    // When an entry with user ID 0 exists, m_DefaultSortingLayer is left alone and the caller has
    // to find its index.
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    // Inserting at the front moves the other layers up by one, so they all order after the new
    // default.
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0, 0});
    m_DefaultSortingLayer = 0;
}

int32_t TagManager::GetSortingLayerValue(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    // The value is the distance from the default layer: with the default at index 1, the layer at
    // index 0 gives -1 and the one at index 2 gives 1. An unknown ID gives 0 and so orders like
    // the default.
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayer;
    return 0;
}

uint32_t TagManager::GetSortingLayerUserIDFromValue(int32_t value) const
{
    // Reverses the offset above, but returns the user ID rather than the unique ID. The sum is
    // 64-bit so that an extreme value cannot overflow; a value outside the list gives 0, the
    // default layer's user ID.
    const int64_t index = static_cast<int64_t>(value) + m_DefaultSortingLayer;
    if (index < 0 || index >= static_cast<int64_t>(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[static_cast<size_t>(index)].userID;
}

void TagManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::TagManager, sizeof(TagManager), &ProduceObject<TagManager>);
}
