// ClassRegistry: every engine object class by ID and name, its factory, and the derivation matrix.
#include "object/ClassRegistry.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/Behaviour.h"
#include "object/DelayedCallManager.h"
#include "object/GameManager.h"
#include "object/GameObject.h"
#include "object/ModuleRegistration.h"
#include "object/NamedObject.h"
#include "object/Object.h"
#include "object/TagManager.h"
#include "object/Transform.h"

namespace
{
// Orders names by their characters, not by pointer value, so a lookup with a caller's own buffer
// finds the key stored from an entry. Neither argument may be null.
struct ClassNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Map nodes never move, so base-entry pointers and name keys stay valid.
struct ClassRegistryMaps
{
    std::map<int32_t, ClassRegistryEntry> classes;
    std::map<const char*, int32_t, ClassNameLess> namesToIDs;   // keys are the entries' own name characters
    // The entries of the IDs below kClassIDBound, found without a search: every object read asks for its class.
    const ClassRegistryEntry* belowBound[kClassIDBound] = {};
};

// Made on demand by AddClass or by CreateClassRegistry. Its lifetime is separate from the callback
// table's: classes can still be looked up after CleanupClasses, until DestroyClassRegistry.
ClassRegistryMaps* gClassRegistryMaps = nullptr;
// Indexed by class ID, with all-null slots for IDs that have no callbacks. Null before the first
// AddClassCallbacks and again after CleanupClasses.
std::vector<ClassCallbacks>* gClassCallbackTable = nullptr;

// Hand-overs wait here until RegisterAllClassCallbacks reads them. CleanupClasses does not clear
// them.
ClassCallbacks gCoreClassCallbackSources[kClassIDBound];

// The engine-core classes in the order their callbacks enter the class-callback table.
constexpr int32_t kCoreClassRegistrationOrder[] = {
    1, 2, 3, 4, 5, 6, 8, 9, 12, 13, 15, 17, 18, 20, 21, 43, 23, 33, 25, 26, 27, 28, 29, 41, 45, 47, 48, 49,
    72, 76, 78, 84, 87, 88, 89, 92, 94, 96, 98, 102, 108, 109, 197, 147, 117, 119, 120, 121, 122, 123, 124, 125,
    127, 150, 157, 104, 130, 132, 131, 128, 133, 137, 141, 142, 192, 198, 199, 30, 129, 184, 185, 186, 205, 220,
    182, 115, 116, 114, 148, 149, 155, 212, 213, 171,
};
// Catches an entry dropped or added by accident, but not a repeated ID, which would show up as an
// error in AddClassCallbacks.
static_assert(std::size(kCoreClassRegistrationOrder) == 84);

// The object system's own classes need no hand-over; another layer's hand-over still wins.
struct ObjectSystemClassCallbacks
{
    int32_t classID;
    ClassCallbacks callbacks;
};
// Each inner list follows the member order of ClassCallbacks: register, initialize, initialize
// with graphics, cleanup. GameObject's lists are thus created in the initialize pass, not while
// classes register.
const ObjectSystemClassCallbacks kObjectSystemClassCallbacks[] = {
    {ClassIDs::GameObject, {&GameObject::RegisterClass, &CreateActiveGameObjectLists, nullptr, &GameObject::StaticCleanup}},
    {ClassIDs::Component, {&Component::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::LevelGameManager, {&LevelGameManager::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::Transform, {&Transform::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::GlobalGameManager, {&GlobalGameManager::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::Behaviour, {&Behaviour::RegisterClass, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass}},
    {ClassIDs::GameManager, {&GameManager::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::EditorExtension, {&EditorExtension::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::TagManager, {&TagManager::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::DelayedCallManager, {&DelayedCallManager::RegisterClass, nullptr, nullptr, nullptr}},
    {ClassIDs::NamedObject, {&NamedObject::RegisterClass, nullptr, nullptr, nullptr}},
};

ClassCallbacks ClassRegistryObjectSystemCallbacks(int32_t classID)
{
    for (const ObjectSystemClassCallbacks& entry : kObjectSystemClassCallbacks)
        if (entry.classID == classID)
            return entry.callbacks;
    // All four callbacks are null, which RegisterAllClassCallbacks takes as a reason to skip the
    // class.
    return {};
}

// Object has no callback entry of its own: whoever needs it as a base registers it.
void ClassRegistryRegisterObjectClass()
{
    ClassRegistry::AddClass(ClassIDs::Object, -1, "Object", 0, nullptr, true);
}

// Makes sure a base has its entry before a derived class links to it. If the base's callback goes
// through AddClassFromTable, that call comes back here for the next base up, so a chain is
// registered from the root down.
void ClassRegistryRegisterBase(int32_t baseClassID)
{
    if (baseClassID < 0 || ClassRegistry::FindClass(baseClassID) != nullptr)
        return;
    if (baseClassID == ClassIDs::Object)
    {
        ClassRegistryRegisterObjectClass();
        return;
    }
    if (gClassCallbackTable != nullptr && baseClassID < static_cast<int32_t>(gClassCallbackTable->size()))
    {
        // The pointer is copied out before the call, because the callback may grow the table and
        // move its slots. A base without a callback stays missing, and the derived class then gets
        // a null base.
        ClassCallback registerBase = (*gClassCallbackTable)[baseClassID].registerClass;
        if (registerBase != nullptr)
            registerBase();
    }
}

// One loop serves all four phases, with the phase chosen by the member pointer. Callbacks run in
// ascending class ID, whatever order they were entered in. A base registered early by a derived
// class has its callback run again on its own turn, where AddClass ignores the repeat.
template <ClassCallback ClassCallbacks::*Member>
void ClassRegistryRunCallbacks()
{
    if (gClassCallbackTable == nullptr)
        return;
    // Callbacks may add entries, so the length is read again after each call.
    for (size_t i = 0; i < gClassCallbackTable->size(); ++i)
    {
        ClassCallback callback = (*gClassCallbackTable)[i].*Member;
        if (callback != nullptr)
            callback();
    }
}

void ClassRegistryBuildMatrix()
{
    gClassDerivationMatrixDimension = kClassIDBound;
    std::fill(std::begin(gClassDerivationMatrix), std::end(gClassDerivationMatrix), 0u);
    for (const auto& [derivedID, derived] : gClassRegistryMaps->classes)
    {
        if (derivedID < 0 || derivedID >= kClassIDBound)
            continue;
        // The walk starts at the class itself, so each class counts as derived from itself. It
        // ends at the first null base.
        for (const ClassRegistryEntry* ancestor = &derived; ancestor != nullptr; ancestor = ancestor->base)
        {
            // For Transform (4) and its ancestor Component (2) the bit is 2 + 4 x 236 = 946, which
            // is bit 18 of word 29. IsDerivedFrom computes the same position, so the two must
            // change together.
            const uint32_t bit = static_cast<uint32_t>(ancestor->classID + derivedID * kClassIDBound);
            gClassDerivationMatrix[bit >> 5] |= 1u << (bit & 31);
        }
    }
}
} // namespace

// 236 x 236 is 55696 bits, rounded up to 1741 words; the last word is half used.
uint32_t gClassDerivationMatrix[(kClassIDBound * kClassIDBound + 31) / 32];
int32_t gClassDerivationMatrixDimension = 0;

void ClassRegistry::AddClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                             ClassFactory factory, bool isAbstract)
{
    CreateClassRegistry();
    auto [it, inserted] = gClassRegistryMaps->classes.try_emplace(classID);
    if (!inserted)
        return;
    ClassRegistryEntry& entry = it->second;
    // The base is resolved now and not revisited: registering it later does not fill in this
    // pointer, and the matrix would miss those ancestors.
    entry.base = FindClass(baseClassID);
    entry.factory = factory;
    entry.classID = classID;
    // The name is copied, so the caller's string need not outlive the call. It must be in place
    // before its characters become a map key below.
    entry.name = name;
    entry.instanceSize = instanceSize;
    entry.isAbstract = isAbstract;
    if (classID >= 0 && classID < kClassIDBound)
        gClassRegistryMaps->belowBound[classID] = &entry;
    // A name registered earlier under another ID now points at this one.
    auto [nameIt, nameInserted] = gClassRegistryMaps->namesToIDs.try_emplace(entry.name.c_str(), classID);
    // The map keeps the earlier entry's characters as the key and changes only the ID. Both
    // entries live until the registry is destroyed, so the key stays valid.
    if (!nameInserted)
        nameIt->second = classID;
}

void ClassRegistry::AddClassFromTable(int32_t classID, int32_t instanceSize, ClassFactory factory)
{
    const ClassIDInfo* info = FindClassIDInfo(classID);
    if (info == nullptr)
        return;
    ClassRegistryRegisterBase(info->baseClassID);
    AddClass(classID, info->baseClassID, info->name, instanceSize, info->isAbstract ? nullptr : factory,
             info->isAbstract);
}

const ClassRegistryEntry* ClassRegistry::FindClass(int32_t classID)
{
    if (gClassRegistryMaps == nullptr)
        return nullptr;
    // Answers for the whole range, so an unregistered ID gives null here without a map search.
    // Only negative IDs and those of 236 or more go on to the map.
    if (classID >= 0 && classID < kClassIDBound)
        return gClassRegistryMaps->belowBound[classID];
    auto it = gClassRegistryMaps->classes.find(classID);
    return it != gClassRegistryMaps->classes.end() ? &it->second : nullptr;
}

const std::string& ClassRegistry::GetClassName(int32_t classID)
{
    // Allocated once and not deleted, so the returned reference stays valid even during static
    // destruction.
    static const std::string* emptyName = new std::string();
    const ClassRegistryEntry* entry = FindClass(classID);
    return entry != nullptr ? entry->name : *emptyName;
}

int32_t ClassRegistry::FindClassIDByName(const char* name)
{
    if (gClassRegistryMaps == nullptr || name == nullptr)
        return -1;
    auto it = gClassRegistryMaps->namesToIDs.find(name);
    return it != gClassRegistryMaps->namesToIDs.end() ? it->second : -1;
}

int32_t ClassRegistry::FindClassIDByNameString(const std::string& name)
{
    return FindClassIDByName(name.c_str());
}

int32_t ClassRegistry::GetSuperClassID(int32_t classID)
{
    const ClassRegistryEntry* entry = FindClass(classID);
    return (entry != nullptr && entry->base != nullptr) ? entry->base->classID : 0;
}

// Relies on the derivation matrix, so before InitializeClasses has built it nothing is appended.
void ClassRegistry::CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& outClassIDs, bool skipAbstract)
{
    if (gClassRegistryMaps == nullptr)
        return;
    for (const auto& [classID, entry] : gClassRegistryMaps->classes)
    {
        // The bound is tested before IsDerivedFrom, because an ID of 236 or more has no row in the
        // matrix.
        if (classID < kClassIDBound && IsDerivedFrom(classID, baseClassID) && !(skipAbstract && entry.isAbstract))
            outClassIDs.push_back(classID);
    }
}

void ClassRegistry::AddClassCallbacks(int32_t classID, ClassCallback registerClass, ClassCallback initialize,
                                      ClassCallback initializeWithGraphics, ClassCallback cleanup)
{
    if (gClassCallbackTable == nullptr)
        gClassCallbackTable = new std::vector<ClassCallbacks>();
    // Grows to fit the ID and does not shrink: 43 makes 44 slots, and 23 then fits without a
    // resize. The slot reference is taken after this, since a resize may move the slots.
    if (static_cast<int32_t>(gClassCallbackTable->size()) < classID + 1)
        gClassCallbackTable->resize(classID + 1);
    ClassCallbacks& slot = (*gClassCallbackTable)[classID];
    // All four are checked because a class may supply just some of them.
    if (slot.registerClass || slot.initialize || slot.initializeWithGraphics || slot.cleanup)
    {
        std::string message =
            FormatString("ClassID: %d is already registered. ClassID's have to be unique", classID);
        WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal | kLogModeDontLogToFile, 0, 0);
    }
    slot = ClassCallbacks{registerClass, initialize, initializeWithGraphics, cleanup};
}

void SetCoreClassCallbacks(int32_t classID, const ClassCallbacks& callbacks)
{
    if (classID >= 0 && classID < kClassIDBound)
        gCoreClassCallbackSources[classID] = callbacks;
}

void RegisterAllClassCallbacks()
{
    for (int32_t classID : kCoreClassRegistrationOrder)
    {
        ClassCallbacks source = gCoreClassCallbackSources[classID];
        // The register callback alone decides: a hand-over without one is replaced as a whole by
        // the object system's set, its other callbacks included.
        if (source.registerClass == nullptr)
            source = ClassRegistryObjectSystemCallbacks(classID);
        if (source.registerClass != nullptr)
            ClassRegistry::AddClassCallbacks(classID, source.registerClass, source.initialize,
                                             source.initializeWithGraphics, source.cleanup);
    }
    RegisterModuleClasses();
}

void InitializeClasses()
{
    ClassRegistryRunCallbacks<&ClassCallbacks::registerClass>();
    // Must follow the register pass, since the matrix is built by walking the base links which
    // that pass sets.
    ClassRegistryBuildMatrix();
}

void InitializeClassesAfterStartup()
{
    ClassRegistryRunCallbacks<&ClassCallbacks::initialize>();
}

void InitializeClassesWithGraphics()
{
    ClassRegistryRunCallbacks<&ClassCallbacks::initializeWithGraphics>();
}

void CleanupClasses()
{
    ClassRegistryRunCallbacks<&ClassCallbacks::cleanup>();
    // The later phases find a null table and do nothing, while the registry entries and the matrix
    // stay usable.
    delete gClassCallbackTable;
    gClassCallbackTable = nullptr;
}

void CreateClassRegistry()
{
    if (gClassRegistryMaps == nullptr)
        gClassRegistryMaps = new ClassRegistryMaps();
}

// Entry pointers from FindClass and name references from GetClassName dangle after this. With the
// matrix zeroed, IsDerivedFrom answers false even for a class and itself.
void DestroyClassRegistry()
{
    delete gClassRegistryMaps;
    gClassRegistryMaps = nullptr;
    std::fill(std::begin(gClassDerivationMatrix), std::end(gClassDerivationMatrix), 0u);
    gClassDerivationMatrixDimension = 0;
}
