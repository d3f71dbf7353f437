// LevelLoading: which file a level name or index loads, the level state, the objects that survive level loads,
// and the switch of the scene once a level's objects were read.
#pragma once

#include <cstdint>
#include <string>

#include "core/LabeledArray.h"
#include "object/ObjectDefs.h"

class AsyncOperation;
class Object;
class PostLoadQueue;

// One process-wide record.
struct LevelState
{
    int32_t currentLevelIndex = -1;            // -1 when the level came from an asset bundle
    bool loadedFromBundle = false;
    LabeledArray<InstanceID> survivors{kMemDynamicArray};   // may list an object twice
    std::string loadedBundleLevelName;
    std::string pendingBundleLevelName;
};
LevelState& GetLevelState();

// By name with levelIndex -1 (an asset bundle's scene first, then the build settings' scene names ignoring
// ASCII case), else by index. False after the error for a level the build settings do not hold.
bool ResolveLevelPath(const std::string& levelName, int32_t levelIndex, std::string& outLevelPath,
                      std::string& outSharedAssetsPath, int32_t& outLevelIndex);

// The script API's level loads: null after the error for an unknown level. The caller owns one reference;
// the blocking forms complete within the next frame.
AsyncOperation* LoadLevelFromScript(const std::string& levelName, int32_t levelIndex, bool additive,
                                    bool asynchronous);

// Appends the object's instance ID (0 for none) to the survivor list.
void DontDestroyOnLoad(Object* object);
bool IsRegisteredToSurviveLevelLoad(InstanceID instanceID);
// The build settings' scene name of the current level, the bundle's level name, or "".
std::string GetLoadedLevelName();

// The main-thread halves of the three load modes.
void PlayerLevelLoaded(int32_t levelIndex, const std::string& levelPath, PostLoadQueue& loadedObjects);
void UnloadCurrentScene();
void IntegrateLoadedLevel(const std::string& levelPath, PostLoadQueue& loadedObjects);
void IntegrateAdditiveLevel(const std::string& levelPath, PostLoadQueue& loadedObjects);
void IntegrateFirstLevel(const std::string& levelPath, PostLoadQueue& loadedObjects);

// Fills the player's level-loading entries of the module calls.
void InstallLevelLoadingModuleCalls();
