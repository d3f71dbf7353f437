// AnimationPlayerHooks: the player's clock and frame-hook slots as the legacy animation reaches them.
#include "animation/legacy/AnimationPlayerHooks.h"

#include "core/RequiredHook.h"

namespace
{
// Keeps a single hook table that the setter replaces as a whole and the wrappers read. Each
// wrapper tests its own slot at call time, so a partly filled table still serves the slots it has.
AnimationPlayerHooks gAnimationPlayerHooks;
} // namespace

void SetAnimationPlayerHooks(const AnimationPlayerHooks& hooks)
{
    gAnimationPlayerHooks = hooks;
}

const AnimationPlayerHooks& GetAnimationPlayerHooks()
{
    return gAnimationPlayerHooks;
}

double GetAnimationCurTime()
{
    if (gAnimationPlayerHooks.curTime == nullptr)
    {
        ReportUnsetRequiredHook("animation: current time");
        return 0.0;
    }
    return gAnimationPlayerHooks.curTime();
}

bool IsAnimationInFixedStep()
{
    if (gAnimationPlayerHooks.inFixedStep == nullptr)
    {
        ReportUnsetRequiredHook("animation: fixed step");
        return false;
    }
    return gAnimationPlayerHooks.inFixedStep();
}

void InstallLegacyAnimationUpdate(LegacyAnimationUpdateHook update)
{
    if (gAnimationPlayerHooks.installLegacyAnimationUpdate == nullptr)
    {
        // The update is not remembered here, so a call made before the hook is set has no later
        // effect.
        ReportUnsetRequiredHook("animation: frame hooks");
        return;
    }
    gAnimationPlayerHooks.installLegacyAnimationUpdate(update);
}
