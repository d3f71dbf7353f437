// SelfDestroyer: a test script component that destroys itself or its game object, with Destroy or
// DestroyImmediate, from its Awake or its OnEnable, as the singleton idiom of a game does; it logs every call it
// gets as "SelfDestroyer: <its game object's name>: <call>". SelfDestructionSpawner adds it through AddComponent,
// handing it the plan before its Awake; the level data stores the plan of the others.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct SelfDestroyer : TavixEngine::MonoBehaviour {
    int32_t m_InOnEnable = 0; // 1: OnEnable destroys, else Awake
    int32_t m_DestroyGameObject = 0; // 1: the game object, else this component
    int32_t m_Immediate = 0;  // 1: DestroyImmediate, else Destroy
    ravlex::String* m_Label = nullptr; // the game object's name, read before anything is destroyed

    // The plan the next added component takes in its Awake; set by the spawner just before AddComponent.
    struct Plan {
        bool pending = false;
        int32_t inOnEnable = 0;
        int32_t gameObject = 0;
        int32_t immediate = 0;
    };
    static Plan s_Next;

    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void OnDestroy();

private:
    void Log(const char* call);
    void DestroyAsPlanned(const char* callback);
};

// Adds one SelfDestroyer for every plan, each on a new game object of its own, in its Start; logs what each
// AddComponent returned, then its frames and, in its third frame, which of the game objects are still found.
struct SelfDestructionSpawner : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SelfDestroyer)
RAVLEX_DECLARE_CLASS(e2e_scripts::SelfDestructionSpawner)
