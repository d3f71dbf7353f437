// The preferences store: the first start, the merge of new default keys by key,
// the typed reads and their placeholders, the rank rule, the slot arrays and
// the progress reset, against preferences kept in memory.
#include "game/services/PrefsStore.h"

#include "game/services/tests/JsonTestSupport.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonValueNode.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace prefs_test {

using json_test::RaisedBy;
using json_test::S;
using json_test::Shape;
using json_test::U8;

// The preferences live in a static map shared by every test in the program, so SetUp has to empty
// it before each one.
std::map<std::string, std::string>& Prefs()
{
    static std::map<std::string, std::string> prefs;
    return prefs;
}
// While this is true PrefSet reports failure, which lets a test break the writes after the store
// has started.
bool& RefuseWrites()
{
    static bool refuse = false;
    return refuse;
}
// A refused write returns before touching the map, so the earlier text stays readable. A null
// value is kept as an empty text.
bool PrefSet(ravlex::String* key, ravlex::String* value)
{
    if (RefuseWrites())
        return false;
    Prefs()[U8(key)] = value == nullptr ? "" : U8(value);
    return true;
}
// The store's logic needs no engine object behind the component.
void NoEngineObject(ravlex::Object*) {}
// A key that was never written answers the caller's fallback as it was passed, which is how the
// store can tell a first start from a later one.
ravlex::String* PrefGet(ravlex::String* key, ravlex::String* fallback)
{
    const auto found = Prefs().find(U8(key));
    return found == Prefs().end() ? fallback : S(found->second.c_str());
}

// Keys in an order of their own, so a merge by position would put values under
// the wrong keys.
const char* const kDefaults = R"({"version":"3","coins":"100","gems":"5","rank":"0",)"
                              R"("boost_slots":["False","False","False","False","False"],)"
                              R"("tutorial_done":"False","best_steps":"0"})";
// A rank is an index into this array, so ranks 0, 1 and 2 have the values 1, 4 and 9, and 3 is the
// first index past the end.
const char* const kRanks = R"([{"points_needed":"10","value":"1"},{"points_needed":"20","value":"4"},)"
                           R"({"points_needed":"0","value":"9"}])";

class PrefsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static makes the registration run once for the whole program, at the first SetUp. It
        // has to come before any store is made, because making one runs the component constructor
        // registered here, and loading uses the two preference calls.
        static const bool registered = [] {
            ravlex::RegisterInternalCall<bool(ravlex::String*, ravlex::String*)>(
                "TavixEngine.PlayerPrefs::TrySetSetString(System.String,System."
                "String)",
                &PrefSet);
            ravlex::RegisterInternalCall<ravlex::String*(ravlex::String*, ravlex::String*)>(
                "TavixEngine.PlayerPrefs::GetString(System.String,System.String)", &PrefGet);
            ravlex::RegisterInternalCall<void(ravlex::Object*)>("TavixEngine.MonoBehaviour::.ctor()",
                                                                &NoEngineObject);
            return true;
        }();
        (void)registered;
        // An empty map makes each test begin as a first start unless it puts a text there itself,
        // and the switch is reset in case the last test left it on.
        Prefs().clear();
        RefuseWrites() = false;
    }

    static std::string Key() { return std::string(game::names::kPrefsStoreKeyPrefix) + game::names::kConfigFolder; }
    // Reads back what was really written, not what the store holds in memory. It throws when
    // nothing has been stored under the key.
    static std::string StoredShape() { return Shape(game::JsonValueNode::Parse(S(Prefs().at(Key()).c_str()))); }

    // Load reads the preferences, so a test that wants a stored text has to put it in the map
    // before calling this. An error raised by Load leaves here and the caller gets no store.
    game::PrefsStore* Start(const char* defaults = kDefaults, const char* ranks = kRanks)
    {
        auto* store = ravlex::New<game::PrefsStore>();
        store->Load(S(defaults), S(ranks));
        return store;
    }
};

const char* const kDefaultShape = "{version='3';coins='100';gems='5';rank='0';"
                                  "boost_slots=['False','False','False','False'"
                                  ",'False'];tutorial_done='False';"
                                  "best_steps='0'}";

TEST_F(PrefsStoreTest, AFirstStartTakesTheDefaultsAndWritesThemAtOnce)
{
    game::PrefsStore* store = Start();
    EXPECT_EQ(Shape(store->GetData()), kDefaultShape);
    // Nothing has called SaveNow, so this finds the text only because Load wrote it.
    EXPECT_EQ(StoredShape(), kDefaultShape);
    EXPECT_EQ(U8(store->storeName), game::names::kConfigFolder);
}

TEST_F(PrefsStoreTest, StoredTreesMergeNewDefaultKeysByKey)
{
    struct MergeCase {
        const char* name;
        const char* stored;
        const char* expected;
    };
    // The defaults have version 3. A stored tree of that version is taken whole, even with keys
    // missing. An older one keeps its own values and order, gets its version replaced in place and
    // has the missing keys added at the end in the order of the defaults. Arrays are not merged
    // inside: a stored boost_slots of one element stays at one.
    const MergeCase cases[] = {
        {"same version, fewer keys: used as stored", R"({"version":"3","gems":"7"})", "{version='3';gems='7'}"},
        {"older, fewer keys in another order: the missing keys appended",
         R"({"gems":"7","version":"2","coins":"42"})",
         "{gems='7';version='3';coins='42';rank='0';boost_slots=['False','False',"
         "'False','False','False'];"
         "tutorial_done='False';best_steps='0'}"},
        {"older, every key and one more: values kept, version raised",
         R"({"version":"1","coins":"1","gems":"2","rank":"1","boost_slots":["True"],"tutorial_done":"True",)"
         R"("best_steps":"8","account_id":"ab","extra":"x"})",
         "{version='3';coins='1';gems='2';rank='1';boost_slots=['True'];tutorial_"
         "done='True';best_steps='8';"
         "account_id='ab';extra='x'}"},
        {"a version that is a word is older", R"({"version":"soon","coins":"9"})",
         "{version='3';coins='9';gems='5';rank='0';boost_slots=['False','False','"
         "False','False','False'];"
         "tutorial_done='False';best_steps='0'}"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites what the previous case stored, and the new store made on the next line then
        // reads it as if the game had been restarted.
        Prefs()[Key()] = c.stored;
        game::PrefsStore* store = Start();
        EXPECT_EQ(Shape(store->GetData()), c.expected);
        EXPECT_EQ(StoredShape(), c.expected);
    }
}

TEST_F(PrefsStoreTest, AStoredTextThatIsNoObjectRaisesAndStaysAsItWas)
{
    // Sixteen million opening brackets never close, so this tests nesting as well as size: a
    // parser that called itself for each bracket without a limit would run out of stack.
    const std::string big(16 * 1024 * 1024, '[');
    const std::string texts[] = {"not json", "[1,2]", big};
    for (const std::string& text : texts) {
        // Only the first twenty characters go into the failure message, which keeps the huge text
        // out of the log.
        SCOPED_TRACE(text.substr(0, 20));
        Prefs()[Key()] = text;
        // Any error will do here, since the three texts may fail in different ways. What matters
        // is that the defaults do not replace a text that could not be read.
        EXPECT_NE(RaisedBy([&] { Start(); }), "nothing");
        EXPECT_EQ(Prefs().at(Key()), text);
    }
}

TEST_F(PrefsStoreTest, AStoreWhoseTreeWasRefusedRaisesOnEveryUseAndWritesNothing)
{
    Prefs()[Key()] = "not json";
    // Made by hand instead of through Start, because the error from Load would leave Start before
    // the pointer was returned, and this test needs the store afterwards.
    auto* store = ravlex::New<game::PrefsStore>();
    // The error is caught and dropped here, as the test before this one already checks it.
    RaisedBy([&] { store->Load(S(kDefaults), S(kRanks)); });
    // Covers reads, writes, the reset and the explicit save, since any of them could otherwise
    // replace the unreadable text with a new tree.
    const std::vector<std::pair<const char*, std::function<void()>>> uses = {
        {"GetInt", [&] { store->GetInt(S("coins")); }},
        {"GetString", [&] { store->GetString(S("coins")); }},
        {"SetValue", [&] { store->SetValue(S("coins"), ravlex::BoxValue<int32_t>(5)); }},
        {"SetSlotValue", [&] { store->SetSlotValue(S("boost_slots"), S("boost_shield"), ravlex::BoxValue(true)); }},
        {"ResetProgress", [&] { store->ResetProgress(); }},
        {"SaveNow", [&] { store->SaveNow(); }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        // A result of 0 from rfind with start 0 means the text begins with the class name, so
        // whatever follows the name is not compared.
        EXPECT_EQ(RaisedBy(use).rfind("System.NullReferenceException", 0), 0u);
        EXPECT_EQ(Prefs().at(Key()), "not json");
    }
}

TEST_F(PrefsStoreTest, TypedReadsOfMissingKeysAttachTheirDefaultsButTextReadsDoNot)
{
    game::PrefsStore* store = Start();
    EXPECT_EQ(store->GetInt(S("coins")), 100);
    // The missing key answers zero and also gets a leaf in the tree. The boolean read below does
    // the same, while the string read answers null and adds nothing, so nickname is absent from
    // the saved text.
    EXPECT_EQ(store->GetInt(S("lives")), 0);
    EXPECT_FALSE(store->GetBool(S("seen")));
    EXPECT_EQ(store->GetString(S("nickname")), nullptr);
    // The reads changed only the tree in memory, so this save is needed before the stored text can
    // show the new leaves. The attached boolean is written false in lower case, unlike the False
    // of the defaults.
    store->SaveNow();
    EXPECT_EQ(StoredShape(), "{version='3';coins='100';gems='5';rank='0';boost_slots=['False','"
                             "False','False','False','False'];"
                             "tutorial_done='False';best_steps='0';lives='0';seen='false'}");
}

TEST_F(PrefsStoreTest, ValuesAreStoredAsTheTextOfWhatTheyWereGiven)
{
    game::PrefsStore* store = Start();
    // SetValue answers the text it stored, so the caller can see the exact form: True with a
    // capital for a boolean and 2.5 for a single.
    EXPECT_EQ(U8(store->SetValue(S("coins"), ravlex::BoxValue<int32_t>(250))), "250");
    EXPECT_EQ(U8(store->SetValue(S("tutorial_done"), ravlex::BoxValue(true))), "True");
    EXPECT_EQ(U8(store->SetValue(S("ratio"), ravlex::BoxValue(2.5f))), "2.5");
    EXPECT_EQ(store->GetInt(S("coins")), 250);
    EXPECT_TRUE(store->GetBool(S("tutorial_done")));
    // Both reads parse the same stored text. The value 2.5 is exact in binary, so the single and
    // the double agree without rounding.
    EXPECT_FLOAT_EQ(store->GetFloat(S("ratio")), 2.5f);
    EXPECT_DOUBLE_EQ(store->GetDouble(S("ratio")), 2.5);
    // The stored leaf is a quoted text and not a JSON number, and it is already in the preferences
    // without a call to SaveNow.
    EXPECT_EQ(Shape(game::JsonValueNode::Parse(S(Prefs().at(Key()).c_str()))->GetByKey(S("coins"))), "'250'");
}

TEST_F(PrefsStoreTest, TheRankStaysInsideTheTable)
{
    game::PrefsStore* store = Start();
    // The table has three rows, so 2 is the highest rank that is accepted, and its row holds the
    // value 9 read on the next line.
    EXPECT_EQ(U8(store->SetValue(S("rank"), ravlex::BoxValue<int32_t>(2))), "2");
    EXPECT_EQ(store->GetRankValue(), 9);
    // The refused rank raises no error: the call answers the rank that was kept, so a caller has
    // to compare the answer to notice the refusal.
    EXPECT_EQ(U8(store->SetValue(S("rank"), ravlex::BoxValue<int32_t>(3))),
              "2");  // the table has three
    EXPECT_EQ(store->GetInt(S("rank")), 2);
    EXPECT_EQ(U8(store->SetValue(S("rank"), ravlex::BoxValue<int32_t>(1))), "1");
    EXPECT_EQ(store->GetRankValue(), 4);
    EXPECT_EQ(U8(store->SetValue(S("rank"), ravlex::BoxValue<int32_t>(-1))), "-1");
    // The rank is read as a number before anything is stored, so a word raises and the earlier
    // rank is still there on the next line.
    EXPECT_EQ(RaisedBy([&] { store->SetValue(S("rank"), S("first")); }).rfind("System.FormatException", 0), 0u);
    EXPECT_EQ(store->GetInt(S("rank")), -1);
}

TEST_F(PrefsStoreTest, ANullValueRaisesAndStoresNothing)
{
    game::PrefsStore* store = Start();
    // The whole stored text is kept for comparison, so a partial write by either failing call
    // would show, even under another key.
    const std::string before = Prefs().at(Key());
    EXPECT_EQ(RaisedBy([&] { store->SetValue(S("coins"), nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(RaisedBy([&] {
                  store->SetSlotValue(S("boost_slots"), S("boost_health"), nullptr);
              }).rfind("System.NullReferenceException", 0),
              0u);
    EXPECT_EQ(Prefs().at(Key()), before);
    EXPECT_EQ(store->GetInt(S("coins")), 100);
}

TEST_F(PrefsStoreTest, SlotNamesMapToTheirIndexes)
{
    // The order of this array is the rule under test: the position of a name here is the index its
    // value takes in a slot array.
    const char* const names[] = {game::names::kSlotName0, game::names::kSlotName1, game::names::kSlotName2,
                                 game::names::kSlotName3, game::names::kSlotName4};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(game::PrefsStore::SlotOfName(S(names[i])), i);
    // A name outside the five answers -1 instead of raising, and so do a very long text and null
    // below. Callers use that answer as an index, as the next test shows.
    EXPECT_EQ(game::PrefsStore::SlotOfName(S("boost_speed")), -1);
    EXPECT_EQ(game::PrefsStore::SlotOfName(S(std::string(64 * 1024, 'b').c_str())), -1);
    EXPECT_EQ(game::PrefsStore::SlotOfName(nullptr), -1);
}

TEST_F(PrefsStoreTest, SlotValuesGoIntoTheSlotArray)
{
    game::PrefsStore* store = Start();
    store->SetSlotValue(S("boost_slots"), S(game::names::kSlotName3), ravlex::BoxValue(true));
    // A read through the same name finds the value just set, and the next read shows that the
    // neighbouring slots were left alone.
    EXPECT_TRUE(store->GetSlotFlag(S("boost_slots"), S(game::names::kSlotName3)));
    EXPECT_FALSE(store->GetSlotFlag(S("boost_slots"), S(game::names::kSlotName1)));
    // This name has no slot, so its index is -1 and the read answers false. It also adds a leaf to
    // the array, so the order of these calls matters for the text expected below.
    EXPECT_FALSE(store->GetSlotFlag(S("boost_slots"), S("boost_speed")));
    // The read of the name that is no slot attached its false leaf at the end; an
    // index past the array appends; a missing key makes an array of the one leaf.
    store->SetSlotValue(S("boost_slots"), S(std::string(64 * 1024, 'b').c_str()), ravlex::BoxValue<int32_t>(7));
    // The name stands for index 2, but the new array gets only this one leaf, at index 0, and is
    // not padded up to the slot.
    store->SetSlotValue(S("owned"), S(game::names::kSlotName2), ravlex::BoxValue(true));
    // Seven leaves result: the five defaults with index 3 now True, the lower-case false added by
    // the read of the unknown name, and the 7 appended by the write after it.
    EXPECT_EQ(Shape(game::JsonValueNode::Parse(S(Prefs().at(Key()).c_str()))->GetByKey(S("boost_slots"))),
              "['False','False','False','True','False','false','7']");
    // Cutting from the last ;owned to the end checks the new key and also that it comes last in
    // the tree.
    EXPECT_EQ(StoredShape().substr(StoredShape().rfind(";owned")), ";owned=['True']}");
}

TEST_F(PrefsStoreTest, AProgressResetKeepsTheAccountAndTheBalances)
{
    game::PrefsStore* store = Start();
    // The defaults have no account_id, yet it has to outlive the reset. The nickname set below is
    // not in them either and is dropped, so being an extra key is not what saves it.
    store->SetValue(S("account_id"), S("player-7"));
    store->SetValue(S("coins"), ravlex::BoxValue<int32_t>(340));
    store->SetValue(S("gems"), ravlex::BoxValue<int32_t>(12));
    store->SetValue(S("rank"), ravlex::BoxValue<int32_t>(2));
    store->SetValue(S("tutorial_done"), ravlex::BoxValue(true));
    store->SetValue(S("nickname"), S("Ada"));
    store->ResetProgress();
    // Starts from the defaults, with coins and gems carrying 340 and 12 in place of 100 and 5. The
    // rank and the tutorial flag go back to their first values, and account_id comes at the end
    // because the defaults have no place for it.
    const char* expected = "{version='3';coins='340';gems='12';rank='0';"
                           "boost_slots=['False','False','False','False','False']"
                           ";tutorial_done='False';"
                           "best_steps='0';account_id='player-7'}";
    EXPECT_EQ(Shape(store->GetData()), expected);
    // The reset is written at once, so a restart straight afterwards would not bring the old
    // progress back.
    EXPECT_EQ(StoredShape(), expected);
}

TEST_F(PrefsStoreTest, MissingSectionsAndATableThatIsNoArrayReadZero)
{
    // The defaults hold nothing but a version, and the rank table is an object where an array is
    // expected, so each lookup below has to cope with something absent.
    game::PrefsStore* store = Start(R"({"version":"1"})", R"({"value":"5"})");
    EXPECT_EQ(store->GetRankValue(), 0);
    // With no rows even rank 0 lies past the end of the table, so it is refused like the 3 in the
    // rank test, and the answer is a zero.
    EXPECT_EQ(U8(store->SetValue(S("rank"), ravlex::BoxValue<int32_t>(0))),
              "0");  // refused: no ranks
    EXPECT_EQ(store->GetInt(S("coins")), 0);
    store->ResetProgress();
    // The reset carries both balances over as zero even though the defaults name neither, and it
    // adds no account_id when there was none to keep.
    EXPECT_EQ(Shape(store->GetData()), "{version='1';coins='0';gems='0'}");
}

TEST_F(PrefsStoreTest, ARefusedWriteRaisesThePreferencesError)
{
    game::PrefsStore* store = Start();
    // Switched on only after Start, because a first start writes the defaults and would itself
    // fail.
    RefuseWrites() = true;
    EXPECT_NE(RaisedBy([&] { store->SetValue(S("coins"), ravlex::BoxValue<int32_t>(3)); }), "nothing");
    // The tree is changed before the write is tried, so after the error the store in memory holds
    // 3 while the preferences still have the old text.
    EXPECT_EQ(store->GetInt(S("coins")), 3);
}

}  // namespace prefs_test
