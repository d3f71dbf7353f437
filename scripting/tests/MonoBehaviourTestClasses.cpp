// Registration of the script component tests' script classes.
#include "scripting/tests/MonoBehaviourTestClasses.h"

#include "scripting/script/ComponentAttributes.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/Exception.h"

namespace mono_test {
// Defines the tracers' static hooks and describes the test script classes to the ravlex runtime:
// assembly, namespace, name, parent, and the methods, fields and attributes it can look up.
// Methods registered on a parent also serve the classes below it, which is how the tracer variants
// stay short. The hooks start out null, and Tracer checks for that before it calls them.
void (*Tracer::s_OnAwake)(Tracer* self) = nullptr;
void (*Tracer::s_OnEnable)(Tracer* self) = nullptr;
// Shared by all Receiver instances: two on one game object write to the same string, which lets a
// test count their Ping calls.
std::string Receiver::s_Last;

// Records before it raises, so the trace shows the failed attempt. It hides Tracer's Awake and
// does not run the s_OnAwake hook.
void ThrowingTracer::Awake()
{
    Record("Awake");
    ravlex::Raise<ravlex::InvalidOperationException>("awake failed");
}
} // namespace mono_test

namespace {
// The requirement attributes hold type objects rather than classes, so this goes from the C++ type
// to its class and on to the type object.
template <class T>
ravlex::SystemType* TypeObjectOf()
{
    return static_cast<ravlex::SystemType*>(ravlex::ClassGetTypeObject(ravlex::ClassOf<T>()));
}
} // namespace

using namespace mono_test;

// Update is not listed here because this class's message methods register by themselves.
RAVLEX_DEFINE_CLASS(NullUpdater, "Assembly-CSharp.dll", "Game", "NullUpdater")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Target, m_Updates);
}
RAVLEX_DEFINE_CLASS(Tracer, "Assembly-CSharp.dll", "Game", "Tracer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Awake", &Tracer::Awake);
    b.Method("OnEnable", &Tracer::OnEnable);
    b.Method("Start", &Tracer::Start);
    b.Method("Update", &Tracer::Update);
    b.Method("LateUpdate", &Tracer::LateUpdate);
    b.Method("FixedUpdate", &Tracer::FixedUpdate);
    b.Method("OnDisable", &Tracer::OnDisable);
    b.Method("OnDestroy", &Tracer::OnDestroy);
    b.Method("OnRenderObject", &Tracer::OnRenderObject);
}
RAVLEX_DEFINE_CLASS(EarlyTracer, "Assembly-CSharp.dll", "Game", "EarlyTracer")
{
    // Nothing of its own: its calls are Tracer's, and only the class identity differs.
    b.Parent<Tracer>();
}
RAVLEX_DEFINE_CLASS(ThrowingTracer, "Assembly-CSharp.dll", "Game", "ThrowingTracer")
{
    b.Parent<Tracer>();
    // Registered again because the C++ method merely hides the parent's; without this line the
    // runtime would know only Tracer's Awake, which does not throw.
    b.Method("Awake", &ThrowingTracer::Awake);
}
RAVLEX_DEFINE_CLASS(Receiver, "Assembly-CSharp.dll", "Game", "Receiver")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("TakeFloat", &Receiver::TakeFloat);
    b.Method("TakeDouble", &Receiver::TakeDouble);
    b.Method("TakeInt", &Receiver::TakeInt);
    b.Method("TakeText", &Receiver::TakeText);
    b.Method("TakeTwo", &Receiver::TakeTwo);
    b.Method("TakeNothing", &Receiver::TakeNothing);
    b.Method("SetScore", &Receiver::SetScore);
    // Adding a Receiver adds a Bystander first.
    ravlex::ClassAttributeWith<TavixEngine::RequiresComponent>(b, [](TavixEngine::RequiresComponent& a) {
        a.m_Type0 = TypeObjectOf<Bystander>();
    });
    b.Method("Ping", &Receiver::Ping);
    b.Method("OnApplicationPause", &Receiver::OnApplicationPause);
    b.Method("OnWillRenderObject", &Receiver::OnWillRenderObject);
    b.Method("OnControllerColliderHit", &Receiver::OnControllerColliderHit);
}
RAVLEX_DEFINE_CLASS(Bystander, "Assembly-CSharp.dll", "Game", "Bystander")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Registered by name so that the value is stored and cloned with the component.
    b.Field("m_Stored", &Bystander::m_Stored);
}
RAVLEX_DEFINE_CLASS(TracedSettings, "Assembly-CSharp.dll", "Game", "TracedSettings")
{
    b.Parent<wrapper_test::ScriptableObject>();
    b.Method("Awake", &TracedSettings::Awake);
    b.Method("OnEnable", &TracedSettings::OnEnable);
    b.Method("OnDisable", &TracedSettings::OnDisable);
    b.Method("OnDestroy", &TracedSettings::OnDestroy);
}
RAVLEX_DEFINE_CLASS(Needy, "Assembly-CSharp.dll", "Game", "Needy")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    ravlex::ClassAttributeWith<TavixEngine::RequiresComponent>(b, [](TavixEngine::RequiresComponent& a) {
        a.m_Type0 = TypeObjectOf<Bystander>();
    });
}
RAVLEX_DEFINE_CLASS(Middle, "Assembly-CSharp.dll", "Game", "Middle")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
RAVLEX_DEFINE_CLASS(DeepNeedy, "Assembly-CSharp.dll", "Game", "DeepNeedy")
{
    b.Parent<Middle>();
    // The attribute sits on DeepNeedy itself, with the plain Middle between it and MonoBehaviour.
    ravlex::ClassAttributeWith<TavixEngine::RequiresComponent>(b, [](TavixEngine::RequiresComponent& a) {
        a.m_Type0 = TypeObjectOf<Bystander>();
    });
}
RAVLEX_DEFINE_CLASS(SingleBase, "Assembly-CSharp.dll", "Game", "SingleBase")
{
    b.Parent<TavixEngine::MonoBehaviour>().ClassAttribute<TavixEngine::SingleInstanceComponent>();
}
RAVLEX_DEFINE_CLASS(SingleDerived, "Assembly-CSharp.dll", "Game", "SingleDerived")
{
    // Marked in its own right as well as through SingleBase.
    b.Parent<SingleBase>().ClassAttribute<TavixEngine::SingleInstanceComponent>();
}
RAVLEX_DEFINE_CLASS(EditorOnly, "Assembly-CSharp.dll", "Game", "EditorOnly")
{
    b.Parent<TavixEngine::MonoBehaviour>().ClassAttribute<TavixEngine::EditorScript>();
}
RAVLEX_DEFINE_CLASS(BelowEditorOnly, "Assembly-CSharp.dll", "Game", "BelowEditorOnly")
{
    // Carries no marker itself; only its parent does.
    b.Parent<EditorOnly>();
}
