// CloneObject: copies of objects made through their own serialization, with references inside the copy remapped.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "object/ObjectDefs.h"
#include "serialize/GenerateIDFunctor.h"

class Component;
class GameObject;
class Object;

struct TempRemapPair
{
    InstanceID source = 0;
    InstanceID clone = 0;
    // The two objects as the pair was made, when known: good only while the table says its objects are at hand;
    // after that the IDs are looked up again.
    Object* sourceObject = nullptr;
    Object* cloneObject = nullptr;
};

// The objects of one clone operation: pairs are appended as the shells are made, then sorted by source ID once,
// after which no source is there twice and lookups work.
class TempRemapTable
{
public:
    TempRemapTable() : m_Pairs(kMemTempAlloc) {}

    void Reserve(uint64_t count) { m_Pairs.Reserve(count); }
    void Append(InstanceID source, InstanceID clone);
    void Append(Object& source, Object& clone);
    // Orders the pairs by source; a source appended more than once keeps its first clone.
    void SortBySource();
    // The clone paired with the source; 0 when the source is not in the table. Only after SortBySource.
    InstanceID FindClone(InstanceID source) const;

    // Whether the objects recorded with the pairs are still good: until a script may have run, or the table left
    // the cloning code's hands.
    bool ObjectsAtHand() const { return m_ObjectsAtHand; }
    void ForgetObjects() { m_ObjectsAtHand = false; }

    uint64_t Size() const { return m_Pairs.Size(); }
    const TempRemapPair* begin() const { return m_Pairs.begin(); }
    const TempRemapPair* end() const { return m_Pairs.end(); }

private:
    // Sources spread over at most this many IDs per pair are ordered through one slot per ID, not a sort.
    static constexpr uint64_t kSlotsPerPair = 8;

    // False, the table untouched, when the sources are spread too far apart (or memory ran out).
    bool SortBySourceInSlots();
    // Index of the first pair whose source is not below the ID.
    uint64_t LowerBound(InstanceID source) const;

    LabeledArray<TempRemapPair> m_Pairs;
    bool m_ObjectsAtHand = true;
};

// Turns every reference to a copied source into a reference to its clone; other references stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// A game object or any of its components: the whole hierarchy below that game object; else the object alone.
// The clone is named after the source with "(Clone)" appended and is awake on return.
Object* CloneObject(Object& source);
// The same, with the root clone's transform placed at the world position and rotation.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Network instantiation sets the clone up between this and AwakeClonedObjects.
Object* InstantiateObjectUnawakened(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                    TempRemapTable& table);
// Every clone gets hide flags 0 and its after-load step, in post-load-queue order.
void AwakeClonedObjects(const TempRemapTable& table);
// Makes every clone shell, then copies the data of each source into its clone; the clones are not awake.
Object* CloneObjectData(Object& source, TempRemapTable& table);

// Null unless the object's class derives from Component (GameObject).
Component* CastObjectToComponent(Object* object);
GameObject* CastObjectToGameObject(Object* object);

// A script component's clone shell takes the source's script before its fields are read; plugged in by the
// scripting layer.
using CloneScriptCopyFunction = void (*)(Object* clone, Object* source);
void SetCloneScriptCopyFunction(CloneScriptCopyFunction copyScript);
