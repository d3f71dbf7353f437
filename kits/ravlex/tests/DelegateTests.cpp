// Class library multicast delegates: combine and remove order, delegate types, closures and multicast rules.
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/ScriptErrorText.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravlex;
using ravlex_test::ExceptionText;

namespace {

struct CallLog : Object {
    String* m_text = nullptr;
};

void AppendToLog(Object* target, int32_t value)
{
    CallLog* log = static_cast<CallLog*>(target);
    log->m_text = StringConcat(log->m_text, Int32ToString(value));
}

void AppendTimesTen(Object* target, int32_t value)
{
    AppendToLog(target, value * 10);
}

} // namespace

RAVLEX_DECLARE_CLASS(CallLog)
RAVLEX_DEFINE_CLASS(CallLog, "Assembly-CSharp.dll", "Tests", "CallLog")
{
    RAVLEX_FIELDS(m_text);
}

TEST(Delegate, CombineAndRemoveKeepInvocationOrder)
{
    using IntAction = DelegateOf<void(int32_t)>;
    CallLog* log = New<CallLog>();
    auto* a = IntAction::Create(log, &AppendToLog);
    auto* b = IntAction::Create(log, &AppendTimesTen);
    auto* c = IntAction::Create(log, &AppendToLog);
    EXPECT_TRUE(DelegateEquals(a, c));

    auto* all = static_cast<IntAction*>(DelegateCombine(DelegateCombine(a, b), c));
    all->Invoke(1);
    EXPECT_EQ(StringToUtf8(log->m_text), "1101");
    EXPECT_EQ(DelegateInvocationCount(all), 3);

    // Removing a removes its last occurrence (c, equal to a).
    log->m_text = nullptr;
    auto* rest = static_cast<IntAction*>(DelegateRemove(all, a));
    rest->Invoke(2);
    EXPECT_EQ(StringToUtf8(log->m_text), "220");
    EXPECT_EQ(DelegateRemove(DelegateRemove(rest, a), b), nullptr);
    EXPECT_EQ(DelegateRemove(a, b), a);
    EXPECT_EQ(DelegateCombine(nullptr, b), b);
    // A sub-list is removed as a whole.
    auto* pair = static_cast<IntAction*>(DelegateCombine(a, b));
    log->m_text = nullptr;
    static_cast<IntAction*>(DelegateRemove(all, pair))->Invoke(3);
    EXPECT_EQ(StringToUtf8(log->m_text), "3");
    EXPECT_EQ(TypeGetName(&all->GetClass()->byval), "System.Action`1<System.Int32>");
    EXPECT_TRUE(ClassIsSubclassOf(all->GetClass(), ClassOf<MulticastDelegate>()));

    // Bound to metadata: the method's invoker runs with the target.
    ravlex_test::Enemy* enemy = New<ravlex_test::Enemy>();
    auto* hit = DelegateOf<int32_t(int32_t)>::Create(enemy, ClassFindMethod(ClassOf<ravlex_test::Enemy>(), "Hit", 1, 0));
    auto* twice = static_cast<DelegateOf<int32_t(int32_t)>*>(DelegateCombine(hit, hit));
    EXPECT_EQ(twice->Invoke(10), 80); // the last result
    EXPECT_EQ(enemy->m_Health, 80);
}

TEST(Delegate, TypesClosuresAndMulticastRules)
{
    struct TypeCase {
        Class* klass;
        const char* name;
    };
    const TypeCase types[] = {
        {ClassOf<Action>(), "System.Action"},
        {ClassOf<ActionOf<int32_t>>(), "System.Action`1<System.Int32>"},
        {ClassOf<ActionOf<int32_t, String*>>(), "System.Action`2<System.Int32,System.String>"},
        {ClassOf<FuncOf<bool>>(), "System.Func`1<System.Boolean>"},
        {ClassOf<FuncOf<String*, int32_t, float>>(), "System.Func`3<System.Int32,System.Single,System.String>"},
        {ClassOf<Predicate<int32_t>>(), "System.Predicate`1<System.Int32>"},
        {ClassOf<Comparison<String*>>(), "System.Comparison`1<System.String>"},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeGetName(&c.klass->byval), c.name);
        EXPECT_TRUE(ClassIsSubclassOf(c.klass, ClassOf<MulticastDelegate>()));
    }
    EXPECT_NE(ClassOf<Predicate<int32_t>>(), (ClassOf<FuncOf<bool, int32_t>>()));

    // A closure keeps its captured script reference alive through a collection.
    CallLog* log = New<CallLog>();
    auto* append = ActionOf<String*>::Bind([log](String* text) { log->m_text = StringConcat(log->m_text, text); });
    auto* shout = ActionOf<String*>::Bind([log](String* text) { log->m_text = StringConcat(log->m_text, StringToUpperInvariant(text)); });
    log = nullptr;
    GCCollect();
    EXPECT_FALSE(DelegateEquals(append, ActionOf<String*>::Bind([](String*) {})));
    EXPECT_TRUE(ClassIsSubclassOf(append->m_target->GetClass(), ClassOf<Closure>()));

    // Invocation in combine order; removal takes the last equal entry (same target and method).
    auto* all = static_cast<ActionOf<String*>*>(DelegateCombine(DelegateCombine(DelegateCombine(append, shout), append), shout));
    all->Invoke(StringNew("x"));
    CallLog* target = *static_cast<CallLog**>(static_cast<Closure*>(append->m_target)->m_state);
    EXPECT_EQ(StringToUtf8(target->m_text), "xXxX");
    target->m_text = nullptr;
    auto* fewer = static_cast<ActionOf<String*>*>(DelegateRemove(all, append));
    fewer->Invoke(StringNew("y"));
    EXPECT_EQ(StringToUtf8(target->m_text), "yYY"); // the third entry went, the first stayed
    EXPECT_EQ(DelegateInvocationCount(all), 4);    // delegates are immutable

    using IntFunc = FuncOf<int32_t, int32_t>;
    auto* twice = IntFunc::Bind([](int32_t value) { return value * 2; });
    auto* plusOne = IntFunc::Bind([](int32_t value) { return value + 1; });
    EXPECT_EQ(static_cast<IntFunc*>(DelegateCombine(twice, plusOne))->Invoke(10), 11); // the last result
    try {
        DelegateCombine(twice, Predicate<int32_t>::Bind([](int32_t) { return true; }));
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(ExceptionText(error), "ArgumentException: Delegates must be of the same type.");
    }
}
