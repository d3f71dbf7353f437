// The backend records: their defaults, their registered fields against the registry's shared table, and each
// record's equality.
#include "game/services/BackendRecords.h"

#include "game/names/BackendKeys.h"
#include "game/services/RecordMapper.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace backend_records_tests {

namespace names = game::names;
using game::NameEntryData;
using game::PlayerProfileData;

ravlex::Class* RecordClass(names::BackendRecord record)
{
    switch (record)
    {
    case names::BackendRecord::ErrorListData: return ravlex::ClassOf<game::ErrorListData>();
    case names::BackendRecord::NamedValueData: return ravlex::ClassOf<game::NamedValueData>();
    case names::BackendRecord::ProfileEntryData: return ravlex::ClassOf<game::ProfileEntryData>();
    case names::BackendRecord::NameEntryData: return ravlex::ClassOf<game::NameEntryData>();
    case names::BackendRecord::PlayerProfileData: return ravlex::ClassOf<game::PlayerProfileData>();
    case names::BackendRecord::UserAccountData: return ravlex::ClassOf<game::UserAccountData>();
    case names::BackendRecord::UserEntryData: return ravlex::ClassOf<game::UserEntryData>();
    case names::BackendRecord::PlayerStatsData: return ravlex::ClassOf<game::PlayerStatsData>();
    case names::BackendRecord::RecordPageData: return ravlex::ClassOf<game::RecordPageData>();
    case names::BackendRecord::PageItemData: return ravlex::ClassOf<game::PageItemData>();
    case names::BackendRecord::NumberTextsData: return ravlex::ClassOf<game::NumberTextsData>();
    case names::BackendRecord::NumberPairData: return ravlex::ClassOf<game::NumberPairData>();
    default: return nullptr;
    }
}

// The class a field of the table's type is stored as.
ravlex::Class* FieldClass(const names::BackendField& row)
{
    switch (row.type)
    {
    case names::BackendFieldType::Text: return ravlex::ClassOf<ravlex::String>();
    case names::BackendFieldType::Long: return ravlex::ClassOf<int64_t>();
    case names::BackendFieldType::Boolean: return ravlex::ClassOf<bool>();
    case names::BackendFieldType::TextList: return ravlex::ClassOf<ravlex::List<ravlex::String*>>();
    case names::BackendFieldType::Record: return RecordClass(row.element);
    case names::BackendFieldType::RecordList: return nullptr; // checked by its element class
    }
    return nullptr;
}

NameEntryData* Item(const char* name, int64_t expiry)
{
    auto* item = ravlex::New<NameEntryData>();
    item->name = ravlex::StringNew(name);
    item->expiry = expiry;
    return item;
}

PlayerProfileData* ProfileWith(std::initializer_list<NameEntryData*> items)
{
    auto* profile = ravlex::New<PlayerProfileData>();
    for (NameEntryData* item : items)
        profile->timedItems->Add(item);
    return profile;
}

TEST(BackendRecords, ConstructorsMakeTheDefaultsAndTheListsMarkedEmpty)
{
    auto* profile = ravlex::New<PlayerProfileData>();
    const int64_t numbers[] = {profile->level1, profile->level2, profile->level3, profile->level4,
                               profile->value5, profile->value6, profile->value7, profile->value8};
    for (const int64_t number : numbers)
        EXPECT_EQ(number, 0);
    ASSERT_NE(profile->entries, nullptr);
    ASSERT_NE(profile->timedItems, nullptr);
    EXPECT_EQ(profile->entries->Count(), 0);
    EXPECT_EQ(profile->timedItems->Count(), 0);
    EXPECT_NE(profile->entries, ravlex::New<PlayerProfileData>()->entries) << "each record makes its own list";
    auto* entry = ravlex::New<game::ProfileEntryData>();
    ASSERT_NE(entry->values, nullptr);
    EXPECT_EQ(entry->values->Count(), 0);
    auto* account = ravlex::New<game::UserAccountData>();
    EXPECT_EQ(account->profile, nullptr);
    EXPECT_EQ(account->session, nullptr);
    EXPECT_EQ(ravlex::New<game::RecordPageData>()->items, nullptr) << "a page's list is not made";
    EXPECT_EQ(ravlex::New<game::PageItemData>()->texts, nullptr);
    EXPECT_EQ(ravlex::New<game::ErrorListData>()->messages, nullptr);
    EXPECT_FALSE(ravlex::New<game::PlayerStatsData>()->flag);
    // Getters and setters reach the field they name.
    account->SetBalance(77);
    account->SetNumberA(5);
    EXPECT_EQ(account->GetBalance(), 77);
    EXPECT_EQ(account->balance, 77);
    EXPECT_EQ(account->GetNumberA(), 5);
    EXPECT_EQ(account->GetNumberB(), 0);
}

TEST(BackendRecords, RegisteredFieldsAreTheSharedTableInOrderWithItsKeys)
{
    for (int r = static_cast<int>(names::BackendRecord::ErrorListData);
         r <= static_cast<int>(names::BackendRecord::NumberPairData); ++r)
    {
        const auto record = static_cast<names::BackendRecord>(r);
        SCOPED_TRACE(names::BackendRecordName(record));
        ravlex::Class* klass = RecordClass(record);
        ASSERT_NE(klass, nullptr);
        std::vector<const names::BackendField*> rows;
        for (const names::BackendField& row : names::kBackendFields)
            if (row.record == record)
                rows.push_back(&row);
        ASSERT_EQ(klass->fields.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const ravlex::Field* field = klass->fields[i];
            EXPECT_EQ(field->name, rows[i]->field);
            EXPECT_EQ(ravlex::StringToUtf8(game::RecordMapper::KeyFromMember(field)), rows[i]->key.View());
            ravlex::Class* stored = field->type->klass;
            if (rows[i]->type == names::BackendFieldType::RecordList)
            {
                ASSERT_TRUE(ravlex::IsCorlibGenericList(stored)) << field->name;
                EXPECT_EQ(stored->genericArguments.at(0), RecordClass(rows[i]->element)) << field->name;
            }
            else
                EXPECT_EQ(stored, FieldClass(*rows[i])) << field->name;
        }
    }
}

TEST(BackendRecords, EqualityComparesEachRecordsOwnFields)
{
    auto* messages = ravlex::New<game::TextList>();
    messages->Add(ravlex::StringNew("busy"));
    auto* sameContents = ravlex::New<game::TextList>();
    sameContents->Add(ravlex::StringNew("busy"));
    auto* errorA = ravlex::New<game::ErrorListData>();
    errorA->messages = messages;
    auto* errorB = ravlex::New<game::ErrorListData>();
    errorB->messages = sameContents;
    auto* errorC = ravlex::New<game::ErrorListData>();
    errorC->messages = messages;

    auto* accountA = ravlex::New<game::UserAccountData>();
    accountA->textA = ravlex::StringNew("a");
    accountA->textC = ravlex::StringNew("c");
    auto* accountB = ravlex::New<game::UserAccountData>();
    accountB->textA = ravlex::StringNew("c");
    accountB->textC = ravlex::StringNew("a"); // the two texts swapped
    auto* accountC = ravlex::New<game::UserAccountData>();
    accountC->textA = ravlex::StringNew("a");
    accountC->textC = ravlex::StringNew("c");
    auto* withProfile = ravlex::New<game::UserAccountData>();
    withProfile->textA = ravlex::StringNew("a");
    withProfile->textC = ravlex::StringNew("c");
    withProfile->profile = ravlex::New<PlayerProfileData>();

    auto* statsA = ravlex::New<game::PlayerStatsData>();
    statsA->stat8 = 1;
    auto* statsB = ravlex::New<game::PlayerStatsData>();
    statsB->stat9 = 1;

    struct EqualsCase {
        const char* why;
        ravlex::Object* left;
        ravlex::Object* right;
        bool expected;
    };
    const EqualsCase cases[] = {
        {"timed items by name only", Item("sword", 10), Item("sword", 99), true},
        {"different names", Item("sword", 10), Item("shield", 10), false},
        {"an absent other", Item("sword", 10), nullptr, false},
        {"another record type", Item("sword", 10), ravlex::New<game::NamedValueData>(), false},
        {"the same timed items", ProfileWith({Item("a", 1), Item("b", 2)}), ProfileWith({Item("a", 5), Item("b", 6)}),
         true},
        {"timed items reordered", ProfileWith({Item("a", 1), Item("b", 2)}), ProfileWith({Item("b", 2), Item("a", 1)}),
         false},
        {"a proper prefix on the left", ProfileWith({Item("a", 1)}), ProfileWith({Item("a", 1), Item("b", 2)}), false},
        {"a proper prefix on the right", ProfileWith({Item("a", 1), Item("b", 2)}), ProfileWith({Item("a", 1)}), false},
        {"error lists with equal but distinct messages", errorA, errorB, false},
        {"error lists sharing one list", errorA, errorC, true},
        {"accounts with two texts swapped", accountA, accountB, false},
        {"equal accounts without profiles", accountA, accountC, true},
        {"a profile on one side only", accountA, withProfile, false},
        {"and on the other side only", withProfile, accountA, false},
        {"stats differing in the last two numbers", statsA, statsB, false},
    };
    for (const EqualsCase& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ravlex::ObjectEquals(c.left, c.right), c.expected);
    }
}

} // namespace backend_records_tests
