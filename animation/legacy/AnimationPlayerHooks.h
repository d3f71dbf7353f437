// AnimationPlayerHooks: what the legacy animation needs of the player, which sits above it: the game clock and the
// two frame-hook slots its manager fills. The executable's one registration place sets them before start-up.
#pragma once

using LegacyAnimationUpdateHook = void (*)();

struct AnimationPlayerHooks
{
    double (*curTime)() = nullptr;       // seconds: the active clock (the fixed step's inside one)
    bool (*inFixedStep)() = nullptr;     // a fixed step is running
    // Stores the update in both legacy animation slots of the frame; null empties them.
    void (*installLegacyAnimationUpdate)(LegacyAnimationUpdateHook update) = nullptr;
};

void SetAnimationPlayerHooks(const AnimationPlayerHooks& hooks);
const AnimationPlayerHooks& GetAnimationPlayerHooks();

// Through the hooks; 0 and false (and one report of the missing hook) when the player gave none.
double GetAnimationCurTime();
bool IsAnimationInFixedStep();
void InstallLegacyAnimationUpdate(LegacyAnimationUpdateHook update);
