// PhysicsHooks: what the 3D physics module needs of the player, which sits above it: the game clock and the
// frame-hook table its manager fills. The executable's one registration place sets them before the engine starts.
#pragma once

struct PhysicsTimeSource
{
    float (*fixedDeltaTime)() = nullptr;  // seconds of one fixed step
    double (*curTime)() = nullptr;        // seconds: the clock readers see now
    double (*fixedTime)() = nullptr;      // seconds: the time of the last fixed step
    float (*deltaTime)() = nullptr;       // seconds: the current delta time (the fixed step's inside one)
    float (*invDeltaTime)() = nullptr;    // 1 / the current delta time, as the game clock keeps it
};

// The manager's four entries of the frame: the fixed step, the pre-step restore, the interpolation and the
// zero-time step while time stands still. Null entries empty their slots.
struct PhysicsFrameEntries
{
    void (*simulate)() = nullptr;
    void (*preStep)() = nullptr;
    void (*interpolate)() = nullptr;
    void (*timeStopped)() = nullptr;
    void (*cloth)() = nullptr;  // once per frame after LateUpdate: the cloth step and the wait for it
};

struct PhysicsPlayerHooks
{
    PhysicsTimeSource time;
    void (*installFrameEntries)(const PhysicsFrameEntries& entries) = nullptr;
};

void SetPhysicsPlayerHooks(const PhysicsPlayerHooks& hooks);
const PhysicsPlayerHooks& GetPhysicsPlayerHooks();

// The clock through the hooks; 0 (and one report of the missing hook) when the player gave none.
float GetPhysicsFixedDeltaTime();
double GetPhysicsCurTime();
double GetPhysicsFixedTime();
float GetPhysicsDeltaTime();
float GetPhysicsInverseDeltaTime();
