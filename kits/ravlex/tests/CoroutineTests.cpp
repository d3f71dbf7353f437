// Coroutines: a C++20 script coroutine stepped through IEnumerator, with locals that survive collections
// and exceptions that come back through the invoke boundary.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"

#include <gtest/gtest.h>

namespace ravlex_test {

struct Sentry : ravlex::Object {
    int32_t m_Steps = 0;

    ravlex::Iterator Patrol(int32_t count)
    {
        ravlex::String* route = ravlex::StringNew("north"); // a script reference held across yields
        for (int32_t i = 0; i < count; ++i) {
            ++m_Steps;
            co_yield i * 10;
        }
        co_yield nullptr;
        co_yield route;
    }
    ravlex::Iterator Stumble()
    {
        co_yield 1;
        ravlex::Raise<ravlex::InvalidOperationException>("tripped");
    }
    ravlex::IEnumerator* StartPatrol(int32_t count) { return Patrol(count); }
    ravlex::IEnumerator* StartStumble() { return Stumble(); }
};

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Sentry)
RAVLEX_DEFINE_CLASS(ravlex_test::Sentry, "Assembly-CSharp.dll", "Game", "Sentry")
{
    b.Field("m_Steps", &ravlex_test::Sentry::m_Steps);
    b.Method("Patrol", &ravlex_test::Sentry::StartPatrol);
    b.Method("Stumble", &ravlex_test::Sentry::StartStumble);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

// Steps an enumerator as the engine does: MoveNext and get_Current found by name and invoked.
struct EngineStepper {
    Object* enumerator;
    const Method* moveNext = ClassFindMethod(ClassOf<IEnumerator>(), "MoveNext", 0, 0);
    const Method* current = ClassFindMethod(ClassOf<IEnumerator>(), "get_Current", 0, 0);
    Exception* exception = nullptr;

    bool MoveNext() { return UnboxValue<bool>(RuntimeInvoke(moveNext, enumerator, nullptr, &exception)); }
    Object* Current() { return RuntimeInvoke(current, enumerator, nullptr, &exception); }
};

} // namespace

TEST(Coroutine, StepsThroughMoveNextWithCurrentValues)
{
    Sentry* sentry = New<Sentry>();
    int32_t count = 3;
    void* args[] = {&count};
    Exception* exception = nullptr;
    Object* enumerator = RuntimeInvoke(ClassFindMethod(ClassOf<Sentry>(), "Patrol", 1, 0), sentry, args, &exception);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_TRUE(ClassIsSubclassOf(enumerator->GetClass(), ClassOf<IEnumerator>()));
    EXPECT_EQ(sentry->m_Steps, 0); // nothing runs before the first MoveNext

    EngineStepper stepper{enumerator};
    for (int32_t expected : {0, 10, 20}) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(stepper.MoveNext());
        EXPECT_EQ(UnboxValue<int32_t>(stepper.Current()), expected);
        GCCollect(); // the frame and its locals stay alive with the enumerator
    }
    EXPECT_EQ(sentry->m_Steps, 3);
    ASSERT_TRUE(stepper.MoveNext());
    EXPECT_EQ(stepper.Current(), nullptr);
    ASSERT_TRUE(stepper.MoveNext());
    EXPECT_EQ(StringToUtf8(static_cast<String*>(stepper.Current())), "north");
    EXPECT_FALSE(stepper.MoveNext());
    EXPECT_FALSE(stepper.MoveNext());
    EXPECT_EQ(stepper.exception, nullptr);

    // Reset is not supported by script iterators.
    RuntimeInvoke(ClassFindMethod(ClassOf<IEnumerator>(), "Reset", 0, 0), enumerator, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), ClassOf<NotSupportedException>());
}

TEST(Coroutine, ExceptionInTheBodyComesBackFromMoveNext)
{
    Exception* exception = nullptr;
    Object* enumerator = RuntimeInvoke(ClassFindMethod(ClassOf<Sentry>(), "Stumble", 0, 0), New<Sentry>(), nullptr,
                                       &exception);
    EngineStepper stepper{enumerator};
    ASSERT_TRUE(stepper.MoveNext());
    EXPECT_EQ(UnboxValue<int32_t>(stepper.Current()), 1);
    EXPECT_EQ(RuntimeInvoke(stepper.moveNext, enumerator, nullptr, &stepper.exception), nullptr);
    ASSERT_NE(stepper.exception, nullptr);
    EXPECT_EQ(StringToUtf8(stepper.exception->m_message), "tripped");
    EXPECT_EQ(StringToUtf8(stepper.exception->m_stackTrace), "  at Ravlex.Internal.CoroutineEnumerator.MoveNext ()\n");
    // A finished coroutine stays finished.
    EXPECT_FALSE(stepper.MoveNext());
    EXPECT_EQ(stepper.exception, nullptr);
}

namespace {

// Counts live instances, so a test sees whether a frame's locals were destroyed.
struct Tracked {
    static int32_t s_Alive;
    Tracked() { ++s_Alive; }
    Tracked(const Tracked&) { ++s_Alive; }
    ~Tracked() { --s_Alive; }
};
int32_t Tracked::s_Alive = 0;

Iterator HoldTracked(int32_t* steps)
{
    Tracked local;
    for (;;) {
        ++*steps;
        co_yield nullptr;
    }
}

Iterator AbandonSelfWhileRunning(Object** self, int32_t* steps)
{
    Tracked local;
    ++*steps;
    CoroutineAbandon(*self); // the running body cannot go now: it goes when this step returns
    co_yield nullptr;
    ++*steps;
}

} // namespace

TEST(Coroutine, AbandonedFrameRunsItsLocalsDestructorsAndEndsTheEnumerator)
{
    Tracked::s_Alive = 0;
    int32_t steps = 0;
    CoroutineEnumerator* enumerator = HoldTracked(&steps).Get();
    ASSERT_TRUE(enumerator->MoveNext());
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(Tracked::s_Alive, 1);
    CoroutineAbandon(enumerator);
    EXPECT_EQ(Tracked::s_Alive, 0);
    EXPECT_EQ(enumerator->frame, nullptr);
    EXPECT_FALSE(enumerator->MoveNext());
    EXPECT_EQ(steps, 2);
    CoroutineAbandon(enumerator); // a second time, and on what is no coroutine, nothing happens
    CoroutineAbandon(New<Object>());
    CoroutineAbandon(nullptr);

    // Given up by its own body: the step completes, then the frame goes.
    Object* self = nullptr;
    steps = 0;
    CoroutineEnumerator* running = AbandonSelfWhileRunning(&self, &steps).Get();
    self = running;
    EXPECT_FALSE(running->MoveNext());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Tracked::s_Alive, 0);
    EXPECT_EQ(running->frame, nullptr);
}
