// LegacyAnimationManager: the Animation components that are playing, stepped once per frame or once per fixed
// step through the player's legacy animation frame hooks.
#pragma once

#include <cstdint>

class Animation;

// Embedded in its component; in at most one list at a time, both links null while unlinked.
struct AnimationManagerNode
{
    AnimationManagerNode* previous = nullptr;
    AnimationManagerNode* next = nullptr;
    Animation* owner = nullptr;   // null in list heads

    bool IsInList() const { return next != nullptr; }
};

class LegacyAnimationManager
{
public:
    static constexpr int32_t kFrameList = 0;
    static constexpr int32_t kFixedStepList = 1;

    LegacyAnimationManager();
    // Every node left in a list forgets it.
    ~LegacyAnimationManager();
    LegacyAnimationManager(const LegacyAnimationManager&) = delete;
    LegacyAnimationManager& operator=(const LegacyAnimationManager&) = delete;

    // The frame hook: steps the fixed-step list while a fixed step runs, else the frame list, with the active
    // clock's time. Components keep their order; one that leaves during the pass is just unlinked, one that joins
    // is first stepped at the next call.
    static void Update();

    // Appends the node (unlinked first) at the end of the list.
    void Link(int32_t list, AnimationManagerNode& node);
    AnimationManagerNode& GetListHead(int32_t list) { return lists[list]; }

private:
    void UpdateList(AnimationManagerNode& list, double now);

    AnimationManagerNode lists[2];
};

// At the animation module's start-up: the manager, its update in both legacy animation frame slots, and the
// network layer's state provider.
void CreateLegacyAnimationManager();
// At its clean-up: every node unlinked, the manager gone, the slots emptied, the state provider removed.
void DestroyLegacyAnimationManager();
// Null before creation and after destruction.
LegacyAnimationManager* GetLegacyAnimationManager();
