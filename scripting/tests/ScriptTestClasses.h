// Script classes the scripting tests call into, declared as script code declares them.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/SystemMath.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

namespace scripting_test {

struct Behaviour : TavixEngine::Object {
    int32_t m_LastValue = 0;
    ravlex::String* m_LastText = nullptr;

    void Update() {}
    void Spawn() { m_LastValue = -1; }
    void Wait(int32_t value) { m_LastValue = value; }
    static void Wait() {}
    bool Answer(bool value) { return value; }
    void Fail() { ravlex::Raise<ravlex::InvalidOperationException>("broken update"); }
    bool FailBool() { Fail(); return true; }
    void Say(ravlex::String* text, float scale)
    {
        m_LastText = text;
        m_LastValue = static_cast<int32_t>(scale * 10);
    }
};

struct Spawner : Behaviour {
    void Spawn(int32_t count) { m_LastValue = count; }
};

struct FailingBuild : ravlex::Object {
    static bool s_Fail;
    FailingBuild()
    {
        if (s_Fail)
            ravlex::Raise<ravlex::ArgumentException>("bad build");
    }
};

// A generic list outside the core library.
struct GameList : ravlex::Object {
    ravlex::Object* m_First = nullptr;
    ravlex::Object* m_Second = nullptr;
};

// A script component that is called by name later.
struct Shooter : TavixEngine::MonoBehaviour {
    int32_t m_Shots = 0;
    ravlex::DayOfWeek m_Day = ravlex::DayOfWeek::Sunday;
    static int32_t s_Reloads;
    static void (*s_OnShout)(); // what the test does while the script runs

    void Fire() { ++m_Shots; }
    void Aim(int32_t) { m_Shots = -100; } // has a parameter: never called by name
    static void Reload() { ++s_Reloads; }
    void Jam() { ravlex::Raise<ravlex::InvalidOperationException>("jammed"); }
    void Shout() { s_OnShout(); }
};

// A wrapper class of the audio namespace.
struct AudioReverbZone : TavixEngine::Behaviour {};

} // namespace scripting_test

RAVLEX_DECLARE_CLASS(scripting_test::Behaviour)
RAVLEX_DECLARE_CLASS(scripting_test::Spawner)
RAVLEX_DECLARE_CLASS(scripting_test::FailingBuild)
RAVLEX_DECLARE_CLASS(scripting_test::GameList)
RAVLEX_DECLARE_CLASS(scripting_test::Shooter)
RAVLEX_DECLARE_CLASS(scripting_test::AudioReverbZone)
