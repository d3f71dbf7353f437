// BehaviourManager: the update lists that call behaviours per frame or per fixed step in execution order.
#include "object/BehaviourManager.h"

#include "object/IntrusiveList.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

bool BehaviourListEmpty(const BehaviourListNode& head)
{
    return head.next == &head;
}

void BehaviourListAppend(BehaviourListNode& head, BehaviourListNode& node)
{
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Moves every node of source to the end of destination, keeping their order; source becomes empty.
void BehaviourListSpliceAll(BehaviourListNode& source, BehaviourListNode& destination)
{
    if (BehaviourListEmpty(source))
        return;
    BehaviourListNode* first = source.next;
    BehaviourListNode* last = source.previous;
    first->previous = destination.previous;
    destination.previous->next = first;
    last->next = &destination;
    destination.previous = last;
    InitListHead(source);
}

} // namespace

BehaviourLists::BehaviourLists()
{
    InitListHead(active);
    InitListHead(pending);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& [order, lists] : m_Lists)
    {
        DetachAllListNodes(lists.active);
        DetachAllListNodes(lists.pending);
    }
}

void BaseBehaviourManager::InsertBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    BehaviourLists& lists = m_Lists[executionOrder];
    node.Unlink();
    BehaviourListAppend(lists.pending, node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.Unlink();
}

void BaseBehaviourManager::IntegratePending()
{
    for (auto& [order, lists] : m_Lists)
        BehaviourListSpliceAll(lists.pending, lists.active);
}

template <class CallMember>
void BaseBehaviourManager::RunLists(CallMember callMember)
{
    IntegratePending();
    for (auto& [order, lists] : m_Lists)
    {
        // Each member goes back to the active list just before its call; removing it unlinks it from
        // whichever list holds it, so a removed member is never reached.
        BehaviourListNode running;
        InitListHead(running);
        BehaviourListSpliceAll(lists.active, running);
        while (!BehaviourListEmpty(running))
        {
            BehaviourListNode* node = running.next;
            node->Unlink();
            BehaviourListAppend(lists.active, *node);
            callMember(*node->owner);
        }
    }
}

void BehaviourManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.Update(); });
}

BehaviourManager* BehaviourManager::Instance()
{
    return gBehaviourManager;
}

void FixedBehaviourManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

FixedBehaviourManager* FixedBehaviourManager::Instance()
{
    return gFixedBehaviourManager;
}

void LateBehaviourManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

LateBehaviourManager* LateBehaviourManager::Instance()
{
    return gLateBehaviourManager;
}

void UpdateManager::Update()
{
    RunLists([](Behaviour& behaviour) { behaviour.Update(); });
}

UpdateManager* UpdateManager::Instance()
{
    return gUpdateManager;
}

void CreateBehaviourManagers()
{
    if (gBehaviourManager == nullptr)
        gBehaviourManager = new BehaviourManager();
    if (gFixedBehaviourManager == nullptr)
        gFixedBehaviourManager = new FixedBehaviourManager();
    if (gLateBehaviourManager == nullptr)
        gLateBehaviourManager = new LateBehaviourManager();
    if (gUpdateManager == nullptr)
        gUpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    delete gBehaviourManager;
    gBehaviourManager = nullptr;
    delete gFixedBehaviourManager;
    gFixedBehaviourManager = nullptr;
    delete gLateBehaviourManager;
    gLateBehaviourManager = nullptr;
    delete gUpdateManager;
    gUpdateManager = nullptr;
}
