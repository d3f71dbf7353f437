// Registration of the scripting tests' script classes.
#include "scripting/tests/ScriptTestClasses.h"

namespace scripting_test {
bool FailingBuild::s_Fail = false;
}

using namespace scripting_test;

RAVLEX_DEFINE_CLASS(EngineObject, "TavixEngine.dll", "TavixEngine", "Object")
{
    b.Field("m_InstanceID", &EngineObject::m_InstanceID, ravlex::FieldAttributes::Private);
    b.Field("m_CachedPtr", &EngineObject::m_CachedPtr, ravlex::FieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(Behaviour, "Assembly-CSharp.dll", "Game", "Behaviour")
{
    b.Parent<EngineObject>();
    b.Method("Update", &Behaviour::Update);
    b.Method("Spawn", static_cast<void (Behaviour::*)()>(&Behaviour::Spawn));
    b.Method("Wait", static_cast<void (*)()>(&Behaviour::Wait));
    b.Method("Wait", static_cast<void (Behaviour::*)(int32_t)>(&Behaviour::Wait));
    b.Method("Answer", &Behaviour::Answer);
    b.Method("Fail", &Behaviour::Fail);
    b.Method("FailBool", &Behaviour::FailBool);
    b.Method("Say", &Behaviour::Say);
}
RAVLEX_DEFINE_CLASS(Spawner, "Assembly-CSharp.dll", "Game", "Spawner")
{
    b.Parent<Behaviour>();
    b.Method("Spawn", &Spawner::Spawn);
}
RAVLEX_DEFINE_CLASS(FailingBuild, "Assembly-CSharp.dll", "Game", "FailingBuild")
{
}
RAVLEX_DEFINE_CLASS(GameList, "Assembly-CSharp.dll", "Game", "List`1")
{
    b.Field("m_First", &GameList::m_First);
    b.Field("m_Second", &GameList::m_Second);
}

RAVLEX_STATIC_ASSERT_OFFSET(EngineObject, m_InstanceID, 16)
RAVLEX_STATIC_ASSERT_OFFSET(EngineObject, m_CachedPtr, 24)
