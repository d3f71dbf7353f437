// AssetBundle: the index of an asset file loaded as a bundle: its preload table, its container of assets by lower-case
// path, the main asset and the compatibility rows recorded when it was built.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "object/NamedObject.h"
#include "object/PPtr.h"
#include "scripting/ScriptingTypes.h"
#include "serialize/SerializeObject.h"

// One asset of the bundle and its slice of the preload table.
struct AssetInfo
{
    int32_t preloadIndex = 0;   // first row of the slice
    int32_t preloadSize = 0;    // rows in the slice
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A script class the bundle uses; stored and read, never compared with the running game.
struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class AssetBundle : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::AssetBundle;
    static constexpr int32_t kStoredVersion = 3;
    static constexpr int32_t kNewHideFlags = 4;
    // Keys compared byte by byte; equal keys keep their stored order.
    using Container = std::multimap<std::string, AssetInfo>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::AssetBundle; }
    // A root of the unused-asset collector: what it indexes stays loaded while the bundle does.
    bool SkipReferenceScan() const override { return true; }

    // Reading sets m_RuntimeCompatibility to 0 before the stored value replaces it.
    DECLARE_OBJECT_SERIALIZE()

    // The first container entry under the lower-cased name whose asset is of the type's class, or a game object
    // carrying a component of it (then the component); its preload slice is loaded before it is answered. Null when
    // nothing matches; nothing is logged.
    Object* LoadAsset(const std::string& name, ScriptingObjectPtr systemType);
    // Resolves, loading on demand, the rows of the entry's preload slice in order; rows that do not resolve are
    // skipped.
    void PreloadDependencies(const AssetInfo& info);

    static void AddToClassRegistry();

    uint32_t m_RuntimeCompatibility = 1;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
};

// The class callbacks of the asset bundle.
void HandOverAssetBundleClassCallbacks();
