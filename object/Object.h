// Object: root of every engine object class: identity, header word, event callbacks and script wrapper.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "object/ClassIDs.h"
#include "object/ObjectDefs.h"

class ByteStreamWriter;
class ByteStreamReader;
class ReferenceRemapVisitor;
class TypeTreeBuilder;
class JSONFieldReader;

namespace ravlex {
struct Object;
}
// A script runtime object, opaque to the object system.
using ScriptingObjectPtr = ravlex::Object*;

// Event kinds sent through an object's event callbacks; listeners receive every kind and filter.
enum ObjectEventKind : int32_t
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillUnregister = 2,     // the object is destroyed or unloaded
    kObjectEventAnimatorReleased = 3,
};

class Object;
using ObjectEventCallbackFunction = void (*)(void* userData, Object* sender, int32_t eventKind);

// One node of an object's event-callback list; 24 bytes, from the "EventManager" pool.
struct ObjectEventCallback
{
    void* userData = nullptr;
    ObjectEventCallback* next = nullptr;
    ObjectEventCallbackFunction callback = nullptr;
};

// The script runtime's half of the wrapper link; installed by the scripting layer.
struct ScriptingObjectHooks
{
    int32_t (*gcHandleNew)(ScriptingObjectPtr wrapper) = nullptr;
    void (*gcHandleFree)(int32_t handle) = nullptr;
    Object* (*getCachedPointer)(ScriptingObjectPtr wrapper) = nullptr;
    void (*setCachedPointer)(ScriptingObjectPtr wrapper, Object* object) = nullptr;
    InstanceID (*getInstanceID)(ScriptingObjectPtr wrapper) = nullptr;
};
void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks);
const ScriptingObjectHooks& GetScriptingObjectHooks();

// ObjectHeaderBits, bit 0 least significant:
//   0-12  memory label the object is freed with
//   13    the label's allocator keeps an allocation header for the object's block
//   14    the object's memory came from an ObjectArena (object/ObjectArena.h)
//   15-18 hide flags (bit 17, hide flag 4, makes the unused-asset collector treat the object as a root)
//   19    persistent: the object belongs to an asset file
//   20-31 class ID, cached at registration
constexpr uint32_t kObjectHeaderLabelMask = 0x1FFFu;
constexpr uint32_t kObjectHeaderAllocationHeaderBit = 1u << 13;
constexpr uint32_t kObjectHeaderArenaBit = 1u << 14;
constexpr int kObjectHeaderHideFlagsShift = 15;
constexpr uint32_t kObjectHeaderHideFlagsMask = 0xFu << kObjectHeaderHideFlagsShift;
constexpr uint32_t kObjectHeaderPersistentBit = 1u << 19;
constexpr int kObjectHeaderClassIDShift = 20;

class Object
{
public:
    static constexpr int32_t kClassID = ClassIDs::Object;

    explicit Object(MemoryLabel label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Releases the script wrapper; the instance ID was unregistered before.
    virtual ~Object();
    virtual bool FreeMainThreadResources();
    virtual void OnAfterLoad(int32_t mode);
    virtual void OnAfterLoadThreaded();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ResetFromSiblings();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool SkipReferenceScan() const;
    virtual void SetHideFlags(int32_t flags);
    virtual int32_t GetMemoryFootprint() const;
    virtual int32_t GetClassID() const;
    virtual bool IsScriptBacked() const;
    virtual void SerializeWrite(ByteStreamWriter& writer);
    virtual void SerializeRead(ByteStreamReader& reader);
    virtual void SerializeRemap(ReferenceRemapVisitor& remapper);
    virtual void SerializeTypeTree(TypeTreeBuilder& builder);
    virtual void SerializeReadJSON(JSONFieldReader& reader);
    // The root has no stored fields; a class's Transfer calls its base's first (serialize/SerializeObject.h).
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    // Only the creation and loading paths set it.
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }
    MemoryLabel GetAllocationLabel() const { return static_cast<MemoryLabel>(m_Header & kObjectHeaderLabelMask); }
    bool HasAllocationHeader() const { return (m_Header & kObjectHeaderAllocationHeaderBit) != 0; }
    bool IsArenaAllocated() const { return (m_Header & kObjectHeaderArenaBit) != 0; }
    // Only the factory sets it, right after construction in arena memory.
    void MarkArenaAllocated() { m_Header |= kObjectHeaderArenaBit; }
    int32_t GetHideFlags() const
    {
        return static_cast<int32_t>((m_Header & kObjectHeaderHideFlagsMask) >> kObjectHeaderHideFlagsShift);
    }
    bool IsPersistent() const { return (m_Header & kObjectHeaderPersistentBit) != 0; }
    // Called only by the persistent manager.
    void SetPersistent(bool persistent);
    // The class ID as cached in the header at registration.
    int32_t GetCachedClassID() const { return static_cast<int32_t>(m_Header >> kObjectHeaderClassIDShift); }
    void CacheClassID();
    const std::string& GetClassNameString() const;
    // The type name of the root of the object's type tree: the class-ID table's name, else the registered one.
    const char* GetTypeTreeClassName() const;
    uint32_t GetHeaderBits() const { return m_Header; }

    ScriptingObjectPtr GetScriptWrapper() const { return m_ScriptWrapper; }
    int32_t GetScriptWrapperHandle() const { return m_ScriptWrapperHandle; }
    void SetScriptWrapper(ScriptingObjectPtr wrapper);

    static Object* CreateFromClassID(int32_t classID, InstanceID instanceID, MemoryLabel label,
                                     ObjectCreationMode mode);

    Object* AssignNewInstanceID();
    void RegisterInstanceID();
    void RegisterInstanceIDLocked();
    void RegisterLoadedObject();
    // The caller holds ObjectTableLock.
    void UnregisterInstanceID();

    void AddEventCallback(ObjectEventCallbackFunction callback, void* userData);
    void RemoveEventCallback(ObjectEventCallbackFunction callback, void* userData);
    bool HasEventCallback(ObjectEventCallbackFunction callback, void* userData) const;
    void InvokeEventCallbacks(int32_t eventKind);

private:
    InstanceID m_InstanceID = 0;
    uint32_t m_Header = 0;
    ObjectEventCallback* m_EventCallbacks = nullptr;
    int32_t m_ScriptWrapperHandle = 0;            // GC handle keeping the wrapper alive; 0 when none
    ScriptingObjectPtr m_ScriptWrapper = nullptr;
};

// Object memory: alignment 16, charged to the label, freed with the same label.
void* AllocateObjectMemory(size_t sizeBytes, MemoryLabel label);
void FreeObjectMemory(void* memory, MemoryLabel label);
// The same, from the calling thread's object arena when one serves it (outFromArena tells).
void* AllocateObjectMemory(size_t sizeBytes, MemoryLabel label, bool& outFromArena);

// The factory of a concrete class: allocates a T with the label and constructs it.
template <class T>
Object* ProduceObject(MemoryLabel label, ObjectCreationMode mode)
{
    bool fromArena = false;
    void* memory = AllocateObjectMemory(sizeof(T), label, fromArena);
    if (memory == nullptr)
        return nullptr;
    T* object = new (memory) T(label, mode);
    if (fromArena)
        object->MarkArenaAllocated();
    return object;
}

// EditorExtension: the common base of GameObject, Component and NamedObject; adds nothing.
class EditorExtension : public Object
{
public:
    static constexpr int32_t kClassID = ClassIDs::EditorExtension;

    EditorExtension(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::EditorExtension; }
    static void RegisterClass();
};

// The instance-ID map and its lock.
void LockObjectTable();
void UnlockObjectTable();

Object* FindLoadedObject(InstanceID instanceID);
// Grows whenever an object leaves the instance-ID map or its memory is freed: while it stands still, an object seen
// registered earlier is still registered, at the same address.
uint64_t GetObjectUnregisterCount();
Object* FindLoadedObjectLocked(InstanceID instanceID);
// Main thread. Loads the object through the loader hook and hands back what the instance-ID map holds then: a load
// runs script code, which may destroy the object it loads (null then).
Object* LoadObjectFromPersistentManager(InstanceID instanceID);
bool IsObjectAvailable(InstanceID instanceID);
void ClearLoadedInstanceIDs(InstanceID* instanceIDs, int32_t count);

// Main thread. Append to the list (when given) every live object deriving from the class; return the count.
int32_t FindInstanceIDsOfClass(int32_t classID, std::vector<InstanceID>* outInstanceIDs, bool sortByID);
int32_t FindObjectsOfClass(int32_t classID, std::vector<Object*>* outObjects, bool sortByID);

// The live objects of the map (elements minus deleted ones); 0 before the object system exists.
int32_t GetLoadedObjectCount();
// Main thread, no lock: every object of the map in bucket order. The function must not change the map.
void ForEachLoadedObject(void (*function)(Object* object, void* userData), void* userData);

// Destruction primitives; all accept null.
void DestroyObjectUnlocked(Object* object);
void DeleteObjectNow(Object* object);
void UnloadObjectNow(Object* object);
void DestroyObjectMemory(Object* object);

void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();

// Run-time IDs move below -9999 once the global managers are loaded.
void RaiseRunTimeInstanceIDFloor();

void InitializeObjectSystem();
void CleanupObjectSystem();
