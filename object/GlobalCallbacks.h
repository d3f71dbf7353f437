// GlobalCallbacks: eight small lists of argument-free callbacks through which modules hook into engine moments.
#pragma once

#include <cstdint>

using GlobalCallback = void (*)();

// The lists in use; 3, 4, 6 and 7 have no users.
enum GlobalCallbackListIndex : int32_t
{
    kAfterLevelLoadedCallbacks = 0,           // after "OnLevelWasLoaded" went to the active game objects
    kAnimationModuleCallbacks = 1,            // never invoked in this runtime
    kAfterPreviousLevelUnloadedCallbacks = 2, // after a level load unloaded the previous level's objects
    kGraphicsStartupFinishedCallbacks = 5,    // at the end of graphics start-up
    kGlobalCallbackListCount = 8,
};

// Six slots; null is an empty slot. All lists start empty (static initialisation), main thread only.
struct GlobalCallbackList
{
    static constexpr int32_t kSlotCount = 6;

    // Takes the first empty slot; a full list ignores the call. The same callback may take two slots.
    void Register(GlobalCallback callback);
    // Empties every slot holding the callback.
    void Unregister(GlobalCallback callback);
    // Slot order 0 to 5, empty slots skipped.
    void Invoke();

    GlobalCallback slots[kSlotCount];
};

// The first of the eight lists; list i is GetGlobalCallbackLists()[i].
GlobalCallbackList* GetGlobalCallbackLists();
