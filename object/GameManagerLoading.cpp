// GameManagerLoading: filling the manager slots from the main data file, from code, and after a level load.
#include "object/GameManagerLoading.h"

#include <algorithm>
#include <map>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "object/PostLoadQueue.h"
#include "core/RequiredHook.h"

namespace
{
// Fills the slots of the manager context in three situations: an early preload of a few settings
// managers, the full start-up load of the global slots, and the rebinding after a level load. Both
// start-up paths index the file's global managers through the shared file source, so that source
// has to be set before either runs. The full load creates what the file lacks and then rebuilds
// all slots from the live objects, while rebinding works from live objects alone. Level managers
// are destroyed through a list of IDs gathered from the slots.
GameManagerFileSource gGameManagerFileSource;

// The settings managers the start-up without graphics needs, in loading order.
constexpr int32_t kPreloadedManagerSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                              kGraphicsSettingsSlot, kQualitySettingsSlot};

// The file's global managers as (class ID, instance ID), sorted by class ID.
class GlobalManagerIndex
{
public:
    explicit GlobalManagerIndex(const char* path)
    {
        // Without the hook the list stays empty and each lookup gives null: the preload then fails
        // at its first slot, and the full load creates its managers from code.
        std::vector<ManagerFileObject> objects;
        if (gGameManagerFileSource.listFileObjects != nullptr)
            gGameManagerFileSource.listFileObjects(path, objects);
        else
            ReportUnsetRequiredHook("game manager file source: listFileObjects");
        for (const ManagerFileObject& object : objects)
            // A class ID read from the file is checked before it indexes the derivation matrix.
            if (object.classID >= 0 && object.classID < kClassIDBound &&
                IsDerivedFrom(object.classID, ClassIDs::GlobalGameManager))
                m_Entries.push_back(object);
        // Resolve's binary search depends on this order. Entries with equal class IDs end up in no
        // particular order among themselves.
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const ManagerFileObject& a, const ManagerFileObject& b) { return a.classID < b.classID; });
    }

    // Reads the object from the file when it is not loaded yet; null when the file has no such manager.
    Object* Resolve(int32_t classID) const
    {
        // The search stops at the first entry not below the wanted ID, so equality still has to be
        // tested: with entries 5 and 9, looking for 7 lands on 9 and gives null. A slot class of
        // -1 also gives null, since stored IDs are never negative.
        auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), classID,
                                      [](const ManagerFileObject& entry, int32_t id) { return entry.classID < id; });
        if (found == m_Entries.end() || found->classID != classID)
            return nullptr;
        return ResolveObjectRef(found->instanceID);
    }

private:
    std::vector<ManagerFileObject> m_Entries;
};

bool IsManagerOfSlotClass(const Object* manager, int32_t slotClassID)
{
    // A manager of a derived class also fits the slot. The sign test keeps the -1 of a slot
    // without a class away from the derivation lookup.
    return manager != nullptr && slotClassID >= 0 && IsDerivedFrom(manager->GetCachedClassID(), slotClassID);
}

// Empties all 22 slots and refills each with the one live manager of its class; lists the global slots'
// problems in slot order, each entry beginning with a blank.
std::string VerifyManagerSlots()
{
    std::vector<Object*> managers;
    FindObjectsOfClass(ClassIDs::GameManager, &managers, false);

    ManagerContext& context = GetManagerContext();
    std::string problems;
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        // Emptied before any test, so a slot with no class, no match or several matches ends up
        // null.
        context.SetManager(slot, nullptr);
        const int32_t classID = context.GetManagerClassID(slot);
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int32_t count = 0;
        for (Object* manager : managers)
            if (IsManagerOfSlotClass(manager, classID))
            {
                found = manager;
                ++count;
            }
        // The last match is kept in found, but it is used only when it is the sole one. Level
        // slots, from 17 up, may stay empty without a report, as a level fills them later.
        if (count == 1)
            context.SetManager(slot, found);
        else if (slot < kGlobalManagerCount)
            problems += (count == 0 ? " Missing " : " Too many instances of ") + ClassRegistry::GetClassName(classID);
    }
    return problems;
}
} // namespace

void SetGameManagerFileSource(const GameManagerFileSource& source)
{
    gGameManagerFileSource = source;
}

Object* CreateGameManagerFromCode(int32_t classID)
{
    Object* manager = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    // Defaults are set first, so the after-load step already works on them.
    manager->Reset();
    manager->OnAfterLoad(0);
    manager->SetName(ClassRegistry::GetClassName(classID).c_str());
    return manager;
}

std::string PreloadGlobalManagers(const char* path)
{
    const GlobalManagerIndex index(path);
    ManagerContext& context = GetManagerContext();
    for (int32_t position = 0; position < static_cast<int32_t>(std::size(kPreloadedManagerSlots)); ++position)
    {
        const int32_t slot = kPreloadedManagerSlots[position];
        const int32_t classID = context.GetManagerClassID(slot);
        Object* manager = index.Resolve(classID);
        // Stored before the check: on failure this slot keeps what was resolved, and the earlier
        // slots stay filled. If the third entry fails, the text names slot 10 and i=2.
        context.SetManager(slot, manager);
        if (!IsManagerOfSlotClass(manager, classID))
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, position);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* path)
{
    const GlobalManagerIndex index(path);
    ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int32_t classID = context.GetManagerClassID(slot);
        if (classID == -1)
        {
            context.SetManager(slot, nullptr);
            continue;
        }
        Object* manager = index.Resolve(classID);
        if (manager == nullptr)
        {
            // Can still be null when the class has no factory; the verification below then lists
            // the class as missing.
            manager = CreateGameManagerFromCode(classID);
            ConsolePrintf("Loading manager failed, creating from code %d\n", classID);
        }
        context.SetManager(slot, manager);
    }

    const std::string problems = VerifyManagerSlots();
    if (!problems.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    // Reached only when verification found no problem, so a failed load leaves the ID floor
    // untouched.
    if (gGameManagerFileSource.raiseInstanceIDFloor != nullptr)
        gGameManagerFileSource.raiseInstanceIDFloor();
    else
        RaiseRunTimeInstanceIDFloor();
    return std::string();
}

void RebindManagersAfterLoad(PostLoadQueue& queue)
{
    // The managers read with the level finish loading before anything else.
    queue.CompleteQueueSortedByID(0, 3);
    queue.ClearQueue(0);

    std::vector<Object*> managers;
    FindObjectsOfClass(ClassIDs::GameManager, &managers, false);
    // Grouped by exact class, unlike the start-up verification: a manager of a derived class does
    // not fill its base class's slot here.
    std::map<int32_t, std::vector<Object*>> managersByClass;
    for (Object* manager : managers)
        managersByClass[manager->GetCachedClassID()].push_back(manager);
    // Ordering by address makes the choice among duplicates independent of the order in which the
    // search returned them.
    for (auto& [classID, group] : managersByClass)
        std::sort(group.begin(), group.end(), std::less<Object*>());

    ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        context.SetManager(slot, nullptr);
        const int32_t classID = context.GetManagerClassID(slot);
        if (classID == -1)
            continue;
        auto group = managersByClass.find(classID);
        if (group == managersByClass.end())
        {
            context.SetManager(slot, CreateGameManagerFromCode(classID));
            continue;
        }
        // Duplicates are reported but do not stop the rebinding; the one at the lowest address
        // takes the slot.
        if (group->second.size() > 1)
        {
            const std::string message = "Multiple managers are loaded of type: " + ClassRegistry::GetClassName(classID);
            ErrorString(message.c_str());
        }
        context.SetManager(slot, group->second.front());
    }
}

void CollectLevelManagerIDs(LabeledArray<InstanceID>& outInstanceIDs)
{
    const ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        const Object* manager = context.GetManager(slot);
        // Chosen by the manager's class, not by slot number, so global managers are passed over.
        if (manager != nullptr && IsDerivedFrom(manager->GetCachedClassID(), ClassIDs::LevelGameManager))
            outInstanceIDs.PushBack(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    // The IDs are gathered before anything is destroyed, because each destructor empties slots
    // that the collecting walk reads.
    LabeledArray<InstanceID> instanceIDs(kMemDynamicArray);
    CollectLevelManagerIDs(instanceIDs);
    for (InstanceID instanceID : instanceIDs)
        // A manager is neither a component nor a game object, so the checked destruction is the plain one.
        DeleteObjectNow(FindLoadedObject(instanceID));
}
