// The record mapping: the key rule, a profile through the writer and the reader and back, and every conversion
// error, against texts written by hand from the field tables.
#include "game/services/RecordMapper.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/JsonReader.h"
#include "game/services/JsonWriter.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace record_mapper_tests {

// Two fields whose names the key rule maps to one key.
struct CollidingRecord : ravlex::Object {
    // The capital in textA is split off and lowered, giving text_a, which is already the name of
    // the next field.
    int64_t textA = 1;
    int64_t text_a = 2;
};

} // namespace record_mapper_tests

RAVLEX_DECLARE_CLASS(record_mapper_tests::CollidingRecord)

RAVLEX_DEFINE_CLASS(record_mapper_tests::CollidingRecord, "Assembly-CSharp.dll", "TavixGameTests", "CollidingRecord")
{
    RAVLEX_FIELDS(textA, text_a);
}

namespace record_mapper_tests {

namespace names = game::names;
using game::RecordMapper;
using ravlex_test::RaisedBy;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// Turns a text into the reader's values, which is the form Convert and ConvertList take.
ravlex::Object* Parse(const char* json)
{
    return game::JsonReader::Deserialize(Text(json));
}

// Two steps: the mapper turns records into plain maps and lists, and the writer turns those into
// text. Giving a record straight to the writer would only print its text form.
std::string Write(ravlex::Object* value)
{
    return ravlex::StringToUtf8(game::JsonWriter::Serialize(RecordMapper::ToJsonValue(value)));
}

// Builds the whole message for one kind of JSON value, including the line that names the
// parameter, so the tests check the exact text and not just the error class.
std::string CannotConvert(const char* kind)
{
    return std::string("ArgumentException: ") + names::kMsgCannotConvertPrefix + kind + names::kMsgCannotConvertSuffix +
           "\nParameter name: " + names::kValueArgName;
}

const std::string kKeyNotFound = "KeyNotFoundException: The given key was not present in the dictionary.";

// Sets both fields, so a record from here writes without a null name.
game::NamedValueData* Named(const char* name, int64_t value)
{
    auto* named = ravlex::New<game::NamedValueData>();
    named->name = Text(name);
    named->value = value;
    return named;
}

TEST(RecordMapper, KeyRuleSplitsLowerOrDigitBeforeCapitalThenLowersAll)
{
    // A split needs a lower-case letter or a digit right before a capital. In textAB only the A
    // qualifies, giving text_ab, and in URLPath no capital does, giving urlpath. Digits alone
    // never split, so level1 stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"valueA", "value_a"}, {"timedItems", "timed_items"}, {"level1", "level1"}, {"stat9", "stat9"},
        {"a1B", "a1_b"},       {"URLPath", "urlpath"},        {"textAB", "text_ab"}, {"x", "x"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(ravlex::StringToUtf8(RecordMapper::KeyFromName(Text(name))), key) << name;
}

TEST(RecordMapper, AProfileWithEntriesAndTimedItemsGoesThroughJsonAndBackEqual)
{
    auto* profile = ravlex::New<game::PlayerProfileData>();
    // The values all differ, so two swapped fields would show in the text. The field value7 is
    // left unset on purpose and has to be written as 0.
    profile->level1 = 1;
    profile->level2 = 20;
    profile->level3 = 300;
    profile->level4 = 4000;
    profile->value5 = -5;
    profile->value6 = 6000000000; // beyond 32 bits
    profile->value8 = 8;
    auto* first = ravlex::New<game::ProfileEntryData>();
    first->tag = 9;
    first->valueA = 1;
    first->valueB = 2;
    // The list is already there after construction, so records can be added without creating it
    // first.
    first->valueC = 3;
    first->values->Add(Named("hp", 7));
    first->values->Add(Named("mp", -3));
    // Leaves tag and valueB unset, so the second entry shows that zeros are written out inside a
    // nested record too.
    auto* second = ravlex::New<game::ProfileEntryData>();
    second->valueA = -1;
    second->valueC = 5;
    second->values->Add(Named("x", 11));
    profile->entries->Add(first);
    profile->entries->Add(second);
    auto* sword = ravlex::New<game::NameEntryData>();
    sword->name = Text("sword");
    sword->expiry = 86400;
    auto* shield = ravlex::New<game::NameEntryData>();
    shield->name = Text("shield");
    shield->expiry = 1700000000;
    profile->timedItems->Add(sword);
    profile->timedItems->Add(shield);

    // Written out by hand so that the key of each field and the order of the members are both
    // fixed. The keys value_a and timed_items come from the rule tested above.
    const std::string expected =
        "{\"level1\":1,\"level2\":20,\"level3\":300,\"level4\":4000,\"value5\":-5,\"value6\":6000000000,"
        "\"value7\":0,\"value8\":8,\"entries\":["
        "{\"tag\":9,\"value_a\":1,\"value_b\":2,\"value_c\":3,\"values\":[{\"name\":\"hp\",\"value\":7},"
        "{\"name\":\"mp\",\"value\":-3}]},"
        "{\"tag\":0,\"value_a\":-1,\"value_b\":0,\"value_c\":5,\"values\":[{\"name\":\"x\",\"value\":11}]}],"
        "\"timed_items\":[{\"name\":\"sword\",\"expiry\":86400},{\"name\":\"shield\",\"expiry\":1700000000}]}";
    const std::string text = Write(profile);
    EXPECT_EQ(text, expected);

    // Converts from the text just produced, so writer, reader and mapper have to agree on the keys
    // and on the kind of each number.
    auto* back = RecordMapper::Convert<game::PlayerProfileData*>(Parse(text.c_str()));
    ASSERT_NE(back, nullptr);
    // Rules out getting the original back, which would make the equality checks below pass without
    // proving anything.
    EXPECT_NE(back, profile);
    // Asked in both directions, because an equality that looked at one side only could pass one
    // way and fail the other.
    EXPECT_TRUE(back->Equals(profile));
    EXPECT_TRUE(profile->Equals(back));
    // Equality leaves the expiry out, so it is read back here.
    ASSERT_EQ(back->timedItems->Count(), 2);
    EXPECT_EQ(back->timedItems->get_Item(0)->expiry, 86400);
    EXPECT_EQ(back->timedItems->get_Item(1)->expiry, 1700000000);
    // Cut to 32 bits this value would come back as 1705032704, so the check shows that the full
    // width survives the text.
    EXPECT_EQ(back->value6, 6000000000);
    EXPECT_EQ(back->entries->get_Item(1)->values->get_Item(0)->value, 11);
    // The static type of the pointer does not prove what was created, so the runtime class is
    // compared: it has to be the list of exactly this record.
    EXPECT_EQ(back->entries->GetClass(), ravlex::ClassOf<ravlex::List<game::ProfileEntryData*>>())
        << "a list field gets a list of its own element class";
}

TEST(RecordMapper, ConversionsOfMembersAndTheirErrors)
{
    // Runs one text through the reader and into the same two-field record, so the cases below
    // differ only in their JSON.
    auto named = [](const char* json) { return RecordMapper::Convert<game::NamedValueData*>(Parse(json)); };
    game::NamedValueData* extra = named("{\"name\":\"a\",\"extra\":[1],\"value\":2}");
    EXPECT_EQ(ravlex::StringToUtf8(extra->name), "a") << "a member no field names is ignored";
    EXPECT_EQ(extra->value, 2);
    // Extra members are ignored but missing ones are not: each field of the record needs its key
    // in the text.
    EXPECT_EQ(RaisedBy([&] { named("{\"name\":\"a\"}"); }), kKeyNotFound) << "a missing member";
    // The value is whole and would fit, but the point makes it a real and no rounding is tried.
    // This is why the reader and the writer have to keep integers and reals apart.
    EXPECT_EQ(RaisedBy([&] { named("{\"name\":\"a\",\"value\":2.0}"); }), CannotConvert(names::kJsonKindReal))
        << "a long given a real";
    EXPECT_EQ(RaisedBy([&] { named("{\"name\":\"a\",\"value\":\"2\"}"); }), CannotConvert(names::kJsonKindText))
        << "a long given a text";
    // This mismatch gives another error than the ones around it: it complains that a System.String
    // cannot be constructed, and says nothing of the kind that was found.
    EXPECT_EQ(RaisedBy([&] { named("{\"name\":5,\"value\":2}"); }),
              "MissingMethodException: Default constructor not found for type System.String")
        << "a text given a number";
    EXPECT_EQ(RaisedBy([&] { named("[1]"); }), CannotConvert(names::kJsonKindArray)) << "a record given an array";
    // A null passed in directly raises, while a null inside a record gives the field its empty
    // value, as shown further down.
    EXPECT_EQ(RaisedBy([&] { RecordMapper::Convert<game::NamedValueData*>(nullptr); }),
              "NullReferenceException: Object reference not set to an instance of an object")
        << "a null value given directly";

    const char* stats = "{\"stat1\":1,\"stat2\":2,\"stat3\":3,\"stat4\":4,\"stat5\":5,\"stat6\":6,\"stat7\":7,"
                        "\"flag\":%s,\"stat8\":8,\"stat9\":9}";
    // The filled text is about a hundred characters with either value of the flag, so the buffer
    // holds it whole. A longer text would be cut by snprintf and no longer parse.
    char withFlag[256];
    std::snprintf(withFlag, sizeof(withFlag), stats, "true");
    auto* read = RecordMapper::Convert<game::PlayerStatsData*>(Parse(withFlag));
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->stat7, 7);
    // These two fields follow the flag in the text, so reading them shows that the boolean between
    // the numbers did not shift anything.
    EXPECT_EQ(read->stat8, 8);
    EXPECT_EQ(read->stat9, 9);
    // Reuses the buffer with a 1 for the flag. The number is not taken as true: only a JSON
    // boolean fits a boolean field.
    std::snprintf(withFlag, sizeof(withFlag), stats, "1");
    EXPECT_EQ(RaisedBy([&] { RecordMapper::Convert<game::PlayerStatsData*>(Parse(withFlag)); }),
              CannotConvert(names::kJsonKindInteger))
        << "a boolean given an integer";

    // Null members give each field its empty value; a list the constructor makes stays null.
    auto* entry = RecordMapper::Convert<game::ProfileEntryData*>(
        Parse("{\"tag\":null,\"value_a\":4,\"value_b\":0,\"value_c\":0,\"values\":null}"));
    // A new record starts with a list of its own, so the null member has replaced it. Code that
    // walks the list of a converted record has to expect null.
    EXPECT_EQ(entry->values, nullptr);
    EXPECT_EQ(entry->tag, 0);
    EXPECT_EQ(entry->valueA, 4);
    auto* account = RecordMapper::Convert<game::UserAccountData*>(
        Parse("{\"session\":null,\"text_a\":\"n\",\"number_a\":1,\"number_b\":2,\"balance\":3,\"profile\":null,"
              "\"text_c\":null}"));
    // Nested records given null stay null and are not created empty, while the numbers around them
    // are read as usual.
    EXPECT_EQ(account->session, nullptr);
    EXPECT_EQ(account->profile, nullptr);
    EXPECT_EQ(account->numberB, 2);
    EXPECT_EQ(account->balance, 3);
    // The text gives a string where the account record belongs. The error names the kind that was
    // found, in the same form as for a mismatched number.
    EXPECT_EQ(RaisedBy([&] {
                  RecordMapper::Convert<game::UserEntryData*>(Parse(
                      "{\"number\":1,\"id\":\"e\",\"text_b\":null,\"text_c\":null,\"account\":\"someone\"}"));
              }),
              CannotConvert(names::kJsonKindText))
        << "a record field given a text";

    // Bare values: a long or a boolean as they are, an object as 0 or false.
    EXPECT_EQ(RecordMapper::Convert<int64_t>(Parse("-42")), -42);
    // An object asked for as a number answers 0 without looking at its members, where the text and
    // the real given to a number field above raised an error.
    EXPECT_EQ(RecordMapper::Convert<int64_t>(Parse("{\"a\":1}")), 0);
    EXPECT_FALSE(RecordMapper::Convert<bool>(Parse("{}")));
    EXPECT_TRUE(RecordMapper::Convert<bool>(Parse("true")));
    EXPECT_EQ(ravlex::StringToUtf8(RecordMapper::Convert<ravlex::String*>(Parse("\"t\""))), "t");

    // The elements are b and then a, so a list that came back sorted would fail the two checks
    // below.
    auto* texts = RecordMapper::ConvertList<ravlex::String*>(Parse("[\"b\",\"a\"]"));
    ASSERT_EQ(texts->Count(), 2);
    EXPECT_EQ(ravlex::StringToUtf8(texts->get_Item(0)), "b");
    EXPECT_EQ(ravlex::StringToUtf8(texts->get_Item(1)), "a");
    // A null element stops the whole conversion, unlike a null member of a record, so no shortened
    // list is returned.
    EXPECT_EQ(RaisedBy([&] { RecordMapper::ConvertList<ravlex::String*>(Parse("[\"b\",null]")); }),
              "NullReferenceException: Object reference not set to an instance of an object")
        << "a null element";
    // A list needs a JSON array even when the object given is empty, so {} is not read as an empty
    // list.
    EXPECT_EQ(RaisedBy([&] { RecordMapper::ConvertList<int64_t>(Parse("{}")); }), CannotConvert(names::kJsonKindObject));
    auto* longs = RecordMapper::ConvertList<int64_t>(Parse("[3,-1]"));
    ASSERT_EQ(longs->Count(), 2);
    EXPECT_EQ(longs->get_Item(0), 3);
    EXPECT_EQ(longs->get_Item(1), -1);
}

TEST(RecordMapper, ReplyDataAsARecordAListOrANumber)
{
    // The data member holds an array of records, and GetDataList converts each element just as
    // ConvertList does.
    auto* listReply = game::BackendReply::Create(
        Text("{\"error\":false,\"data\":[{\"name\":\"n\",\"value\":1},{\"name\":\"m\",\"value\":2}]}"));
    auto* named = listReply->GetDataList<game::NamedValueData*>();
    ASSERT_EQ(named->Count(), 2);
    EXPECT_EQ(ravlex::StringToUtf8(named->get_Item(0)->name), "n");
    EXPECT_EQ(named->get_Item(1)->value, 2);

    auto* objectReply = game::BackendReply::Create(Text("{\"error\":false,\"data\":{\"name\":\"n\",\"value\":1}}"));
    // The message names the element class that was asked for and not the data that was found, so
    // it does not depend on the JSON.
    EXPECT_EQ(RaisedBy([&] { objectReply->GetDataList<game::PageItemData*>(); }),
              std::string("NotSupportedException: ") + names::kMsgNotAListPrefix + "PageItemData");
    // The failed request did not use up the reply: the same data can still be read as a single
    // record.
    EXPECT_EQ(objectReply->GetData<game::NamedValueData*>()->value, 1);

    auto* balance = game::BackendReply::Create(Text("{\"error\":false,\"data\":250}"));
    EXPECT_EQ(balance->GetData<int64_t>(), 250);
    // A reply without data is created without complaint, and the error comes only when the data is
    // asked for.
    auto* noData = game::BackendReply::Create(Text("{\"error\":false}"));
    EXPECT_EQ(RaisedBy([&] { noData->GetData<int64_t>(); }), kKeyNotFound);
    // The text is valid JSON but not an object, so creation succeeds with m_object left null, and
    // it is the first use of the data that raises.
    auto* noObject = game::BackendReply::Create(Text("[1]"));
    EXPECT_EQ(noObject->m_object, nullptr);
    EXPECT_EQ(RaisedBy([&] { noObject->GetData<int64_t>(); }),
              "NullReferenceException: Object reference not set to an instance of an object");
}

TEST(RecordMapper, ToJsonValueConvertsRecordsAndListsButLeavesMapsAsTheyAre)
{
    auto* map = ravlex::New<game::JsonObject>();
    map->set_Item(Text("r"), Named("n", 1));
    map->set_Item(Text("k"), ravlex::BoxValue<int64_t>(3));
    // The same map comes back, not a copy, so a change made to the result would also change the
    // argument.
    EXPECT_EQ(RecordMapper::ToJsonValue(map), map);
    // Because the map is not walked, the record inside it reaches the writer unconverted and
    // becomes the string of its class name, not an object with its fields.
    EXPECT_EQ(Write(map), "{\"r\":\"TavixGame.NamedValueData\",\"k\":3}");

    auto* items = ravlex::New<ravlex::List<game::NamedValueData*>>();
    items->Add(Named("b", 2));
    // A null element is allowed in this direction and is written as null, although ConvertList
    // would raise on reading the same array back.
    items->Add(nullptr);
    items->Add(Named("a", 1));
    EXPECT_EQ(Write(items), "[{\"name\":\"b\",\"value\":2},null,{\"name\":\"a\",\"value\":1}]");
    // A new record writes its zeros too, so no field is left out for holding its default.
    EXPECT_EQ(Write(ravlex::New<game::NumberPairData>()), "{\"number_a\":0,\"number_b\":0}");
    // Only numberB is set: the items list of this record starts as null, unlike the lists of the
    // profile, and is written as null instead of [].
    auto* page = ravlex::New<game::RecordPageData>();
    page->numberB = 12;
    EXPECT_EQ(Write(page), "{\"items\":null,\"number_a\":0,\"number_b\":12}") << "a null field is a null member";
    EXPECT_EQ(Write(ravlex::BoxValue(u'z')), "\"z\"");
    // Both fields map to text_a. The second one raises instead of replacing the first, so a clash
    // of keys cannot silently lose a value.
    EXPECT_EQ(RaisedBy([] { RecordMapper::ToJsonValue(ravlex::New<CollidingRecord>()); }),
              "ArgumentException: An element with the same key already exists in the dictionary.")
        << "two fields of one key";
}

} // namespace record_mapper_tests
