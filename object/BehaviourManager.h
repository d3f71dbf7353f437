// BehaviourManager: the update lists that call behaviours per frame or per fixed step in execution order.
#pragma once

#include <cstdint>
#include <map>

#include "object/Behaviour.h"

// Per execution order: the members that are run, and those that joined since the last run.
struct BehaviourLists
{
    BehaviourListNode active;
    BehaviourListNode pending;
    BehaviourLists();
    BehaviourLists(const BehaviourLists&) = delete;
    BehaviourLists& operator=(const BehaviourLists&) = delete;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Members run in ascending order, in insertion order within one order; removal and insertion during a
    // run are safe: a removed member is not called again, an inserted one is first called in the next run.
    virtual void Update() = 0;

    void InsertBehaviour(BehaviourListNode& node, int32_t executionOrder);
    void RemoveBehaviour(BehaviourListNode& node);
    void IntegratePending();

protected:
    template <class CallMember>
    void RunLists(CallMember callMember);

private:
    std::map<int32_t, BehaviourLists> m_Lists;   // map nodes never move, so the sentinel heads stay put
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
    static BehaviourManager* Instance();
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
    static FixedBehaviourManager* Instance();
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
    static LateBehaviourManager* Instance();
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
    static UpdateManager* Instance();
};

// Created and deleted by the Behaviour class's initialise and cleanup callbacks, in this order.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
