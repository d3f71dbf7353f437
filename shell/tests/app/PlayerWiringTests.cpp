// The player's wiring leaves no engine call unset but those of subsystems that are not built yet, each listed
// here with its reason; a new entry of either table must be wired or listed.
#include "shell/app/PlayerWiring.h"

#include "player/EngineRegistration.h"
#include "player/PlayerModuleCalls.h"
#include "player/ScreenManagerIPhone.h"
#include "render/CameraRegistry.h"
#include "render/TrailRenderer.h"
#include "shell/DeviceInfo.h"
#include "shell/EngineCalls.h"
#include "shell/ShellHttp.h"
#include "kits/ios/Clock.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/Host.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/SystemMath.h"
#include "platform_ios/NotificationsScriptBindings.h"
#include "platform_ios/TouchScreenKeyboardIPhone.h"
#include "shell/KeyboardDelegate.h"
#include "shell/PublisherHooks.h"
#include "publisher_sdk/PelkLog.h"
#include "player/iPhoneUtilities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
struct Entry
{
    const char* name;
    bool set;
};

// Every entry of the tables, by name; the tables hold function pointers only, so the count checks the list.
#define ENGINE_CALLS(X) \
    X(initEngineCommandLine) \
    X(initEngineNoGraphics) \
    X(startEngineGraphics) \
    X(loadFirstLevel) \
    X(runPlayerFrame) \
    X(runPlayerLoopOnce) \
    X(prepareFrameInput) \
    X(setPlayerPaused) \
    X(setPlayerFocus) \
    X(cleanupEngine) \
    X(routeConsoleToPlatformLogIfNeeded) \
    X(getTargetFrameRate) \
    X(waitForGPU) \
    X(getRequestedOrientation) \
    X(isAutorotationAllowed) \
    X(receivedLocalNotification) \
    X(receivedRemoteNotification) \
    X(receivedDeviceToken) \
    X(failedToRegisterForRemoteNotifications) \
    X(getTargetResolutionSetting) \
    X(setViewTouchProcessing) \
    X(clearViewTouchProcessing) \
    X(setTouchMainView) \
    X(isPlayerPaused) \
    X(touchesBegan) \
    X(touchesMoved) \
    X(touchesEnded) \
    X(touchesCancelled) \
    X(getUse32BitDisplayBuffer) \
    X(getUse24BitDepthBuffer) \
    X(getUseOSAutorotation) \
    X(requestResolution) \
    X(getTargetResolution) \
    X(getSystemResolution) \
    X(onUpdateSurfaceSize) \
    X(getAntiAliasingSamples) \
    X(isRenderingAPIAllowed) \
    X(updateDisplayList) \
    X(releaseDisplayBuffers) \
    X(setBackBufferSurfaces) \
    X(isScreenshotPending) \
    X(signalBannerWasClicked) \
    X(signalBannerWasLoaded) \
    X(signalInterstitialWasLoaded) \
    X(captureScreenshot) \
    X(queryGLExtension) \
    X(createDisplayColorSurface) \
    X(createDisplayDepthSurface) \
    X(destroyDisplayColorSurface) \
    X(destroyDisplayDepthSurface) \
    X(setDisplaySurfacesFramebuffer) \
    X(setDisplayRenderTarget) \
    X(blitToSystemBufferGLES) \
    X(setDisplayColorSurfaceMTL) \
    X(setDisplayDepthSurfaceMTL) \
    X(createEmptyDisplaySurfaceMTL) \
    X(destroyDisplaySurfaceMTL) \
    X(beginDisplayFrameMTL) \
    X(getCurrentCommandBufferMTL) \
    X(frameCompletedMTL) \
    X(setCurrentDisplayBuffersMTL) \
    X(setDisplayRenderTargetMTL) \
    X(blitToSystemBufferMTL)

#define PLAYER_MODULE_CALLS(X) \
    X(createGUIManagers) \
    X(loadBuiltinResources) \
    X(prepareShaderSystem) \
    X(sendHardwareReport) \
    X(deleteHardwareReport) \
    X(afterGraphicsInitialized) \
    X(setDefaultGUIFont) \
    X(loadLevelBlocking) \
    X(integratePreloadedObjects) \
    X(stopPreloadManager) \
    X(deletePreloadManager) \
    X(survivesLevelLoad) \
    X(beginProceduralTextureLoad) \
    X(uploadLoadedTextures) \
    X(stepIdleProceduralTextures) \
    X(waitForLevelProceduralTextures) \
    X(hideOnScreenKeyboard) \
    X(updateParticleSystemsOnce) \
    X(finishPhysicsLoading) \
    X(mergeAdditiveLightmaps) \
    X(updateProceduralTextures) \
    X(runDownloadCompletions) \
    X(ageCullingVisibility) \
    X(advanceRenderTexturePool) \
    X(dropUnusedGUILayouts) \
    X(completeIOSAsyncOperation) \
    X(processGUIInputEvents) \
    X(guiUsedMouseThisFrame) \
    X(updateNetworkManagers) \
    X(startParticleJobs) \
    X(updateLegacyParticleEmitters) \
    X(finishParticleJobs) \
    X(updateRendererTransforms) \
    X(updateAllSkinning) \
    X(dispatchScriptMessages) \
    X(renderOnscreenCameras) \
    X(repaintGUI) \
    X(endCullingFrame) \
    X(clearInputEventQueue) \
    X(resetQueuedShaders) \
    X(runGameCenterCallback) \
    X(blitToSystemBufferGLES) \
    X(networkManagersOnQuit) \
    X(dropGUILayoutCache) \
    X(releaseTemporaryRenderTextures) \
    X(resetShaderCache) \
    X(dropMaterialPropertyCaches) \
    X(releaseShaderQueuedState) \
    X(deleteRenderTexturePool) \
    X(deleteGUIManagers)

#define TABLE_ENTRY(name) Entry{#name, table.name != nullptr},

std::vector<Entry> EngineCallEntries(const EngineCalls& table)
{
    return {ENGINE_CALLS(TABLE_ENTRY)};
}

std::vector<Entry> PlayerModuleCallEntries(const PlayerModuleCalls& table)
{
    return {PLAYER_MODULE_CALLS(TABLE_ENTRY)};
}

// Calls whose subsystems are not built yet.
const std::map<std::string, std::string> kUnsetEngineCalls = {};

const char* const kNoGUI = "the immediate-mode GUI (managers, layouts, input events, fonts) is not built";
const char* const kNoParticles = "particle systems are not built";
const char* const kNoRenderer = "cameras, renderers, culling, render textures and the shader system are not built";

const std::map<std::string, std::string> kUnsetPlayerModuleCalls = {
    {"resetShaderCache", kNoRenderer},
    {"updateParticleSystemsOnce", kNoParticles},
    {"startParticleJobs", kNoParticles},
    {"updateLegacyParticleEmitters", kNoParticles},
    {"finishParticleJobs", kNoParticles},
    {"completeIOSAsyncOperation", "no platform asynchronous operation (store, game centre) is built"},
};

void ExpectOnlyListedUnset(const std::vector<Entry>& entries, const std::map<std::string, std::string>& allowed)
{
    for (const Entry& entry : entries)
    {
        const bool listed = allowed.count(entry.name) != 0;
        if (!entry.set)
            EXPECT_TRUE(listed) << entry.name << " is not wired by the player";
        else
            EXPECT_FALSE(listed) << entry.name << " is wired now: take it off the list of unset calls";
    }
    for (const auto& [name, reason] : allowed)
        EXPECT_FALSE(reason.empty()) << name;
}

class PlayerWiringTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetEngineCalls(EngineCalls{});
        SetPlayerModuleCalls(PlayerModuleCalls{});
        SetScreenManagerIPhoneServices(ScreenManagerIPhoneServices{});
    }
};
}

TEST_F(PlayerWiringTest, TheListsNameEveryEntryOfBothTables)
{
    EXPECT_EQ(EngineCallEntries(EngineCalls{}).size() * sizeof(void*), sizeof(EngineCalls));
    EXPECT_EQ(PlayerModuleCallEntries(PlayerModuleCalls{}).size() * sizeof(void*), sizeof(PlayerModuleCalls));
}

TEST_F(PlayerWiringTest, EveryEngineCallIsSetButThoseOfSubsystemsNotBuilt)
{
    InstallPlayerWiring();
    ExpectOnlyListedUnset(EngineCallEntries(GetEngineCalls()), kUnsetEngineCalls);
}

TEST_F(PlayerWiringTest, EveryPlayerModuleCallIsSetButThoseOfSubsystemsNotBuilt)
{
    // As tavix-player does: the executable's registration place, then the shell's wiring.
    InstallPlayerModuleCalls();
    InstallPlayerWiring();
    ExpectOnlyListedUnset(PlayerModuleCallEntries(GetPlayerModuleCalls()), kUnsetPlayerModuleCalls);
}

TEST_F(PlayerWiringTest, TrailsReadTheGameClock)
{
    SetTrailClock(nullptr);
    InstallPlayerModuleCalls();
    ASSERT_NE(GetTrailClock(), nullptr);
    // Without a time manager the game clock reads 0.
    EXPECT_EQ(GetTrailClock()(), 0.0);
    SetTrailClock(nullptr);
}

TEST_F(PlayerWiringTest, TheScreenHandsItsSizeToTheCamerasAndReadsTheDevicesDPI)
{
    InstallPlayerWiring();
    // Before the engine makes the camera registry a size change has nowhere to go and is no fault.
    ASSERT_EQ(GetCameraRegistryPtr(), nullptr);
    SetCurrentSize(320, 200);

    CreateCameraRegistry();
    SetCurrentSize(640, 480);
    EXPECT_EQ(GetCameraRegistry().GetWindowRect(), Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    DestroyCameraRegistry();

    ScreenManagerIPhone screen;
    EXPECT_EQ(screen.GetDPI(), GetDeviceDPI());
}

// Scripts read the device generation through the notification natives' call table, which the wiring fills with the
// shell's generation table, and read dates from the host's date.
TEST_F(PlayerWiringTest, NotificationNativesReachTheDeviceServicesAndTheHostDate)
{
    InstallPlayerWiring();
    EXPECT_EQ(GetIPhoneDeviceServiceCalls().setPathNoBackupAttribute, &SetPathNoBackupAttribute);
    RegisterNotificationsScriptBindings();
    using Generation = int32_t (*)();
    const auto generation = reinterpret_cast<Generation>(
        const_cast<void*>(ravlex::ScriptRuntimeResolveInternalCall("TavixEngine.iPhoneSettings::get_generation()")));
    ASSERT_NE(generation, nullptr);
    const std::pair<const char*, int32_t> machines[] = {
        {"iPad2,4", 10}, {"iPad2,5", 15}, {"iPhone7,1", 22}, {"iPhone5,2", 13}, {"iPod9,1", 10003}, {"Watch1,1", 0},
    };
    ioskit::HostConfig host = ioskit::GetHostConfig();
    const ioskit::HostConfig saved = host;
    for (const auto& [machine, code] : machines)
    {
        SCOPED_TRACE(machine);
        host.device.machine = machine;
        ioskit::ConfigureHost(host);
        ResetDeviceInfoCache();
        EXPECT_EQ(generation(), code);
    }
    ioskit::ConfigureHost(saved);
    ResetDeviceInfoCache();

    // 2030-01-01T00:00:00Z and 1.5 virtual seconds on, in ticks.
    ioskit::UseVirtualTime(0.0);
    ioskit::SetVirtualStartDate(915148800.0);
    ioskit::AdvanceVirtualSeconds(1.5);
    EXPECT_EQ(ravlex::DateTime::UtcNow().Ticks(), 640290528015000000);
    ioskit::ResetVirtualStartDate();
    ioskit::UseRealTime();
    ravlex::SetUtcNowTicksSource(nullptr);
}

TEST_F(PlayerWiringTest, ScriptKeyboardsReachTheShellsKeyboardDelegate)
{
    SetOnScreenKeyboardShellCalls(OnScreenKeyboardShellCalls{});
    InstallPlayerWiring();
    const OnScreenKeyboardShellCalls& calls = GetOnScreenKeyboardShellCalls();
    EXPECT_EQ(calls.show, &KeyboardShow);
    EXPECT_EQ(calls.setText, &KeyboardSetText);
    EXPECT_EQ(calls.getText, &KeyboardGetText);
    EXPECT_EQ(calls.isActive, &KeyboardIsActive);
    EXPECT_EQ(calls.isDone, &KeyboardIsDone);
    EXPECT_EQ(calls.wasCanceled, &KeyboardWasCanceled);
    EXPECT_EQ(calls.setInputHidden, &KeyboardSetInputHidden);
    // The bridge's hide is the one level loading calls.
    ASSERT_NE(calls.hide, nullptr);
    EXPECT_EQ(calls.hide, GetPlayerModuleCalls().hideOnScreenKeyboard);
    SetOnScreenKeyboardShellCalls(OnScreenKeyboardShellCalls{});
}

TEST_F(PlayerWiringTest, WebRequestsReachTheShellsSevenHttpFunctions)
{
    SetShellHttpCalls(ShellHttpCalls{});
    InstallPlayerWiring();
    const ShellHttpCalls& calls = GetShellHttpCalls();
    EXPECT_EQ(calls.startGet, &ShellHttpStartGet);
    EXPECT_EQ(calls.startPost, &ShellHttpStartPost);
    EXPECT_EQ(calls.release, &ShellHttpRelease);
    EXPECT_EQ(calls.dataBytes, &ShellHttpDataBytes);
    EXPECT_EQ(calls.dataLength, &ShellHttpDataLength);
    EXPECT_EQ(calls.url, &ShellHttpUrl);
    EXPECT_EQ(calls.requestAbort, &ShellHttpRequestAbort);
    SetShellHttpCalls(ShellHttpCalls{});
}

namespace
{
std::vector<std::string> s_CrashReporterLines;

void CaptureCrashReporterLine(const char* line)
{
    s_CrashReporterLines.push_back(line);
}
}

TEST_F(PlayerWiringTest, TheLaunchHandsTheSdkItsEchoAndTheCrashReporterGetsTheSdksWarnings)
{
    SetPublisherHooks(PublisherHooks{});
    InstallPlayerWiring();
    EXPECT_EQ(GetPublisherHooks().setLogEcho, &pelk::setLogEcho);
    // A crash reporter's hook, as its package fills it before the application starts.
    PublisherHooks hooks = GetPublisherHooks();
    hooks.crashReporterLog = &CaptureCrashReporterLine;
    SetPublisherHooks(hooks);
    s_CrashReporterLines.clear();
    StartPublisherServices();
    const int warningLine = __LINE__ + 1;
    PELK_WARN("the work queue is %s", "busy");
    PELK_DEBUG("not written while debug is off");
    EXPECT_EQ(s_CrashReporterLines,
              (std::vector<std::string>{"PELK WARN <PlayerWiringTests.cpp:(" + std::to_string(warningLine) +
                                        ")> the work queue is busy"}));
    pelk::setLogEcho(nullptr);
    SetPublisherHooks(PublisherHooks{});
}
