// Object: root of every engine object class: identity, header word, event callbacks and script wrapper.
#include "object/Object.h"
#include "object/ObjectTableTryLock.h"

#include <algorithm>
#include <atomic>

#include "core/BlockPool.h"
#include "core/MemoryManager.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Mutex.h"
#include "core/OpenHashTable.h"
#include "object/ClassRegistry.h"
#include "object/InstanceIDMapHints.h"
#include "object/ObjectArena.h"
#include "object/PersistentObjectLoader.h"
#include "object/PPtr.h"
#include "core/RequiredHook.h"

namespace
{
// IDs are handed out in steps of 2, one after another, and objects made together (a loaded file, a copied
// hierarchy) are then registered, looked up and destroyed together. Each run of 16 consecutive IDs keeps its
// buckets side by side (256 bytes), so such a burst reads a few lines per 16 objects, not one line and page per
// object, however large the map has grown. The runs themselves are scattered: objects that live long and the IDs
// handed out much later, which wrap around to the same buckets, then meet as a few short runs, not as one long
// occupied stretch every later lookup would have to probe across.
struct InstanceIDHash
{
    static constexpr uint32_t kAdjacentIDsLog2 = 4;

    uint64_t operator()(InstanceID instanceID) const
    {
        const uint32_t step = static_cast<uint32_t>(instanceID) >> 1;
        const uint64_t run = JenkinsIntegerHash(step >> kAdjacentIDsLog2);
        return (run << kAdjacentIDsLog2) | (step & ((1u << kAdjacentIDsLog2) - 1));
    }
};
using InstanceIdMap = OpenHashTable<InstanceID, Object*, InstanceIDHash>;

constexpr InstanceID kInstanceIdMapEmptyKey = -1;
constexpr InstanceID kInstanceIdMapDeletedKey = -2;
constexpr uint64_t kInstanceIdMapExpectedElements = 131072;

// Memory labels of the object system's own records.
constexpr int32_t kObjectLabelManager = 6;
constexpr int32_t kObjectLabelBaseObject = 40;

InstanceIdMap* gInstanceIdMap = nullptr;
// Guards every change of the map and of the run-time ID counter; recursive.
Mutex gObjectTableLock;
// Each run-time ID is the counter minus 2: -12, -14, ... so they stay even and never meet file IDs.
InstanceID gRunTimeInstanceIDCounter = -10;
bool gImmediateDestroyForbidden = false;
std::atomic<uint64_t> gObjectUnregisterCount{0};

ScriptingObjectHooks gScriptingObjectHooks;
PersistentObjectLoader gPersistentObjectLoader;

// Event-callback nodes; the list is used on the main thread only, so the pool takes no lock.
BlockPool* gEventCallbackPool = nullptr;
static_assert(sizeof(ObjectEventCallback) == 24);

void ObjectCreateEventCallbackPool()
{
    // The start-up functions may run again before the cleanup: the pool made first stays.
    if (gEventCallbackPool != nullptr)
        return;
    void* memory = AllocWithLabel(sizeof(BlockPool), alignof(BlockPool), kObjectLabelManager, kAllocateOptionNone, __FILE__,
                                           __LINE__);
    if (memory != nullptr)
        gEventCallbackPool =
            new (memory) BlockPool(false, "EventManager", sizeof(ObjectEventCallback), 4096, kMemPoolAlloc);
}

void ObjectDestroyEventCallbackPool()
{
    if (gEventCallbackPool == nullptr)
        return;
    gEventCallbackPool->~BlockPool();
    FreeWithLabel(gEventCallbackPool, kObjectLabelManager);
    gEventCallbackPool = nullptr;
}

InitCleanupRegistrar gEventCallbackPoolRegistrar(ObjectCreateEventCallbackPool, ObjectDestroyEventCallbackPool, 0);
InitCleanupRegistrar gObjectSystemRegistrar(InitializeObjectSystem, CleanupObjectSystem, 0);

InstanceID ObjectNextRunTimeInstanceID()
{
    gRunTimeInstanceIDCounter -= 2;
    return gRunTimeInstanceIDCounter;
}

// A fresh run-time ID (freshID) is in no bucket yet: it takes the first free one without a search for itself.
void ObjectInsertIntoMap(InstanceID instanceID, Object* object, bool freshID = false)
{
    // A table filled up with the markers of destroyed objects is rebuilt at its size at least: sized for the live
    // objects alone, it would have to grow again at once when a hierarchy like the one just destroyed is copied
    // again. A table whose live objects are few enough to shrink it is left to its own shrinking.
    const bool keepSize = gInstanceIdMap->ElementCount() + 1 > gInstanceIdMap->EnlargeThreshold() &&
                          gInstanceIdMap->LiveCount() >= gInstanceIdMap->ShrinkThreshold();
    gInstanceIdMap->ResizeDelta(1, keepSize ? gInstanceIdMap->BucketCount() : 0);
    if (freshID)
        gInstanceIdMap->InsertAbsentNoResize(instanceID, object);
    else // an ID already present keeps its first object
        gInstanceIdMap->InsertNoResize(instanceID, object);
}

ObjectEventCallback* ObjectAllocateEventNode()
{
    void* memory = gEventCallbackPool->AllocateBlock();
    return memory != nullptr ? new (memory) ObjectEventCallback() : nullptr;
}

void ObjectFreeEventNode(ObjectEventCallback* node)
{
    gEventCallbackPool->Deallocate(node);
}

// Walks the map in bucket order; the class test reads the cached class ID, not the virtual.
template <class Output, class Select>
int32_t ObjectCollectOfClass(int32_t classID, Output* output, Select select)
{
    if (gInstanceIdMap == nullptr)
        return 0;
    int32_t count = 0;
    for (const auto& [instanceID, object] : *gInstanceIdMap)
    {
        if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), classID))
            continue;
        ++count;
        if (output != nullptr)
            output->push_back(select(instanceID, object));
    }
    return count;
}
} // namespace

void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks)
{
    gScriptingObjectHooks = hooks;
}

const ScriptingObjectHooks& GetScriptingObjectHooks()
{
    return gScriptingObjectHooks;
}

void SetPersistentObjectLoader(const PersistentObjectLoader& loader)
{
    gPersistentObjectLoader = loader;
    FileReferenceMapping mapping;
    mapping.instanceIDToFileReference = loader.instanceIDToFileReference;
    mapping.fileReferenceToInstanceID = loader.fileReferenceToInstanceID;
    SetFileReferenceMapping(mapping);
}

const PersistentObjectLoader& GetPersistentObjectLoader()
{
    return gPersistentObjectLoader;
}

void* AllocateObjectMemory(size_t sizeBytes, MemoryLabel label)
{
    return AllocWithLabel(sizeBytes, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
}

void FreeObjectMemory(void* memory, MemoryLabel label)
{
    FreeWithLabel(memory, label);
}

void* AllocateObjectMemory(size_t sizeBytes, MemoryLabel label, bool& outFromArena)
{
    if (ObjectArena* arena = GetThreadObjectArena())
        if (void* memory = arena->Allocate(sizeBytes, label))
        {
            outFromArena = true;
            return memory;
        }
    outFromArena = false;
    return AllocateObjectMemory(sizeBytes, label);
}

Object::Object(MemoryLabel label)
{
    m_Header = static_cast<uint32_t>(label) & kObjectHeaderLabelMask;
}

Object::~Object()
{
    if (m_ScriptWrapper != nullptr)
        SetScriptWrapper(nullptr);
}

bool Object::FreeMainThreadResources()
{
    return false;
}

void Object::OnAfterLoad(int32_t)
{
}

void Object::OnAfterLoadThreaded()
{
}

void Object::CheckConsistency()
{
}

void Object::Reset()
{
}

void Object::ResetFromSiblings()
{
}

const char* Object::GetName() const
{
    return "";
}

void Object::SetName(const char*)
{
}

bool Object::SkipReferenceScan() const
{
    return false;
}

void Object::SetHideFlags(int32_t flags)
{
    m_Header = (m_Header & ~kObjectHeaderHideFlagsMask) |
               ((static_cast<uint32_t>(flags) & 0xFu) << kObjectHeaderHideFlagsShift);
}

int32_t Object::GetMemoryFootprint() const
{
    return 0;
}

int32_t Object::GetClassID() const
{
    return ClassIDs::Object;
}

bool Object::IsScriptBacked() const
{
    return false;
}

void Object::SerializeWrite(ByteStreamWriter&)
{
}

void Object::SerializeRead(ByteStreamReader&)
{
}

void Object::SerializeRemap(ReferenceRemapVisitor&)
{
}

void Object::SerializeTypeTree(TypeTreeBuilder&)
{
}

void Object::SerializeReadJSON(JSONFieldReader&)
{
}

void Object::SetPersistent(bool persistent)
{
    if (persistent)
        m_Header |= kObjectHeaderPersistentBit;
    else
        m_Header &= ~kObjectHeaderPersistentBit;
}

void Object::CacheClassID()
{
    m_Header = (m_Header & ((1u << kObjectHeaderClassIDShift) - 1)) |
               (static_cast<uint32_t>(GetClassID()) << kObjectHeaderClassIDShift);
}

const std::string& Object::GetClassNameString() const
{
    return ClassRegistry::GetClassName(GetCachedClassID());
}

const char* Object::GetTypeTreeClassName() const
{
    const int32_t classID = GetClassID();
    if (const ClassIDInfo* info = FindClassIDInfo(classID))
        return info->name;
    return ClassRegistry::GetClassName(classID).c_str();
}

void Object::SetScriptWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        m_ScriptWrapperHandle = gScriptingObjectHooks.gcHandleNew ? gScriptingObjectHooks.gcHandleNew(wrapper) : 0;
        m_ScriptWrapper = wrapper;
        return;
    }
    if (m_ScriptWrapper == nullptr)
        return;
    // The wrapper then reports a destroyed object to scripts.
    if (gScriptingObjectHooks.setCachedPointer)
        gScriptingObjectHooks.setCachedPointer(m_ScriptWrapper, nullptr);
    if (gScriptingObjectHooks.gcHandleFree)
        gScriptingObjectHooks.gcHandleFree(m_ScriptWrapperHandle);
    m_ScriptWrapperHandle = 0;
    m_ScriptWrapper = nullptr;
}

Object* Object::CreateFromClassID(int32_t classID, InstanceID instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(classID);
    if (entry == nullptr || entry->factory == nullptr)
        return nullptr;
    Object* object = entry->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->CacheClassID();
        if (mode == kCreateObjectDefault)
            object->RegisterInstanceIDLocked();
        else if (mode == kCreateObjectDefaultNoLock)
            object->RegisterInstanceID();
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        object->m_InstanceID = ObjectNextRunTimeInstanceID();
        object->CacheClassID();
        ObjectInsertIntoMap(object->m_InstanceID, object, true);
    }
    else
    {
        object->AssignNewInstanceID();
    }
    return object;
}

Object* Object::AssignNewInstanceID()
{
    MutexLock lock(gObjectTableLock);
    m_InstanceID = ObjectNextRunTimeInstanceID();
    CacheClassID();
    ObjectInsertIntoMap(m_InstanceID, this, true);
    return this;
}

void Object::RegisterInstanceID()
{
    ObjectInsertIntoMap(m_InstanceID, this);
}

void Object::RegisterInstanceIDLocked()
{
    MutexLock lock(gObjectTableLock);
    RegisterInstanceID();
}

void Object::RegisterLoadedObject()
{
    CacheClassID();
    RegisterInstanceID();
}

void Object::UnregisterInstanceID()
{
    gObjectUnregisterCount.fetch_add(1, std::memory_order_relaxed);
    if (m_EventCallbacks != nullptr)
    {
        InvokeEventCallbacks(kObjectEventWillUnregister);
        ObjectEventCallback* node = m_EventCallbacks;
        while (node != nullptr)
        {
            ObjectEventCallback* next = node->next;
            ObjectFreeEventNode(node);
            node = next;
        }
        m_EventCallbacks = nullptr;
    }
    if (gInstanceIdMap != nullptr)
    {
        InstanceIdMap::Iterator found = gInstanceIdMap->Find(m_InstanceID);
        if (found != gInstanceIdMap->End())
            gInstanceIdMap->Erase(found);
    }
    m_InstanceID = 0;
}

void Object::AddEventCallback(ObjectEventCallbackFunction callback, void* userData)
{
    ObjectEventCallback* node = ObjectAllocateEventNode();
    if (node == nullptr)
        return;
    node->userData = userData;
    node->callback = callback;
    node->next = m_EventCallbacks;
    m_EventCallbacks = node;
}

void Object::RemoveEventCallback(ObjectEventCallbackFunction callback, void* userData)
{
    for (ObjectEventCallback** link = &m_EventCallbacks; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventCallback* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            ObjectFreeEventNode(node);
            return;
        }
    }
}

bool Object::HasEventCallback(ObjectEventCallbackFunction callback, void* userData) const
{
    for (const ObjectEventCallback* node = m_EventCallbacks; node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void Object::InvokeEventCallbacks(int32_t eventKind)
{
    // The successor is read first, so a callback may remove its own node.
    ObjectEventCallback* node = m_EventCallbacks;
    while (node != nullptr)
    {
        ObjectEventCallback* next = node->next;
        node->callback(node->userData, this, eventKind);
        node = next;
    }
}

EditorExtension::EditorExtension(MemoryLabel label, ObjectCreationMode) : Object(label)
{
}

void EditorExtension::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::EditorExtension, sizeof(EditorExtension),
                                     &ProduceObject<EditorExtension>);
}

void LockObjectTable()
{
    gObjectTableLock.Lock();
}

void UnlockObjectTable()
{
    gObjectTableLock.Unlock();
}

bool TryLockObjectTable()
{
    return gObjectTableLock.TryLock();
}

void PrefetchNextInstanceIDEntries(int32_t skip, int32_t count)
{
    if (gInstanceIdMap == nullptr)
        return;
    // The counter steps down by 2 per ID (ObjectNextRunTimeInstanceID).
    for (int32_t i = skip; i < skip + count; ++i)
        gInstanceIdMap->PrefetchFirstBucket(
            static_cast<InstanceID>(static_cast<uint32_t>(int64_t(gRunTimeInstanceIDCounter) - 2 * (int64_t(i) + 1))));
}

Object* FindLoadedObject(InstanceID instanceID)
{
    if (gInstanceIdMap == nullptr)
        return nullptr;
    InstanceIdMap::Iterator found = gInstanceIdMap->Find(instanceID);
    return found != gInstanceIdMap->End() ? found->value : nullptr;
}

uint64_t GetObjectUnregisterCount()
{
    return gObjectUnregisterCount.load(std::memory_order_relaxed);
}

Object* FindLoadedObjectLocked(InstanceID instanceID)
{
    MutexLock lock(gObjectTableLock);
    return FindLoadedObject(instanceID);
}

Object* LoadObjectFromPersistentManager(InstanceID instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    if (gPersistentObjectLoader.loadObject == nullptr)
    {
        ReportUnsetRequiredHook("persistent object loader: loadObject");
        return nullptr;
    }
    // The loader's pointer is not read: only the map knows whether the load's script code left the object alive.
    if (gPersistentObjectLoader.loadObject(instanceID) == nullptr)
        return nullptr;
    return FindLoadedObject(instanceID);
}

bool IsObjectAvailable(InstanceID instanceID)
{
    if (FindLoadedObject(instanceID) != nullptr)
        return true;
    if (gPersistentObjectLoader.isObjectAvailable == nullptr)
    {
        ReportUnsetRequiredHook("persistent object loader: isObjectAvailable");
        return false;
    }
    return gPersistentObjectLoader.isObjectAvailable(instanceID);
}

void ClearLoadedInstanceIDs(InstanceID* instanceIDs, int32_t count)
{
    if (count <= 0 || gInstanceIdMap == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        if (gInstanceIdMap->Find(instanceIDs[i]) != gInstanceIdMap->End())
            instanceIDs[i] = 0;
}

int32_t GetLoadedObjectCount()
{
    return gInstanceIdMap != nullptr ? static_cast<int32_t>(gInstanceIdMap->LiveCount()) : 0;
}

void ForEachLoadedObject(void (*function)(Object* object, void* userData), void* userData)
{
    if (gInstanceIdMap == nullptr)
        return;
    for (const auto& [instanceID, object] : *gInstanceIdMap)
        if (object != nullptr)
            function(object, userData);
}

int32_t FindInstanceIDsOfClass(int32_t classID, std::vector<InstanceID>* outInstanceIDs, bool sortByID)
{
    const size_t first = outInstanceIDs != nullptr ? outInstanceIDs->size() : 0;
    const int32_t count = ObjectCollectOfClass(classID, outInstanceIDs,
                                               [](InstanceID instanceID, Object*) { return instanceID; });
    if (sortByID && count > 0 && outInstanceIDs != nullptr)
        std::sort(outInstanceIDs->begin() + first, outInstanceIDs->end());
    return count;
}

int32_t FindObjectsOfClass(int32_t classID, std::vector<Object*>* outObjects, bool sortByID)
{
    const size_t first = outObjects != nullptr ? outObjects->size() : 0;
    const int32_t count =
        ObjectCollectOfClass(classID, outObjects, [](InstanceID, Object* object) { return object; });
    if (sortByID && count > 0 && outObjects != nullptr)
        std::sort(outObjects->begin() + first, outObjects->end(),
                  [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return count;
}

void DestroyObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    object->UnregisterInstanceID();
    DestroyObjectMemory(object);
}

void DeleteObjectNow(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        if (gPersistentObjectLoader.detachObjectFromFile != nullptr)
            gPersistentObjectLoader.detachObjectFromFile(object->GetInstanceID(), 1);
        else
            ReportUnsetRequiredHook("persistent object loader: detachObjectFromFile");
    }
    MutexLock lock(gObjectTableLock);
    DestroyObjectUnlocked(object);
}

void UnloadObjectNow(Object* object)
{
    if (object == nullptr)
        return;
    MutexLock lock(gObjectTableLock);
    DestroyObjectUnlocked(object);
}

void DestroyObjectMemory(Object* object)
{
    if (object == nullptr)
        return;
    gObjectUnregisterCount.fetch_add(1, std::memory_order_relaxed);
    const MemoryLabel label = object->GetAllocationLabel();
    const bool fromArena = object->IsArenaAllocated();
    object->~Object();
    if (fromArena)
        ReleaseArenaObjectMemory(object);
    else
        FreeObjectMemory(object, label);
}

void SetImmediateDestroyForbidden(bool forbidden)
{
    gImmediateDestroyForbidden = forbidden;
}

bool IsImmediateDestroyForbidden()
{
    return gImmediateDestroyForbidden;
}

void RaiseRunTimeInstanceIDFloor()
{
    MutexLock lock(gObjectTableLock);
    if (gRunTimeInstanceIDCounter > -10000)
        gRunTimeInstanceIDCounter = -10000;
}

void InitializeObjectSystem()
{
    CreateClassRegistry();
    if (gInstanceIdMap != nullptr)
        return;
    void* memory = AllocWithLabel(sizeof(InstanceIdMap), alignof(InstanceIdMap), kObjectLabelBaseObject,
                                           kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    InstanceIdMap* map = new (memory) InstanceIdMap(kInstanceIdMapExpectedElements);
    // Destroying a large hierarchy and copying it again (a pool of clones) would otherwise shrink the map and grow
    // it back each time, and a map kept at its starting size also leaves more room for destroyed objects' markers
    // between rebuilds.
    map->SetShrinkFloor(kInstanceIdMapExpectedElements);
    if (!map->SetEmptyKey(kInstanceIdMapEmptyKey))
    {
        map->~InstanceIdMap();
        FreeWithLabel(memory, kObjectLabelBaseObject);
        return;
    }
    map->SetDeletedKey(kInstanceIdMapDeletedKey);
    gInstanceIdMap = map;
}

void CleanupObjectSystem()
{
    if (gInstanceIdMap != nullptr)
    {
        gInstanceIdMap->~InstanceIdMap();
        FreeWithLabel(gInstanceIdMap, kObjectLabelBaseObject);
        gInstanceIdMap = nullptr;
    }
    ForgetWrongClassReports();
    DestroyClassRegistry();
}
