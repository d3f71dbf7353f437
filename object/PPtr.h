// PPtr: a reference to an engine object by instance ID, resolved (and loaded) on use.
#pragma once

#include "object/Object.h"
#include "object/PersistentObjectLoader.h"
#include "serialize/SerializeTraits.h"

// Main thread: the map without locking, then the persistent manager for positive IDs. 0 gives null.
Object* ResolveObjectRef(InstanceID instanceID);
Object* ResolveObjectRefUnchecked(InstanceID instanceID);
// The only resolution allowed off the main thread.
Object* DerefFromAnyThread(InstanceID instanceID);

// Main thread, for script calls.
bool IsNativeObjectAlive(ScriptingObjectPtr wrapper);
bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b);

// The class ID a reference to T stores under and checks against. A layer that refers to a class it cannot see
// (only declared) specialises this with the class-ID table's number.
template <class T>
struct ReferencedClassID
{
    static constexpr int32_t value = T::kClassID;
};

// Whether the object may stand behind a reference to the class: its class derives from it, or either class is
// unknown to the class registry (nothing to check against).
bool IsReferenceableAs(const Object& object, int32_t referencedClassID);
// The object when IsReferenceableAs; otherwise null, reported once per referenced object. Files and scripts can
// name an object of any class in a typed field: the class is checked before the pointer is cast.
Object* CheckReferencedClass(Object* object, int32_t referencedClassID);
// For readers of descriptions: a loaded object (those of the description being read) must be referenceable as the
// class, else false with "refers to a <its class>; the field takes a <class>". IDs of no loaded object pass.
bool CheckLoadedReferenceClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError);
// Forgets which objects were reported (the object system's cleanup: instance IDs start over).
void ForgetWrongClassReports();

// A reference whose object is not of class T (or derived) reads as null.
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

    T* Resolve() const
    {
        return static_cast<T*>(CheckReferencedClass(ResolveObjectRef(m_InstanceID), ReferencedClassID<T>::value));
    }
    T* DerefFromAnyThread() const
    {
        return static_cast<T*>(
            CheckReferencedClass(::DerefFromAnyThread(m_InstanceID), ReferencedClassID<T>::value));
    }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    InstanceID m_InstanceID = 0;
};

// "PPtr<" + the referenced class's registered name + ">", built once per class. The class names its ID as
// `static constexpr int32_t kClassID`.
const char* BuildPPtrTypeName(int32_t classID);

template <class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString()
    {
        static const char* const typeName = BuildPPtrTypeName(ReferencedClassID<T>::value);
        return typeName;
    }
    static constexpr size_t kMinStoredBytes = 8;
    template <class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data);
    }
};
