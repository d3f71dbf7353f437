// TagManager: the names behind tag and layer numbers, and the sorting layers renderers order by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/GameManager.h"
#include "serialize/SerializeObject.h"

constexpr uint32_t kFirstUserTag = 20000;
constexpr uint32_t kLastUserTag = 30000;
constexpr int32_t kLayerCount = 32;

// -1 when the name is not registered.
int32_t StringToTag(const std::string& name);
// Empty when the number is not registered.
const std::string& TagToString(uint32_t tag);
int32_t NameToLayer(const std::string& name);
// Logs "Layer index out of bounds" for 32 or more (negative indices too) and returns an empty name.
const std::string& LayerToName(int32_t index);
// A name or number registered before keeps its first partner; the clash is logged.
void RegisterTag(uint32_t tag, const std::string& name);
void RegisterLayer(int32_t index, const std::string& name);
// Clears the registry, resets the manager's sorting layers to "Default", then registers the built-ins.
void ResetTagsAndLayers();

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;   // what renderers store; 0 is the default layer

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The manager's stored form as its serialization reads and writes it.
struct TagManagerStoredForm
{
    std::vector<std::string> tags;            // user tags 20000, 20001, ...
    std::string layers[kLayerCount];          // "Builtin Layer %d" for 0-7, "User Layer %d" for 8-31
    std::vector<SortingLayerEntry> sortingLayers;
};

class TagManager : public GlobalGameManager
{
public:
    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;

    bool SkipReferenceScan() const override { return true; }
    int32_t GetClassID() const override { return ClassIDs::TagManager; }

    void ReadStoredForm(const TagManagerStoredForm& stored);
    void WriteStoredForm(TagManagerStoredForm& stored) const;

    // The whole stored form is the registry's user tags and layer names and the sorting layers; no base part.
    DECLARE_OBJECT_SERIALIZE()

    void EnsureDefaultSortingLayer();
    // The index of the layer minus the default layer's index; 0 for uniqueID 0 and for unknown IDs.
    int32_t GetSortingLayerValue(uint32_t uniqueID) const;
    uint32_t GetSortingLayerUserIDFromValue(int32_t value) const;

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayer() const { return m_DefaultSortingLayer; }
    void ResetSortingLayers();

    static void RegisterClass();

private:
    std::vector<SortingLayerEntry> m_SortingLayers;   // in drawing order
    int32_t m_DefaultSortingLayer = 0;                // index of the first entry with userID 0
};

// The live TagManager, or null; stands for the manager context's tag slot.
TagManager* GetTagManagerPtr();
