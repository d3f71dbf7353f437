// CloneObject: copies of objects made through their own serialization, with references inside the copy remapped.
#include "object/CloneObject.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/InstanceIDMapHints.h"
#include "object/ObjectArena.h"
#include "object/PostLoadQueue.h"
#include "object/Transform.h"
#include "core/RequiredHook.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

namespace
{
CloneScriptCopyFunction gCloneScriptCopyFunction = nullptr;

// Writers and readers of a clone skip the identity links (component lists, owners, father and children), which
// the shells already have.
constexpr uint32_t kCloneTransferOptions = kTransferCloning;
constexpr int32_t kCloneTargetCode = -2;
constexpr uint64_t kCloneTableInitialRoom = 64;

// The object table's lock, held while a hierarchy's copies are made so that registering each does not take it
// again; let go around script copying, which runs the script runtime's code.
class CloneObjectTableLock
{
public:
    CloneObjectTableLock() { LockObjectTable(); }
    ~CloneObjectTableLock() { UnlockObjectTable(); }
    CloneObjectTableLock(const CloneObjectTableLock&) = delete;
    CloneObjectTableLock& operator=(const CloneObjectTableLock&) = delete;

    void LetGo() { UnlockObjectTable(); }
    void TakeAgain() { LockObjectTable(); }
};

// A large copy's objects are carved from an arena, a few big blocks instead of one allocation each. A small copy
// allocates each object alone: an arena block would outlive it, held by any one surviving object.
class CloneObjectMemory
{
public:
    // Game objects copied alone before the arena takes over: the copies made after them fill a block or more.
    static constexpr int64_t kGameObjectsBeforeArena = 512;

    void CountGameObject()
    {
        if (++m_GameObjects == kGameObjectsBeforeArena)
        {
            m_Arena.emplace(kMemBaseObject);
            m_Scope.emplace(*m_Arena);
        }
    }
    // Script code that runs meanwhile allocates as it would anywhere else.
    void Suspend() { m_Scope.reset(); }
    void Resume()
    {
        if (m_Arena.has_value())
            m_Scope.emplace(*m_Arena);
    }

private:
    int64_t m_GameObjects = 0;
    std::optional<ObjectArena> m_Arena;
    std::optional<ObjectArenaScope> m_Scope;  // ends before the arena
};

// A new, registered object of the source's class; its fields are filled later. With a held lock the object is
// registered under it.
Object* CloneProduceShell(Object& source, CloneObjectTableLock* heldLock, CloneObjectMemory* memory)
{
    Object* shell = Object::CreateFromClassID(source.GetClassID(), 0, kMemBaseObject,
                                              heldLock != nullptr ? kCreateObjectDefaultNoLock : kCreateObjectDefault);
    if (shell != nullptr && IsDerivedFrom(shell->GetCachedClassID(), ClassIDs::MonoBehaviour))
    {
        if (gCloneScriptCopyFunction != nullptr)
        {
            if (heldLock != nullptr)
                heldLock->LetGo();
            if (memory != nullptr)
                memory->Suspend();
            gCloneScriptCopyFunction(shell, &source);
            if (memory != nullptr)
                memory->Resume();
            if (heldLock != nullptr)
                heldLock->TakeAgain();
        }
        else
        {
            ReportUnsetRequiredHook("clone script copying");
        }
    }
    return shell;
}

// What producing one game object's shell needs at hand, kept from one game object to the next.
struct CloneShellScratch
{
    std::vector<ComponentEntry> entries;
    std::vector<Component*> components;
    std::vector<int32_t> componentClassIDs;
};

// The shell of a game object and shells of its components, attached to it; null when the game object could not be
// made. The source's components are resolved first (resolving may load), then the shells are made and registered
// under one hold of the object table's lock.
GameObject* CloneProduceGameObjectShell(GameObject& source, TempRemapTable& table, CloneShellScratch& scratch,
                                        CloneObjectMemory& memory)
{
    memory.CountGameObject();
    scratch.components.clear();
    scratch.componentClassIDs.clear();
    for (int32_t i = 0; i < source.GetComponentCount(); ++i)
    {
        scratch.components.push_back(source.GetComponentAtIndex(i));
        scratch.componentClassIDs.push_back(source.GetComponentClassIDAtIndex(i));
    }

    CloneObjectTableLock heldLock;
    // The next game object's IDs, guessing it has as many components: its buckets load while this one is made.
    const int32_t objectCount = 1 + static_cast<int32_t>(scratch.components.size());
    PrefetchNextInstanceIDEntries(objectCount, objectCount);
    auto* clone = static_cast<GameObject*>(
        Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefaultNoLock));
    if (clone == nullptr)
        return nullptr;
    table.Append(source, *clone);

    scratch.entries.clear();
    for (size_t i = 0; i < scratch.components.size(); ++i)
    {
        Component* component = scratch.components[i];
        Object* shell = component != nullptr ? CloneProduceShell(*component, &heldLock, &memory) : nullptr;
        if (shell == nullptr)
            continue;
        auto* componentShell = static_cast<Component*>(shell);
        ComponentEntry entry;
        entry.classID = scratch.componentClassIDs[i];
        entry.component = ImmediateObjectRef<Component>::FromObject(componentShell);
        scratch.entries.push_back(entry);
        componentShell->SetGameObjectInternal(clone);
        table.Append(*component, *shell);
    }
    clone->SetComponentListFromStorage(scratch.entries.data(), static_cast<int32_t>(scratch.entries.size()));
    return clone;
}

// Shells of the game object, its components and, through the transform, all its descendants, depth first with
// each game object before its children, their identity links already in place. The root copy has no father. An
// explicit stack replaces recursion, so a deep hierarchy does not bound the thread's stack.
void CloneProduceHierarchyShells(GameObject& root, TempRemapTable& table)
{
    struct Frame
    {
        Transform* sourceTransform;
        Transform* cloneTransform;
        int32_t nextChild;
        uint64_t firstChildClone;   // where this copy's children start in childClones
    };
    LabeledArray<Frame> path(kMemTempAlloc);
    // The copied children of every copy on the path, each copy's after its father's.
    LabeledArray<Transform*> childClones(kMemTempAlloc);
    CloneShellScratch scratch;
    CloneObjectMemory memory;

    // The copy's transform, null when there is none to link.
    const auto produce = [&](GameObject& source, Transform* sourceTransform) -> Transform* {
        GameObject* clone = CloneProduceGameObjectShell(source, table, scratch, memory);
        return clone != nullptr && sourceTransform != nullptr ? clone->FindTransform() : nullptr;
    };
    Transform* rootTransform = root.FindTransform();
    if (Transform* rootClone = produce(root, rootTransform))
        path.PushBack({rootTransform, rootClone, 0, 0});
    while (!path.Empty())
    {
        Frame& top = path.Back();
        if (top.nextChild < top.sourceTransform->GetChildCount())
        {
            Transform* child = top.sourceTransform->GetChildAt(top.nextChild++);
            GameObject* childGameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childGameObject == nullptr)
                continue;
            if (Transform* childClone = produce(*childGameObject, child))
            {
                childClones.PushBack(childClone);
                // May grow the path: top is not used after this.
                path.PushBack({child, childClone, 0, childClones.Size()});
            }
            continue;
        }
        const Frame finished = top;
        path.ResizeDown(path.Size() - 1);
        // Nothing has run that could destroy a copy: the links are stored resolved.
        Transform* fatherClone = path.Empty() ? nullptr : path.Back().cloneTransform;
        finished.cloneTransform->SetLinksToObjects(childClones.Data() + finished.firstChildClone,
                                                   static_cast<int32_t>(childClones.Size() - finished.firstChildClone),
                                                   fatherClone);
        childClones.ResizeDown(finished.firstChildClone);
    }
}

void CloneCollectAndProduceClones(Object& source, TempRemapTable& table)
{
    table.Reserve(kCloneTableInitialRoom);
    GameObject* root = CastObjectToGameObject(&source);
    if (root == nullptr)
        if (Component* component = CastObjectToComponent(&source))
            root = component->GetGameObjectPtr();
    if (root != nullptr)
    {
        // The root clone has no father, whatever the source's father was.
        CloneProduceHierarchyShells(*root, table);
    }
    else if (Object* shell = CloneProduceShell(source, nullptr, nullptr))
    {
        table.Append(source, *shell);
    }
    table.SortBySource();
}

// A copied transform and its father, as the copies wake.
struct CloneCopiedTransform
{
    InstanceID transform;
    InstanceID father;
};

// Copies whose IDs spread over at most this many IDs each are marked one bit per ID, not searched in a sorted list.
constexpr uint64_t kCloneMarkBitsPerTransform = 64;

// The copied transforms whose father is no copy, in the order given; lowest and highest bound the copies' IDs.
// The copies were made one after another, so their IDs lie close together: one bit per ID between the two marks
// the copies, and a wider spread (or no memory for the bits) is searched in a sorted list instead.
void CloneCollectTopTransforms(const LabeledArray<CloneCopiedTransform>& copied, InstanceID lowest,
                               InstanceID highest, LabeledArray<InstanceID>& tops)
{
    const uint64_t count = copied.Size();
    if (count == 0)
        return;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(highest) - static_cast<int64_t>(lowest)) + 1;
    const uint64_t words = (span + 63) / 64;
    LabeledArray<uint64_t> marks(kMemTempAlloc);
    if (span <= kCloneMarkBitsPerTransform * count)
        marks.Reserve(words);
    if (marks.Capacity() >= words)
    {
        uint64_t* bits = marks.Data();
        std::fill_n(bits, words, uint64_t{0});
        for (const CloneCopiedTransform& transform : copied)
        {
            const uint64_t bit = static_cast<uint64_t>(static_cast<int64_t>(transform.transform) - lowest);
            bits[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        for (const CloneCopiedTransform& transform : copied)
        {
            const InstanceID father = transform.father;
            const uint64_t bit = static_cast<uint64_t>(static_cast<int64_t>(father) - lowest);
            const bool fatherCopied =
                father != 0 && father >= lowest && father <= highest && (bits[bit / 64] >> (bit % 64) & 1) != 0;
            if (!fatherCopied)
                tops.PushBack(transform.transform);
        }
        return;
    }
    LabeledArray<InstanceID> sorted(kMemTempAlloc);
    sorted.Reserve(count);
    for (const CloneCopiedTransform& transform : copied)
        sorted.PushBack(transform.transform);
    std::sort(sorted.begin(), sorted.end());
    for (const CloneCopiedTransform& transform : copied)
        if (transform.father == 0 || !std::binary_search(sorted.begin(), sorted.end(), transform.father))
            tops.PushBack(transform.transform);
}

// How many pairs ahead of the one being copied the objects are loaded, and how much of each object.
constexpr ptrdiff_t kClonePrefetchPairsAhead = 2;
constexpr size_t kClonePrefetchBytes = 256;

void ClonePrefetchObjects(const TempRemapPair& pair)
{
    const auto* source = reinterpret_cast<const char*>(pair.sourceObject);
    const auto* clone = reinterpret_cast<const char*>(pair.cloneObject);
    for (size_t offset = 0; offset < kClonePrefetchBytes; offset += 64)
    {
        if (source != nullptr)
            __builtin_prefetch(source + offset, 0);
        if (clone != nullptr)
            __builtin_prefetch(clone + offset, 1);
    }
}

void CloneAppendSuffix(Object& clone)
{
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}
} // namespace

void TempRemapTable::Append(InstanceID source, InstanceID clone)
{
    m_Pairs.PushBack(TempRemapPair{source, clone});
}

void TempRemapTable::Append(Object& source, Object& clone)
{
    m_Pairs.PushBack(TempRemapPair{source.GetInstanceID(), clone.GetInstanceID(), &source, &clone});
}

InstanceID TempRemapTable::FindClone(InstanceID source) const
{
    const uint64_t position = LowerBound(source);
    return position < m_Pairs.Size() && m_Pairs[position].source == source ? m_Pairs[position].clone : 0;
}

void TempRemapTable::SortBySource()
{
    // A table appended in strictly ascending or descending source order (a hierarchy copied in the order it was
    // made) has no source twice and needs at most reversing.
    const uint64_t count = m_Pairs.Size();
    bool ascending = true;
    bool descending = true;
    for (uint64_t i = 1; i < count && (ascending || descending); ++i)
    {
        ascending = ascending && m_Pairs[i - 1].source < m_Pairs[i].source;
        descending = descending && m_Pairs[i - 1].source > m_Pairs[i].source;
    }
    if (ascending)
        return;
    if (descending)
    {
        std::reverse(m_Pairs.begin(), m_Pairs.end());
        return;
    }
    if (SortBySourceInSlots())
        return;
    // Otherwise sorted as one word per pair, the source ID (turned to an unsigned that keeps its order) above the
    // place of the pair in the table: of the pairs of one source the first appended comes first and is the one
    // kept, and the sort moves words, not pairs.
    LabeledArray<uint64_t> keys(kMemTempAlloc);
    keys.Reserve(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint32_t orderedSource = static_cast<uint32_t>(m_Pairs[i].source) ^ 0x80000000u;
        keys.PushBack((static_cast<uint64_t>(orderedSource) << 32) | i);
    }
    std::sort(keys.begin(), keys.end());
    LabeledArray<TempRemapPair> appended(kMemTempAlloc);
    appended.InsertRange(0, m_Pairs.begin(), m_Pairs.end());
    uint64_t kept = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        const TempRemapPair& pair = appended[keys[i] & 0xFFFFFFFFu];
        if (kept == 0 || m_Pairs[kept - 1].source != pair.source)
            m_Pairs[kept++] = pair;
    }
    m_Pairs.ResizeDown(kept);
}

bool TempRemapTable::SortBySourceInSlots()
{
    // The IDs of a hierarchy's objects lie close together: with one slot per ID between the smallest and the
    // largest source, each pair drops into its slot and a walk over the slots reads them out in order.
    const uint64_t count = m_Pairs.Size();
    InstanceID lowest = m_Pairs[0].source;
    InstanceID highest = lowest;
    for (const TempRemapPair& pair : m_Pairs)
    {
        lowest = std::min(lowest, pair.source);
        highest = std::max(highest, pair.source);
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(highest) - static_cast<int64_t>(lowest)) + 1;
    if (span > kSlotsPerPair * count)
        return false;
    // Each slot: 1 + the place of the first pair appended with that source; 0 while none.
    LabeledArray<uint32_t> slots(kMemTempAlloc);
    slots.Reserve(span);
    if (slots.Capacity() < span)
        return false;
    std::fill_n(slots.Data(), span, 0u);
    for (uint64_t i = 0; i < count; ++i)
    {
        uint32_t& slot = slots.Data()[static_cast<int64_t>(m_Pairs[i].source) - lowest];
        if (slot == 0)
            slot = static_cast<uint32_t>(i + 1);
    }
    LabeledArray<TempRemapPair> appended(kMemTempAlloc);
    appended.InsertRange(0, m_Pairs.begin(), m_Pairs.end());
    if (appended.Size() != count)
        return false;
    uint64_t kept = 0;
    for (uint64_t i = 0; i < span; ++i)
        if (const uint32_t slot = slots.Data()[i]; slot != 0)
            m_Pairs[kept++] = appended[slot - 1];
    m_Pairs.ResizeDown(kept);
    return true;
}

uint64_t TempRemapTable::LowerBound(InstanceID source) const
{
    const TempRemapPair* found = std::lower_bound(
        m_Pairs.begin(), m_Pairs.end(), source, [](const TempRemapPair& pair, InstanceID id) { return pair.source < id; });
    return static_cast<uint64_t>(found - m_Pairs.begin());
}

InstanceID RemapFunctorTempRemapTable::GenerateInstanceID(InstanceID instanceID, uint32_t)
{
    const InstanceID clone = m_Table.FindClone(instanceID);
    return clone != 0 ? clone : instanceID;
}

Object* CloneObjectData(Object& source, TempRemapTable& table)
{
    CloneCollectAndProduceClones(source, table);

    BlockMemoryCacheWriter cacheWriter(kMemTempAlloc);
    RemapFunctorTempRemapTable remapFunctor(table);
    ReferenceRemapVisitor remapper(kCloneTransferOptions, true);
    remapper.SetGenerateIDFunctor(&remapFunctor);
    // One writer and one reader serve every pair: each pair's streams start afresh at Init.
    ByteStreamWriter writer(kCloneTransferOptions, kCloneTargetCode);
    ByteStreamReader reader(kCloneTransferOptions);

    // Ascending source IDs; every pair reuses the same blocks. Until a script component's data is copied no script
    // has run, so the objects the pairs were made with are still there and need no lookup; after that, a
    // serialization callback may have destroyed any of them, and each is looked up by its ID.
    const TempRemapPair* const pairsEnd = table.end();
    for (const TempRemapPair* pairAt = table.begin(); pairAt != pairsEnd; ++pairAt)
    {
        const TempRemapPair& pair = *pairAt;
        // The objects of a copied hierarchy lie far apart in memory: the next pairs' objects start loading while
        // this pair is copied. Only while the table's object pointers are good.
        if (table.ObjectsAtHand() && pairsEnd - pairAt > kClonePrefetchPairsAhead)
            ClonePrefetchObjects(pairAt[kClonePrefetchPairsAhead]);
        const bool objectsAtHand =
            table.ObjectsAtHand() && pair.sourceObject != nullptr && pair.cloneObject != nullptr;
        Object* sourceObject = objectsAtHand ? pair.sourceObject : ResolveObjectRef(pair.source);
        Object* clone = objectsAtHand ? pair.cloneObject : ResolveObjectRef(pair.clone);
        if (sourceObject == nullptr || clone == nullptr)
            continue;
        if (IsDerivedFrom(clone->GetCachedClassID(), ClassIDs::MonoBehaviour))
            table.ForgetObjects();

        // Without kTransferFileReferences, references are written as the instance IDs themselves.
        writer.GetStream().Init(&cacheWriter);
        sourceObject->SerializeWrite(writer);
        writer.GetStream().Complete();

        const size_t length = cacheWriter.GetFileLength();
        uint8_t* const* blocks = cacheWriter.GetBlockCount() != 0 ? cacheWriter.GetBlocks() : nullptr;
        MemoryCacherReadBlocks readBlocks(blocks, length, BlockMemoryCacheWriter::kBlockSize);
        // Most objects fit one block: the reader is lent it and reads without locking blocks.
        BlockStreamSource readSource;
        readSource.cacher = &readBlocks;
        readSource.blockSize = BlockMemoryCacheWriter::kBlockSize;
        readSource.fileLength = length;
        if (blocks != nullptr && length < BlockMemoryCacheWriter::kBlockSize)
            readSource.wholeSource = blocks[0];
        reader.GetStream().Init(readSource, 0, length);
        clone->SerializeRead(reader);
        reader.GetStream().End();

        clone->SerializeRemap(remapper);
    }
    return ResolveObjectRef(table.FindClone(source.GetInstanceID()));
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    Object* clone = CloneObjectData(source, table);
    if (clone != nullptr)
        CloneAppendSuffix(*clone);
    AwakeClonedObjects(table);
    return clone;
}

Object* InstantiateObjectUnawakened(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                    TempRemapTable& table)
{
    Object* clone = CloneObjectData(source, table);
    if (clone == nullptr)
        return nullptr;

    Transform* transform = nullptr;
    if (Component* component = CastObjectToComponent(clone))
    {
        if (GameObject* gameObject = component->GetGameObjectPtr())
            transform = gameObject->FindTransform();
    }
    else if (GameObject* gameObject = CastObjectToGameObject(clone))
    {
        transform = gameObject->FindTransform();
    }

    CloneAppendSuffix(*clone);
    // The caller may run anything before the copies wake.
    table.ForgetObjects();

    if (transform != nullptr)
    {
        // A rect transform computes its pose from its anchors first.
        if (transform->GetClassID() == ClassIDs::RectTransform)
            transform->OnAfterLoad(0);
        // The root clone has no father: these are its local values too.
        transform->SetWorldPosition(position);
        transform->SetWorldRotation(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObjectUnawakened(source, position, rotation, table);
    if (clone == nullptr)
        return nullptr;
    // An awake step may destroy the clone (a singleton that already exists): it is looked up again.
    const InstanceID cloneID = clone->GetInstanceID();
    AwakeClonedObjects(table);
    return FindLoadedObject(cloneID);
}

void AwakeClonedObjects(const TempRemapTable& table)
{
    // The copied transforms are announced once every copy is awake, with one walk from each top copy (one whose
    // father is no copy), so that every handler a copy brings hears of it and a deep copy is not walked once per
    // level.
    LabeledArray<CloneCopiedTransform> copiedTransforms(kMemTempAlloc);
    const bool objectsAtHand = table.ObjectsAtHand();

    PostLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.Size());
    InstanceID lowestClone = 0;
    InstanceID highestClone = 0;
    for (const TempRemapPair& pair : table)
    {
        Object* clone = objectsAtHand && pair.cloneObject != nullptr ? pair.cloneObject : ResolveObjectRef(pair.clone);
        if (clone == nullptr)
            continue;
        const int32_t classID = clone->GetCachedClassID();
        // A game object's copy clears its own flags only: each of its components is a copy of this table too and
        // is cleared on its own turn, not once more through its game object.
        if (IsDerivedFrom(classID, ClassIDs::GameObject))
            clone->Object::SetHideFlags(0);
        else
            clone->SetHideFlags(0);
        if (IsDerivedFrom(classID, ClassIDs::Transform))
        {
            auto* transform = static_cast<Transform*>(clone);
            transform->DeferAfterLoadAnnouncement();
            if (copiedTransforms.Empty())
                lowestClone = highestClone = pair.clone;
            lowestClone = std::min(lowestClone, pair.clone);
            highestClone = std::max(highestClone, pair.clone);
            copiedTransforms.PushBack({pair.clone, transform->GetFatherInstanceID()});
        }
        queue.Add(clone, pair.clone, classID);
    }
    LabeledArray<InstanceID> topTransformIDs(kMemTempAlloc);
    CloneCollectTopTransforms(copiedTransforms, lowestClone, highestClone, topTransformIDs);

    // Every copy was registered under a new ID of its own when it was made, or has just been found by its ID.
    queue.CompleteAllScriptsByExecutionOrder(4, true);
    // An awake step may have destroyed a copy: each is looked up again.
    for (InstanceID transformID : topTransformIDs)
        if (Object* found = FindLoadedObject(transformID))
            static_cast<Transform*>(found)->AnnounceAfterLoad();
}

Component* CastObjectToComponent(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), ClassIDs::Component))
        return nullptr;
    return static_cast<Component*>(object);
}

GameObject* CastObjectToGameObject(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), ClassIDs::GameObject))
        return nullptr;
    return static_cast<GameObject*>(object);
}

void SetCloneScriptCopyFunction(CloneScriptCopyFunction copyScript)
{
    gCloneScriptCopyFunction = copyScript;
}
