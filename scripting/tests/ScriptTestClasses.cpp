// Registration of the scripting tests' script classes.
#include "scripting/tests/ScriptTestClasses.h"

namespace scripting_test {
bool FailingBuild::s_Fail = false;
int32_t Shooter::s_Reloads = 0;
void (*Shooter::s_OnShout)() = nullptr;
}

using namespace scripting_test;

RAVLEX_DEFINE_CLASS(Behaviour, "Assembly-CSharp.dll", "Game", "Behaviour")
{
    b.Parent<TavixEngine::Object>();
    RAVLEX_FIELD(m_LastValue, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(m_LastText, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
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
RAVLEX_DEFINE_CLASS(Shooter, "Assembly-CSharp.dll", "Game", "Shooter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Shots", &Shooter::m_Shots);
    b.Field("m_Day", &Shooter::m_Day);
    b.Method("Fire", &Shooter::Fire);
    b.Method("Aim", &Shooter::Aim);
    b.Method("Reload", &Shooter::Reload);
    b.Method("Jam", &Shooter::Jam);
    b.Method("Shout", &Shooter::Shout);
}
RAVLEX_DEFINE_CLASS(AudioReverbZone, "TavixEngine.dll", "TavixEngine.Audio", "AudioReverbZone")
{
    b.Parent<TavixEngine::Behaviour>();
}
