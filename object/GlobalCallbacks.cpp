// GlobalCallbacks: eight small lists of argument-free callbacks through which modules hook into engine moments.
#include "object/GlobalCallbacks.h"

namespace {
// Zero-initialised before any constructor runs, so modules may register from their own static set-up.
GlobalCallbackList gGlobalCallbackLists[kGlobalCallbackListCount];
} // namespace

void GlobalCallbackList::Register(GlobalCallback callback)
{
    for (GlobalCallback& slot : slots)
    {
        if (slot == nullptr)
        {
            slot = callback;
            return;
        }
    }
}

void GlobalCallbackList::Unregister(GlobalCallback callback)
{
    for (GlobalCallback& slot : slots)
        if (slot == callback)
            slot = nullptr;
}

void GlobalCallbackList::Invoke()
{
    for (GlobalCallback slot : slots)
        if (slot != nullptr)
            slot();
}

GlobalCallbackList* GetGlobalCallbackLists()
{
    return gGlobalCallbackLists;
}
