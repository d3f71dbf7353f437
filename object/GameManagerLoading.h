// GameManagerLoading: filling the manager slots from the main data file, from code, and after a level load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LabeledArray.h"
#include "object/ObjectDefs.h"

class Object;
class PostLoadQueue;

// One loadable object of an asset file: its class as the file records it and its instance ID.
struct ManagerFileObject
{
    int32_t classID = 0;
    InstanceID instanceID = 0;
};

// What manager loading asks of the persistent manager, which plugs it in.
struct GameManagerFileSource
{
    // Under the persistent manager's main lock: appends every loadable object of the loaded asset file with
    // that path; appends nothing when no such file is loaded (or it cannot be opened).
    void (*listFileObjects)(const char* path, std::vector<ManagerFileObject>& outObjects) = nullptr;
    // Once the global managers are loaded: file IDs continue above 10000 and run-time IDs below -10000.
    void (*raiseInstanceIDFloor)() = nullptr;
};
void SetGameManagerFileSource(const GameManagerFileSource& source);

// The five settings managers needed before graphics start (slots 0, 1, 10, 6, 11); empty text on success.
std::string PreloadGlobalManagers(const char* path);
// Fills the 17 global slots from the file, creating missing managers from code, then verifies all 22.
std::string PlayerLoadGlobalManagers(const char* path);
// After a level's objects are registered: their managers' after-load step, then every slot points at the
// manager now loaded; a missing one is created from code.
void RebindManagersAfterLoad(PostLoadQueue& queue);
// Appends the IDs of the slotted managers that derive from LevelGameManager.
void CollectLevelManagerIDs(LabeledArray<InstanceID>& outInstanceIDs);
// Destroys the level managers; their destructors empty their slots.
void DestroyLevelManagers();

// A manager with default settings, named after its class; null when the class has no factory.
Object* CreateGameManagerFromCode(int32_t classID);
