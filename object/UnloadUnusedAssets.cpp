// UnloadUnusedAssets: the mark pass that unloads every loaded object nothing alive refers to, then closes the
// asset files no object needs.
#include "object/UnloadUnusedAssets.h"

#include <cmath>
#include <unordered_set>

#include "core/LabeledArray.h"
#include "core/Log.h"
#include "core/MachTimebase.h"
#include "core/MemoryLabels.h"
#include "core/MemoryManager.h"
#include "core/PlatformTime.h"
#include "core/OpenHashTable.h"
#include "object/ClassRegistry.h"
#include "object/Component.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Object.h"
#include "object/PersistentObjectLoader.h"
#include "object/ScriptComponentHooks.h"
#include "object/Transform.h"
#include "core/RequiredHook.h"
#include "serialize/GenerateIDFunctor.h"
#include "serialize/ReferenceRemapVisitor.h"


namespace {
UnloadScriptRootHooks gUnloadScriptRootHooks;

// Options of the collector's remap pass; the visitor never writes back.
constexpr uint32_t kUnloadRemapOptions = 0x2002000u;
// Up to this largest positive ID the lookup is one array access; above it every ID goes through the hash table.
constexpr InstanceID kUnloadDirectLookupMaxID = 63999;
constexpr InstanceID kUnloadLookupEmptyKey = -1;
constexpr InstanceID kUnloadLookupDeletedKey = -2;
constexpr uint32_t kHideFlagKeepAliveBit = 1u << 17;    // header bit of hide flags value 4

// CollectorEntry flags: bits 0-28 class ID, 29 marked, 30 persistent.
constexpr uint32_t kUnloadEntryClassIDMask = (1u << 29) - 1u;
constexpr uint32_t kUnloadEntryMarkedBit = 1u << 29;
constexpr uint32_t kUnloadEntryPersistentBit = 1u << 30;

struct CollectorEntry
{
    Object* object;
    uint32_t flags;

    int32_t ClassID() const { return static_cast<int32_t>(flags & kUnloadEntryClassIDMask); }
    bool IsMarked() const { return (flags & kUnloadEntryMarkedBit) != 0; }
    bool IsPersistent() const { return (flags & kUnloadEntryPersistentBit) != 0; }
};

struct UnloadInstanceIDHash
{
    uint64_t operator()(InstanceID instanceID) const { return JenkinsIntegerHash(static_cast<uint32_t>(instanceID)); }
};
using UnloadLookupTable = OpenHashTable<InstanceID, int32_t, UnloadInstanceIDHash>;

// Classes whose objects hold no references: marked, never scanned.
bool UnloadNeverScanned(int32_t classID)
{
    switch (classID)
    {
    case ClassIDs::Texture:
    case ClassIDs::Texture2D:
    case ClassIDs::Mesh:
    case ClassIDs::TagManager:
    case ClassIDs::RenderTexture:
    case ClassIDs::Cubemap:
    case ClassIDs::ScriptMapper:
    case ClassIDs::MonoScript:
    case ClassIDs::Texture3D:
    case ClassIDs::AssetBundle:
    case ClassIDs::ResourceManager:
    case ClassIDs::NetworkManager:
    case ClassIDs::PreloadData:
    case ClassIDs::WebCamTexture:
    case ClassIDs::SparseTexture:
        return true;
    default:
        return false;
    }
}

// On the engine's clock, so a run on a replaced (virtual) clock reports the same times every time.
uint64_t UnloadTicks()
{
    return static_cast<uint64_t>(std::llround(GetMonotonicSeconds() * 1e9));
}

float UnloadMilliseconds(uint64_t startTicks, uint64_t endTicks)
{
    return static_cast<float>(MachTicksToNanoseconds(endTicks - startTicks)) / 1000000.0f;
}

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(bool includeScriptRoots)
        : m_DirectLookup(kMemTempAlloc),
          m_Entries(kMemTempAlloc),
          m_MarkStack(kMemTempAlloc),
          m_InitialObjectCount(GetLoadedObjectCount()),
          m_IncludeScriptRoots(includeScriptRoots),
          m_Remapper(kUnloadRemapOptions, false)
    {
        m_Remapper.SetGenerateIDFunctor(this);
    }

    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t) override
    {
        MarkObjectByID(instanceID);
        return instanceID;
    }

    int32_t InitialObjectCount() const { return m_InitialObjectCount; }

    void CollectLiveObjects()
    {
        m_Entries.Reserve(static_cast<uint64_t>(m_InitialObjectCount));
        m_MarkStack.Reserve(static_cast<uint64_t>(m_InitialObjectCount));
        ForEachLoadedObject(
            [](Object* object, void* userData) {
                const uint32_t header = object->GetHeaderBits();
                uint32_t flags = static_cast<uint32_t>(object->GetCachedClassID()) & kUnloadEntryClassIDMask;
                if ((header & kObjectHeaderPersistentBit) != 0)
                    flags |= kUnloadEntryPersistentBit;
                static_cast<GenericSlowGarbageCollector*>(userData)->m_Entries.PushBack(CollectorEntry{object, flags});
            },
            this);
    }

    void FindRoots()
    {
        uint64_t index = 0;
        while (index < m_Entries.Size())
        {
            CollectorEntry& entry = m_Entries[index];
            const int32_t classID = entry.ClassID();
            // Scene hierarchies are neither candidates nor scanned; only those of asset files may go.
            if (!entry.IsPersistent() && (classID == ClassIDs::GameObject || classID == ClassIDs::Transform))
            {
                entry = m_Entries.Back();
                m_Entries.ResizeDown(m_Entries.Size() - 1);
                continue;
            }
            if (IsRoot(entry))
                MarkEntry(static_cast<int32_t>(index));
            ++index;
        }
    }

    void CreateObjectMapping()
    {
        m_Lookup.SetEmptyKey(kUnloadLookupEmptyKey);
        m_Lookup.SetDeletedKey(kUnloadLookupDeletedKey);
        InstanceID largestPositiveID = 0;
        for (uint64_t index = 0; index < m_Entries.Size(); ++index)
        {
            if (m_Entries[index].IsMarked())
                continue;
            const InstanceID instanceID = m_Entries[index].object->GetInstanceID();
            if (instanceID <= 0)
                m_Lookup.Insert(instanceID, static_cast<int32_t>(index));
            else if (instanceID > largestPositiveID)
                largestPositiveID = instanceID;
        }
        const bool useHashForPositive = largestPositiveID > kUnloadDirectLookupMaxID;
        if (!useHashForPositive && largestPositiveID > 0)
        {
            m_DirectLookup.Reserve(static_cast<uint64_t>(largestPositiveID) + 1);
            for (InstanceID id = 0; id <= largestPositiveID; ++id)
                m_DirectLookup.PushBack(-1);
        }
        for (uint64_t index = 0; index < m_Entries.Size(); ++index)
        {
            if (m_Entries[index].IsMarked())
                continue;
            const InstanceID instanceID = m_Entries[index].object->GetInstanceID();
            if (instanceID <= 0)
                continue;
            if (useHashForPositive)
                m_Lookup.Insert(instanceID, static_cast<int32_t>(index));
            else
                m_DirectLookup[static_cast<uint64_t>(instanceID)] = static_cast<int32_t>(index);
        }
    }

    void MarkObjects()
    {
        ManagerContext& context = GetManagerContext();
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            MarkObject(context.GetManager(slot));

        const UnloadScriptRootHooks& hooks = gUnloadScriptRootHooks;
        if (m_IncludeScriptRoots && hooks.livenessBegin == nullptr)
            ReportUnsetRequiredHook("unload script roots: livenessBegin");
        if (m_IncludeScriptRoots && hooks.livenessBegin != nullptr)
        {
            m_Liveness = hooks.livenessBegin(static_cast<int32_t>(m_Entries.Size() * 2), &MarkReachedScriptObject, this);
            GetAllocatorRegistry().OnUnloadScanBegin();
            if (m_Liveness != nullptr && hooks.livenessFromStatics != nullptr)
                hooks.livenessFromStatics(m_Liveness);
        }
        // The walk reports what scripts reach in batches; a reported game object must still be scanned, or its
        // components and children would go while it stays. Each batch may reach more.
        DrainMarkStack();
        while (m_Liveness != nullptr && hooks.livenessFlush != nullptr)
        {
            hooks.livenessFlush(m_Liveness);
            if (m_MarkStack.Empty())
                break;
            DrainMarkStack();
        }
        if (m_IncludeScriptRoots && hooks.livenessBegin != nullptr)
        {
            GetAllocatorRegistry().OnUnloadScanEnd();
            if (m_Liveness != nullptr && hooks.livenessEnd != nullptr)
                hooks.livenessEnd(m_Liveness);
            m_Liveness = nullptr;
        }
        // What the walk's end reported, scanned without script roots of its own.
        DrainMarkStack();
    }

    void DrainMarkStack()
    {
        while (!m_MarkStack.Empty())
        {
            const int32_t index = m_MarkStack.Back();
            m_MarkStack.ResizeDown(m_MarkStack.Size() - 1);
            Scan(m_Entries[static_cast<uint64_t>(index)]);
        }
    }

    void DeleteUnmarkedObjects()
    {
        LabeledArray<InstanceID> unloadIDs(kMemDynamicArray);
        LabeledArray<InstanceID> scriptComponentIDs(kMemDynamicArray);
        for (const CollectorEntry& entry : m_Entries)
        {
            if (entry.IsMarked())
                continue;
            unloadIDs.PushBack(entry.object->GetInstanceID());
            if (entry.ClassID() == ClassIDs::MonoBehaviour)
                scriptComponentIDs.PushBack(entry.object->GetInstanceID());
        }
        // The cleanup calls may destroy other objects, so each component is looked up again.
        if (gUnloadScriptRootHooks.prepareUnload != nullptr)
        {
            // Every object the pass found, taken before a cleanup call can destroy one.
            std::unordered_set<InstanceID> found;
            for (const CollectorEntry& entry : m_Entries)
                found.insert(entry.object->GetInstanceID());
            for (InstanceID instanceID : scriptComponentIDs)
                if (Object* component = FindLoadedObject(instanceID))
                    gUnloadScriptRootHooks.prepareUnload(component);
            // A cleanup call may add a component to a game object that goes (a sprite making its animator): it
            // goes with its game object, or it would be left pointing at freed memory. Components the pass found
            // keep their own fate.
            const uint64_t listed = unloadIDs.Size();
            for (uint64_t index = 0; index < listed; ++index)
            {
                Object* object = FindLoadedObject(unloadIDs[index]);
                if (object == nullptr || object->GetCachedClassID() != ClassIDs::GameObject)
                    continue;
                auto* gameObject = static_cast<GameObject*>(object);
                for (int32_t component = 0; component < gameObject->GetComponentCount(); ++component)
                {
                    Component* added = gameObject->GetComponentAtIndex(component);
                    if (added != nullptr && found.insert(added->GetInstanceID()).second)
                        unloadIDs.PushBack(added->GetInstanceID());
                }
            }
        }
        DestroyObjectsByInstanceID(unloadIDs.Data(), static_cast<int32_t>(unloadIDs.Size()));
        unloadIDs.FreeStorage();
        scriptComponentIDs.FreeStorage();
    }

    void MarkObjectByID(InstanceID instanceID) { MarkEntry(FindEntry(instanceID)); }
    void MarkObject(Object* object)
    {
        if (object != nullptr)
            MarkObjectByID(object->GetInstanceID());
    }

private:
    static void MarkReachedScriptObject(void* collector, InstanceID instanceID)
    {
        static_cast<GenericSlowGarbageCollector*>(collector)->MarkObjectByID(instanceID);
    }

    bool IsRoot(CollectorEntry& entry) const
    {
        const int32_t classID = entry.ClassID();
        if (classID == ClassIDs::AssetBundle)
            return true;
        if ((entry.object->GetHeaderBits() & kHideFlagKeepAliveBit) != 0)
            return true;
        if (entry.IsPersistent() || !IsDerivedFrom(classID, ClassIDs::Component))
            return false;
        // A script component without a game object (a script asset's instance) lives only through references.
        if (classID == ClassIDs::MonoBehaviour)
            return static_cast<Component*>(entry.object)->GetGameObjectPtr() != nullptr;
        return true;
    }

    // -1 for an ID with no entry: 0, roots, removed hierarchy objects and objects not loaded.
    int32_t FindEntry(InstanceID instanceID) const
    {
        if (instanceID == 0)
            return -1;
        if (instanceID > 0 && !m_DirectLookup.Empty())
        {
            const uint64_t index = static_cast<uint64_t>(instanceID);
            return index < m_DirectLookup.Size() ? m_DirectLookup[index] : -1;
        }
        UnloadLookupTable::Iterator found = m_Lookup.Find(instanceID);
        return found != m_Lookup.End() ? found->value : -1;
    }

    void MarkEntry(int32_t index)
    {
        if (index < 0)
            return;
        CollectorEntry& entry = m_Entries[static_cast<uint64_t>(index)];
        if (entry.IsMarked())
            return;
        entry.flags |= kUnloadEntryMarkedBit;
        if (!UnloadNeverScanned(entry.ClassID()))
            m_MarkStack.PushBack(index);
    }

    void Scan(const CollectorEntry& entry)
    {
        Object* object = entry.object;
        switch (entry.ClassID())
        {
        // Links are followed by instance ID: resolving one not loaded would load it in the middle of the pass, and
        // what is not loaded has nothing to keep.
        case ClassIDs::GameObject: {
            auto& gameObject = *static_cast<GameObject*>(object);
            for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
                MarkObjectByID(gameObject.GetComponentInstanceIDAtIndex(index));
            return;
        }
        case ClassIDs::Transform: {
            auto& transform = *static_cast<Transform*>(object);
            MarkObjectByID(transform.GetGameObjectInstanceID());
            for (int32_t index = 0; index < transform.GetChildCount(); ++index)
                MarkObjectByID(transform.GetChildInstanceID(index));
            MarkObjectByID(transform.GetFatherInstanceID());
            return;
        }
        case ClassIDs::MonoBehaviour:
            if (m_IncludeScriptRoots)
            {
                ScanScriptComponent(*static_cast<Component*>(object));
                return;
            }
            break;
        default:
            break;
        }
        object->SerializeRemap(m_Remapper);
    }

    void ScanScriptComponent(Component& scriptComponent)
    {
        const UnloadScriptRootHooks& hooks = gUnloadScriptRootHooks;
        MarkObjectByID(scriptComponent.GetGameObjectInstanceID());
        // The script asset (m_Script) is the one the scripting layer keeps for the component's class.
        const ScriptComponentHooks& componentHooks = GetScriptComponentHooks();
        if (componentHooks.findMonoScriptForClass != nullptr)
            MarkObject(componentHooks.findMonoScriptForClass(GetScriptClassOfComponent(&scriptComponent)));
        if (m_Liveness != nullptr && hooks.livenessFromScriptComponent != nullptr)
            hooks.livenessFromScriptComponent(m_Liveness, &scriptComponent);
    }

    UnloadLookupTable m_Lookup;                // InstanceID -> entry index, for IDs the array does not cover
    LabeledArray<int32_t> m_DirectLookup;      // indexed by positive InstanceID; -1 where no entry
    LabeledArray<CollectorEntry> m_Entries;
    LabeledArray<int32_t> m_MarkStack;         // entry indices still to scan
    int32_t m_InitialObjectCount = 0;
    void* m_Liveness = nullptr;                // the running liveness walk, else null
    bool m_IncludeScriptRoots = false;
    ReferenceRemapVisitor m_Remapper;
};
} // namespace

void SetUnloadScriptRootHooks(const UnloadScriptRootHooks& hooks)
{
    gUnloadScriptRootHooks = hooks;
}

const UnloadScriptRootHooks& GetUnloadScriptRootHooks()
{
    return gUnloadScriptRootHooks;
}

void UnloadUnusedAssets(bool includeScriptRoots)
{
    const uint64_t t0 = UnloadTicks();
    GenericSlowGarbageCollector collector(includeScriptRoots);

    const uint64_t t1 = UnloadTicks();
    collector.CollectLiveObjects();
    collector.FindRoots();
    const uint64_t t2 = UnloadTicks();

    const uint64_t t3 = UnloadTicks();
    collector.CreateObjectMapping();
    const uint64_t t4 = UnloadTicks();

    const uint64_t t5 = UnloadTicks();
    collector.MarkObjects();
    const uint64_t t6 = UnloadTicks();

    if (GetLoadedObjectCount() != collector.InitialObjectCount())
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    const uint64_t t7 = UnloadTicks();
    collector.DeleteUnmarkedObjects();
    const uint64_t t8 = UnloadTicks();

    if (GetPersistentObjectLoader().unloadSerializedFiles != nullptr)
        GetPersistentObjectLoader().unloadSerializedFiles();
    else
        ReportUnsetRequiredHook("persistent object loader: unloadSerializedFiles");
    const uint64_t t9 = UnloadTicks();

    const int32_t loadedNow = GetLoadedObjectCount();
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  collector.InitialObjectCount() - loadedNow, loadedNow);
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                  static_cast<double>(UnloadMilliseconds(t0, t9)), static_cast<double>(UnloadMilliseconds(t1, t2)),
                  static_cast<double>(UnloadMilliseconds(t3, t4)), static_cast<double>(UnloadMilliseconds(t5, t6)),
                  static_cast<double>(UnloadMilliseconds(t7, t8)));
}
