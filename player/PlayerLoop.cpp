// PlayerLoop: one whole frame of the engine, the rendering of the frame, and the player's frame statistics.
#include "player/PlayerLoop.h"

#include <cmath>
#include <vector>

#include "core/CommandLine.h"
#include "core/FormatString.h"
#include "core/IAudio.h"
#include "core/Log.h"
#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"
#include "core/ModuleInterfaces.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "kits/ios/Clock.h"
#include "object/BehaviourManager.h"
#include "object/DelayedCallManager.h"
#include "player/FrameHooks.h"
#include "player/InputManager.h"
#include "player/PlayerModuleCalls.h"
#include "player/ScreenManager.h"
#include "player/TimeManager.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "persistence/BuildSettings.h"

namespace
{
// Runs one engine frame from input to present and keeps the timings, the frame counter and the
// pending platform events that go with it. PlayerLoop drives the work in a fixed order: time and
// input, fixed steps, per-frame behaviours and animation, skinning and canvases, then rendering
// and the end-of-frame cleanup. Work owned by other modules is reached through the module call
// table and the frame hooks, so an unset table entry just drops its step. Scoped timers add into
// the shared statistics, which are reset after the present. The state is plain globals without
// locking.
PlayerFrameStats gPlayerFrameStats;
bool gPlayerLoopRunning = false;
// True from the end of a successful render until the present, so delayed calls run at the end of
// the frame see it set.
bool gPlayerFrameRendered = false;
uint32_t gPlayerGlobalFrameCount = 0;
// Indexed by PendingPlatformEvent. One flag per event means that marking an event three times
// before delivery still gives one script call.
bool gPlayerPendingEvents[kPendingPlatformEventCount];

// Time scales this close to zero count as stopped.
constexpr float kPlayerLoopStoppedTimeScale = 0.000001f;

// Adds the absolute time the scope took to one accumulator.
class PlayerLoopTimer
{
public:
    // Holds a reference, so the accumulator must outlive the timer. Because the destructor adds
    // instead of assigning, repeated scopes sum up: three fixed steps of 10 ticks each leave 30.
    explicit PlayerLoopTimer(uint64_t& accumulator) : total(accumulator), start(ioskit::AbsoluteTicks()) {}
    ~PlayerLoopTimer() { total += ioskit::AbsoluteTicks() - start; }
    PlayerLoopTimer(const PlayerLoopTimer&) = delete;
    PlayerLoopTimer& operator=(const PlayerLoopTimer&) = delete;

private:
    uint64_t& total;
    uint64_t start;
};

// Clears the recursion flag on every way out of the frame.
class PlayerLoopRecursionGuard
{
public:
    PlayerLoopRecursionGuard() { gPlayerLoopRunning = true; }
    ~PlayerLoopRecursionGuard() { gPlayerLoopRunning = false; }
    PlayerLoopRecursionGuard(const PlayerLoopRecursionGuard&) = delete;
    PlayerLoopRecursionGuard& operator=(const PlayerLoopRecursionGuard&) = delete;
};

// Lets the frame run with a partly filled table: a null entry is skipped.
void PlayerLoopCall(void (*call)())
{
    if (call != nullptr)
        call();
}

void PlayerLoopRunDelayedCalls(int32_t modeMask)
{
    PlayerLoopTimer timer(gPlayerFrameStats.delayedCallTicks);
    if (DelayedCallManager* delayedCalls = DelayedCallManager::Instance())
        delayedCalls->RunDueCalls(modeMask);
}

// The caller picks the accumulator, which lets several managers share one total. A missing manager
// is skipped.
void PlayerLoopUpdateBehaviours(BaseBehaviourManager* manager, uint64_t& accumulator)
{
    PlayerLoopTimer timer(accumulator);
    if (manager != nullptr)
        manager->Update();
}

// The presence test must come first, since the device is only fetched when there is one. The frame
// asks again before each device-dependent step instead of keeping one answer, as the state can
// change while the frame runs.
bool PlayerLoopDeviceValid()
{
    return IsGfxDevicePresent() && GetMainGfxDevice().IsValidState();
}

void PlayerLoopInvokeStatic(const ScriptingMethod& method)
{
    // An empty method stands for a script class or method that was not found; the call is then
    // dropped silently.
    if (method.IsEmpty())
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

void PlayerLoopUpdatePointerInside()
{
    InputManager* input = InputManager::Instance();
    ScreenManager* screen = ScreenManager::Instance();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    // Both edges count as inside: with a width of 320, x = 0 and x = 320 are inside and 320.5 is
    // not.
    const bool inside = mouse.x >= 0.0f && mouse.x <= static_cast<float>(screen->GetWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void PlayerLoopDeliverPlatformEvents()
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    const CommonScriptingClasses* classes = scripting != nullptr ? &scripting->GetCommonClasses() : nullptr;
    // The order must match PendingPlatformEvent, because the loop below uses the event number as
    // the index. Without a scripting manager each slot points to the empty method, so the loop
    // needs no null test.
    const ScriptingMethod* methods[kPendingPlatformEventCount] = {
        classes != nullptr ? &classes->display_FireDisplaysUpdated : &kEmptyScriptingMethod,
        classes != nullptr ? &classes->adBannerView_FireBannerWasClicked : &kEmptyScriptingMethod,
        classes != nullptr ? &classes->adBannerView_FireBannerWasLoaded : &kEmptyScriptingMethod,
        classes != nullptr ? &classes->adInterstitialAd_FireInterstitialWasLoaded : &kEmptyScriptingMethod,
    };
    for (int32_t event = 0; event < kPendingPlatformEventCount; ++event)
    {
        if (!gPlayerPendingEvents[event])
            continue;
        // Cleared before the call, so a handler that marks the same event again gets it in the
        // next frame instead of losing it. The flag is also cleared when the method is empty,
        // which drops the event.
        gPlayerPendingEvents[event] = false;
        PlayerLoopInvokeStatic(*methods[event]);
    }
    PlayerLoopCall(GetPlayerModuleCalls().completeIOSAsyncOperation);
}

void PlayerLoopSendMouseEvents()
{
    const BuildSettings* build = FindBuildSettings();
    // Builds whose scripts have no mouse handlers skip the script call altogether.
    if (build == nullptr || !build->usesOnMouseEvents)
        return;
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr || scripting->GetCommonClasses().doSendMouseEvents.IsEmpty())
        return;
    ScriptingInvocation invocation(scripting->GetCommonClasses().doSendMouseEvents);
    // Asked after processGUIInputEvents has run in this frame. A null query counts as mouse not
    // used.
    const bool mouseUsed = calls.guiUsedMouseThisFrame != nullptr && calls.guiUsedMouseThisFrame();
    invocation.AddInt(mouseUsed ? 1 : 0);
    invocation.AddInt(1);
    invocation.Invoke();
}

void PlayerLoopFixedSteps(TimeManager* time)
{
    int32_t steps = 0;
    // The time manager decides how many steps the frame gets, from none to several. With three
    // steps granted the pre-step hook runs once, the simulation three times, and fixedStepCount
    // becomes 3; with none, neither runs and the count is 0.
    while (time != nullptr && time->StepFixedTime())
    {
        if (steps == 0)
            CallFrameHook(kFrameHookPhysicsPreStep);
        ++steps;
        if (IAudio* audio = GetAudioInterface())
            audio->FixedUpdate();
        PlayerLoopUpdateBehaviours(FixedBehaviourManager::Instance(), gPlayerFrameStats.fixedBehaviourTicks);
        {
            // The braces end this timer before the physics timer starts, which keeps the two
            // totals apart.
            PlayerLoopTimer timer(gPlayerFrameStats.animationTicks);
            CallFrameHook(kFrameHookAnimatorFixedPass1);
            CallFrameHook(kFrameHookLegacyAnimationUpdate);
        }
        {
            PlayerLoopTimer timer(gPlayerFrameStats.physicsTicks);
            CallFrameHook(kFrameHookPhysicsSimulate);
            CallFrameHook(kFrameHookPhysics2DStep);
        }
        // The second animator pass follows the simulation of the same step, and is outside both
        // timed scopes.
        CallFrameHook(kFrameHookAnimatorFixedPass2);
        PlayerLoopRunDelayedCalls(kRunFixedFrameRate);
    }
    gPlayerFrameStats.fixedStepCount = steps;
}

void PlayerLoopRender()
{
    PlayerLoopTimer timer(gPlayerFrameStats.renderingTicks);
    // Not presented here, so that the end-of-frame delayed calls still run inside the open device
    // frame, after the cameras and GUI are drawn and before EndFrame.
    RenderCurrentFrame(false);
    PlayerLoopRunDelayedCalls(kEndOfFrame);
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetMainGfxDevice();
        device.EndFrame();
        // The device's present reports the frame's statistics to the shell before they are reset.
        device.PresentFrame();
    }
    gPlayerFrameRendered = false;
    ResetPlayerFrameStats();
}
// "-memoryOverview": the memory manager's state as the first frame ends, for checking a player run.
void PlayerLoopPrintMemoryState()
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    // Both allocator pointers may be null; the text then shows "none" and zeros.
    const TLSAllocator* temp = registry.GetTempAllocator();
    const StackAllocator* mainStack = TLSAllocator::GetCurrentStackAllocator();
    std::string text = FormatString(
        "Memory manager at frame %u: %s, %d allocators, temporary allocator %s (%d threads, main thread block "
        "%zuB), system blocks from %s\n",
        gPlayerGlobalFrameCount, registry.IsActive() ? "active" : "inactive", registry.GetAllocatorCount(),
        temp != nullptr ? temp->GetName() : "none", temp != nullptr ? temp->GetRegisteredThreadCount() : 0,
        mainStack != nullptr ? mainStack->GetStackBlockSize() : size_t{0}, LowLevelAllocator::GetSourceName());
    registry.AppendMemoryOverview(text);
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it is.
    ConsolePrintf("%s\n", text.c_str());
}
} // namespace

bool PlayerLoop()
{
    // Must be tested before the guard is built: a refused inner call that owned a guard would
    // clear the flag on return while the outer frame is still running.
    if (gPlayerLoopRunning)
    {
        WriteLogEntry("PlayerLoop called recursively!", 0, "", 1666, kLogModeError, 0, 0);
        return true;
    }
    PlayerLoopRecursionGuard guard;

    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetMainGfxDevice();
        // Recovery is tried only for an invalid device. If it fails, the frame ends before time
        // advances, so the frame counter and pending events stay as they were.
        if (!device.IsValidState() && !device.HandleInvalidState())
        {
            WriteLogEntry("Skipped frame because GfxDevice is in invalid state (device lost)", 0, "", 1682,
                          kLogModeLog, 0, 0);
            return false;
        }
    }

    // The table is held by reference, so an entry changed during the frame is seen by later steps.
    // The time and input managers are looked up once and used until the frame ends.
    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    TimeManager* time = TimeManager::Instance();
    InputManager* input = InputManager::Instance();

    PlayerLoopCall(calls.updateProceduralTextures);
    PlayerLoopUpdatePointerInside();
    // Comes before the fixed steps and all behaviour updates, so they work with the new frame's
    // time.
    if (time != nullptr)
        time->AdvanceFrameTime();
    PlayerLoopCall(calls.runDownloadCompletions);
    PlayerLoopCall(calls.integratePreloadedObjects);
    PlayerLoopCall(calls.ageCullingVisibility);
    PlayerLoopCall(calls.advanceRenderTexturePool);
    PlayerLoopCall(calls.dropUnusedGUILayouts);
    CallFrameHook(kFrameHookCanvasPreUpdate);
    if (input != nullptr)
        input->UpdateInput();
    PlayerLoopRunDelayedCalls(kRunStartupFrame);
    // The absolute value keeps negative scales out: 0.0000005 counts as stopped, while 0.00001 and
    // -1 do not.
    if (time != nullptr && std::fabs(time->GetTimeScale()) < kPlayerLoopStoppedTimeScale)
        CallFrameHook(kFrameHookPhysicsTimeStopped);
    PlayerLoopDeliverPlatformEvents();

    PlayerLoopFixedSteps(time);
    CallFrameHook(kFrameHookPhysicsInterpolate);
    CallFrameHook(kFrameHookPhysics2DInterpolate);

    PlayerLoopCall(calls.processGUIInputEvents);
    PlayerLoopSendMouseEvents();
    CallFrameHook(kFrameHookNavigationCrowd);
    PlayerLoopUpdateBehaviours(BehaviourManager::Instance(), gPlayerFrameStats.behaviourTicks);
    PlayerLoopRunDelayedCalls(kRunDynamicFrameRate);
    {
        PlayerLoopTimer timer(gPlayerFrameStats.animationTicks);
        CallFrameHook(kFrameHookAnimatorFramePass1);
        CallFrameHook(kFrameHookLegacyAnimationUpdate);
        CallFrameHook(kFrameHookAnimatorFramePass2);
    }
    PlayerLoopCall(calls.updateNetworkManagers);
    PlayerLoopCall(calls.startParticleJobs);
    PlayerLoopUpdateBehaviours(LateBehaviourManager::Instance(), gPlayerFrameStats.behaviourTicks);
    // Second pass with the same mask, so calls that are due once the late behaviours have run need
    // not wait for the next frame.
    PlayerLoopRunDelayedCalls(kRunDynamicFrameRate);
    if (IAudio* audio = GetAudioInterface())
        audio->Update();
    PlayerLoopCall(calls.updateLegacyParticleEmitters);
    if (PlayerLoopDeviceValid())
        CallFrameHook(kFrameHookClothUpdate);
    // Closes the span opened by startParticleJobs. Late behaviours, audio and cloth run in
    // between, while transforms, skinning and rendering come after.
    PlayerLoopCall(calls.finishParticleJobs);
    PlayerLoopCall(calls.updateRendererTransforms);
    if (PlayerLoopDeviceValid() && calls.updateAllSkinning != nullptr)
    {
        PlayerLoopTimer timer(gPlayerFrameStats.skinningTicks);
        calls.updateAllSkinning();
    }
    PlayerLoopCall(calls.dispatchScriptMessages);
    // This third manager adds to the same behaviourTicks total as the two before it.
    PlayerLoopUpdateBehaviours(UpdateManager::Instance(), gPlayerFrameStats.behaviourTicks);
    if (PlayerLoopDeviceValid())
        if (IAudio* audio = GetAudioInterface())
            audio->UpdateVideoTextures();
    CallFrameHook(kFrameHookCameraCanvasUpdate);
    CallFrameHook(kFrameHookCanvasWillRender);
    CallFrameHook(kFrameHookWorldCanvasBatch);
    CallFrameHook(kFrameHookCameraCanvasBatch);

    PlayerLoopRender();

    PlayerLoopCall(calls.endCullingFrame);
    // Applied after the present, so a resolution requested during the frame does not change the
    // screen size halfway through it.
    if (ScreenManager* screen = ScreenManager::Instance())
        screen->ApplyRequestedResolution();
    // Input is closed only after rendering, because the GUI repaint belongs to the same input
    // frame.
    if (input != nullptr)
        input->EndFrame();
    PlayerLoopCall(calls.clearInputEventQueue);
    ++gPlayerGlobalFrameCount;
    PlayerLoopCall(calls.resetQueuedShaders);
    // Finalizers never run on a collector thread: what the collector found unreachable since the last frame
    // is finalized here, so it and everything it still references can be freed.
    ScriptingRunPendingFinalizers();
    // The counter has already been raised, so 1 means the first completed frame; frames skipped
    // for a lost device do not count.
    if (gPlayerGlobalFrameCount == 1 && HasCommandLineOption("memoryOverview"))
        PlayerLoopPrintMemoryState();
    GetAllocatorRegistry().FrameMaintenance(false);
    PlayerLoopCall(calls.runGameCenterCallback);
    if (IsGfxDevicePresent())
        GetMainGfxDevice().ResetFrameStats();
    return true;
}

// With present false the caller must end and present the frame itself, as PlayerLoopRender does.
void RenderCurrentFrame(bool present)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    // Repeats until a frame is open on a valid device. After a successful recovery the loop goes
    // round again, since the device may have left the frame and need a new BeginFrame. A failed
    // recovery returns before anything is drawn.
    for (;;)
    {
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        if (!device.HandleInvalidState())
        {
            WriteLogEntry("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "",
                          1543, kLogModeLog, 0, 0);
            return;
        }
    }

    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    PlayerLoopCall(calls.renderOnscreenCameras);
    CallFrameHook(kFrameHookOverlayCanvasRender);
    ScreenManager* screen = ScreenManager::Instance();
    PlayerLoopCall(calls.repaintGUI);
    // The first repaint used the current eye. Stereo repeats it for eye 1 and then selects eye 0
    // again, so later drawing does not land in the second eye.
    if (screen != nullptr && screen->IsStereoscopic())
    {
        device.SetStereoEye(1);
        PlayerLoopCall(calls.repaintGUI);
        device.SetStereoEye(0);
    }
    gPlayerFrameRendered = true;
    if (present)
    {
        device.EndFrame();
        device.PresentFrame();
        gPlayerFrameRendered = false;
    }
}

// Returns the live object, not a snapshot: a caller that needs the values past the next reset must
// copy them.
const PlayerFrameStats& GetPlayerFrameStats()
{
    return gPlayerFrameStats;
}

void ResetPlayerFrameStats()
{
    gPlayerFrameStats = PlayerFrameStats();
}

uint32_t GetGlobalFrameCount()
{
    return gPlayerGlobalFrameCount;
}

bool IsFrameRendered()
{
    return gPlayerFrameRendered;
}

void MarkPlatformEventPending(int32_t event)
{
    // Numbers outside the enum, such as -1 or 4, are ignored and never reach the array.
    if (event >= 0 && event < kPendingPlatformEventCount)
        gPlayerPendingEvents[event] = true;
}

bool IsPlatformEventPending(int32_t event)
{
    // The range tests come first and short-circuit, so a bad number answers false without an array
    // read.
    return event >= 0 && event < kPendingPlatformEventCount && gPlayerPendingEvents[event];
}

// The device keeps the one list of render-plugin callbacks and brackets each call with its plug-in event state.
void AddRenderPluginEventCallback(RenderPluginEventCallback callback)
{
    AddGfxPluginEventCallback(callback);
}

void ClearRenderPluginEventCallbacks()
{
    ClearGfxPluginEventCallbacks();
}

void IssuePluginEvent(int32_t eventID)
{
    // Without a device the event is dropped, not queued.
    if (IsGfxDevicePresent())
        GetMainGfxDevice().IssuePluginEvent(eventID);
}
