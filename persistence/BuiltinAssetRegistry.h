// BuiltinAssetRegistry: the engine's own assets (internal shaders, the default font, primitive meshes, the GUI
// skin) found by class and name in the built-in resource file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/ObjectDefs.h"

class Object;

// Where the built-in assets are stored; start-up remaps it into the data folder.
constexpr const char* kBuiltinResourcePath = "Library/tavix default resources";

// One row of the fixed table.
struct BuiltinAssetEntry
{
    const char* name = nullptr;
    int32_t classID = -1;
    int32_t localID = 0;         // the object's local ID in the resource file
    InstanceID instanceID = 0;
};

// The instance ID of an object of an asset file, allocated on first request without opening the file.
using BuiltinInstanceIDSource = InstanceID (*)(const std::string& path, int32_t localID);

class BuiltinAssetRegistry
{
public:
    // Fills the table from the fixed rows, taking each class ID from the class registry and each instance ID from
    // the source, then sorts it by name (byte-wise) and class ID. The file is not opened.
    void Initialize(BuiltinInstanceIDSource instanceIDSource);
    // The object of exactly that class (not a base class) and name, loaded on first use; null when not listed.
    // A listed asset that cannot be loaded, or loads as another class, is reported and gives null.
    Object* Find(int32_t classID, const char* name) const;
    const std::vector<BuiltinAssetEntry>& GetEntries() const { return m_Entries; }
    const std::string& GetResourceFile() const { return m_ResourceFile; }

private:
    void Register(const char* name, const char* className, int32_t localID, BuiltinInstanceIDSource instanceIDSource);

    std::vector<BuiltinAssetEntry> m_Entries;
    std::string m_ResourceFile = kBuiltinResourcePath;
};

// The process-wide registry: created empty at engine start, freed at shutdown; null outside that time.
BuiltinAssetRegistry* GetBuiltinAssetRegistry();
// Fills the process-wide registry with instance IDs from the global persistent manager; once, when the engine
// starts graphics. Until then every lookup answers null.
void InitializeBuiltinResources();
