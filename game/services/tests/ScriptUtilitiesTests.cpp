// The generic state machine's order of calls, the shuffle bag's cycles on a random source the test answers, and the
// left padding of texts.
#include "game/names/ServiceNames.h"
#include "game/services/ShuffleBag.h"
#include "game/services/StateMachine.h"
#include "game/services/TextFormatUtil.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace utility_test {

// The owner of the states; every call a state is handed is logged with the owner's name.
struct Owner : ravlex::Object {
    const char* name = "owner";
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
};

struct LoggingState : game::State<Owner> {
    LoggingState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LoggingState, game::State<Owner>)
    const char* name = "";
    void Enter(Owner* owner) override { Log("enter ", owner); }
    void Execute(Owner* owner) override { Log("execute ", owner); }
    void Exit(Owner* owner) override { Log("exit ", owner); }
    void Log(const char* call, Owner* owner) { Owner::Calls().push_back(std::string(owner->name) + " " + call + name); }
};

} // namespace utility_test

RAVLEX_DECLARE_CLASS(utility_test::Owner)
RAVLEX_DECLARE_CLASS(utility_test::LoggingState)
RAVLEX_DEFINE_CLASS(utility_test::Owner, "Assembly-CSharp.dll", "UtilityTest", "Owner") {}
RAVLEX_DEFINE_CLASS(utility_test::LoggingState, "Assembly-CSharp.dll", "UtilityTest", "LoggingState")
{
    b.Parent<game::State<utility_test::Owner>>();
}

namespace {

using utility_test::LoggingState;
using utility_test::Owner;
using Calls = std::vector<std::string>;

TEST(StateMachine, ChangesExitTheOldStateBeforeEnteringTheNewAndRememberIt)
{
    auto* owner = ravlex::New<Owner>();
    owner->name = "hero";
    auto* idle = ravlex::New<LoggingState>();
    idle->name = "idle";
    auto* run = ravlex::New<LoggingState>();
    run->name = "run";
    std::vector<std::string>& calls = Owner::Calls();
    calls.clear();
    auto* machine = ravlex::New<game::StateMachine<Owner>>();

    machine->RevertToPreviousState();
    machine->Update();
    EXPECT_EQ(machine->currentState, nullptr) << "nothing to revert to right after construction";

    machine->Configure(owner, nullptr);
    EXPECT_EQ(machine->owner, owner);
    EXPECT_EQ(machine->currentState, nullptr);
    EXPECT_TRUE(calls.empty()) << "a null initial state enters nothing";

    machine->ChangeState(idle);
    machine->Update();
    machine->ChangeState(run);
    machine->Update();
    EXPECT_EQ(machine->previousState, idle);
    machine->ChangeState(run);
    EXPECT_EQ(machine->previousState, run) << "a change to the current state records it as previous";
    machine->RevertToPreviousState();
    EXPECT_EQ(calls, (Calls{"hero enter idle", "hero execute idle", "hero exit idle", "hero enter run", "hero execute run", "hero exit run", "hero enter run", "hero exit run", "hero enter run"}));

    calls.clear();
    machine->ChangeState(idle);
    machine->ChangeState(nullptr);
    machine->Update();
    EXPECT_EQ(machine->currentState, nullptr);
    EXPECT_EQ(machine->previousState, idle);
    machine->RevertToPreviousState();
    machine->Update();
    EXPECT_EQ(calls, (Calls{"hero exit run", "hero enter idle", "hero exit idle", "hero enter idle", "hero execute idle"}));

    machine->Reset();
    EXPECT_EQ(machine->currentState, nullptr);
    EXPECT_EQ(machine->previousState, nullptr);
}

// The engine's integer range, answered by the test: each call recorded, the draw chosen by the current answer.
std::vector<std::pair<int32_t, int32_t>>& RangesAsked()
{
    static std::vector<std::pair<int32_t, int32_t>> asked;
    return asked;
}
std::function<int32_t(int32_t, int32_t)>& RangeAnswer()
{
    static std::function<int32_t(int32_t, int32_t)> answer;
    return answer;
}
int32_t AnswerRange(int32_t min, int32_t max)
{
    RangesAsked().push_back({min, max});
    return RangeAnswer()(min, max);
}

class ShuffleBagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            ravlex::RegisterInternalCall<int32_t(int32_t, int32_t)>(
                "TavixEngine.Random::RandomRangeInt(System.Int32,System.Int32)", &AnswerRange);
            return true;
        }();
        (void)registered;
        RangesAsked().clear();
        RangeAnswer() = [](int32_t min, int32_t) { return min; };
    }

    static std::vector<int32_t> Draw(game::ShuffleBag* bag, int count)
    {
        std::vector<int32_t> drawn;
        for (int i = 0; i < count; ++i)
            drawn.push_back(bag->Next());
        return drawn;
    }
    static std::vector<int32_t> Contents(game::ShuffleBag* bag)
    {
        std::vector<int32_t> contents;
        for (int32_t i = 0; i < bag->Size(); ++i)
            contents.push_back(bag->data->get_Item(i));
        return contents;
    }
};

TEST_F(ShuffleBagTest, ASourceOfZerosSwapsEachDrawBehindTheCursor)
{
    auto* bag = ravlex::New<game::ShuffleBag>(3);
    EXPECT_EQ(bag->cursor, 2);
    EXPECT_EQ(bag->Capacity(), 3);
    // [0,1,2]: 0 swaps with 2, then 2 with 1, then position 0 holds 1 and the next cycle starts from [1,2,0].
    EXPECT_EQ(Draw(bag, 3), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(Contents(bag), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(bag->cursor, 2);
    // [1,2,0]: 1 swaps with 0 -> [0,2,1], then 0 with 2 -> [2,0,1], then 2 from position 0.
    EXPECT_EQ(Draw(bag, 3), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(bag->currentItem, 2);
    // The last draw of each cycle asks nothing; the others ask below the cursor.
    EXPECT_EQ(RangesAsked(), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 1}, {0, 2}, {0, 1}}));
}

TEST_F(ShuffleBagTest, ABagOfOneAlwaysAnswersItsCopyWithoutDrawing)
{
    auto* bag = ravlex::New<game::ShuffleBag>(1);
    EXPECT_EQ(Draw(bag, 4), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(bag->cursor, 0);
    EXPECT_TRUE(RangesAsked().empty());
}

TEST_F(ShuffleBagTest, AddTruncatesItsAmountAndAlwaysStartsANewCycle)
{
    auto* bag = ravlex::New<game::ShuffleBag>(0);
    EXPECT_EQ(bag->cursor, -1);
    bag->Add(7, 2.7f);
    EXPECT_EQ(Contents(bag), (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(bag->cursor, 1);

    auto* three = ravlex::New<game::ShuffleBag>(3);
    RangeAnswer() = [](int32_t, int32_t max) { return max - 1; };
    EXPECT_EQ(three->Next(), 1);  // index 1 swaps with the cursor at 2
    EXPECT_EQ(three->cursor, 1);
    for (float amount : {0.9f, -3.0f, 0.0f}) {
        three->cursor = 0;
        three->Add(9, amount);
        EXPECT_EQ(three->Size(), 3) << amount << " adds no copy";
        EXPECT_EQ(three->cursor, 2) << amount << " still starts the cycle again";
    }
    // Amounts that are no count add nothing rather than an undefined number of copies.
    for (float amount : {std::nanf(""), 3e9f, -1e30f}) {
        three->Add(9, amount);
        EXPECT_EQ(three->Size(), 3) << amount;
    }
    three->Add(4, 1.999f);
    EXPECT_EQ(Contents(three), (std::vector<int32_t>{0, 2, 1, 4}));
    EXPECT_GE(three->Capacity(), 4);
}

TEST_F(ShuffleBagTest, AnEmptyBagRaisesTheListsIndexErrorWithTheCursorLeftAtMinusOne)
{
    auto* bag = ravlex::New<game::ShuffleBag>(0);
    std::string raised = "nothing";
    try {
        bag->Next();
    } catch (const ravlex::ScriptException& error) {
        raised = error.Get()->GetClass()->FullName();
    }
    EXPECT_EQ(raised, "System.ArgumentOutOfRangeException");
    EXPECT_EQ(bag->cursor, -1);
}

TEST(TextFormatUtil, PadsOnTheLeftUpToTheWidthAndNeverCuts)
{
    ASSERT_STREQ(game::names::kPadText, "0");
    struct Case {
        const char* text;
        int32_t width;
        const char* padded;
    };
    for (const Case& c : {Case{"42", 5, "00042"}, Case{"abc", 3, "abc"}, Case{"abcdef", 2, "abcdef"},
                          Case{"", 2, "00"}, Case{"x", -4, "x"}})
        EXPECT_EQ(ravlex::StringToUtf8(game::TextFormatUtil::PadLeft(ravlex::StringNew(c.text), c.width)), c.padded)
            << c.text << " to " << c.width;
    ravlex::String* same = ravlex::StringNew("abc");
    EXPECT_EQ(game::TextFormatUtil::PadLeft(same, 3), same) << "as long as the width: the text itself";
    EXPECT_EQ(ravlex::StringToUtf8(game::TextFormatUtil::PadLeftNumber(-7, 4)), "00-7");
    EXPECT_EQ(ravlex::StringToUtf8(game::TextFormatUtil::PadLeftNumber(1234, 6)), "001234");
}

} // namespace
