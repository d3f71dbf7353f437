// Script classes the script component tests run: a lifecycle tracer and its variants, and message receivers.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/String.h"

#include <string>
#include <vector>

namespace mono_test {

// Every call of a tracer, as "<instance ID>.<method>", in call order.
inline std::vector<std::string> gTrace;

// No serialized fields, so data files built without a script runtime hold all it stores.
struct Tracer : TavixEngine::MonoBehaviour {
    static void (*s_OnAwake)(Tracer* self);    // what the test does inside Awake
    static void (*s_OnEnable)(Tracer* self);   // and inside OnEnable

    void Record(const char* method) { gTrace.push_back(std::to_string(m_InstanceID) + "." + method); }
    void Awake()
    {
        Record("Awake");
        if (s_OnAwake != nullptr)
            s_OnAwake(this);
    }
    void OnEnable()
    {
        Record("OnEnable");
        if (s_OnEnable != nullptr)
            s_OnEnable(this);
    }
    void Start() { Record("Start"); }
    void Update() { Record("Update"); }
    void LateUpdate() { Record("LateUpdate"); }
    void FixedUpdate() { Record("FixedUpdate"); }
    void OnDisable() { Record("OnDisable"); }
    void OnDestroy() { Record("OnDestroy"); }
    void OnRenderObject() { Record("OnRenderObject"); }
};

// Its own class, so its script asset can carry another execution order.
struct EarlyTracer : Tracer {};

struct ThrowingTracer : Tracer {
    void Awake();
};

struct Bystander;

// Its Update goes through a checked reference that is null until a test sets it; its message methods register
// by themselves.
struct NullUpdater : TavixEngine::MonoBehaviour {
    ravlex::Ref<Tracer> m_Target;
    int32_t m_Updates = 0;

    void Update()
    {
        ++m_Updates;
        m_Target->Record("Update from NullUpdater");
    }
};

// Records what calls by name pass; one method per parameter kind.
struct Receiver : TavixEngine::MonoBehaviour {
    static std::string s_Last;
    void TakeFloat(float value) { s_Last = "float " + std::to_string(value); }
    void TakeDouble(double value) { s_Last = "double " + std::to_string(value); }
    void TakeInt(int32_t value) { s_Last = "int " + std::to_string(value); }
    void TakeText(ravlex::String* text) { s_Last = text != nullptr ? "text" : "null text"; }
    void TakeTwo(int32_t, int32_t) { s_Last = "two"; }
    void TakeNothing() { s_Last = "nothing"; }
    void SetScore(int64_t score) { s_Last = "score " + std::to_string(score); }
    void Ping() { s_Last += "ping "; }
    void OnApplicationPause(bool paused) { s_Last = paused ? "paused" : "resumed"; }
    void OnWillRenderObject() { s_Last = "will render"; }
    void OnControllerColliderHit(Bystander* hit) { s_Last = hit != nullptr ? "hit" : "null hit"; }
};

// A component without any of the receivers' methods; its one field is stored after the component's header.
struct Bystander : TavixEngine::MonoBehaviour {
    int32_t m_Stored = 0;
};

// A scriptable object that traces its lifecycle.
struct TracedSettings : wrapper_test::ScriptableObject {
    void Awake() { gTrace.push_back("settings.Awake"); }
    void OnEnable() { gTrace.push_back("settings.OnEnable"); }
    void OnDisable() { gTrace.push_back("settings.OnDisable"); }
    void OnDestroy() { gTrace.push_back("settings.OnDestroy"); }
};

// The attribute walks: requirements right under MonoBehaviour, one level further down, and the single-instance
// marker on a class and on its base.
struct Needy : TavixEngine::MonoBehaviour {};
struct Middle : TavixEngine::MonoBehaviour {};
struct DeepNeedy : Middle {};
struct SingleBase : TavixEngine::MonoBehaviour {};
struct SingleDerived : SingleBase {};
struct EditorOnly : TavixEngine::MonoBehaviour {};
struct BelowEditorOnly : EditorOnly {};

} // namespace mono_test

RAVLEX_DECLARE_CLASS(mono_test::Tracer)
RAVLEX_DECLARE_CLASS(mono_test::EarlyTracer)
RAVLEX_DECLARE_CLASS(mono_test::ThrowingTracer)
RAVLEX_DECLARE_CLASS(mono_test::Receiver)
RAVLEX_DECLARE_CLASS(mono_test::NullUpdater)
RAVLEX_DECLARE_CLASS(mono_test::Bystander)
RAVLEX_DECLARE_CLASS(mono_test::TracedSettings)
RAVLEX_DECLARE_CLASS(mono_test::Needy)
RAVLEX_DECLARE_CLASS(mono_test::Middle)
RAVLEX_DECLARE_CLASS(mono_test::DeepNeedy)
RAVLEX_DECLARE_CLASS(mono_test::SingleBase)
RAVLEX_DECLARE_CLASS(mono_test::SingleDerived)
RAVLEX_DECLARE_CLASS(mono_test::EditorOnly)
RAVLEX_DECLARE_CLASS(mono_test::BelowEditorOnly)
