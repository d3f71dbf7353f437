// EngineRegistration: the one list of engine classes, module calls and settings hooks the executables install.
#include "player/EngineRegistration.h"

#include <algorithm>
#include <cstdint>

#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/GlobalCallbacks.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "player/InputManager.h"
#include "player/LevelLoading.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerPrefs.h"
#include "player/PreloadData.h"
#include "player/ScriptApplicationHooks.h"
#include "player/TimeManager.h"
#include "player/iPhoneUtilities.h"
#include "player/ScreenManager.h"
#include "player/ScreenBindings.h"
#include "player/StandInPhysics.h"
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
#include "persistence/BuiltinAssetRegistry.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "persistence/SerializeClasses.h"
#include "shaders/CGProgram.h"
#include "shaders/ComputeShader.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderBufferManager.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"
#include "shaders/SlotTexture.h"
#include "textures/BuiltinTextures.h"
#include "textures/TextureClasses.h"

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

// The render stack's bindings, and the screen's, which live with the player.
void EngineRegistrationRegisterRenderScriptBindings()
{
    RegisterRenderScriptBindings();
    RegisterScreenBindings();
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
    HandOverNetworkClassCallbacks();
}

void InstallPlayerModuleCalls()
{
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
    // Until the engine has its own 3D physics, skinned cloth steps in the frame's cloth hook.
    InstallStandInPhysics();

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
    SetTrailClock(&EngineRegistrationTrailClock);
    SetCameraTimeQuery(&EngineRegistrationCameraTime);
    InstallNetworkModuleCalls();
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
