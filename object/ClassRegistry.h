// ClassRegistry: every engine object class by ID and name, its factory, and the derivation matrix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object/ClassIDs.h"
#include "object/ObjectDefs.h"

class Object;

// Allocates an instance with the label and runs the class's constructor; abstract classes return null.
using ClassFactory = Object* (*)(MemoryLabel label, ObjectCreationMode mode);
using ClassCallback = void (*)();

struct ClassRegistryEntry
{
    const ClassRegistryEntry* base = nullptr;   // null when the base was not registered at the time
    ClassFactory factory = nullptr;
    int32_t classID = -1;
    std::string name;
    int32_t instanceSize = 0;                   // bytes, as registered
    bool isAbstract = false;
};

// The four static callbacks the engine runs per class at start-up and shutdown; each may be null.
struct ClassCallbacks
{
    ClassCallback registerClass = nullptr;
    ClassCallback initialize = nullptr;
    ClassCallback initializeWithGraphics = nullptr;
    ClassCallback cleanup = nullptr;
};

class ClassRegistry
{
public:
    // Registers a class once; a second call for the same ID changes nothing.
    static void AddClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                         ClassFactory factory, bool isAbstract);
    // Registers a class with the name, base and abstract flag of the class-ID table, registering its
    // base first (through the base's register callback) when the base is still missing.
    static void AddClassFromTable(int32_t classID, int32_t instanceSize, ClassFactory factory);

    static const ClassRegistryEntry* FindClass(int32_t classID);
    // The empty string for an unknown ID.
    static const std::string& GetClassName(int32_t classID);
    // -1 when no class has the name.
    static int32_t FindClassIDByName(const char* name);
    static int32_t FindClassIDByNameString(const std::string& name);
    // 0 when the class has no base entry; only for registered IDs.
    static int32_t GetSuperClassID(int32_t classID);
    // Appends, in ascending ID order, every class derived from the base (the base included); the list is not cleared.
    static void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& outClassIDs, bool skipAbstract);

    static void AddClassCallbacks(int32_t classID, ClassCallback registerClass, ClassCallback initialize,
                                  ClassCallback initializeWithGraphics, ClassCallback cleanup);
};

// Bit (base + derived x kClassIDBound) is set when derived is base or one of its descendants.
// Words of 32 bits; all zero until InitializeClasses builds it.
extern uint32_t gClassDerivationMatrix[(kClassIDBound * kClassIDBound + 31) / 32];
extern int32_t gClassDerivationMatrixDimension;

// Only for registered class IDs below kClassIDBound.
inline bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID)
{
    const uint32_t bit = static_cast<uint32_t>(baseClassID + derivedClassID * kClassIDBound);
    return (gClassDerivationMatrix[bit >> 5] >> (bit & 31)) & 1u;
}

// Registration callbacks of the engine-core classes that live above the object system: each layer
// hands its classes' callbacks over before RegisterAllClassCallbacks runs.
void SetCoreClassCallbacks(int32_t classID, const ClassCallbacks& callbacks);

// Enters the callbacks of the engine-core classes in their fixed order, then the modules' classes.
void RegisterAllClassCallbacks();
// Runs every register callback, then builds the derivation matrix.
void InitializeClasses();
void InitializeClassesAfterStartup();
void InitializeClassesWithGraphics();
// Runs every cleanup callback, then forgets the class-callback table.
void CleanupClasses();

// The registry structures; created and destroyed with the object system.
void CreateClassRegistry();
void DestroyClassRegistry();
