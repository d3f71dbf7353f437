// The event hub on the engine's game objects: handlers combined and removed by name under one strict callback type,
// the texts of its two errors, its keeper emptying it of every name not permanent when a level has loaded, and its
// listing.
#include "game/names/ServiceNames.h"
#include "game/services/EventHub.h"
#include "game/services/EventHubKeeper.h"
#include "scripting/script/GameObject.h"

#include "object/BuiltinMessages.h"
#include "object/GameObjectUtility.h"
#include "object/MessageHandler.h"
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::EventCallback;
using game::EventCallbackOf;
using game::EventHub;

// Makes a new string object on each call, so a handler added under one S("hit") and raised under
// another is found by the text of the name, not by the string's address. The conversion goes
// through c_str(), so a text ends at its first zero byte.
ravlex::String* S(const std::string& utf8)
{
    return ravlex::StringNew(utf8.c_str());
}

// The registry's format with its numbered placeholders filled, as the runtime's formatting fills them.
std::string Formatted(std::string format, const std::vector<std::string>& arguments)
{
    // Argument i fills the first occurrence of "{i}": with {"tick", plain}, "tick" replaces "{0}"
    // and the type name replaces "{1}".
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        const size_t at = format.find(placeholder);
        // A registry format without the placeholder fails the test here with both texts shown. The
        // replacement is then skipped, because std::string::replace at npos would throw and hide
        // that message.
        EXPECT_NE(at, std::string::npos) << format << " lacks " << placeholder;
        if (at != std::string::npos)
            format.replace(at, placeholder.size(), arguments[i]);
    }
    return format;
}

// "Class: message" of the script error the call raised, "nothing" when it returned.
template <class Action>
std::string Raised(Action&& action)
{
    // Script exceptions are the one kind turned into text; another C++ exception passes through
    // and fails the test. "nothing" has no colon, so it can't be confused with the "Class:
    // message" form.
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName() + ": " + ravlex::StringToUtf8(error.Get()->m_message);
    }
    return "nothing";
}

// Gives the runtime's own name for a callback type. The expected error texts and listing lines are
// built from it, so the tests don't fix how a generic type's name is spelled.
template <class D>
std::string TypeName()
{
    return ravlex::TypeGetName(&ravlex::ClassOf<D>()->byval);
}

std::vector<std::string>& Heard()
{
    // Outlives the test that filled it, since the handlers reach it without capturing it; SetUp
    // has to clear it or one test would see another's lines.
    static std::vector<std::string> heard;
    return heard;
}

class EventHubTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        kept.clear();
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        // The whole set of hooks is kept and one member of the copy is replaced, so the other
        // hooks go on working during the test and TearDown can put the old set back. The
        // replacement captures nothing, which is why the list it fills is static.
        previousHooks = hooks;
        hooks.keepObjectOnLevelLoad = [](::Object* object) { kept.push_back(object->GetInstanceID()); };
        SetApplicationScriptHooks(hooks);
        // The hub is one table for the process: each test starts from an empty one.
        EventHub::PermanentEvents()->Clear();
        // Cleanup spares the permanent names, so their list has to be emptied first; in the other
        // order a permanent name from an earlier test would keep its handlers.
        EventHub::Cleanup();
        Heard().clear();
    }
    void TearDown() override
    {
        EventHub::PermanentEvents()->Clear();
        EventHub::Cleanup();
        SetApplicationScriptHooks(previousHooks);
        ScriptSceneTest::TearDown();
    }

    static EventCallbackOf<float>* NumberHandler(const char* tag)
    {
        // The number is written as quarters: 1.25 becomes "5", 0.5 becomes "2" and 0.25 becomes
        // "1", all exact in a float, so the cast to int loses nothing. The handler keeps the tag's
        // pointer, not its text, so the tag must outlive it, as the literals here do.
        return EventCallbackOf<float>::Bind(
            [tag](float value) { Heard().push_back(std::string(tag) + " " + std::to_string(static_cast<int>(value * 4))); });
    }
    static EventCallback* PlainHandler(const char* tag)
    {
        return EventCallback::Bind([tag] { Heard().push_back(tag); });
    }

    static std::vector<InstanceID> kept;
    ApplicationScriptHooks previousHooks;
};

std::vector<InstanceID> EventHubTest::kept;

TEST_F(EventHubTest, AHandlerAddedTwiceRunsTwiceAndOnceAfterOneRemoval)
{
    // Both delegates stay in variables because the removal below has to be given the very handler
    // that was added.
    EventCallbackOf<float>* twice = NumberHandler("twice");
    EventCallbackOf<float>* other = NumberHandler("other");
    EventHub::AddHandler(S("hit"), twice);
    EventHub::AddHandler(S("hit"), other);
    EventHub::AddHandler(S("hit"), twice);
    EventHub::Raise(S("hit"), 1.25f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"twice 5", "other 5", "twice 5"}));

    // The last occurrence leaves: the order of the two that stay is kept.
    Heard().clear();
    EventHub::RemoveHandler(S("hit"), twice);
    EventHub::Raise(S("hit"), 0.5f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"twice 2", "other 2"}));

    // One not registered leaves the entry as it was.
    Heard().clear();
    // The stranger has the entry's callback type, so this reaches the search for the handler and
    // finds none; a handler of another type would raise an error instead.
    EventHub::RemoveHandler(S("hit"), NumberHandler("stranger"));
    EventHub::Raise(S("hit"), 0.25f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"twice 1", "other 1"}));

    // A name with no entry is silent for any of the argument lists tried here. An entry that
    // exists but holds null is not: raising it is an error, as a later test shows.
    EXPECT_EQ(Raised([] { EventHub::Raise(S("nobody listens")); }), "nothing");
    EXPECT_EQ(Raised([] { EventHub::Raise(S("nobody listens"), 3, S("x")); }), "nothing");
    EXPECT_TRUE(TavixEngine::Alive(EventHub::Keeper())) << "the first use made the keeper's object";
    EXPECT_EQ(ravlex::StringToUtf8(EventHub::Keeper()->get_name()), game::names::kEventHubObjectName);
}

TEST_F(EventHubTest, EachArgumentListIsItsOwnTypeAndAMismatchIsRefusedWithTheTableKept)
{
    const std::string plain = TypeName<EventCallback>();
    const std::string number = TypeName<EventCallbackOf<float>>();
    const std::string textFlags = TypeName<EventCallbackOf<ravlex::String*, bool, bool>>();
    EXPECT_NE(plain, number);
    EXPECT_NE(number, TypeName<EventCallbackOf<int32_t>>());
    EXPECT_NE(textFlags, (TypeName<EventCallbackOf<ravlex::String*, bool>>()));

    EventHub::AddHandler(S("tick"), PlainHandler("plain"));
    // Held by address, so the checks after the two refusals show that the entry is still the same
    // delegate and not a new combination put in its place.
    ravlex::MulticastDelegate* before = EventHub::Table()->get_Item(S("tick"));
    // The arguments of the message are the name, the type already stored and the type offered, in
    // that order: "tick", then the plain type, then the float one. The refused removal below fills
    // its own format in the same order.
    EXPECT_EQ(Raised([] { EventHub::AddHandler(S("tick"), NumberHandler("number")); }),
              "TavixGame.EventHubListenerError: " +
                  Formatted(game::names::kEventAddMismatchFormat, {"tick", plain, number}));
    EXPECT_EQ(EventHub::Table()->Count(), 1);
    EXPECT_EQ(EventHub::Table()->get_Item(S("tick")), before);

    EXPECT_EQ(Raised([] { EventHub::RemoveHandler(S("tick"), NumberHandler("number")); }),
              "TavixGame.EventHubListenerError: " +
                  Formatted(game::names::kEventRemoveMismatchFormat, {"tick", plain, number}));
    EXPECT_EQ(EventHub::Table()->get_Item(S("tick")), before);

    EXPECT_EQ(Raised([] { EventHub::Raise(S("tick"), 1.0f); }),
              "TavixGame.EventHubBroadcastError: " + Formatted(game::names::kEventBroadcastMismatchFormat, {"tick"}));
    // The same mismatch the other way round: the entry takes a float and the call passes nothing.
    // This message carries the name alone, without the two types.
    EventHub::AddHandler(S("level"), NumberHandler("number"));
    EXPECT_EQ(Raised([] { EventHub::Raise(S("level")); }),
              "TavixGame.EventHubBroadcastError: " + Formatted(game::names::kEventBroadcastMismatchFormat, {"level"}));
    // Both mismatched calls were refused before a handler ran.
    EXPECT_TRUE(Heard().empty());

    // The game's wider argument lists reach their handlers with every argument.
    EventHub::AddHandler(S("toggle"), EventCallbackOf<ravlex::String*, bool, bool>::Bind([](ravlex::String* t, bool a, bool b) {
        Heard().push_back(ravlex::StringToUtf8(t) + (a ? " on" : " off") + (b ? " on" : " off"));
    }));
    // The two flags differ, so swapped arguments would read "music on off" and fail.
    EventHub::Raise(S("toggle"), S("music"), false, true);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"music off on"}));
}

TEST_F(EventHubTest, TheLastRemovalForgetsTheNameAndANullHandlerLeavesANullEntry)
{
    EventCallbackOf<int32_t>* only = EventCallbackOf<int32_t>::Bind([](int32_t) {});
    EventHub::AddHandler(S("score"), only);
    // Removing the one handler leaves no null behind: the key itself goes. The second removal
    // therefore reports an unknown name, not a name without listeners.
    EventHub::RemoveHandler(S("score"), only);
    EXPECT_FALSE(EventHub::Table()->ContainsKey(S("score")));
    EXPECT_EQ(Raised([&] { EventHub::RemoveHandler(S("score"), only); }),
              "TavixGame.EventHubListenerError: " + Formatted(game::names::kEventRemoveUnknownFormat, {"score"}));

    // The cast picks the callback type, which a bare nullptr could not. The name gets an entry all
    // the same, and from then on it behaves differently from an absent one: raising it and
    // removing from it both give an error.
    EventHub::AddHandler(S("empty"), static_cast<EventCallback*>(nullptr));
    ASSERT_TRUE(EventHub::Table()->ContainsKey(S("empty")));
    EXPECT_EQ(EventHub::Table()->get_Item(S("empty")), nullptr);
    EXPECT_EQ(Raised([] { EventHub::Raise(S("empty")); }),
              "TavixGame.EventHubBroadcastError: " + Formatted(game::names::kEventBroadcastMismatchFormat, {"empty"}));
    EXPECT_EQ(Raised([] { EventHub::RemoveHandler(S("empty"), PlainHandler("plain")); }),
              "TavixGame.EventHubListenerError: " + Formatted(game::names::kEventRemoveNoListenersFormat, {"empty"}));
    // A null handler for a name that has handlers cannot be typed: a null reference.
    EventHub::AddHandler(S("tick"), PlainHandler("plain"));
    // rfind with start 0 gives 0 just when the text begins with the class name, so the wording of
    // the runtime's message is left open.
    EXPECT_EQ(Raised([] { EventHub::AddHandler(S("tick"), static_cast<EventCallback*>(nullptr)); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(EventHubTest, AfterALevelLoadOnlyPermanentNamesKeepTheirHandlers)
{
    // A name can be marked before it has a handler, and marking it twice does no harm. Names are
    // compared with their case, so "Settings" below is not covered by the mark and goes with
    // "hit".
    EventHub::MarkAsPermanent(S("settings"));
    EventHub::MarkAsPermanent(S("settings"));
    EventHub::AddHandler(S("settings"), PlainHandler("settings"));
    EventHub::AddHandler(S("Settings"), PlainHandler("other case"));
    EventHub::AddHandler(S("hit"), NumberHandler("hit"));
    ASSERT_TRUE(TavixEngine::Alive(EventHub::Keeper()));
    // The list holds exactly one id although several hub calls came before, so the keeper was made
    // once and not again per call.
    EXPECT_EQ(kept, std::vector<InstanceID>{EventHub::Keeper()->GetInstanceIdValue()})
        << "the keeper's object asks to survive the load when it wakes";

    // No level is loaded: the test sends the engine's load message itself, and the keeper receives
    // it as a component on an active object. Of the three names one stays, and the later raise of
    // "hit" is silent because its entry is gone.
    MessageData loaded = MessageData::FromInt(1);
    BroadcastMessageToActiveGameObjects(kOnLevelWasLoadedMessage, loaded);
    EXPECT_EQ(EventHub::Table()->Count(), 1);
    EXPECT_TRUE(EventHub::Table()->ContainsKey(S("settings")));
    EventHub::Raise(S("settings"));
    EventHub::Raise(S("hit"), 1.0f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"settings"}));
}

TEST_F(EventHubTest, AKeeperDestroyedIsMadeAgainWhenHandlersAreAdded)
{
    EventHub::AddHandler(S("first"), PlainHandler("first"));
    TavixEngine::GameObject* keeper = EventHub::Keeper();
    ASSERT_TRUE(TavixEngine::Alive(keeper));
    // Read while the object is alive, for the comparison with its successor below.
    const int32_t destroyed = keeper->GetInstanceIdValue();
    TavixEngine::Object::DestroyImmediate(keeper, false);
    // The script object can still be pointed to after its native object is destroyed, so the hub
    // can't judge its keeper by a null check on the pointer; Alive tells the two states apart.
    EXPECT_FALSE(TavixEngine::Alive(keeper));

    // Without a keeper no load would empty the table: the next addition makes one again.
    EventHub::AddHandler(S("second"), PlainHandler("second"));
    TavixEngine::GameObject* again = EventHub::Keeper();
    ASSERT_TRUE(TavixEngine::Alive(again));
    EXPECT_NE(again->GetInstanceIdValue(), destroyed);
    MessageData loaded = MessageData::FromInt(2);
    BroadcastMessageToActiveGameObjects(kOnLevelWasLoadedMessage, loaded);
    // Both names are gone, the one added under the first keeper too: the new keeper empties the
    // whole table, not just what was added since it was made.
    EXPECT_EQ(EventHub::Table()->Count(), 0);
}

TEST_F(EventHubTest, TheListingLogsTheHeaderAnEntryALineAndTheFooter)
{
    EventHub::AddHandler(S("b"), PlainHandler("b"));
    EventHub::AddHandler(S("a"), NumberHandler("a"));
    // Started after the additions, so the captured lines are those of the listing.
    LogCapture capture;
    EventHub::PrintEventTable();
    const std::string prefix = game::names::kEventTableKeyPrefix;
    const std::string separator = game::names::kEventTableValuePrefix;
    std::vector<std::string> lines;
    for (const std::string& line : capture.Texts())
        lines.push_back(line.substr(0, line.find('\n')));
    // The header, two entries and the footer. This must stop the test on failure, because the
    // iterator arithmetic below needs at least two lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.front(), game::names::kEventTableHeader);
    EXPECT_EQ(lines.back(), game::names::kEventTableFooter);
    // The entries come in the table's own order, which removals of earlier tests' names reshuffle.
    std::vector<std::string> entries(lines.begin() + 1, lines.end() - 1);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{prefix + "a" + separator + TypeName<EventCallbackOf<float>>(),
                                                 prefix + "b" + separator + TypeName<EventCallback>()}));
    EXPECT_NE(TypeName<EventCallbackOf<float>>().find("System.Single"), std::string::npos);
}

TEST_F(EventHubTest, SixtyFourKilobyteNamesAreNamesLikeAnyOther)
{
    // The two names have 65536 characters and differ in the last one, so a comparison or hash that
    // looked at a part of the text could mix them up.
    const std::string longName(64 * 1024, 'e');
    std::string almost = longName;
    almost.back() = 'f';
    EventHub::AddHandler(S(longName), PlainHandler("long"));
    EventHub::AddHandler(S(almost), PlainHandler("almost"));
    EventHub::Raise(S(longName));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"long"}));
    EXPECT_EQ(Raised([&] { EventHub::Raise(S(almost), 2.0f); }),
              "TavixGame.EventHubBroadcastError: " + Formatted(game::names::kEventBroadcastMismatchFormat, {almost}));
    // The entry holds a single handler, so what the table returns is the handler to remove; the
    // cast restores the callback type that the table's common base type hides.
    EventHub::RemoveHandler(S(longName), static_cast<EventCallback*>(EventHub::Table()->get_Item(S(longName))));
    EXPECT_FALSE(EventHub::Table()->ContainsKey(S(longName)));
}

} // namespace
