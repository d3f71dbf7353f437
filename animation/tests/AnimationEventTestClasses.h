// Probe script classes of the animation event tests: one handler per parameter kind, and handlers that add
// components, return enumerators, raise, or try to destroy their object.
#pragma once

#include "scripting/script/EngineRecords.h"
#include "scripting/script/Material.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Sprite.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace animation_event_test {

// Every handler call, as "<class>.<what it received>", in call order.
inline std::vector<std::string> gCalls;

enum class Mood : int32_t { Calm = 0, Angry = 3 };

struct Plain : TavixEngine::MonoBehaviour {
    void F() { gCalls.push_back("Plain.F()"); }
    void OnBool() { gCalls.push_back("Plain.OnBool()"); }
};

struct Floaty : TavixEngine::MonoBehaviour {
    void F(float value) { gCalls.push_back("Floaty.F(" + std::to_string(value) + ")"); }
    void OnInt(int32_t value) { gCalls.push_back("Floaty.OnInt(" + std::to_string(value) + ")"); }
};

// One handler per parameter kind the dispatch passes, and two it refuses.
struct Typed : TavixEngine::MonoBehaviour {
    TavixEngine::AnimationEvent* m_Kept = nullptr;  // the last event object received

    void OnInt(int32_t value) { gCalls.push_back("Typed.OnInt(" + std::to_string(value) + ")"); }
    void OnText(ravlex::String* text) { gCalls.push_back("Typed.OnText(" + ravlex::StringToUtf8(text) + ")"); }
    void OnEnum(Mood mood) { gCalls.push_back("Typed.OnEnum(" + std::to_string(static_cast<int32_t>(mood)) + ")"); }
    void OnObject(TavixEngine::Object* object)
    {
        gCalls.push_back(object != nullptr ? "Typed.OnObject(" + std::to_string(object->m_InstanceID) + ")"
                                           : std::string("Typed.OnObject(null)"));
    }
    void OnEvent(TavixEngine::AnimationEvent* event)
    {
        m_Kept = event;
        gCalls.push_back(std::string("Typed.OnEvent(") + (event->m_Ptr != nullptr ? "bound" : "unbound") + ")");
        if (s_InsideOnEvent != nullptr)
            s_InsideOnEvent(event);
    }
    void OnBool(bool) { gCalls.push_back("Typed.OnBool"); }
    void OnTwo(int32_t, int32_t) { gCalls.push_back("Typed.OnTwo"); }

    static void (*s_InsideOnEvent)(TavixEngine::AnimationEvent* event);
};

// Its handler runs the test's action, which may add components or destroy objects.
struct Acting : TavixEngine::MonoBehaviour {
    static void (*s_Action)(Acting* self);
    void F()
    {
        gCalls.push_back("Acting.F()");
        if (s_Action != nullptr)
            s_Action(this);
    }
};

struct Looping : TavixEngine::MonoBehaviour {
    Looping() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Looping, TavixEngine::MonoBehaviour)

    ravlex::IEnumerator* F();
    ravlex::Iterator FBody();
};

struct Raising : TavixEngine::MonoBehaviour {
    void F();
};

// Registered under a name full of format directives.
struct OddName : TavixEngine::MonoBehaviour {
    void OnBool(bool) { gCalls.push_back("OddName.OnBool"); }
};

// Fields the sampler binds: a float, a bool, an int it refuses, and object references bound but never written.
struct AnimatedFields : TavixEngine::MonoBehaviour {
    float m_Speed = 0.0f;
    bool m_Armed = false;
    int32_t m_Count = 0;
    TavixEngine::Material* m_Look = nullptr;
    TavixEngine::Sprite* m_Face = nullptr;
};

// Fields the generic bindings find: a float, a bool, a material reference and a reference to another script.
struct BindingFields : TavixEngine::MonoBehaviour {
    float m_Speed = 0.0f;
    bool m_Armed = false;
    TavixEngine::Material* m_Look = nullptr;
    Plain* m_Friend = nullptr;
};

// Runs the base's script under its own class.
struct DerivedBindingFields : BindingFields {
    float m_Extra = 0.0f;
};

} // namespace animation_event_test

RAVLEX_DECLARE_CLASS(animation_event_test::Mood)
RAVLEX_DECLARE_CLASS(animation_event_test::Plain)
RAVLEX_DECLARE_CLASS(animation_event_test::Floaty)
RAVLEX_DECLARE_CLASS(animation_event_test::Typed)
RAVLEX_DECLARE_CLASS(animation_event_test::Acting)
RAVLEX_DECLARE_CLASS(animation_event_test::Looping)
RAVLEX_DECLARE_CLASS(animation_event_test::Raising)
RAVLEX_DECLARE_CLASS(animation_event_test::OddName)
RAVLEX_DECLARE_CLASS(animation_event_test::AnimatedFields)
RAVLEX_DECLARE_CLASS(animation_event_test::BindingFields)
RAVLEX_DECLARE_CLASS(animation_event_test::DerivedBindingFields)
