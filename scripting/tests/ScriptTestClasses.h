// Script classes the scripting tests call into, declared as script code declares them.
#pragma once

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

namespace scripting_test {

// The engine's managed Object shape: instance ID, then the native pointer.
struct EngineObject : ravlex::Object {
    int32_t m_InstanceID = 0;
    void* m_CachedPtr = nullptr;
};

struct Behaviour : EngineObject {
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

} // namespace scripting_test

RAVLEX_DECLARE_CLASS(scripting_test::EngineObject)
RAVLEX_DECLARE_CLASS(scripting_test::Behaviour)
RAVLEX_DECLARE_CLASS(scripting_test::Spawner)
RAVLEX_DECLARE_CLASS(scripting_test::FailingBuild)
RAVLEX_DECLARE_CLASS(scripting_test::GameList)
