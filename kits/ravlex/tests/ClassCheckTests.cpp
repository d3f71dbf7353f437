// ClassCheck: registration that names each member once, message methods that register by themselves or are
// reported when misspelt, the layout check of a finished class, checked references and traces that name the
// script functions between invoke boundaries.
#include "kits/ravlex/ClassCheck.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Ref.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace check_test {

// A script base class whose messages register by themselves, as the engine's MonoBehaviour does.
struct MessageBase : ravlex::Object {};
inline constexpr const char* kTestMessages[] = {"Update", "OnTriggerEnter", "OnApplicationPause"};

struct Walker : MessageBase {
    int32_t m_Steps = 0;
    float m_Speed = 0;
    ravlex::Ref<Walker> m_Leader;
    ravlex::List<int32_t>* m_Path = nullptr;
    int32_t m_Updates = 0;

    void Update() { ++m_Updates; }
    void OnTriggerEnter(Walker* other) { m_Leader = other; }
    void Stride(int32_t steps) { m_Steps += steps; }
    int32_t LeaderSteps() { return m_Leader->m_Steps; } // checked: raises when there is no leader
};

// Inherits Update: registered once, on Walker.
struct Runner : Walker {
    double m_Stamina = 0;
};

} // namespace check_test

template <class T>
    requires std::is_base_of_v<check_test::MessageBase, T>
struct ravlex::ImplicitMethods<T> {
    static void Register([[maybe_unused]] ravlex::ClassBuilder<T>& b)
    {
        RAVLEX_MESSAGE_METHOD(Update)
        RAVLEX_MESSAGE_METHOD(OnTriggerEnter)
        RAVLEX_MESSAGE_METHOD(OnApplicationPause)
    }
    static std::span<const char* const> Names() { return check_test::kTestMessages; }
};

RAVLEX_DECLARE_CLASS(check_test::MessageBase)
RAVLEX_DECLARE_CLASS(check_test::Walker)
RAVLEX_DECLARE_CLASS(check_test::Runner)

RAVLEX_DEFINE_CLASS(check_test::MessageBase, "Assembly-CSharp.dll", "CheckTest", "MessageBase") {}
RAVLEX_DEFINE_CLASS(check_test::Walker, "Assembly-CSharp.dll", "CheckTest", "Walker")
{
    b.Parent<check_test::MessageBase>();
    RAVLEX_FIELDS(m_Steps, m_Speed, m_Leader, m_Path);
    RAVLEX_FIELD(m_Updates, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Stride, LeaderSteps);
}
RAVLEX_DEFINE_CLASS(check_test::Runner, "Assembly-CSharp.dll", "CheckTest", "Runner")
{
    b.Parent<check_test::Walker>();
    RAVLEX_FIELDS(m_Stamina);
}

// Classes built on first use, inside a test, so their problems do not stop the start of this test program.
#define CHECK_TEST_LAZY_CLASS(T, name)                                                                        \
    static void Describe##name(::ravlex::ClassBuilder<T>& b);                                                 \
    template <>                                                                                               \
    struct ravlex::ClassDecl<T> {                                                                             \
        static ::ravlex::Class* Get() { return ::ravlex::BuildClass<T>("Assembly-CSharp.dll", "CheckTest", #name, &Describe##name); } \
    };                                                                                                        \
    static void Describe##name([[maybe_unused]] ::ravlex::ClassBuilder<T>& b)

namespace check_test {
struct Padded : ravlex::Object {
    int8_t m_Flag = 0;     // 16, then 7 bytes of padding
    double m_Weight = 0;   // 24
    int16_t m_Count = 0;   // 32, then tail padding to 40
};
struct TailReuse : ravlex::Object {
    int32_t m_Level = 0;   // 16; the class ends at 24 with 4 bytes of tail padding
};
struct TailReuseChild : TailReuse {
    int32_t m_Extra = 0;   // may sit in the parent's tail padding
};
struct HoldsVector : ravlex::Object {
    int32_t m_Level = 0;
    std::vector<ravlex::Object*> targets; // invisible to the collector
    float m_Speed = 0;
};
struct HoldsPointer : ravlex::Object {
    int32_t m_Level = 0;
    int32_t hidden = 0;    // in the 4 bytes before the pointer: looks like padding, and holds no reference
    ravlex::Object* target = nullptr;
};
struct PlainValue {
    float x = 0;
    int32_t* unseen = nullptr;
};
struct Misspelt : MessageBase {
    void Updte() {}
    void OnTriggerEntre(Walker*) {}
    void onapplicationpause(bool) {}
    void Updater() {}  // a name of its own, not a misspelling
};
// A base whose field's class holds the base's subclass: describing the base describes the subclass inside it.
struct CycleChild;
struct CycleHolder : ravlex::Object {
    CycleChild* child = nullptr;
};
struct CycleBase : ravlex::Object {
    int32_t m_Level = 0;
    CycleHolder* holder = nullptr;
    double m_Weight = 0;
};
struct CycleChild : CycleBase {
    int32_t m_Extra = 0;
};
struct WithInterface : ravlex::Object, ravlex_test::IHittable {
    int32_t m_Health = 0;
    int32_t Hit(int32_t damage) override { return m_Health -= damage; }
};
} // namespace check_test

CHECK_TEST_LAZY_CLASS(check_test::Padded, Padded) { RAVLEX_FIELDS(m_Flag, m_Weight, m_Count); }
CHECK_TEST_LAZY_CLASS(check_test::TailReuse, TailReuse) { RAVLEX_FIELDS(m_Level); }
CHECK_TEST_LAZY_CLASS(check_test::TailReuseChild, TailReuseChild)
{
    b.Parent<check_test::TailReuse>();
    RAVLEX_FIELDS(m_Extra);
}
CHECK_TEST_LAZY_CLASS(check_test::CycleBase, CycleBase) { RAVLEX_FIELDS(m_Level, holder, m_Weight); }
CHECK_TEST_LAZY_CLASS(check_test::CycleHolder, CycleHolder) { RAVLEX_FIELDS(child); }
CHECK_TEST_LAZY_CLASS(check_test::CycleChild, CycleChild)
{
    b.Parent<check_test::CycleBase>();
    RAVLEX_FIELDS(m_Extra);
}
CHECK_TEST_LAZY_CLASS(check_test::HoldsVector, HoldsVector) { RAVLEX_FIELDS(m_Level, m_Speed); }
CHECK_TEST_LAZY_CLASS(check_test::HoldsPointer, HoldsPointer) { RAVLEX_FIELDS(m_Level); }
CHECK_TEST_LAZY_CLASS(check_test::PlainValue, PlainValue) { RAVLEX_FIELDS(x); }
CHECK_TEST_LAZY_CLASS(check_test::Misspelt, Misspelt)
{
    b.Parent<check_test::MessageBase>();
    RAVLEX_METHODS(Updte, OnTriggerEntre, onapplicationpause, Updater);
}
CHECK_TEST_LAZY_CLASS(check_test::WithInterface, WithInterface)
{
    b.Interface<ravlex_test::IHittable>();
    RAVLEX_FIELDS(m_Health);
}

// Inner is raised from; Middle and Inner are script functions no invoke names; Outer is the invoked method.
namespace check_test {
struct Tracer : ravlex::Object {
    int32_t m_Depth = 0;
    [[gnu::noinline]] int32_t Inner(int32_t value);
    [[gnu::noinline]] int32_t Middle(int32_t value);
    [[gnu::noinline]] int32_t Outer();
};
int32_t Tracer::Inner(int32_t value)
{
    if (value > m_Depth)
        ravlex::Raise<ravlex::InvalidOperationException>("too deep");
    return value;
}
int32_t Tracer::Middle(int32_t value)
{
    const int32_t result = Inner(value + 1);
    m_Depth += result; // keeps the call from being a tail call, so Middle keeps its frame
    return result;
}
int32_t Tracer::Outer()
{
    const int32_t result = Middle(m_Depth);
    m_Depth += result;
    return result;
}
} // namespace check_test

RAVLEX_DECLARE_CLASS(check_test::Tracer)
RAVLEX_DEFINE_CLASS(check_test::Tracer, "Assembly-CSharp.dll", "CheckTest", "Tracer")
{
    RAVLEX_FIELDS(m_Depth);
    RAVLEX_METHODS(Outer);
}

using namespace ravlex;
using namespace check_test;

namespace {

std::vector<std::string> gReports;

class ClassCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gReports.clear();
        SetMessageHandler([](const char* message) { gReports.push_back(message); });
    }
    // Problems of classes made before the start wait for it; the tests take them here.
    bool TakeProblems() { return ReportClassProblems(); }
    void TearDown() override { SetMessageHandler(nullptr); }
};

const Field* FieldOf(Class* klass, const char* name)
{
    return ClassGetFieldByName(klass, name);
}

std::string Ranges(Class* klass)
{
    std::string text;
    for (const ByteRange& range : FindUncoveredBytes(klass))
        text += (text.empty() ? "" : " ") + std::to_string(range.first) + "-" + std::to_string(range.last);
    return text;
}

} // namespace

TEST_F(ClassCheckTest, MemberMacrosRegisterEachMemberUnderItsOwnName)
{
    Class* walker = ClassOf<Walker>();
    ASSERT_NE(FieldOf(walker, "m_Steps"), nullptr);
    EXPECT_EQ(FieldOf(walker, "m_Steps")->offset, 16);
    EXPECT_EQ(FieldOf(walker, "m_Speed")->offset, 20);
    EXPECT_EQ(FieldOf(walker, "m_Leader")->offset, 24);
    EXPECT_EQ(FieldOf(walker, "m_Leader")->type->klass, walker); // a Ref field is a reference to its class
    EXPECT_EQ(FieldOf(walker, "m_Path")->type->klass, ClassOf<List<int32_t>>());
    EXPECT_EQ(FieldOf(walker, "m_Updates")->flags & FieldAttributes::AccessMask, FieldAttributes::Private);
    const Method* stride = ClassFindMethod(walker, "Stride", 1, 0);
    ASSERT_NE(stride, nullptr);
    EXPECT_EQ(stride->parameters[0]->klass, ClassOf<int32_t>());
    EXPECT_NE(ClassFindMethod(walker, "LeaderSteps", 0, 0), nullptr);
    EXPECT_EQ(FindUncoveredBytes(walker).size(), 0u);
}

TEST_F(ClassCheckTest, DeclaredMessageMethodsRegisterByThemselvesOnTheDeclaringClassOnly)
{
    Class* walker = ClassOf<Walker>();
    const Method* update = ClassFindMethod(walker, "Update", 0, MethodFilter::DeclaredOnly);
    ASSERT_NE(update, nullptr);
    const Method* trigger = ClassFindMethod(walker, "OnTriggerEnter", 1, MethodFilter::DeclaredOnly);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->parameters[0]->klass, walker);
    EXPECT_EQ(ClassFindMethod(walker, "OnApplicationPause", -1, 0), nullptr); // not declared

    // The runner inherits Update: found through the parent, not registered again.
    Class* runner = ClassOf<Runner>();
    EXPECT_EQ(ClassFindMethod(runner, "Update", 0, MethodFilter::DeclaredOnly), nullptr);
    EXPECT_EQ(ClassFindMethod(runner, "Update", 0, 0), update);

    Walker* self = New<Walker>();
    Exception* exception = nullptr;
    RuntimeInvoke(update, self, nullptr, &exception);
    RuntimeInvoke(update, New<Runner>(), nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(self->m_Updates, 1);
}

TEST_F(ClassCheckTest, MisspeltMessageMethodsAreReportedAtRegistration)
{
    ClassOf<Misspelt>();
    EXPECT_TRUE(TakeProblems() || IsRuntimeStarted()); // reported, but the runtime may start
    EXPECT_EQ(gReports, (std::vector<std::string>{
        "Script class CheckTest.Misspelt: method 'Updte' is no message the engine sends, so it is never called; "
        "did you mean 'Update'?",
        "Script class CheckTest.Misspelt: method 'OnTriggerEntre' is no message the engine sends, so it is never "
        "called; did you mean 'OnTriggerEnter'?",
        "Script class CheckTest.Misspelt: method 'onapplicationpause' is no message the engine sends, so it is "
        "never called; did you mean 'OnApplicationPause'?"}));
}

TEST(ClassCheck, MisspeltMessageNameFindsNearNamesOnly)
{
    struct NameCase {
        const char* name;
        const char* expected;
    };
    const NameCase cases[] = {
        {"Update", ""},                          // the message itself
        {"update", "Update"},                    // letter case
        {"Upadte", "Update"},                    // neighbours swapped
        {"Updat", "Update"},                     // a letter missing
        {"Upate", "Update"},                     // another letter missing
        {"Upgrade", ""},                         // two edits on a short name: a name of its own
        {"Updatte", "Update"},                   // a letter typed twice
        {"Updater", ""},                         // one other letter more: a name of its own
        {"OnTrigerEnter", "OnTriggerEnter"},
        {"OnTriggerEnterr", "OnTriggerEnter"},
        {"OnTrigerEntre", "OnTriggerEnter"},     // two edits on a long name
        {"OnTriggerEnt", "OnTriggerEnter"},      // two letters short: still near
        {"OnTriggerEn", ""},                     // three letters short: too far
        {"OnTriggerEnterXY", "OnTriggerEnter"},  // two letters more on a long name
        {"OnTriggerExit", ""},                   // far from the listed ones
        {"OnApplicationPaused", "OnApplicationPause"},
        {"Jump", ""},
        {"OnTrgigerEnetr", "OnTriggerEnter"},    // two swaps of neighbours: two edits
        {"nOTrgigerEnetr", ""},                  // three swaps: three edits
        {"OnTriggerXXXer", ""},                  // three letters changed
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MisspeltMessageName(c.name, kTestMessages), c.expected);
    }

    // Names longer than the rows the distance keeps on the stack.
    constexpr const char* kLong = "OnTheMessageWithAVeryLongNameThatRunsPastSixtyFourLettersOfTextToTheEnd";
    const char* const longMessages[] = {"Update", kLong};
    const NameCase longCases[] = {
        {"OnTheMessageWithAVeryLongNameThatRunsPastSixtyFourLettersOfTextToTheEnx", kLong},
        {"OnTheMessageWithAVeryLongNameThatRunsPastSixtyFourLettersOfTextToThe", ""},
        {"OnTheMessageWithAVeryLongNameThatRunsPastSixtyFourLettersOfTextToTheE", kLong},
        {"XnTheMessageWithAVeryLongNameThatRunsPastSixtyFourLettersOfTextToTheEnX", kLong},
        {"XnTheMessageWithAVeryLongNameThatRXnsPastSixtyFourLettersOfTextToTheEnX", ""},
    };
    for (const NameCase& c : longCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MisspeltMessageName(c.name, longMessages), c.expected);
    }
}

TEST_F(ClassCheckTest, LayoutCheckAcceptsPaddingAndFindsUncoveredBytes)
{
    struct LayoutCase {
        const char* name;
        Class* klass;
        const char* uncovered; // "first-last" ranges in the class's own offsets
    };
    const LayoutCase cases[] = {
        {"padding between and after fields", ClassOf<Padded>(), ""},
        {"parent with tail padding", ClassOf<TailReuse>(), ""},
        {"child in the parent's tail padding", ClassOf<TailReuseChild>(), ""},
        {"interface subobject", ClassOf<WithInterface>(), ""},
        {"unregistered std::vector", ClassOf<HoldsVector>(), "20-47"},
        {"unregistered pointer", ClassOf<HoldsPointer>(), "20-31"},
        {"value type with a pointer", ClassOf<PlainValue>(), "4-15"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ranges(c.klass), c.uncovered);
    }
    // The class and byte range are named, and the runtime would not start.
    if (!IsRuntimeStarted()) {
        EXPECT_FALSE(TakeProblems());
    }
    EXPECT_NE(std::find(gReports.begin(), gReports.end(),
                        "Script class CheckTest.HoldsVector: bytes 20 to 47 are no registered field. The collector, the "
                        "serializer and the liveness walk do not see a member there; register it as a field, or keep "
                        "script references only in fields, script arrays and script collections."),
              gReports.end());
}

TEST_F(ClassCheckTest, ASubclassDescribedInsideItsBasesDescriptionIsCheckedAgainstTheWholeBase)
{
    // The child is described while its base has registered only m_Level and is still adding holder; checked
    // then, the base's later fields would count as the child's uncovered bytes.
    Class* base = ClassOf<CycleBase>();
    Class* child = ClassOf<CycleChild>();
    EXPECT_EQ(child->parent, base);
    EXPECT_EQ(Ranges(child), "");
    if (!IsRuntimeStarted()) {
        EXPECT_TRUE(TakeProblems());
    }
    for (const std::string& report : gReports)
        EXPECT_EQ(report.find("CheckTest.Cycle"), std::string::npos) << report;
}

TEST(ClassCheck, UnregisteredMemberStopsTheRuntimeStart)
{
    FILE* program = popen(RAVLEX_BAD_LAYOUT_PROGRAM " 2>&1", "r");
    ASSERT_NE(program, nullptr);
    std::string output;
    char buffer[512];
    while (size_t read = fread(buffer, 1, sizeof(buffer), program))
        output.append(buffer, read);
    const int status = pclose(program);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output,
              "Script class Game.Squad: bytes 20 to 47 are no registered field. The collector, the serializer and the "
              "liveness walk do not see a member there; register it as a field, or keep script references only in "
              "fields, script arrays and script collections.\n"
              "runtime refused to start\n");
}

TEST_F(ClassCheckTest, NullCheckedReferenceRaisesThroughTheInvokeBoundary)
{
    Walker* walker = New<Walker>();
    const Method* leaderSteps = ClassFindMethod(ClassOf<Walker>(), "LeaderSteps", 0, 0);
    Exception* exception = nullptr;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(RuntimeInvoke(leaderSteps, walker, nullptr, &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass(), ClassOf<NullReferenceException>());
        EXPECT_EQ(StringToUtf8(exception->m_message), "Object reference not set to an instance of an object");
    }
    walker->m_Leader = New<Walker>();
    walker->m_Leader->m_Steps = 12;
    Object* result = RuntimeInvoke(leaderSteps, walker, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(result) + sizeof(Object)), 12);
}

TEST_F(ClassCheckTest, TraceNamesTheScriptFunctionsBetweenInvokeBoundaries)
{
    Tracer* tracer = New<Tracer>();
    // The later rounds name the frames from the symbols the first one looked up.
    for (int round = 0; round < 3; ++round) {
        Exception* exception = nullptr;
        RuntimeInvoke(ClassFindMethod(ClassOf<Tracer>(), "Outer", 0, 0), tracer, nullptr, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(StringToUtf8(exception->m_stackTrace),
                  "  at check_test::Tracer::Inner(int)\n"
                  "  at check_test::Tracer::Middle(int)\n"
                  "  at CheckTest.Tracer.Outer ()\n")
            << "round " << round;
    }
}
