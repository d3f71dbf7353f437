// ResourceManager: the assets the game can load by path at run time, and what each of them needs loaded first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "object/GameManager.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

// One listed object and the objects it needs.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ResourceManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::ResourceManager;
    // Lower-case paths; one path may be listed several times.
    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::ResourceManager; }
    // The unused-asset collector does not follow the table: an asset only the table names may be unloaded and
    // is loaded again on its next use.
    bool SkipReferenceScan() const override { return true; }

    // Reading keeps the container's duplicates in stored order and sorts the dependencies by object ID.
    DECLARE_OBJECT_SERIALIZE()

    // The entries stored under the path with its ASCII letters lowered; stored paths are not lowered.
    Range GetPathRange(const std::string& path) const;
    const Container& GetContainer() const { return m_Container; }
    // Loads, recursively and once each, every object the dependency list names for the object.
    void PreloadDependencies(InstanceID instanceID);

    static void RegisterClass();

    std::vector<ResourceManager_Dependency> m_DependentAssets;   // ascending m_Object ID once read
    Container m_Container;
};

// The manager in slot 12.
ResourceManager& GetResourceManager();
