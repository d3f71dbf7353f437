// StateMachine: the finite-state machine the fight and the game flow structure their behaviour with: states of one
// owner type, each handed the owner on every call, the machine remembering the state before the last change.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace game {

// A state of an owner type; concrete states derive from it, typically one shared instance per state class.
template <class Owner>
struct State : ravlex::Object {
    State() = default;
    RAVLEX_STAMP_CONSTRUCTOR(State, ravlex::Object)

    virtual void Enter(Owner* owner) = 0;
    virtual void Execute(Owner* owner) = 0;
    virtual void Exit(Owner* owner) = 0;

    static void Describe(ravlex::ClassBuilder<State>& b) { b.template Parent<ravlex::Object>(); }
};

template <class Owner>
struct StateMachine : ravlex::Object {
    Owner* owner = nullptr;                 // set by Configure
    State<Owner>* currentState = nullptr;   // null until the first change
    State<Owner>* previousState = nullptr;  // the one current before the last change

    void Reset()
    {
        currentState = nullptr;
        previousState = nullptr;
    }
    void Configure(Owner* newOwner, State<Owner>* initialState)
    {
        owner = newOwner;
        ChangeState(initialState);
    }
    // The owner calls it from its own per-frame update.
    void Update()
    {
        if (currentState != nullptr)
            currentState->Execute(owner);
    }
    // A change to the current state exits and enters it again; a change to null only exits.
    void ChangeState(State<Owner>* nextState)
    {
        previousState = currentState;
        if (currentState != nullptr)
            currentState->Exit(owner);
        currentState = nextState;
        if (nextState != nullptr)
            nextState->Enter(owner);
    }
    void RevertToPreviousState()
    {
        if (previousState != nullptr)
            ChangeState(previousState);
    }

    static void Describe(ravlex::ClassBuilder<StateMachine>& b)
    {
        b.template Parent<ravlex::Object>();
        RAVLEX_FIELDS(owner, currentState, previousState);
        RAVLEX_METHODS(Reset, Configure, Update, ChangeState, RevertToPreviousState);
    }
};

} // namespace game

namespace ravlex {
// TavixGame.State`1 and TavixGame.StateMachine`1 over the owner's class.
template <class Owner>
struct ClassDecl<game::State<Owner>> {
    static Class* Get()
    {
        return BuildGenericInstance<game::State<Owner>>(
            GenericDefinition("Assembly-CSharp.dll", "TavixGame", "State", 1), {ClassOf<Owner>()},
            &game::State<Owner>::Describe);
    }
};
template <class Owner>
struct ClassDecl<game::StateMachine<Owner>> {
    static Class* Get()
    {
        return BuildGenericInstance<game::StateMachine<Owner>>(
            GenericDefinition("Assembly-CSharp.dll", "TavixGame", "StateMachine", 1), {ClassOf<Owner>()},
            &game::StateMachine<Owner>::Describe);
    }
};
} // namespace ravlex
