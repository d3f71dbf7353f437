// Tests of the tween's argument tables and registry: making, normalising, ids, launching, removing, loading the
// common arguments into the component, and the registry left clean however a component goes.
#include "tests/tween/TweenFrameFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <functional>

namespace {

using game::EaseKind;
using game::LoopKind;
using game::TweenEngine;
using namespace game::TweenText;

ravlex::ArrayOf<ravlex::Object*>* Items(std::initializer_list<ravlex::Object*> items)
{
    auto* array = ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (ravlex::Object* item : items)
        (*array)[i++] = item;
    return array;
}

std::vector<std::string> KeysOf(ravlex::Hashtable* table)
{
    std::vector<std::string> keys;
    for (ravlex::Object* key : table->Keys())
        keys.push_back(ravlex::StringToUtf8(static_cast<ravlex::String*>(key)));
    return keys;
}

std::string ClassOfValue(ravlex::Hashtable* table, const char* key)
{
    ravlex::Object* value = table->get_Item(ravlex::StringNew(key));
    return value != nullptr ? value->GetClass()->FullName() : "null";
}

class TweenArgumentsTest : public TweenFrameTest
{
};

TEST_F(TweenArgumentsTest, MakeArgsPairsItemsRefusesAnOddCountAndRaisesOnARepeatedKey)
{
    ravlex::Hashtable* table = TweenEngine::MakeArgs(Items({Text("B"), Single(1), Text("a"), Text("x")}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(KeysOf(table), (std::vector<std::string>{"B", "a"})); // taken as given: no lower-casing here
    EXPECT_EQ(ravlex::UnboxValue<float>(table->get_Item(Text("B"))), 1.0f);

    {
        LogCapture log;
        EXPECT_EQ(TweenEngine::MakeArgs(Items({Text("a"), Single(1), Text("b")})), nullptr);
        EXPECT_EQ(log.Count(MsgOddArgumentCount), 1);
    }
    EXPECT_EQ(RaisedBy([&] { TweenEngine::MakeArgs(Items({Text("a"), Single(1), Text("a"), Single(2)})); }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { TweenEngine::MakeArgs(nullptr); }), "System.NullReferenceException");
}

TEST_F(TweenArgumentsTest, NormaliseMakesSinglesInPlaceLowerCasesKeysAndKeepsTheOrder)
{
    // A freed slot is reused first, so the enumeration order is not the order of the Add calls.
    ravlex::Hashtable* caller = MakeTable({{"Zeta", Boxed<int32_t>(2)},
                                           {"gone", Single(9)},
                                           {"ALPHA", Boxed<double>(0.5)},
                                           {"Mid", Boxed<int64_t>(7)},
                                           {"\xC3\x84rger", Text("kept")}}); // "Ärger"
    caller->Remove(Text("gone"));
    caller->Add(Text("Reused"), Boxed<double>(1e300));
    const std::vector<std::string> callerOrder = KeysOf(caller);
    ASSERT_EQ(callerOrder, (std::vector<std::string>{"Zeta", "Reused", "ALPHA", "Mid", "\xC3\x84rger"}));

    ravlex::Hashtable* normalized = TweenEngine::NormalizeArguments(caller);
    EXPECT_NE(normalized, caller);
    EXPECT_EQ(KeysOf(normalized), (std::vector<std::string>{"zeta", "reused", "alpha", "mid", "\xC3\xA4rger"}));
    for (ravlex::Hashtable* table : {caller, normalized})
    {
        SCOPED_TRACE(table == caller ? "caller" : "normalized");
        const char* zeta = table == caller ? "Zeta" : "zeta";
        const char* alpha = table == caller ? "ALPHA" : "alpha";
        const char* reused = table == caller ? "Reused" : "reused";
        const char* mid = table == caller ? "Mid" : "mid";
        EXPECT_EQ(ClassOfValue(table, zeta), "System.Single");
        EXPECT_EQ(ravlex::UnboxValue<float>(table->get_Item(Text(zeta))), 2.0f);
        EXPECT_EQ(ClassOfValue(table, alpha), "System.Single");
        EXPECT_EQ(ravlex::UnboxValue<float>(table->get_Item(Text(alpha))), 0.5f);
        // Beyond the float range a double narrows to infinity, as the runtime converts it.
        EXPECT_EQ(ravlex::UnboxValue<float>(table->get_Item(Text(reused))), HUGE_VALF);
        EXPECT_EQ(ClassOfValue(table, mid), "System.Int64"); // only Int32 and Double change
    }
    EXPECT_EQ(KeysOf(caller), callerOrder);

    ravlex::Hashtable* clash = MakeTable({{"Speed", Single(1)}, {"SPEED", Single(2)}});
    EXPECT_EQ(RaisedBy([&] { TweenEngine::NormalizeArguments(clash); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { TweenEngine::NormalizeArguments(nullptr); }), "System.NullReferenceException");
}

TEST_F(TweenArgumentsTest, TweenIdsDrawFifteenCharactersFromTheFirstSixtyOfTheAlphabet)
{
    const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
    ASSERT_EQ(alphabet.size(), 61u);
    TavixEngine::Random::set_seed(1234);
    std::u16string expected;
    for (int i = 0; i < 15 * 40; ++i)
        expected += alphabet[TavixEngine::Random::RandomRangeInt(0, 60)];
    TavixEngine::Random::set_seed(1234);
    std::u16string drawn;
    for (int i = 0; i < 40; ++i)
    {
        ravlex::String* id = TweenEngine::MakeTweenId();
        ASSERT_EQ(id->Length(), 15);
        drawn += std::u16string(id->Chars(), 15);
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(drawn.find(u'9'), std::u16string::npos); // the 61st character is never drawn
}

TEST_F(TweenArgumentsTest, LaunchPutsTheTableFirstAddsIdAndTargetAndKeepsTheCallersId)
{
    TavixEngine::GameObject* first = NewObject("First");
    TavixEngine::GameObject* second = NewObject("Second");
    ravlex::Hashtable* plain = MakeTable({{ArgKind, Text(KindValue)}});
    TweenEngine::LaunchTween(first, plain);
    ravlex::Hashtable* named = MakeTable({{ArgTweenId, Text("mine")}, {ArgTarget, first}});
    TweenEngine::LaunchTween(second, named);

    ASSERT_EQ(RegistryCount(), 2);
    EXPECT_EQ(RegistryAt(0), named);
    EXPECT_EQ(RegistryAt(1), plain);
    auto* id = static_cast<ravlex::String*>(plain->get_Item(Text(ArgTweenId)));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Length(), 15);
    EXPECT_EQ(plain->get_Item(Text(ArgTarget)), first);
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(named->get_Item(Text(ArgTweenId)))), "mine");
    // A target the caller put in the table stays, though the component went onto the launch target.
    EXPECT_EQ(named->get_Item(Text(ArgTarget)), first);
    ASSERT_EQ(TweensOn(first).size(), 1u);
    EXPECT_EQ(TweensOn(second).size(), 1u);
    EXPECT_EQ(TweensOn(first)[0]->Args, plain);
    EXPECT_TRUE(ravlex::StringEquals(TweensOn(first)[0]->TweenId, id));

    // A null or destroyed target raises before the table enters the registry.
    TavixEngine::GameObject* gone = NewObject("Gone");
    TavixEngine::Object::DestroyImmediate(gone, false);
    for (TavixEngine::GameObject* target : {static_cast<TavixEngine::GameObject*>(nullptr), gone})
    {
        ravlex::Hashtable* table = MakeTable({});
        EXPECT_EQ(RaisedBy([&] { TweenEngine::LaunchTween(target, table); }), "System.NullReferenceException");
        EXPECT_FALSE(RegistryHolds(table));
        EXPECT_EQ(table->Count(), 0);
    }
    EXPECT_EQ(RegistryCount(), 2);

    // A table whose target is given as something else than a game object, or as null, is refused there too: no
    // component would ever match it, so nothing would take it out of the registry again.
    TavixEngine::GameObject* third = NewObject("Third");
    struct BadTarget {
        const char* what;
        ravlex::Object* value;
        const char* raised;
    };
    for (const BadTarget& c : {BadTarget{"a text", Text("Third"), "System.InvalidCastException"},
                               BadTarget{"a number", Single(3), "System.InvalidCastException"},
                               BadTarget{"null", nullptr, "System.NullReferenceException"}})
    {
        SCOPED_TRACE(c.what);
        ravlex::Hashtable* table = MakeTable({{ArgKind, Text(KindValue)}, {ArgTarget, c.value}});
        EXPECT_EQ(RaisedBy([&] { TweenEngine::LaunchTween(third, table); }), c.raised);
        EXPECT_FALSE(RegistryHolds(table));
        EXPECT_TRUE(TweensOn(third).empty());
    }
    EXPECT_EQ(RegistryCount(), 2);

    // One a script put into the registry itself is no one's: the next launch still finds its own table.
    TweenEngine::GetRegistry()->Insert(0, MakeTable({{ArgTarget, Text("Third")}}));
    ravlex::Hashtable* own = MakeTable({{ArgKind, Text(KindValue)}});
    LogCapture log;
    TweenEngine::LaunchTween(third, own);
    EXPECT_EQ(log.Count("Exception"), 0);
    ASSERT_EQ(TweensOn(third).size(), 1u);
    EXPECT_EQ(TweensOn(third)[0]->Args, own);
}

TEST_F(TweenArgumentsTest, RemoveTweenTakesTheFirstTableWithItsIdAndDestroyLeavesNoOwnTableBehind)
{
    TavixEngine::GameObject* older = NewObject("Older");
    TavixEngine::GameObject* newer = NewObject("Newer");
    // Value tweens that run for a while, so only a removal ends them.
    auto valueTable = [&] {
        return MakeTable({{ArgKind, Text(KindValue)}, {ArgMethod, Text(MethodFloat)}, {ArgFrom, Single(0)},
                          {ArgTo, Single(1)}, {ArgDuration, Single(100)}});
    };
    ravlex::Hashtable* olderTable = valueTable();
    olderTable->Add(Text(ArgTweenId), Text("twin"));
    ravlex::Hashtable* newerTable = valueTable();
    newerTable->Add(Text(ArgTweenId), Text("twin"));
    TweenEngine::LaunchTween(older, olderTable);
    TweenEngine::LaunchTween(newer, newerTable);
    TweenEngine* olderTween = LastTweenOn(older);

    // The walk from the front finds the newer tween's table first.
    olderTween->RemoveTween();
    EXPECT_FALSE(RegistryHolds(newerTable));
    EXPECT_TRUE(RegistryHolds(olderTable));
    EXPECT_EQ(TweensOn(older).size(), 1u); // destroyed at the end of the frame
    RunFrame(0.02);
    EXPECT_TRUE(TweensOn(older).empty());
    // The destroyed component took its own table with it; the newer tween runs on without one.
    EXPECT_EQ(RegistryCount(), 0);
    EXPECT_EQ(TweensOn(newer).size(), 1u);

    // A destroyed target takes its tweens' tables out too.
    TavixEngine::GameObject* doomed = NewObject("Doomed");
    ravlex::Hashtable* doomedTable = valueTable();
    ravlex::Hashtable* keptTable = valueTable();
    TweenEngine::LaunchTween(doomed, doomedTable);
    TweenEngine::LaunchTween(newer, keptTable);
    TavixEngine::Object::DestroyWithoutDelay(doomed);
    RunFrame(0.02);
    EXPECT_FALSE(RegistryHolds(doomedTable));
    EXPECT_TRUE(RegistryHolds(keptTable));
}

TEST_F(TweenArgumentsTest, RemoveTweenReadsEveryTableAsItIsWhenTheRemovalWalks)
{
    // Between two removals a script may give a table another id, put a table into the registry itself, or a null:
    // each removal still takes the first table that carries its id at that moment.
    auto launch = [&](const char* id) {
        ravlex::Hashtable* table =
            MakeTable({{ArgKind, Text(KindValue)}, {ArgMethod, Text(MethodFloat)}, {ArgFrom, Single(0)},
                       {ArgTo, Single(1)}, {ArgDuration, Single(100)}});
        table->Add(Text(ArgTweenId), Text(id));
        TavixEngine::GameObject* holder = NewObject(id);
        TweenEngine::LaunchTween(holder, table);
        return std::pair{table, LastTweenOn(holder)};
    };
    const auto [aTable, aTween] = launch("a");
    const auto [bTable, bTween] = launch("b");
    const auto [cTable, cTween] = launch("c");
    cTween->RemoveTween();
    EXPECT_FALSE(RegistryHolds(cTable));
    ASSERT_EQ(RegistryCount(), 2);

    // b's table now carries a's id (another text of the same characters): it is the first with it.
    bTable->set_Item(Text(ArgTweenId), Text("a"));
    aTween->RemoveTween();
    EXPECT_FALSE(RegistryHolds(bTable));
    EXPECT_TRUE(RegistryHolds(aTable));

    // A table launched after a removal and one a script put at the front itself are both met.
    const auto [dTable, dTween] = launch("d");
    ravlex::Hashtable* scripted = MakeTable({});
    scripted->Add(Text(ArgTweenId), Text("d"));
    TweenEngine::GetRegistry()->Insert(0, scripted);
    dTween->RemoveTween();
    EXPECT_FALSE(RegistryHolds(scripted));
    EXPECT_TRUE(RegistryHolds(dTable));
    // An id that is no text matches no tween's id.
    const auto [eTable, eTween] = launch("e");
    eTable->set_Item(Text(ArgTweenId), Single(1));
    eTween->RemoveTween();
    EXPECT_TRUE(RegistryHolds(eTable));

    // A slot a script fills with another table, the count unchanged, is read again as well.
    TweenEngine::TableList* registry = TweenEngine::GetRegistry();
    const auto [hTable, hTween] = launch("h");
    ravlex::Hashtable* other = MakeTable({});
    other->Add(Text(ArgTweenId), Text("x"));
    registry->set_Item(0, other);
    hTween->RemoveTween();
    EXPECT_TRUE(RegistryHolds(other));

    // A null behind the table found is never reached; one in front raises the runtime's error and removes nothing.
    registry->Add(nullptr);
    auto [fTable, fTween] = launch("f");
    TweenEngine* f = fTween;
    EXPECT_EQ(RaisedBy([f] { f->RemoveTween(); }), "nothing");
    EXPECT_FALSE(RegistryHolds(fTable));
    auto [gTable, gTween] = launch("g");
    TweenEngine* g = gTween;
    registry->Insert(0, nullptr);
    EXPECT_EQ(RaisedBy([g] { g->RemoveTween(); }), "System.NullReferenceException");
    EXPECT_TRUE(RegistryHolds(gTable));
    registry->RemoveAt(0);
    registry->RemoveAt(registry->Count() - 1);
    g->RemoveTween();
    EXPECT_FALSE(RegistryHolds(gTable));
    // What stays: a's table (b's went in its place), d's (the scripted one went), e's and the one put in h's place.
    EXPECT_EQ(RegistryCount(), 4);
    EXPECT_TRUE(RegistryHolds(aTable));
}

TEST_F(TweenArgumentsTest, EachTweenLoadsTheNewestTableOfItsObjectAndItsCommonArguments)
{
    TavixEngine::GameObject* target = NewObject("Target");
    TavixEngine::GameObject* other = NewObject("Other");
    ravlex::Hashtable* first = MakeTable({{ArgKind, Text(KindValue)}, {ArgDuration, Single(3)}});
    TweenEngine::LaunchTween(target, first);
    TweenEngine::LaunchTween(other, MakeTable({{ArgDuration, Single(9)}}));
    ravlex::Hashtable* second = MakeTable({{ArgKind, Text("something")},
                                           {ArgMethod, Text("how")},
                                           {ArgTweenName, Text("called")},
                                           {ArgDuration, Single(0.25f)},
                                           {ArgStartDelay, Single(4)},
                                           {ArgUseLocal, Boxed(true)},
                                           {ArgUseRealTime, Boxed(true)}});
    TweenEngine::LaunchTween(target, second);
    const std::vector<TweenEngine*> tweens = TweensOn(target);
    ASSERT_EQ(tweens.size(), 2u);
    EXPECT_EQ(tweens[0]->Args, first);
    EXPECT_EQ(tweens[0]->Duration, 3.0f);
    EXPECT_EQ(tweens[0]->Delay, 0.0f);
    EXPECT_FALSE(tweens[0]->UseLocal);
    EXPECT_FALSE(tweens[0]->UseRealTime);
    EXPECT_EQ(tweens[0]->MethodName, nullptr);
    TweenEngine* newest = tweens[1];
    EXPECT_EQ(newest->Args, second);
    EXPECT_EQ(ravlex::StringToUtf8(newest->KindName), "something");
    EXPECT_EQ(ravlex::StringToUtf8(newest->MethodName), "how");
    EXPECT_EQ(ravlex::StringToUtf8(newest->TweenName), "called");
    EXPECT_EQ(newest->Duration, 0.25f);
    EXPECT_EQ(newest->Delay, 4.0f);
    EXPECT_TRUE(newest->UseLocal);
    EXPECT_TRUE(newest->UseRealTime);
    EXPECT_FALSE(newest->UsesPhysics);

    // Without any argument the defaults hold; a rigid body moves the tween into the physics step.
    TavixEngine::GameObject* body = NewObject("Body");
    AddComponent(static_cast<::GameObject*>(body->m_CachedPtr), ClassIDs::Rigidbody);
    TweenEngine::LaunchTween(body, MakeTable({}));
    TweenEngine* physical = LastTweenOn(body);
    EXPECT_TRUE(physical->UsesPhysics);
    EXPECT_EQ(physical->Duration, 1.0f);
    EXPECT_EQ(physical->Loop, LoopKind::Once);
    EXPECT_EQ(physical->Ease, EaseKind::ExpoOut);
    EXPECT_EQ(physical->MoveSpace, TavixEngine::Space::Self);
    EXPECT_EQ(physical->ColorProperty, game::ColorPropertyName::MainColor);
}

// One enumeration key: its own boxed type, a member name in any case, and what falls back with a warning.
struct EnumCase {
    const char* what;
    const char* key;
    std::function<ravlex::Object*()> value; // null: the key is absent
    int32_t expected;
    const char* warning; // null: none
};

TEST_F(TweenArgumentsTest, EnumerationArgumentsTakeTheirTypeOrAMemberNameElseWarnAndFallBack)
{
    const EnumCase cases[] = {
        {"ease absent", ArgEase, nullptr, 16, nullptr},
        {"ease boxed", ArgEase, [] { return Boxed(EaseKind::BounceOut); }, 24, nullptr},
        {"ease name", ArgEase, [] { return Text("bOUNCEinout"); }, 25, nullptr},
        {"ease number", ArgEase, [] { return Single(3); }, 16, MsgBadEase},
        {"ease Int32", ArgEase, [] { return Boxed<int32_t>(3); }, 16, MsgBadEase},
        {"ease unknown name", ArgEase, [] { return Text("wobble"); }, 16, MsgBadEase},
        {"ease of another enum", ArgEase, [] { return Boxed(LoopKind::PingPong); }, 16, MsgBadEase},
        {"loop absent", ArgLoopKind, nullptr, 0, nullptr},
        {"loop boxed", ArgLoopKind, [] { return Boxed(LoopKind::Repeat); }, 1, nullptr},
        {"loop name", ArgLoopKind, [] { return Text("PINGPONG"); }, 2, nullptr},
        {"loop number", ArgLoopKind, [] { return Single(2); }, 0, MsgBadLoopKind},
        {"loop unknown name", ArgLoopKind, [] { return Text("forever"); }, 0, MsgBadLoopKind},
        {"space absent", ArgSpace, nullptr, 1, nullptr},
        {"space boxed", ArgSpace, [] { return Boxed(TavixEngine::Space::World); }, 0, nullptr},
        {"space name", ArgSpace, [] { return Text("world"); }, 0, nullptr},
        {"space number", ArgSpace, [] { return Single(0); }, 1, MsgBadSpace},
        {"space bool", ArgSpace, [] { return Boxed(true); }, 1, MsgBadSpace},
        {"colour absent", ArgColorProperty, nullptr, 0, nullptr},
        {"colour boxed", ArgColorProperty, [] { return Boxed(game::ColorPropertyName::MainColor); }, 0, nullptr},
        {"colour name", ArgColorProperty, [] { return Text("_COLOR"); }, 0, nullptr},
        {"colour unknown name", ArgColorProperty, [] { return Text("_TintColor"); }, 0, MsgBadColorProperty},
        {"colour number", ArgColorProperty, [] { return Single(0); }, 0, MsgBadColorProperty},
    };
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Enum");
        ravlex::Hashtable* table = MakeTable({});
        if (c.value)
            table->Add(Text(c.key), c.value());
        LogCapture log;
        TweenEngine::LaunchTween(target, table);
        TweenEngine* tween = LastTweenOn(target);
        ASSERT_NE(tween, nullptr);
        const std::string key = c.key;
        const int32_t loaded = key == ArgEase       ? static_cast<int32_t>(tween->Ease)
                               : key == ArgLoopKind ? static_cast<int32_t>(tween->Loop)
                               : key == ArgSpace    ? static_cast<int32_t>(tween->MoveSpace)
                                                    : static_cast<int32_t>(tween->ColorProperty);
        EXPECT_EQ(loaded, c.expected);
        for (const char* warning : {MsgBadEase, MsgBadLoopKind, MsgBadSpace, MsgBadColorProperty})
            EXPECT_EQ(log.Count(warning), c.warning == warning ? 1 : 0) << warning;
    }
}

TEST_F(TweenArgumentsTest, EveryCurveButPunchBindsItsEaseFunction)
{
    for (int32_t ease = 0; ease <= 32; ++ease)
    {
        SCOPED_TRACE(ease);
        TavixEngine::GameObject* target = NewObject("Curve");
        TweenEngine::LaunchTween(target, MakeTable({{ArgEase, Boxed(static_cast<EaseKind>(ease))}}));
        TweenEngine* tween = LastTweenOn(target);
        if (ease == 32)
        {
            EXPECT_EQ(tween->EaseFunction, nullptr);
            continue;
        }
        ASSERT_NE(tween->EaseFunction, nullptr);
        EXPECT_EQ(tween->EaseFunction->m_target, tween);
        // Asymmetric ends and an inside value, so a curve bound to the wrong member shows.
        using Curve = float (*)(float, float, float);
        static const Curve curves[] = {
#define TAVIX_TEST_CURVE(name) &TweenEngine::name,
            TAVIX_TWEEN_CURVES(TAVIX_TEST_CURVE)
#undef TAVIX_TEST_CURVE
        };
        EXPECT_EQ(tween->EaseFunction->Invoke(2.0f, -3.0f, 0.37f), curves[ease](2.0f, -3.0f, 0.37f));
    }
}

} // namespace
