// PlayerLoop: one whole frame of the engine, the rendering of the frame, and the player's frame statistics.
#pragma once

#include <cstdint>

// What the loop measured of the frame, in the platform's absolute-time units; reset after every present.
struct PlayerFrameStats
{
    uint64_t fixedBehaviourTicks = 0;   // FixedUpdate passes
    uint64_t physicsTicks = 0;
    uint64_t behaviourTicks = 0;        // Update and LateUpdate together
    uint64_t delayedCallTicks = 0;
    uint64_t skinningTicks = 0;
    uint64_t animationTicks = 0;
    uint64_t renderingTicks = 0;
    int32_t fixedStepCount = 0;         // fixed steps granted in the frame
};

// False when the frame was skipped because the graphics device is lost; true otherwise, also for a
// refused recursive call.
bool PlayerLoop();
// Cameras, overlay canvases and the immediate-mode GUI; with present, the frame is ended and presented.
void RenderCurrentFrame(bool present);

const PlayerFrameStats& GetPlayerFrameStats();
void ResetPlayerFrameStats();
// Incremented once at the end of every frame.
uint32_t GetGlobalFrameCount();
// Set once a frame has been rendered and not yet presented.
bool IsFrameRendered();

// Events of the platform layer delivered to scripts by the next frame, each at most once.
enum PendingPlatformEvent : int32_t
{
    kPendingDisplaysUpdated = 0,
    kPendingBannerClicked = 1,
    kPendingBannerLoaded = 2,
    kPendingInterstitialLoaded = 3,
    kPendingPlatformEventCount = 4,
};
void MarkPlatformEventPending(int32_t event);
bool IsPlatformEventPending(int32_t event);

// Native render plug-ins: the list starts empty and nothing in this system adds entries.
using RenderPluginEventCallback = void (*)(int32_t eventID);
void AddRenderPluginEventCallback(RenderPluginEventCallback callback);
void ClearRenderPluginEventCallbacks();
// Each plug-in's callback between the device's begin and end plug-in event, in list order.
void IssuePluginEvent(int32_t eventID);
