// PPtr: a reference to an engine object by instance ID, resolved (and loaded) on use.
#pragma once

#include "object/Object.h"
#include "object/PersistentObjectLoader.h"

// Main thread: the map without locking, then the persistent manager for positive IDs. 0 gives null.
Object* ResolveObjectRef(InstanceID instanceID);
Object* ResolveObjectRefUnchecked(InstanceID instanceID);
// The only resolution allowed off the main thread.
Object* DerefFromAnyThread(InstanceID instanceID);

// {0, 0} for 0 and for run-time objects.
void InstanceIDToFileReference(InstanceID instanceID, FileReference& outReference);
void FileReferenceToInstanceID(const FileReference& reference, InstanceID& outInstanceID);

// Main thread, for script calls.
bool IsNativeObjectAlive(ScriptingObjectPtr wrapper);
bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b);

// The type parameter only chooses the returned pointer type; the dereference never checks the class.
template <class T>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(InstanceID instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Resolve() const { return static_cast<T*>(ResolveObjectRef(m_InstanceID)); }
    T* DerefFromAnyThread() const { return static_cast<T*>(::DerefFromAnyThread(m_InstanceID)); }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    InstanceID m_InstanceID = 0;
};
