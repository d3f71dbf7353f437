// PlayerLoopFixture: the object system with time, input and delayed-call managers, a recording graphics device,
// and every frame hook and module step of the frame installed as a tracer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/IAudio.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ModuleInterfaces.h"
#include "core/PlatformTime.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/BehaviourManager.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "object/DelayedCallManager.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "player/FrameHooks.h"
#include "player/InputManager.h"
#include "player/PlayerBridge.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerState.h"
#include "player/ScreenManager.h"
#include "player/TimeManager.h"
#include "player/tests/SettingsStandIns.h"

// Runs the player loop on a hand-moved clock and a recording device, turning what a frame does
// into strings in one process-wide trace that tests compare or count. Behaviours, audio, hooks,
// module steps, delayed calls, application messages and the device append to it, so its order is
// the order of the frame. SetUp builds classes and managers before it installs the tracers;
// TearDown detaches the tracers before it destroys objects, then classes, then the object system.
// A test usually warms up, moves the clock, calls PlayerLoop and reads the trace.
inline std::vector<std::string> gFrameTrace;
inline void FrameTrace(const std::string& step)
{
    gFrameTrace.push_back(step);
}

// Seconds as the engine sees them. Time stands still unless a test adds to this, so the number of
// fixed steps in a frame depends only on what the test added. SetUp puts it back to 500.0.
inline double gFrameClockNow = 500.0;
inline double FrameVirtualClock()
{
    return gFrameClockNow;
}

// A behaviour (stand-in class Camera) in the fixed, frame and late lists.
class TraceBehaviour : public Behaviour
{
public:
    // One node for each of the three lists: a node links into a single list, and it carries this
    // pointer so that the manager can get from the list back to the behaviour.
    TraceBehaviour(MemoryLabel label, ObjectCreationMode mode)
        : Behaviour(label, mode), updateNode(this), fixedNode(this), lateNode(this)
    {
    }
    // The nodes are members, so they must leave the managers' lists before their memory goes.
    // TearDown relies on this, as it deletes the behaviour without removing it first.
    ~TraceBehaviour() override { RemoveFromManager(); }
    // Must agree with the ID used in RegisterTraceBehaviour, under which the object system creates
    // this type.
    int32_t GetClassID() const override { return ClassIDs::Camera; }
    void AddToManager() override
    {
        BehaviourManager::Instance()->InsertBehaviour(updateNode, 0);
        FixedBehaviourManager::Instance()->InsertBehaviour(fixedNode, 0);
        LateBehaviourManager::Instance()->InsertBehaviour(lateNode, 0);
    }
    void RemoveFromManager() override
    {
        updateNode.Unlink();
        fixedNode.Unlink();
        lateNode.Unlink();
    }
    void Update() override
    {
        FrameTrace("Update");
        // Runs after the trace entry, so whatever the callback traces, such as a nested frame,
        // comes after "Update". Calling an empty std::function would throw, hence the test.
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override { FrameTrace("FixedUpdate"); }
    void LateUpdate() override
    {
        FrameTrace("LateUpdate");
        if (onLateUpdate)
            onLateUpdate();
    }

    BehaviourListNode updateNode;
    BehaviourListNode fixedNode;
    BehaviourListNode lateNode;
    // Let a test run code in the middle of a frame, for example to lose the device between Update
    // and rendering. They go away with the behaviour in TearDown.
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;
};

inline void RegisterTraceBehaviour()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Camera, sizeof(TraceBehaviour), &ProduceObject<TraceBehaviour>);
}

// The "audio " prefix keeps these entries apart from the behaviour's own "Update" and
// "FixedUpdate", which tests count by exact text.
class TraceAudio final : public IAudio
{
public:
    void SetPause(bool paused) override { FrameTrace(paused ? "audio pause" : "audio resume"); }
    void FixedUpdate() override { FrameTrace("audio FixedUpdate"); }
    void Update() override { FrameTrace("audio Update"); }
    void StopVideoTextures() override { FrameTrace("audio StopVideoTextures"); }
    void UpdateVideoTextures() override { FrameTrace("audio UpdateVideoTextures"); }
};

// A hook takes no argument and so can't be told its number. Each index therefore gets a function
// of its own: TraceFrameHook<13> writes "hook 13".
template <int32_t Index>
void TraceFrameHook()
{
    FrameTrace("hook " + std::to_string(Index));
}

// The sequence is passed only so that its indices can be deduced. The comma fold then expands to
// one SetFrameHook call for each index, in rising order.
template <int32_t... Index>
void InstallTraceFrameHooks(std::integer_sequence<int32_t, Index...>)
{
    (SetFrameHook(Index, &TraceFrameHook<Index>), ...);
}

// The frame's module steps, each tracing its own name.
inline PlayerModuleCalls TraceModuleCalls()
{
    // The expected frame lists spell these strings out, so changing one here means changing it
    // there too.
    PlayerModuleCalls calls;
    calls.updateProceduralTextures = [] { FrameTrace("proceduralTextures"); };
    calls.runDownloadCompletions = [] { FrameTrace("downloads"); };
    calls.integratePreloadedObjects = [] { FrameTrace("preload"); };
    calls.ageCullingVisibility = [] { FrameTrace("cullingAge"); };
    calls.advanceRenderTexturePool = [] { FrameTrace("renderTexturePool"); };
    calls.dropUnusedGUILayouts = [] { FrameTrace("guiLayouts"); };
    calls.completeIOSAsyncOperation = [] { FrameTrace("iosAsync"); };
    calls.processGUIInputEvents = [] { FrameTrace("guiInput"); };
    calls.updateNetworkManagers = [] { FrameTrace("network"); };
    calls.startParticleJobs = [] { FrameTrace("particlesStart"); };
    calls.updateLegacyParticleEmitters = [] { FrameTrace("legacyParticles"); };
    calls.finishParticleJobs = [] { FrameTrace("particlesFinish"); };
    calls.updateRendererTransforms = [] { FrameTrace("rendererTransforms"); };
    calls.updateAllSkinning = [] { FrameTrace("skinning"); };
    calls.dispatchScriptMessages = [] { FrameTrace("scriptMessages"); };
    calls.renderOnscreenCameras = [] { FrameTrace("cameras"); };
    calls.repaintGUI = [] { FrameTrace("guiRepaint"); };
    calls.endCullingFrame = [] { FrameTrace("cullingEnd"); };
    calls.clearInputEventQueue = [] { FrameTrace("inputEvents"); };
    calls.resetQueuedShaders = [] { FrameTrace("resetShaders"); };
    calls.runGameCenterCallback = [] { FrameTrace("gameCenter"); };
    return calls;
}

// One entry for each present, in order. After two frames, entry 0 holds the first frame's figures
// and entry 1 the second's.
inline std::vector<TavixFrameStats> gPresentedStats;

// Scripts' view of the application messages: the message's name and its boolean, if any.
inline std::function<void()> gOnApplicationQuit;
// The boolean is added only when the message's kind says it carries one; a message with true reads
// as its name followed by " true". The quit callback runs after the entry is written, and for the
// quit message alone.
inline void TraceApplicationMessage(Object*, int32_t messageIndex, MessageData& data)
{
    std::string text = GetMessageHandlerTable().GetMessageName(messageIndex);
    if (data.kind == kMessageParameterBool)
        text += data.boolValue ? " true" : " false";
    FrameTrace(text);
    if (messageIndex == kOnApplicationQuitMessage.messageIndex && gOnApplicationQuit)
        gOnApplicationQuit();
}

class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gFrameTrace.clear();
        gPresentedStats.clear();
        gFrameClockNow = 500.0;
        // The virtual clock goes in before any manager exists, so that the time manager never sees
        // real time.
        SetMonotonicClockSource(&FrameVirtualClock);
        GetMonotonicSeconds();
        InitializeObjectSystem();
        SetCoreClassCallbacks(ClassIDs::TimeManager, {&TimeManager::RegisterClass, &TimeManager::InitializeClass,
                                                      nullptr, &TimeManager::CleanupClass});
        SetCoreClassCallbacks(ClassIDs::InputManager, {&InputManager::RegisterClass, &InputManager::InitializeClass,
                                                       nullptr, &InputManager::CleanupClass});
        HandOverSettingsStandIns();
        RegisterAllClassCallbacks();
        // Has to precede InitializeClasses, since the behaviour is created below by the Camera
        // class ID.
        ClassRegistry::AddClassCallbacks(ClassIDs::Camera, &RegisterTraceBehaviour, nullptr, nullptr, nullptr);
        CreateMessageHandlerTable();
        InitializeClasses();
        for (const MessageIdentifier* message :
             {&kOnApplicationPauseMessage, &kOnApplicationFocusMessage, &kOnApplicationQuitMessage})
            RegisterMessageHandler(ClassIDs::Camera, *message, &TraceApplicationMessage, 0);
        // Built only after the three application handlers are registered for Camera.
        BuildMessageHandlerTable();
        GetManagerContext().InitializeClassIDs();
        InitializeClassesAfterStartup();
        CreateScreenManager();

        time = Create<TimeManager>(ClassIDs::TimeManager, kTimeManagerSlot);
        time->ResetTime();
        Create<InputManager>(ClassIDs::InputManager, kInputManagerSlot);
        delayedCalls = Create<DelayedCallManager>(ClassIDs::DelayedCallManager, kDelayedCallManagerSlot);
        // Kept out of the created list, because TearDown deletes it separately and before the
        // rest. It has no game object yet, so it is put into the managers' lists by hand.
        behaviour = static_cast<TraceBehaviour*>(Object::CreateFromClassID(ClassIDs::Camera, 0, kMemBaseObject,
                                                                           kCreateObjectDefault));
        behaviour->AddToManager();

        device.SetCallObserver([](const std::string& call) { FrameTrace("gfx " + call); });
        device.SetPresentCallback(&NotifyFramePresented);
        SetMainGfxDevice(&device);
        ShellCallbacks shell;
        // The far end of the present path: the device calls NotifyFramePresented, and the frame's
        // figures arrive here. They are stored by value, so later resets of the frame statistics
        // leave them as they were.
        shell.notifyPresent = [](const TavixFrameStats& stats) {
            gPresentedStats.push_back(stats);
            FrameTrace("present");
        };
        SetShellCallbacks(shell);
        // Covers indices 0 to kFrameHookCount - 1, so a newly added hook is traced without a
        // change here.
        InstallTraceFrameHooks(std::make_integer_sequence<int32_t, kFrameHookCount>{});
        SetPlayerModuleCalls(TraceModuleCalls());
        SetAudioInterface(&audio);
    }

    void TearDown() override
    {
        // The audio object and the device are members of the fixture, so the engine's pointers to
        // them are taken back before the fixture goes.
        SetAudioInterface(nullptr);
        SetPlayerModuleCalls({});
        ClearFrameHooks();
        SetShellCallbacks({});
        SetMainGfxDevice(nullptr);
        // May have captured a test's local variables, which no longer exist by now.
        gOnApplicationQuit = nullptr;
        // Components go before their game object.
        DeleteObjectNow(behaviour);
        // Newest first: the transform goes before the game object it was added to, and the
        // managers made in SetUp go last.
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            DeleteObjectNow(*it);
        created.clear();
        ReleaseScreenManager();
        DestroyMessageHandlerTable();
        CleanupClasses();
        CleanupObjectSystem();
        ResetPlayerState();
        SetMonotonicClockSource(nullptr);
    }

    template <class T>
    T* Create(int32_t classID, int32_t slot)
    {
        Object* object = Object::CreateFromClassID(classID, 0, kMemManager, kCreateObjectDefault);
        // Handing the object to this list is what gets it deleted in TearDown.
        created.push_back(object);
        GetManagerContext().SetManager(slot, object);
        // An unchecked cast: T has to be the type that classID creates, or a base of it.
        return static_cast<T*>(object);
    }

    // A call that traces its mask each time it runs and queues itself again for the next pass of the mask.
    void QueueTracingCall(int32_t mask)
    {
        const InstanceID id = behaviour->GetInstanceID();
        // The callback is a plain function, so the mask travels inside the user data pointer
        // itself and nothing is allocated for it.
        delayedCalls->QueueCall(&PlayerLoopTest::TracingCall, &id, reinterpret_cast<void*>(intptr_t{mask}), nullptr,
                                mask, 0.0f, 0.0f);
    }

    static void TracingCall(Object* object, void* userData)
    {
        const int32_t mask = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
        FrameTrace("delayed " + std::to_string(mask));
        const InstanceID id = object->GetInstanceID();
        // Queued again under the same mask, so the trace shows one entry for each pass: three
        // fixed steps give "delayed 1" three times, and mask 2, which is run after Update and
        // after LateUpdate, appears twice in a frame.
        DelayedCallManager::Instance()->QueueCall(&PlayerLoopTest::TracingCall, &id, userData, nullptr, mask, 0.0f,
                                                  0.0f);
    }

    // Runs frames until the time manager is past its start-up frames, then clears the trace.
    void WarmUp()
    {
        for (int i = 0; i < 2; ++i)
        {
            gFrameClockNow += 0.02;
            PlayerLoop();
        }
        gFrameTrace.clear();
        gPresentedStats.clear();
    }

    // The behaviour on an active game object, so broadcast messages reach it.
    void ActivateBehaviourObject()
    {
        // SetUp already owns the behaviour, so only the game object and the transform join the
        // created list; adding the behaviour too would delete it twice. Activation comes last,
        // when both components are in place.
        gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        created.push_back(gameObject);
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        created.push_back(transform);
        gameObject->AddComponentInternal(transform);
        gameObject->AddComponentInternal(behaviour);
        gameObject->Activate();
    }

    // The settings managers player start-up would have preloaded.
    void InstallSettings()
    {
        // Created as plain Object because the tests need the slots filled, not the managers' own
        // types.
        Create<Object>(ClassIDs::PlayerSettings, kPlayerSettingsSlot);
        Create<Object>(ClassIDs::BuildSettings, kBuildSettingsSlot);
    }

    TimeManager* time = nullptr;
    GameObject* gameObject = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    TraceBehaviour* behaviour = nullptr;
    RecordingGfxDevice device;
    TraceAudio audio;
    // Objects TearDown must delete, in order of creation.
    std::vector<Object*> created;
};
