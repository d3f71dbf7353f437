// FrameHooks: the table of function pointers through which modules above the player take part in the frame.
#include "player/FrameHooks.h"

#include <cassert>

namespace
{
FrameHook gFrameHooks[kFrameHookCount];
}

FrameHook GetFrameHook(int32_t index)
{
    assert(index >= 0 && index < kFrameHookCount);
    return gFrameHooks[index];
}

void SetFrameHook(int32_t index, FrameHook hook)
{
    assert(index >= 0 && index < kFrameHookCount);
    gFrameHooks[index] = hook;
}

void CallFrameHook(int32_t index)
{
    if (FrameHook hook = GetFrameHook(index))
        hook();
}

void ClearFrameHooks()
{
    for (FrameHook& hook : gFrameHooks)
        hook = nullptr;
}
