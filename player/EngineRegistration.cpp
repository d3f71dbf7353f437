// EngineRegistration: the one list of engine classes, module calls and settings hooks the executables install.
#include "player/EngineRegistration.h"

#include <algorithm>
#include <cstdint>

#include "audio/AudioHooks.h"
#include "audio/AudioModule.h"
#include "animation/AnimationModule.h"
#include "animation/legacy/AnimationPlayerHooks.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/ModuleRegistration.h"
#include "object/GlobalCallbacks.h"
#include "object/ModuleRegistration.h"
#include "network/AssetBundle.h"
#include "network/AssetBundleScriptBindings.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "network/WWWScriptBindings.h"
#include "network/download/CachingManager.h"
#include "network/download/DownloadStream.h"
#include "player/InputManager.h"
#include "player/GUIInputBridge.h"
#include "player/LevelLoading.h"
#include "player/MouseEmulation.h"
#include "player/PlayerBridge.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerPrefs.h"
#include "core/PlayerPrefSwitch.h"
#include "player/PreloadData.h"
#include "player/PreloadManager.h"
#include "player/ScriptApplicationHooks.h"
#include "player/TimeManager.h"
#include "player/iPhoneUtilities.h"
#include "player/ScreenManager.h"
#include "player/ScreenBindings.h"
#include "platform_ios/ScriptMessageQueue.h"
#include "platform_ios/NotificationsScriptBindings.h"
#include "platform_ios/TouchScreenKeyboardIPhone.h"
#include "platform_ios/GameCenterCallbackQueue.h"
#include "platform_ios/GameCenterService.h"
#include "scripting/DisplayScriptHooks.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/CullingScene.h"
#include "render/LODGroupManager.h"
#include "render/LightmapSettings.h"
#include "render/RenderClasses.h"
#include "render/RenderScriptBindings.h"
#include "render/TrailRenderer.h"
#include "render/SystemBufferBlit.h"
#include "render/SkinnedMeshRenderer.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ModuleScriptBindings.h"
#include "scripting/MonoManager.h"
#include "scripting/TextAsset.h"
#include "persistence/LoadProgress.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "player/FrameHooks.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "persistence/SerializeClasses.h"
#include "publisher_sdk/PelkPluginCalls.h"
#include "shaders/CGProgram.h"
#include "shaders/ComputeShader.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "textures/GeneratedTextureCache.h"
#include "textures/SubstanceSystem.h"
#include "textures/RenderBufferManager.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"
#include "shaders/SlotTexture.h"
#include "textures/BuiltinTextures.h"
#include "textures/TextureClasses.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "text_gui/gui/GUIElement.h"
#include "text_gui/gui/GUILayer.h"
#include "text_gui/gui/GUITexture.h"
#include "text_gui/gui/GUIText.h"
#include "text_gui/text/TextMeshCache.h"
#include "text_gui/gui/GUIEventDispatcher.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"
#include "text_gui/gui/GUIStyleDrawing.h"
#include "kits/ios/HardwareKeys.h"
#include "kits/ios/Host.h"

namespace
{
int32_t EngineRegistrationGetIntPreference(const char* key, int32_t defaultValue)
{
    return UserDefaultsPrefs::GetInt(key, defaultValue);
}

void EngineRegistrationSetAnisotropicMode(int32_t mode)
{
    Texture::SetAnisotropicMode(mode, false);
}

void EngineRegistrationSetTextureLimit(int32_t limit)
{
    Texture::SetTextureQualityLimit(limit, true);
}

// The frame's skinning pass: every visible skinned renderer's buffer is refilled before the cameras draw.
void EngineRegistrationUpdateAllSkinning()
{
    SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
}

// The frame's render step: the screen's drawable size reaches the cameras first, then the texture cameras and
// the on-screen ones render.
void EngineRegistrationRenderCameras()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return;
    if (const ScreenManager* screen = ScreenManager::Instance())
    {
        const Rectf drawable(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
        if (!(drawable == registry->GetWindowRect()) && drawable.width > 0.0f && drawable.height > 0.0f)
            registry->SetWindowRect(drawable);
    }
    registry->RenderOffscreenCameras();
    registry->RenderOnscreenCameras();
}

// The modules' graphics-initialised callbacks (the default sprite material's lookup) run once graphics are up.
void EngineRegistrationRunGraphicsStartupCallbacks()
{
    GetGlobalCallbackLists()[kGraphicsStartupFinishedCallbacks].Invoke();
}

// Trail points are stamped with the game time scripts read.
double EngineRegistrationTrailClock()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The frame's clock as cameras publish it to shaders.
CameraTimeValues EngineRegistrationCameraTime()
{
    CameraTimeValues values;
    if (const TimeManager* time = TimeManager::Instance())
    {
        values.timeSinceLevelLoad = static_cast<float>(time->GetCurTime() + time->GetLevelLoadOffset());
        values.deltaTime = time->GetDeltaTime();
        values.smoothDeltaTime = time->GetActiveClock().smoothDeltaTime;
    }
    return values;
}

// Saved texture references of materials reach the texture objects here.
SlotTexture* EngineRegistrationFindSlotTexture(int32_t instanceID)
{
    Object* object = CheckReferencedClass(ResolveObjectRef(instanceID), ClassIDs::Texture);
    return object != nullptr ? static_cast<Texture*>(object) : nullptr;
}
// The 3D physics module reads the game clock through these and fills its four entries of the frame.
template <auto Read>
auto EngineRegistrationPhysicsClock()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? (time->*Read)() : decltype((time->*Read)()){};
}

void EngineRegistrationInstallPhysicsFrameEntries(const PhysicsFrameEntries& entries)
{
    SetFrameHook(kFrameHookPhysicsSimulate, entries.simulate);
    SetFrameHook(kFrameHookPhysicsPreStep, entries.preStep);
    SetFrameHook(kFrameHookPhysicsInterpolate, entries.interpolate);
    SetFrameHook(kFrameHookPhysicsTimeStopped, entries.timeStopped);
    SetFrameHook(kFrameHookClothUpdate, entries.cloth);
}

void EngineRegistrationInstallPhysicsHooks()
{
    PhysicsPlayerHooks hooks;
    hooks.time.fixedDeltaTime = &EngineRegistrationPhysicsClock<&TimeManager::GetFixedDeltaTime>;
    hooks.time.curTime = &EngineRegistrationPhysicsClock<&TimeManager::GetCurTime>;
    hooks.time.fixedTime = &EngineRegistrationPhysicsClock<&TimeManager::GetFixedTime>;
    hooks.time.deltaTime = &EngineRegistrationPhysicsClock<&TimeManager::GetDeltaTime>;
    hooks.time.invDeltaTime = [] {
        const TimeManager* time = TimeManager::Instance();
        return time != nullptr ? time->GetActiveClock().invDeltaTime : 0.0f;
    };
    hooks.installFrameEntries = &EngineRegistrationInstallPhysicsFrameEntries;
    SetPhysicsPlayerHooks(hooks);
}

// Legacy animation: the game clock (the fixed step's inside one) and the two frame slots its manager fills.
double EngineRegistrationAnimationTime()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool EngineRegistrationAnimationInFixedStep()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr && time->IsInFixedStep();
}

void EngineRegistrationInstallLegacyAnimationUpdate(LegacyAnimationUpdateHook update)
{
    SetFrameHook(kFrameHookLegacyAnimation, update);
    SetFrameHook(kFrameHookLegacyAnimationUpdate, update);
}

void EngineRegistrationInstallAnimationHooks()
{
    AnimationPlayerHooks hooks;
    hooks.curTime = &EngineRegistrationAnimationTime;
    hooks.inFixedStep = &EngineRegistrationAnimationInFixedStep;
    hooks.installLegacyAnimationUpdate = &EngineRegistrationInstallLegacyAnimationUpdate;
    SetAnimationPlayerHooks(hooks);
}

// Audio sources and listeners turn the distance they moved in a step into a velocity with the step's inverse
// delta time (the fixed step's inside a fixed update).
float EngineRegistrationAudioInverseDeltaTime()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetActiveClock().invDeltaTime : 0.0f;
}

void EngineRegistrationInstallAudioHooks()
{
    AudioPlayerHooks hooks;
    hooks.inverseDeltaTime = &EngineRegistrationAudioInverseDeltaTime;
    SetAudioPlayerHooks(hooks);
}

// A loaded level's bodies meet the manager's settings again (finish loading, mode 0).
void EngineRegistrationFinishPhysicsLoading()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->OnAfterLoad(0);
}

// The network manager's send interval runs on real time; its quit step follows the input manager's quit flag.
double EngineRegistrationNetworkRealtime()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

bool EngineRegistrationNetworkQuitRequested()
{
    const InputManager* input = InputManager::Instance();
    return input != nullptr && input->IsQuitRequested();
}

// The engine's own yes/no preferences ("StatsDone") live in the platform's user defaults beside the scripts'
// ones, written through at once so a crash cannot make a one-time action repeat.
void InstallPlayerPrefSwitchStore()
{
    PlayerPrefStringStore store;
    store.getString = [](const std::string& key, const std::string& defaultValue) {
        return UserDefaultsPrefs::GetString(key, defaultValue);
    };
    store.setString = [](const std::string& key, const std::string& text) {
        const bool stored = UserDefaultsPrefs::SetString(key, text);
        UserDefaultsPrefs::Synchronize();
        return stored;
    };
    SetPlayerPrefStringStore(store);
}

// Legacy multiplayer: the network manager runs each frame in the update phase and disconnects at quit.
void InstallNetworkModuleCalls()
{
    SET_PLAYER_MODULE_CALL(updateNetworkManagers, &UpdateNetworkManagers);
    SET_PLAYER_MODULE_CALL(networkManagersOnQuit, &NetworkManagersOnQuit);
    NetworkManagerHooks hooks;
    hooks.realtimeSinceStartup = &EngineRegistrationNetworkRealtime;
    hooks.quitRequested = &EngineRegistrationNetworkQuitRequested;
    SetNetworkManagerHooks(hooks);
}

// Download files: each frame, before delayed calls and scripts, the streams publish the levels decoded so far.
void InstallDownloadModuleCalls()
{
    SET_PLAYER_MODULE_CALL(runDownloadCompletions, &UpdateDownloadStreams);
}

// The download cache: its root is the host's Library folder, and its files are left out of device backups.
void InstallDownloadCacheHooks()
{
    CachingPlatformHooks hooks;
    hooks.libraryFolder = &LookupLibraryFolder;
    hooks.setNoBackupAttribute = &SetPathNoBackupAttribute;
    SetCachingPlatformHooks(hooks);
}

// The generated-texture cache of procedural materials: folders of the current download cache, their "__info"
// lists, its room and the no-backup mark.
std::string EngineRegistrationGeneratedCacheFolder(const std::string& name)
{
    const std::shared_ptr<Cache> cache = GetCachingManager().ShareCurrentCache();
    return cache != nullptr ? cache->GetPath(name, true) : std::string();
}

bool EngineRegistrationGeneratedCacheMakeRoom(uint64_t bytes)
{
    const std::shared_ptr<Cache> cache = GetCachingManager().ShareCurrentCache();
    return cache != nullptr && cache->FreeSpace(bytes);
}

bool EngineRegistrationGeneratedCacheReadInfo(const std::string& folder, std::vector<std::string>& outPaths)
{
    return ReadEntryInfo(folder, nullptr, &outPaths);
}

void EngineRegistrationGeneratedCacheWriteInfo(const std::string& folder, const std::vector<std::string>& paths,
                                               int64_t time)
{
    WriteEntryInfo(folder, paths, static_cast<int32_t>(time));
}

void EngineRegistrationGeneratedCacheTouch(const std::string& folder, int64_t time)
{
    if (const std::shared_ptr<Cache> cache = GetCachingManager().ShareCurrentCache())
        cache->TouchEntry(folder, time);
}

void InstallGeneratedTextureCacheHooks()
{
    GeneratedTextureCacheHooks hooks;
    hooks.folderPath = &EngineRegistrationGeneratedCacheFolder;
    hooks.makeRoom = &EngineRegistrationGeneratedCacheMakeRoom;
    hooks.readFolderInfo = &EngineRegistrationGeneratedCacheReadInfo;
    hooks.writeFolderInfo = &EngineRegistrationGeneratedCacheWriteInfo;
    hooks.touchFolder = &EngineRegistrationGeneratedCacheTouch;
    hooks.setNoBackup = &SetPathNoBackupAttribute;
    SetGeneratedTextureCacheHooks(hooks);
}

// Laid-out texts: TextMesh components generate through the text mesh cache, which drops entries unused for more
// than 5 frames each frame and all of them around level loads and at teardown.
void InstallTextMeshCacheCalls()
{
    InstallTextMeshGenerator();
    SET_PLAYER_MODULE_CALL(dropUnusedGUILayouts, &TextMeshCache::Cleanup);
    SET_PLAYER_MODULE_CALL(dropGUILayoutCache, &TextMeshCache::Clear);
}

// The render stack's bindings, and the screen's, which live with the player.
void EngineRegistrationRegisterRenderScriptBindings()
{
    RegisterRenderScriptBindings();
    RegisterScreenBindings();
    RegisterTextGUIScriptBindings();
    // The iOS layer's notifications and device services.
    RegisterNotificationsScriptBindings();
    // Script web requests and the coroutine wait for them.
    RegisterWWWScriptBindings();
    // The iOS layer's game services behind the script social platform.
    RegisterGameCenterScriptBindings();
    // Assets loaded from asset bundles by name and type.
    RegisterAssetBundleScriptBindings();
    // The on-screen keyboard of scripts and text fields, forwarded to the shell's keyboard delegate.
    RegisterTouchScreenKeyboardScriptBindings();
    // The publisher SDK's native functions, which scripts call by their exported names.
    pelk::RegisterPelkPluginCalls();
}

// The device's fonts are the host's settings.
std::vector<std::string> EngineRegistrationFontFolders()
{
    return ioskit::GetHostConfig().fonts.folders;
}

std::vector<std::string> EngineRegistrationFallbackFontNames()
{
    return ioskit::GetHostConfig().fonts.fallbackFamilies;
}

bool EngineRegistrationLookupFontTable(const std::string& fileBaseName, int32_t faceIndex,
                                       int32_t& outLargestFaceIndex, bool& outListed, PlatformFontFace& outFace)
{
    bool known = false;
    outListed = false;
    outLargestFaceIndex = -1;
    for (const ioskit::BuiltinFontFace& face : ioskit::GetHostConfig().fonts.builtinTable)
    {
        if (face.fileBaseName != fileBaseName)
            continue;
        known = true;
        outLargestFaceIndex = std::max(outLargestFaceIndex, face.faceIndex);
        if (face.faceIndex == faceIndex && !outListed)
        {
            outListed = true;
            outFace = PlatformFontFace{face.family, face.styleName, face.styleFlags, face.faceFlags};
        }
    }
    return known;
}

// Glyphs are stamped with the frame they were last asked for.
int32_t EngineRegistrationFontFrameCounter()
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? static_cast<int32_t>(time->GetFrameCount()) : 0;
}
} // namespace

void HandOverPlayerClassCallbacks()
{
    HandOverSerializeClassCallbacks();
    SetCoreClassCallbacks(ClassIDs::TimeManager, {&TimeManager::RegisterClass, &TimeManager::InitializeClass,
                                                  nullptr, &TimeManager::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::InputManager, {&InputManager::RegisterClass, &InputManager::InitializeClass,
                                                   nullptr, &InputManager::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::MonoManager, {&MonoManager::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::PreloadData, {&PreloadData::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::CGProgram, {&CGProgram::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::ComputeShader, {&ComputeShader::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::ScriptMapper, {&ScriptMapper::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
    HandOverScriptingClassCallbacks();
    HandOverRenderClassCallbacks();
    HandOverTextureClassCallbacks();
    // The audio module: the audio manager and clips, and its IAudio.
    SetModuleRegistrar(kAudioModule, &RegisterAudioModule);
    // 3D physics: its classes come through the module table, for the player and the data tool alike.
    SetModuleRegistrar(kPhysicsModule, &RegisterPhysicsModule);
    // The font class brings up FreeType on the engine allocator and takes it down.
    SetCoreClassCallbacks(ClassIDs::Font, {&Font::RegisterClass, &InitializeFontEngine, nullptr, &ShutdownFontEngine});
    // Screen-space GUI: the element base, and the layer class making the element registry and setting the camera's
    // GUI-layer step.
    SetCoreClassCallbacks(ClassIDs::GUIElement, {&GUIElement::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::GUILayer,
                          {&GUILayer::RegisterClass, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::GUITexture,
                          {&GUITexture::RegisterClass, nullptr, nullptr, &GUITexture::CleanupClass});
    // Screen-space text labels: the kept built-in font is forgotten at teardown.
    SetCoreClassCallbacks(ClassIDs::GUIText, {&GUIText::RegisterClass, nullptr, nullptr, &GUIText::CleanupClass});
    // The animation module's classes join through the module table.
    InstallAnimationModule();
    HandOverNetworkClassCallbacks();
    HandOverAssetBundleClassCallbacks();
}

namespace
{
// The iOS layer: the queued native-to-script messages each frame, and the screens scripts see as Display objects,
// answered by the shell through the bridge.
void InstallIOSPlatformCalls()
{
    SET_PLAYER_MODULE_CALL(dispatchScriptMessages, &DispatchQueuedScriptMessages);
    DisplayScriptHooks display;
    display.getDisplaySurfaceSize = &GetDisplaySurfaceSize;
    display.getDisplaySurfaceBuffers = &GetDisplaySurfaceBuffers;
    display.requestDisplayRenderingResolution = &RequestDisplayRenderingResolution;
    SetDisplayScriptHooks(display);
}
} // namespace

namespace
{
// The game services' completions reach scripts at the end of each frame, one per frame.
void InstallGameCenterModuleCalls()
{
    SET_PLAYER_MODULE_CALL(runGameCenterCallback, &GameCenterDeliverOneCallback);
}

bool EngineRegistrationCursorLocked()
{
    const ScreenManager* screen = ScreenManager::Instance();
    return screen != nullptr && screen->GetLockCursor();
}

// The GUI event dispatcher with its frame state; a locked cursor points its events nowhere.
void EngineRegistrationCreateGUIManagers()
{
    CreateGUIEventDispatcher();
    GUIDispatchCalls calls = DefaultGUIDispatchCalls();
    calls.isCursorLocked = &EngineRegistrationCursorLocked;
    GetGUIEventDispatcher()->SetCalls(calls);
}

// Immediate-mode GUI input: the mouse emulation and the host's GUI keys fill the input event queue, the frame
// empties it at its end, and the GUI managers' start-up and teardown make and free the GUI event dispatcher,
// which calls OnGUI for every queued event and every drawn view and tells the mouse-event sender when the GUI
// took the mouse.
void InstallGUIInputCalls()
{
    SetMouseEventSink(&QueueMouseEventForGUI);
    // The host's Tab, back-tab and space keys and a touch script's key steps become key-down records.
    ioskit::SetHardwareKeySink(&AddKeyEventToInputQueue);
    SET_PLAYER_MODULE_CALL(clearInputEventQueue, &ClearInputEventQueue);
    SET_PLAYER_MODULE_CALL(createGUIManagers, &EngineRegistrationCreateGUIManagers);
    SET_PLAYER_MODULE_CALL(deleteGUIManagers, &DestroyGUIEventDispatcher);
    SET_PLAYER_MODULE_CALL(processGUIInputEvents, &ProcessGUIInputEvents);
    SET_PLAYER_MODULE_CALL(guiUsedMouseThisFrame, &GUIUsedMouseThisFrame);
    SET_PLAYER_MODULE_CALL(repaintGUI, &RepaintGUI);
}
} // namespace

namespace
{
// GUI drawing: the start-up's default GUI font is the built-in "Arial.ttf".
void EngineRegistrationSetDefaultGUIFont()
{
    SetDefaultGUIFont(nullptr);
}

void InstallGUIDrawingCalls()
{
    SET_PLAYER_MODULE_CALL(setDefaultGUIFont, &EngineRegistrationSetDefaultGUIFont);
}
} // namespace

// Procedural textures: the substance system (made at graphics start-up by the archive class) counts level loads,
// steps once per frame and while a load's materials are not generated, and holds a level's integration until its
// materials are generated.
void EngineRegistrationUpdateProceduralTextures()
{
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->Update(false);
}

void EngineRegistrationBeginProceduralTextureLoad()
{
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->IncrementBatch();
}

void EngineRegistrationStepIdleProceduralTextures()
{
    SubstanceSystem* system = SubstanceSystem::Get();
    if (system != nullptr && !system->IsBatchDone())
        system->Update(PreloadManager::Instance().IsStopping());
}

void EngineRegistrationWaitForLevelProceduralTextures(LoadProgress& progress)
{
    SubstanceSystem* system = SubstanceSystem::Get();
    if (system == nullptr)
        return;
    SubstanceProgress substance;
    substance.output = progress.output;
    substance.scale = progress.scale;
    substance.total = progress.total;
    substance.done = progress.done;
    system->WaitForIdle(&substance);
    progress.total = substance.total;
    progress.done = substance.done;
}

void InstallProceduralTextureCalls()
{
    SET_PLAYER_MODULE_CALL(updateProceduralTextures, &EngineRegistrationUpdateProceduralTextures);
    SET_PLAYER_MODULE_CALL(beginProceduralTextureLoad, &EngineRegistrationBeginProceduralTextureLoad);
    SET_PLAYER_MODULE_CALL(stepIdleProceduralTextures, &EngineRegistrationStepIdleProceduralTextures);
    SET_PLAYER_MODULE_CALL(waitForLevelProceduralTextures, &EngineRegistrationWaitForLevelProceduralTextures);
    // Animated materials follow the player's current time.
    SubstanceSystem::SetAnimationClock(&EngineRegistrationTrailClock);
}

void InstallPlayerModuleCalls()
{
    InstallProceduralTextureCalls();
    InstallLevelLoadingModuleCalls();
    InstallApplicationScriptHooks();
    // Meshes, textures, sprites, shaders and materials reach script code through the render stack's bindings.
    SetRenderScriptBindingsRegistrar(&EngineRegistrationRegisterRenderScriptBindings);
    SET_PLAYER_MODULE_CALL(loadBuiltinResources, &InitializeBuiltinResources);
    // The shader-language run-time starts with graphics (finding the built-in error shader) and goes in the
    // teardown's shader-system step, which frees the error shader's shared form; each frame switches shaders that
    // failed to draw to that form.
    SET_PLAYER_MODULE_CALL(prepareShaderSystem, &Shader::PrepareShaderSystem);
    SET_PLAYER_MODULE_CALL(releaseShaderQueuedState, &Shader::CleanupShaderSystem);
    SET_PLAYER_MODULE_CALL(resetQueuedShaders, &Shader::ResetQueuedShaders);
    // Textures the loading thread read are uploaded on the main thread, each frame and when a level is in.
    SET_PLAYER_MODULE_CALL(uploadLoadedTextures, &Texture2D::UploadPendingTextures);
    // Temporary render textures: each frame ages the free ones, a level load drops every free one, and the
    // teardown destroys the rest with the pool.
    SET_PLAYER_MODULE_CALL(advanceRenderTexturePool, &AgeTempRenderTextures);
    SET_PLAYER_MODULE_CALL(releaseTemporaryRenderTextures, &ReleaseFreeTempRenderTextures);
    SET_PLAYER_MODULE_CALL(deleteRenderTexturePool, &DeleteTempRenderTexturePool);
    // The culling scene's frame: renderers seen last frame and not since hear so as the frame starts, queued
    // renderers join before rendering, and the scene-wide intermediate renderers go after it.
    SET_PLAYER_MODULE_CALL(ageCullingVisibility, &CullingSceneEndFrameVisibility);
    SET_PLAYER_MODULE_CALL(updateRendererTransforms, &FlushRendererUpdates);
    SET_PLAYER_MODULE_CALL(endCullingFrame, &CullingSceneClearIntermediateRenderers);
    // Teardown lets every material's run-time sheet go; a material used again builds it anew.
    SET_PLAYER_MODULE_CALL(dropMaterialPropertyCaches, &Material::DropAllPropertySheets);
    SET_PLAYER_MODULE_CALL(renderOnscreenCameras, &EngineRegistrationRenderCameras);
    SetSlotTextureLookup(&EngineRegistrationFindSlotTexture);
    // A texture slot with nothing bound samples the built-in neutral texture of its dimension.
    SetDefaultTextureIdProvider(&GetDefaultTextureIDForDimension);
    // A frame drawn below the screen's resolution reaches the screen through the blit shader.
    SET_PLAYER_MODULE_CALL(blitToSystemBufferGLES, &BlitOffscreenTextureToSystemBufferGLES);
    SET_PLAYER_MODULE_CALL(afterGraphicsInitialized, &EngineRegistrationRunGraphicsStartupCallbacks);
    SET_PLAYER_MODULE_CALL(updateAllSkinning, &EngineRegistrationUpdateAllSkinning);
    // An additive level's lightmaps join the scene's, its renderers' lightmap indices moved past the present ones.
    SET_PLAYER_MODULE_CALL(mergeAdditiveLightmaps, &MergeAdditiveLightmaps);
    // 3D physics: the game clock and the frame hooks its manager fills at start-up, and the level loader's
    // finish-loading step.
    EngineRegistrationInstallPhysicsHooks();
    SET_PLAYER_MODULE_CALL(finishPhysicsLoading, &EngineRegistrationFinishPhysicsLoading);
    // Legacy animation: the clock and frame slots of its manager, created by the Animation class's set-up.
    EngineRegistrationInstallAnimationHooks();
    // Audio: the step's inverse delta time for the velocities of sources and listeners.
    EngineRegistrationInstallAudioHooks();

    // The host's user folders: the graphics device keeps its program binaries under the caches folder.
    SetPlatformFolderSources(&LookupDocumentsFolder, &LookupCachesFolder);

    // The level-of-detail and texture hooks stay empty while those systems do not exist.
    SetPlayerSettingsGraphicsQuery(&IsGfxDevicePresent);

    QualitySettingsHooks quality;
    quality.getIntPreference = &EngineRegistrationGetIntPreference;
    quality.setAnisotropicFilteringMode = &EngineRegistrationSetAnisotropicMode;
    quality.setMasterTextureLimit = &EngineRegistrationSetTextureLimit;
    // A quality level's LOD bias and maximum LOD level reach the LOD group manager.
    quality.setLODBias = &SetLODGroupManagerBias;
    quality.setMaximumLODLevel = &SetLODGroupManagerMaximumLevel;
    SetQualitySettingsHooks(quality);

    InstallPlayerPrefsForScripts();
    InstallPlayerPrefSwitchStore();
    SetTrailClock(&EngineRegistrationTrailClock);
    SetCameraTimeQuery(&EngineRegistrationCameraTime);
    InstallIOSPlatformCalls();

    FontPlatformHooks fonts;
    fonts.fontFolders = &EngineRegistrationFontFolders;
    fonts.fallbackFontNames = &EngineRegistrationFallbackFontNames;
    fonts.lookupFontTable = &EngineRegistrationLookupFontTable;
    fonts.frameCounter = &EngineRegistrationFontFrameCounter;
    SetFontPlatformHooks(fonts);
    InstallNetworkModuleCalls();
    InstallDownloadModuleCalls();
    InstallDownloadCacheHooks();
    InstallGeneratedTextureCacheHooks();
    InstallTextMeshCacheCalls();
    InstallGameCenterModuleCalls();
    InstallGUIInputCalls();
    InstallGUIDrawingCalls();
}

std::vector<std::string> ListRegisteredClasses()
{
    std::vector<int32_t> classIDs;
    ClassRegistry::CollectDerivedClassIDs(ClassIDs::Object, classIDs, false);
    std::sort(classIDs.begin(), classIDs.end());
    std::vector<std::string> lines;
    for (int32_t classID : classIDs)
        lines.push_back(FormatString("%d %s", classID, ClassRegistry::GetClassName(classID).c_str()));
    return lines;
}
