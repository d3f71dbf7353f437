// ImmediateObjectRef: a reference word that holds an object's address, or its instance ID until first read.
#pragma once

#include <cstdint>

#include "object/PPtr.h"

// Word layout (64 bits):
//   0:           null
//   bit 0 set:   unresolved; the instance ID (always even) with bit 0 set, sign-extended
//   bit 0 clear: the resolved object's address
// Resolving looks the ID up (loading through the persistent manager when needed) and stores the address
// back; an ID that resolves to nothing reads as null and keeps its word, so a later load can still find it. An
// object whose class does not derive from T reads as null and clears the word.
template <class T>
class ImmediateObjectRef
{
public:
    ImmediateObjectRef() = default;

    static ImmediateObjectRef FromInstanceID(InstanceID instanceID)
    {
        ImmediateObjectRef ref;
        ref.SetInstanceID(instanceID);
        return ref;
    }
    static ImmediateObjectRef FromObject(T* object)
    {
        ImmediateObjectRef ref;
        ref.m_Word = reinterpret_cast<uintptr_t>(object);
        return ref;
    }

    // The resolved case stays inline: every hierarchy walk reads a father or child word per step.
    T* Resolve()
    {
        if ((m_Word & 1u) == 0) [[likely]]
            return reinterpret_cast<T*>(m_Word);
        return ResolveByID();
    }

    // The unresolved ID, the resolved object's ID, or 0 for null.
    InstanceID GetInstanceID() const
    {
        if ((m_Word & 1u) != 0)
            return GetUnresolvedID();
        const T* object = reinterpret_cast<const T*>(m_Word);
        return object != nullptr ? object->GetInstanceID() : 0;
    }
    // Stores the unresolved form; 0 stores null.
    void SetInstanceID(InstanceID instanceID)
    {
        m_Word = instanceID == 0 ? 0 : (static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1u);
    }
    void SetObject(T* object) { m_Word = reinterpret_cast<uintptr_t>(object); }

    bool IsNull() const { return m_Word == 0; }
    bool IsResolved() const { return (m_Word & 1u) == 0; }
    // Only when resolved; no lookup.
    T* GetResolvedPointer() const { return IsResolved() ? reinterpret_cast<T*>(m_Word) : nullptr; }
    bool RefersTo(const T* object) const
    {
        return object != nullptr && (m_Word == reinterpret_cast<uintptr_t>(object) ||
                                     ((m_Word & 1u) != 0 && GetUnresolvedID() == object->GetInstanceID()));
    }

private:
    [[gnu::noinline]] T* ResolveByID()
    {
        const uintptr_t unresolved = m_Word;
        Object* object = CheckReferencedClass(ResolveObjectRef(GetUnresolvedID()), ReferencedClassID<T>::value);
        // Loading runs after-load steps, which may have moved or removed this word in its container (a loaded
        // child that cuts its link to its father): it is only written while it still holds what was resolved.
        if (m_Word == unresolved && (object != nullptr || FindLoadedObject(GetUnresolvedID()) != nullptr))
            m_Word = reinterpret_cast<uintptr_t>(object);  // an object of another class never becomes a T
        return static_cast<T*>(object);
    }

    InstanceID GetUnresolvedID() const { return static_cast<InstanceID>(static_cast<intptr_t>(m_Word & ~uintptr_t(1))); }

    uintptr_t m_Word = 0;
};

// A class transfers a reference word through a PPtr copy of its instance ID. Afterwards readers, and remappers
// that write back, store the visited ID in unresolved form; writers and type-tree builders leave the word alone.
template <class TransferFunction, class T>
void StoreTransferredReference([[maybe_unused]] TransferFunction& transfer, ImmediateObjectRef<T>& reference,
                               InstanceID instanceID)
{
    if constexpr (TransferFunction::kIsReading)
        reference.SetInstanceID(instanceID);
    else if constexpr (TransferFunction::kIsRemapping)
    {
        if (transfer.GetWriteBack())
            reference.SetInstanceID(instanceID);
    }
}
