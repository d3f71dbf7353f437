// AssetBundle: the index of an asset file loaded as a bundle: its preload table, its container of assets by lower-case
// path, the main asset and the compatibility rows recorded when it was built.
#include "network/AssetBundle.h"

#include "core/StringUtilities.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "serialize/Transfer.h"

#include <algorithm>
#include <type_traits>

// Reads and writes the bundle's index and finds assets in it by name and type. LoadAsset looks up
// the container, tests each candidate and has PreloadDependencies load the chosen one's slice
// before it answers. Resolving an object can load others, so both methods work from copies and
// carry instance IDs, not pointers, across such calls.
template <class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

template <class TransferFunction>
void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(className);
    TRANSFER(nameSpace);
    TRANSFER(assemblyName);
    TRANSFER(hash);
}

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(kNewHideFlags);
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // Only the stored byte form replaces every field; a description keeps the defaults of what it leaves out.
    constexpr bool kReadsStoredBytes = std::is_same_v<TransferFunction, ByteStreamReader>;
    // Decided at compile time, so the resets exist only in the byte reader's instance and writing
    // never clears a live bundle.
    if constexpr (kReadsStoredBytes)
        m_RuntimeCompatibility = 0;
    TRANSFER(m_PreloadTable);
    if constexpr (kReadsStoredBytes)
        m_Container.clear();
    TRANSFER(m_Container);
    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);
    TRANSFER(m_ClassCompatibility);
    TRANSFER(m_RuntimeCompatibility);
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

Object* AssetBundle::LoadAsset(const std::string& name, ScriptingObjectPtr systemType)
{
    // Copies: loading an asset may load or change anything, this container included.
    std::vector<AssetInfo> candidates;
    // Keys are matched byte by byte, so "Icons/A.PNG" is looked up as "icons/a.png". Several
    // assets may share a key; they are tried in stored order.
    const auto range = m_Container.equal_range(ToLowerASCII(name));
    for (auto entry = range.first; entry != range.second; ++entry)
        candidates.push_back(entry->second);
    ScriptingClassPtr requestedClass = GetScriptingClassFromSystemType(systemType);

    for (const AssetInfo& candidate : candidates)
    {
        Object* object = ResolveObjectRef(candidate.asset.GetInstanceID());
        if (object == nullptr)
            continue;
        // The ID outlives the pointer: making the wrapper or loading the slice may unload or
        // replace the object, so it is resolved again after each.
        const InstanceID assetID = object->GetInstanceID();
        ScriptingObjectPtr wrapper = GetOrCreateScriptingObject(object);
        if (wrapper != nullptr && requestedClass != nullptr &&
            ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requestedClass))
        {
            PreloadDependencies(candidate);
            return ResolveObjectRef(assetID);
        }
        object = ResolveObjectRef(assetID);
        // An asset of another class can still match if it is a game object carrying the requested
        // component. Otherwise the next candidate is tried.
        if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassIDs::GameObject))
            continue;
        ScriptingObjectPtr component = GetComponentByScriptingType(static_cast<GameObject&>(*object), systemType);
        if (component == nullptr)
            continue;
        // The component is what the caller receives, so its own ID is kept over the preload, not
        // the game object's.
        const InstanceID componentID = ScriptingObjectGetInstanceID(component);
        PreloadDependencies(candidate);
        return ResolveObjectRef(componentID);
    }
    return nullptr;
}

void AssetBundle::PreloadDependencies(const AssetInfo& info)
{
    // Negative values are ruled out before the casts, which would turn them into huge sizes.
    if (info.preloadIndex < 0 || info.preloadSize <= 0)
        return;
    // The slice is bounded by the stored table: the rows come from a file.
    const size_t first = static_cast<size_t>(info.preloadIndex);
    if (first >= m_PreloadTable.size())
        return;
    // With 10 rows in the table, index 8 and size 5 give min(10, 13), so rows 8 and 9 are loaded.
    // The sum of two positive int32 values cannot wrap in size_t.
    const size_t end = std::min(m_PreloadTable.size(), first + static_cast<size_t>(info.preloadSize));
    // The IDs are collected first because loading a row may change m_PreloadTable during the walk.
    std::vector<InstanceID> rows;
    for (size_t row = first; row < end; ++row)
        rows.push_back(m_PreloadTable[row].GetInstanceID());
    for (InstanceID row : rows)
        ResolveObjectRef(row);
}

void AssetBundle::AddToClassRegistry()
{
    // The base class has to be registered before the derived one, and only if nothing else has
    // done so.
    if (ClassRegistry::FindClass(ClassIDs::NamedObject) == nullptr)
        NamedObject::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::AssetBundle, sizeof(AssetBundle), &ProduceObject<AssetBundle>);
}

void HandOverAssetBundleClassCallbacks()
{
    SetCoreClassCallbacks(ClassIDs::AssetBundle, {&AssetBundle::AddToClassRegistry, nullptr, nullptr, nullptr});
}
