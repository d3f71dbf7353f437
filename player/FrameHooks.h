// FrameHooks: the table of function pointers through which modules above the player take part in the frame.
#pragma once

#include <cstdint>

// Entries in table order; each is filled by its module's manager when that manager is created.
enum FrameHookIndex : int32_t
{
    kFrameHookAnimatorFixedPass2 = 0,
    kFrameHookAnimatorFramePass2 = 1,
    kFrameHookAnimatorFramePass1 = 2,      // reads the frame's delta time
    kFrameHookAnimatorFixedPass1 = 3,      // reads the fixed delta time
    kFrameHookPhysicsSimulate = 4,         // 3D physics: simulate and fetch results
    kFrameHookPhysicsInterpolate = 5,
    kFrameHookPhysicsTimeStopped = 6,      // 3D physics work while time is stopped
    kFrameHookClothUpdate = 7,
    kFrameHookPhysicsPreStep = 8,          // before the first fixed step of a frame
    kFrameHookPhysics2DInterpolate = 9,
    kFrameHookPhysics2DStep = 10,
    kFrameHookNavigationCrowd = 11,
    kFrameHookLegacyAnimation = 12,        // same operation as 13; the loop calls only 13
    kFrameHookLegacyAnimationUpdate = 13,  // updates the list that matches whether a fixed step runs
    kFrameHookWorldCanvasBatch = 14,
    kFrameHookCameraCanvasBatch = 15,
    kFrameHookOverlayCanvasRender = 16,    // called by the rendering of the frame
    kFrameHookCanvasPreUpdate = 17,
    kFrameHookCameraCanvasUpdate = 18,
    kFrameHookCanvasWillRender = 19,       // the script-side canvases' will-render callback
    kFrameHookReserved = 20,               // never filled
    kFrameHookCount = 21,
};

using FrameHook = void (*)();

// Null until set; the loop calls an entry only when it is set.
FrameHook GetFrameHook(int32_t index);
void SetFrameHook(int32_t index, FrameHook hook);
// Runs the entry when it is set.
void CallFrameHook(int32_t index);
// Empties every entry (at engine teardown).
void ClearFrameHooks();
