// LegacyAnimationManager: the Animation components that are playing, stepped once per frame or once per fixed
// step through the player's legacy animation frame hooks.
#include "animation/legacy/LegacyAnimationManager.h"

#include "animation/legacy/Animation.h"
#include "animation/legacy/AnimationPlayerHooks.h"
#include "animation/legacy/AnimationStateNetworkProvider.h"
#include "object/IntrusiveList.h"

namespace
{
LegacyAnimationManager* gLegacyAnimationManager = nullptr;

void LinkAtEnd(AnimationManagerNode& head, AnimationManagerNode& node)
{
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Unlinks the nodes still pending on the way out, whatever ended the pass.
struct PendingList
{
    AnimationManagerNode head;
    PendingList() { InitListHead(head); }
    ~PendingList() { DetachAllListNodes(head); }
};
} // namespace

LegacyAnimationManager::LegacyAnimationManager()
{
    InitListHead(lists[kFrameList]);
    InitListHead(lists[kFixedStepList]);
}

LegacyAnimationManager::~LegacyAnimationManager()
{
    DetachAllListNodes(lists[kFrameList]);
    DetachAllListNodes(lists[kFixedStepList]);
}

void LegacyAnimationManager::Link(int32_t list, AnimationManagerNode& node)
{
    UnlinkListNode(node);
    LinkAtEnd(lists[list], node);
}

void LegacyAnimationManager::UpdateList(AnimationManagerNode& list, double now)
{
    PendingList pending;
    if (list.next != &list)
    {
        // The whole chain moves over; the list is empty until its nodes come back one by one.
        pending.head.next = list.next;
        pending.head.previous = list.previous;
        list.next->previous = &pending.head;
        list.previous->next = &pending.head;
        InitListHead(list);
    }
    while (pending.head.next != &pending.head)
    {
        AnimationManagerNode& node = *pending.head.next;
        UnlinkListNode(node);
        LinkAtEnd(list, node);
        node.owner->StepTime(now);
    }
}

void LegacyAnimationManager::Update()
{
    LegacyAnimationManager* manager = gLegacyAnimationManager;
    if (manager == nullptr)
        return;
    const double now = GetAnimationCurTime();
    const int32_t list = IsAnimationInFixedStep() ? kFixedStepList : kFrameList;
    manager->UpdateList(manager->lists[list], now);
}

void CreateLegacyAnimationManager()
{
    if (gLegacyAnimationManager != nullptr)
        return;
    gLegacyAnimationManager = new LegacyAnimationManager();
    InstallLegacyAnimationUpdate(&LegacyAnimationManager::Update);
    InstallAnimationStateNetworkProvider();
}

void DestroyLegacyAnimationManager()
{
    delete gLegacyAnimationManager;
    gLegacyAnimationManager = nullptr;
    if (GetAnimationPlayerHooks().installLegacyAnimationUpdate != nullptr)
        GetAnimationPlayerHooks().installLegacyAnimationUpdate(nullptr);
    RemoveAnimationStateNetworkProvider();
}

LegacyAnimationManager* GetLegacyAnimationManager()
{
    return gLegacyAnimationManager;
}
