// Registration of the animation event tests' probe script classes.
#include "animation/tests/AnimationEventTestClasses.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

namespace animation_event_test {
// Null means no hook: the handler tests the pointer before calling it and still records its call
// in gCalls.
void (*Typed::s_InsideOnEvent)(TavixEngine::AnimationEvent* event) = nullptr;
void (*Acting::s_Action)(Acting* self) = nullptr;

ravlex::IEnumerator* Looping::F()
{
    // The co_yield sits in FBody because a coroutine's return type must be its Iterator, while F
    // keeps the IEnumerator* signature that is registered.
    return FBody();
}

ravlex::Iterator Looping::FBody()
{
    gCalls.push_back("Looping.F step 1");
    // Suspends here, so step 2 is recorded only if something resumes the coroutine.
    co_yield nullptr;
    gCalls.push_back("Looping.F step 2");
}

void Raising::F()
{
    // Recorded before the raise, since nothing after it would run.
    gCalls.push_back("Raising.F()");
    ravlex::Raise<ravlex::InvalidOperationException>("handler failed");
}
} // namespace animation_event_test

using namespace animation_event_test;

RAVLEX_DEFINE_CLASS(Mood, "Assembly-CSharp.dll", "Game", "Mood")
{
    b.Value("Calm", Mood::Calm);
    // Angry is 3, so an event whose int parameter is 3 arrives as this value.
    b.Value("Angry", Mood::Angry);
}
RAVLEX_DEFINE_CLASS(Plain, "Assembly-CSharp.dll", "Game", "EventPlain")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("F", &Plain::F);
    b.Method("OnBool", &Plain::OnBool);
}
RAVLEX_DEFINE_CLASS(Floaty, "Assembly-CSharp.dll", "Game", "EventFloaty")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("F", &Floaty::F);
    b.Method("OnInt", &Floaty::OnInt);
}
RAVLEX_DEFINE_CLASS(Typed, "Assembly-CSharp.dll", "Game", "EventTyped")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Kept", &Typed::m_Kept);
    b.Method("OnInt", &Typed::OnInt);
    b.Method("OnText", &Typed::OnText);
    b.Method("OnEnum", &Typed::OnEnum);
    b.Method("OnObject", &Typed::OnObject);
    b.Method("OnEvent", &Typed::OnEvent);
    // OnBool and OnTwo are registered so that the lookup finds them and the dispatch refuses their
    // signatures; an unregistered name would be passed over without a report.
    b.Method("OnBool", &Typed::OnBool);
    b.Method("OnTwo", &Typed::OnTwo);
}
RAVLEX_DEFINE_CLASS(Acting, "Assembly-CSharp.dll", "Game", "EventActing")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("F", &Acting::F);
}
RAVLEX_DEFINE_CLASS(Looping, "Assembly-CSharp.dll", "Game", "EventLooping")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("F", &Looping::F);
}
RAVLEX_DEFINE_CLASS(Raising, "Assembly-CSharp.dll", "Game", "EventRaising")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("F", &Raising::F);
}
// The directives sit in the registered name because that is the name reports print, as with
// EventTyped for Typed.
RAVLEX_DEFINE_CLASS(OddName, "Assembly-CSharp.dll", "Game", "Odd%s%n%dName")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnBool", &OddName::OnBool);
}
RAVLEX_DEFINE_CLASS(AnimatedFields, "Assembly-CSharp.dll", "Game", "AnimatedFields")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Speed, m_Armed, m_Count, m_Look, m_Face);
}

RAVLEX_DEFINE_CLASS(BindingFields, "Assembly-CSharp.dll", "Game", "BindingFields")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Speed, m_Armed, m_Look, m_Friend);
}

RAVLEX_DEFINE_CLASS(DerivedBindingFields, "Assembly-CSharp.dll", "Game", "DerivedBindingFields")
{
    // The parent is the script base, so the four inherited fields are not listed again.
    b.Parent<BindingFields>();
    RAVLEX_FIELDS(m_Extra);
}
