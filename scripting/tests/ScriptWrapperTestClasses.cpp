// Registration of the wrapper, script-asset and method-cache tests' script classes.
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "kits/ravlex/ClassBuilder.h"

namespace wrapper_test {
// Both statics are shared by all Listener instances and outlive a test, so a test that counts
// calls or hooks Hit sets them itself first.
int32_t Listener::s_Calls = 0;
void (*Listener::s_OnHit)() = nullptr;
} // namespace wrapper_test

using namespace wrapper_test;

RAVLEX_DEFINE_CLASS(AnimationState, "TavixEngine.dll", "TavixEngine", "AnimationState")
{
    b.Field("m_Ptr", &AnimationState::m_Ptr);
}
// This Update takes an int32_t, unlike Runner's, so the message name is found with a parameter on
// it.
RAVLEX_DEFINE_CLASS(Foo, "Assembly-CSharp.dll", "", "Foo")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Update", &Foo::Update);
}
// The message names here come with varied signatures: Awake and Start return an IEnumerator
// pointer (null in both), and OnTriggerExit takes an extra int32_t.
RAVLEX_DEFINE_CLASS(Runner, "Assembly-CSharp.dll", "Game", "Runner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Update", &Runner::Update);
    b.Method("Awake", &Runner::Awake);
    b.Method("Start", &Runner::Start);
    b.Method("Main", &Runner::Main);
    b.Method("OnRenderImage", &Runner::OnRenderImage);
    b.Method("OnSerializeNetworkView", &Runner::OnSerializeNetworkView);
    b.Method("OnNetworkInstantiate", &Runner::OnNetworkInstantiate);
    b.Method("OnCollisionEnter", &Runner::OnCollisionEnter);
    b.Method("OnTriggerEnter", &Runner::OnTriggerEnter);
    b.Method("OnTriggerExit", &Runner::OnTriggerExit);
    b.Method("OnBecameVisible", &Runner::OnBecameVisible);
    b.Method("OnJointBreak", &Runner::OnJointBreak);
    b.Method("OnControllerColliderHit", &Runner::OnControllerColliderHit);
    b.Method("Fly", &Runner::Fly).Attribute<RPC>();
    b.Method("Fire", &Runner::Fire).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(FastRunner, "Assembly-CSharp.dll", "Game", "FastRunner")
{
    // The parent link is what makes a search for Runner return FastRunner components too; the
    // object query tests rely on it.
    b.Parent<Runner>();
    b.Field("m_Updates", &FastRunner::m_Updates);
    b.Method("Update", &FastRunner::Update);
}
RAVLEX_DEFINE_CLASS(Relay, "Assembly-CSharp.dll", "Game", "Relay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnSerializeNetworkView", &Relay::OnSerializeNetworkView);
}
RAVLEX_DEFINE_CLASS(Settings, "Assembly-CSharp.dll", "Game", "Settings")
{
    b.Parent<ScriptableObject>();
}
// Tick is pure virtual and is not registered, so it cannot be looked up by name.
RAVLEX_DEFINE_CLASS(AbstractBehaviour, "Assembly-CSharp.dll", "Game", "AbstractBehaviour")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DEFINE_CLASS(Plain, "Assembly-CSharp.dll", "Game", "Plain")
{
}
// The registered name differs from the C++ one: script code sees Game.Camera, kept apart from
// TavixEngine.Camera by namespace and assembly.
RAVLEX_DEFINE_CLASS(ScriptCamera, "Assembly-CSharp.dll", "Game", "Camera")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DEFINE_CLASS(Listener, "Assembly-CSharp.dll", "Game", "Listener")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_LastDamage", &Listener::m_LastDamage);
    b.Method("Hit", &Listener::Hit);
    b.Method("Heal", &Listener::Heal);
}
// Shares assembly and class name with the Foo above; only the namespace "Other" tells the two keys
// apart.
RAVLEX_DEFINE_CLASS(other_test::Foo, "Assembly-CSharp.dll", "Other", "Foo")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
