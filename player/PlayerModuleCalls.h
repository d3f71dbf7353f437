// PlayerModuleCalls: the operations of other modules that start-up, the frame and teardown run.
//
// The modules above the player that are not in the frame-hook table, and the level loader, reach the player
// through this one table of plain function pointers, filled entry by entry from each executable's one
// registration place (SET_PLAYER_MODULE_CALL). An entry is set once: setting it again is an error. An entry
// left null is skipped; a query answers the default noted beside it.
#pragma once

#include <cstdint>
#include <type_traits>

class Object;
class PostLoadQueue;
struct LoadProgress;

struct PlayerModuleCalls
{
    // Start-up.
    void (*createGUIManagers)() = nullptr;
    void (*loadBuiltinResources)() = nullptr;
    void (*prepareShaderSystem)() = nullptr;
    // The one-time hardware report; the deletion runs at cleanup.
    void (*sendHardwareReport)() = nullptr;
    void (*deleteHardwareReport)() = nullptr;
    // The after-graphics-initialised callbacks, once the graphics side is up.
    void (*afterGraphicsInitialized)() = nullptr;
    // The GUI's default font: the built-in "Arial.ttf", or none when it is missing.
    void (*setDefaultGUIFont)() = nullptr;

    // Level loading: loads the level file with its shared assets as that level index (the first level's mode:
    // the scene starts from it) and blocks until the load has been integrated.
    void (*loadLevelBlocking)(const char* path, const char* sharedAssetsPath, int32_t levelIndex) = nullptr;
    void (*integratePreloadedObjects)() = nullptr;
    void (*stopPreloadManager)() = nullptr;
    void (*deletePreloadManager)() = nullptr;
    // Whether the object was registered to survive level loads; false when null.
    bool (*survivesLevelLoad)(int32_t instanceID) = nullptr;
    // What level loading asks of the modules above the player.
    void (*beginProceduralTextureLoad)() = nullptr;     // loading thread: one more load in progress
    void (*uploadLoadedTextures)() = nullptr;           // the textures loading queued for the main thread
    void (*stepIdleProceduralTextures)() = nullptr;     // the procedural-texture step, when it is idle
    // Main thread, once a level's objects are integrated: waits until the procedural materials the load created
    // are generated, counting them into the load's progress.
    void (*waitForLevelProceduralTextures)(LoadProgress& progress) = nullptr;
    void (*hideOnScreenKeyboard)() = nullptr;           // when it is shown
    void (*updateParticleSystemsOnce)() = nullptr;
    void (*finishPhysicsLoading)() = nullptr;           // the 3D physics manager's finish-loading step, mode 0
    // An additive load whose level brought lightmap settings: reports a differing lightmaps mode, shifts the
    // loaded renderers' lightmap indices past the current lightmaps and appends the loaded ones. The loader
    // destroys the loaded settings afterwards.
    void (*mergeAdditiveLightmaps)(Object& loadedLightmapSettings, PostLoadQueue& loadedObjects) = nullptr;

    // The frame, in the order the loop runs them.
    void (*updateProceduralTextures)() = nullptr;
    void (*runDownloadCompletions)() = nullptr;
    void (*ageCullingVisibility)() = nullptr;
    void (*advanceRenderTexturePool)() = nullptr;
    void (*dropUnusedGUILayouts)() = nullptr;
    void (*completeIOSAsyncOperation)() = nullptr;
    void (*processGUIInputEvents)() = nullptr;
    bool (*guiUsedMouseThisFrame)() = nullptr;          // false when null
    void (*updateNetworkManagers)() = nullptr;
    void (*startParticleJobs)() = nullptr;
    void (*updateLegacyParticleEmitters)() = nullptr;
    void (*finishParticleJobs)() = nullptr;
    void (*updateRendererTransforms)() = nullptr;
    void (*updateAllSkinning)() = nullptr;
    void (*dispatchScriptMessages)() = nullptr;
    void (*renderOnscreenCameras)() = nullptr;          // the camera preparation pass, then the cameras
    void (*repaintGUI)() = nullptr;
    void (*endCullingFrame)() = nullptr;
    void (*clearInputEventQueue)() = nullptr;
    void (*resetQueuedShaders)() = nullptr;
    void (*runGameCenterCallback)() = nullptr;          // at most one queued callback
    // The present of an off-screen target: its GL texture drawn over the system buffer, the current target.
    bool (*blitToSystemBufferGLES)(uint32_t glTexture, uint32_t targetWidth, uint32_t targetHeight,
                                   uint32_t systemWidth, uint32_t systemHeight) = nullptr;

    // Quit and teardown.
    void (*networkManagersOnQuit)() = nullptr;
    void (*dropGUILayoutCache)() = nullptr;
    void (*releaseTemporaryRenderTextures)() = nullptr;
    void (*resetShaderCache)() = nullptr;
    void (*dropMaterialPropertyCaches)() = nullptr;
    void (*releaseShaderQueuedState)() = nullptr;
    void (*deleteRenderTexturePool)() = nullptr;
    void (*deleteGUIManagers)() = nullptr;
};

// Replaces the whole table; for tests that stage their own calls and for emptying it at teardown.
void SetPlayerModuleCalls(const PlayerModuleCalls& calls);
const PlayerModuleCalls& GetPlayerModuleCalls();

// What SetPlayerModuleCall writes through, and its report of a second setting.
PlayerModuleCalls& GetPlayerModuleCallsForSetting();
void ReportPlayerModuleCallSetTwice(const char* entryName);

// Sets one entry. An entry already set keeps its first call, and the second setting is reported.
template <class Call>
bool SetPlayerModuleCall(Call PlayerModuleCalls::*entry, std::type_identity_t<Call> call, const char* entryName)
{
    PlayerModuleCalls& calls = GetPlayerModuleCallsForSetting();
    if (calls.*entry != nullptr)
    {
        ReportPlayerModuleCallSetTwice(entryName);
        return false;
    }
    calls.*entry = call;
    return true;
}
#define SET_PLAYER_MODULE_CALL(entry, call) SetPlayerModuleCall(&PlayerModuleCalls::entry, (call), #entry)
