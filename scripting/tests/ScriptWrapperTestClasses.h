// Script classes of the wrapper, script-asset and method-cache tests: engine wrapper classes the engine's
// managed library declares elsewhere, and game classes that get their messages right or wrong.
#pragma once

#include "scripting/script/Collision.h"
#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/NetworkValues.h"
#include "scripting/script/ScriptableObject.h"

#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/List.h"

namespace wrapper_test {

// Engine classes ("TavixEngine.dll", namespace "TavixEngine").
using TavixEngine::Camera;
using TavixEngine::RenderTexture;
using TavixEngine::ScriptableObject;
using TavixEngine::Texture;
using TavixEngine::GameObject;
using TavixEngine::Collider;
using TavixEngine::BitStream;
using TavixEngine::NetworkMessageInfo;
using TavixEngine::Collision;
using TavixEngine::RPC;
// A record-backed class: its first field points back at the native record.
struct AnimationState : ravlex::Object {
    void* m_Ptr = nullptr;
};

// Game classes ("Assembly-CSharp.dll").
struct Foo : TavixEngine::MonoBehaviour {
    void Update(int32_t) {}
};

struct Runner : TavixEngine::MonoBehaviour {
    void Update() {}
    ravlex::IEnumerator* Awake() { return nullptr; }
    ravlex::IEnumerator* Start() { return nullptr; }
    void Main() {}
    void OnRenderImage(RenderTexture*) {}
    void OnSerializeNetworkView(BitStream*) {}
    void OnNetworkInstantiate(ravlex::Object*) {}
    void OnCollisionEnter(Collider*) {}
    void OnTriggerEnter(TavixEngine::Component*) {}
    void OnTriggerExit(TavixEngine::Component*, int32_t) {}
    void OnBecameVisible(int32_t) {}
    void OnJointBreak(float) {}
    void OnControllerColliderHit(ravlex::Object*) {}
    void Fire() {}
    void Fly() {}
};

struct FastRunner : Runner {
    int32_t m_Updates = 0;
    void Update() { ++m_Updates; }
};

struct Relay : TavixEngine::MonoBehaviour {
    void OnSerializeNetworkView(BitStream*, int32_t) {}
};

struct Settings : ScriptableObject {};

struct AbstractBehaviour : TavixEngine::MonoBehaviour {
    virtual void Tick() = 0;
};

struct Plain : ravlex::Object {};

// A script class that happens to carry an engine class's name.
struct ScriptCamera : TavixEngine::MonoBehaviour {};

// Receives messages sent by name.
struct Listener : TavixEngine::MonoBehaviour {
    static int32_t s_Calls;
    static void (*s_OnHit)(); // what the test does inside the call
    int32_t m_LastDamage = 0;
    void Hit(ravlex::Object*) {
        ++s_Calls;
        if (s_OnHit != nullptr)
            s_OnHit();
    }
    void Heal() { ++s_Calls; }
};

} // namespace wrapper_test

namespace other_test {
// A script class of the same name as another namespace's, kept apart by the namespace in the key.
struct Foo : TavixEngine::MonoBehaviour {};
} // namespace other_test

RAVLEX_DECLARE_CLASS(wrapper_test::AnimationState)
RAVLEX_DECLARE_CLASS(wrapper_test::Foo)
RAVLEX_DECLARE_CLASS(wrapper_test::Runner)
RAVLEX_DECLARE_CLASS(wrapper_test::FastRunner)
RAVLEX_DECLARE_CLASS(wrapper_test::Relay)
RAVLEX_DECLARE_CLASS(wrapper_test::Settings)
RAVLEX_DECLARE_CLASS(wrapper_test::AbstractBehaviour)
RAVLEX_DECLARE_CLASS(wrapper_test::Plain)
RAVLEX_DECLARE_CLASS(wrapper_test::ScriptCamera)
RAVLEX_DECLARE_CLASS(wrapper_test::Listener)
RAVLEX_DECLARE_CLASS(other_test::Foo)
