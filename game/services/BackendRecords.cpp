// BackendRecords: the records' defaults, equality and registration (fields in declaration order).
#include "game/services/BackendRecords.h"

#include "kits/ravlex/Boxing.h"

#include <type_traits>

namespace game {

namespace {

// Yields other as a T only when its class is exactly T, so an instance of a class derived from T
// gives null as well. Each Equals below tests this result before it reads a field, which makes a
// record of another class unequal instead of being read with the wrong layout.
template <class T>
T* SameRecord(ravlex::Object* other)
{
    return ravlex::IsExactInstance(other, ravlex::ClassOf<T>()) ? static_cast<T*>(other) : nullptr;
}

bool TextsEqual(const ravlex::String* a, const ravlex::String* b)
{
    // With at least one side null, the pointer comparison is true only when both are, so
    // StringEquals gets two real strings. A null text and an empty one therefore differ.
    if (a == nullptr || b == nullptr)
        return a == b;
    return ravlex::StringEquals(a, b);
}

// An absent nested record equals only an absent one, so comparing two new records never fails.
template <class R>
bool RecordsEqual(R* a, R* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Equality goes down through the nesting this way: a user entry compares its account, the
    // account its profile, the profile its entries and each entry its named values. No record type
    // contains itself, so the descent ends.
    return a->Equals(b);
}

// Element by element at the same positions; an absent list equals only an absent one.
template <class E>
bool ListsEqual(ravlex::List<E>* a, ravlex::List<E>* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Must come before the loop, which is bounded by a's count alone: with 3 elements in a and 2
    // in b, get_Item(2) would run past the end of b. Two empty lists skip the loop and are equal.
    if (a->Count() != b->Count())
        return false;
    for (int32_t i = 0; i < a->Count(); ++i)
    {
        // Chosen at compile time because TextsEqual takes only strings; with an ordinary if, the
        // instantiations for record elements would not compile. Null elements are fine in both
        // branches, since both helpers handle them.
        if constexpr (std::is_same_v<E, ravlex::String*>)
        {
            if (!TextsEqual(a->get_Item(i), b->get_Item(i)))
                return false;
        }
        else if (!RecordsEqual(a->get_Item(i), b->get_Item(i)))
            return false;
    }
    return true;
}

} // namespace

bool ErrorListData::Equals(ravlex::Object* other)
{
    const ErrorListData* that = SameRecord<ErrorListData>(other);
    // Two replies with the same messages in separate lists are unequal, while two records whose
    // lists are both null are equal.
    return that != nullptr && messages == that->messages;
}

bool NamedValueData::Equals(ravlex::Object* other)
{
    const NamedValueData* that = SameRecord<NamedValueData>(other);
    return that != nullptr && TextsEqual(name, that->name) && value == that->value;
}

// Starts with an empty list, not null, so values can be added at once. Two new entries own
// different list objects yet are equal, because ListsEqual compares contents; setting values to
// null on one of them makes them differ.
ProfileEntryData::ProfileEntryData() : values(ravlex::New<ravlex::List<NamedValueData*>>()) {}

bool ProfileEntryData::Equals(ravlex::Object* other)
{
    ProfileEntryData* that = SameRecord<ProfileEntryData>(other);
    return that != nullptr && tag == that->tag && valueA == that->valueA && valueB == that->valueB &&
           valueC == that->valueC && ListsEqual(values, that->values);
}

bool NameEntryData::Equals(ravlex::Object* other)
{
    const NameEntryData* that = SameRecord<NameEntryData>(other);
    return that != nullptr && TextsEqual(name, that->name);
}

// Both lists start empty. A UserAccountData, by contrast, starts with a null profile, and
// PageItemData and RecordPageData start with null lists.
PlayerProfileData::PlayerProfileData()
    : entries(ravlex::New<ravlex::List<ProfileEntryData*>>()), timedItems(ravlex::New<ravlex::List<NameEntryData*>>())
{
}

bool PlayerProfileData::Equals(ravlex::Object* other)
{
    PlayerProfileData* that = SameRecord<PlayerProfileData>(other);
    // Timed items compare by name only, so a profile with item "a" expiring at 10 equals one with
    // "a" expiring at 20. This result cannot tell whether an expiry has changed. Order counts too:
    // the same items in another order are unequal.
    return that != nullptr && level1 == that->level1 && level2 == that->level2 && level3 == that->level3 &&
           level4 == that->level4 && value5 == that->value5 && value6 == that->value6 && value7 == that->value7 &&
           value8 == that->value8 && ListsEqual(entries, that->entries) && ListsEqual(timedItems, that->timedItems);
}

bool UserAccountData::Equals(ravlex::Object* other)
{
    UserAccountData* that = SameRecord<UserAccountData>(other);
    // The cheap fields come first and the nested profile last, so the walk through its lists runs
    // only when all else matches.
    return that != nullptr && TextsEqual(session, that->session) && TextsEqual(textA, that->textA) &&
           numberA == that->numberA && numberB == that->numberB && balance == that->balance &&
           TextsEqual(textC, that->textC) && RecordsEqual(profile, that->profile);
}

bool UserEntryData::Equals(ravlex::Object* other)
{
    UserEntryData* that = SameRecord<UserEntryData>(other);
    return that != nullptr && number == that->number && TextsEqual(id, that->id) && TextsEqual(textB, that->textB) &&
           TextsEqual(textC, that->textC) && RecordsEqual(account, that->account);
}

bool PlayerStatsData::Equals(ravlex::Object* other)
{
    const PlayerStatsData* that = SameRecord<PlayerStatsData>(other);
    return that != nullptr && stat1 == that->stat1 && stat2 == that->stat2 && stat3 == that->stat3 &&
           stat4 == that->stat4 && stat5 == that->stat5 && stat6 == that->stat6 && stat7 == that->stat7 &&
           flag == that->flag && stat8 == that->stat8 && stat9 == that->stat9;
}

bool PageItemData::Equals(ravlex::Object* other)
{
    PageItemData* that = SameRecord<PageItemData>(other);
    return that != nullptr && TextsEqual(textA, that->textA) && TextsEqual(textB, that->textB) &&
           numberA == that->numberA && ListsEqual(texts, that->texts) && numberB == that->numberB &&
           numberC == that->numberC && numberD == that->numberD && numberE == that->numberE &&
           TextsEqual(textC, that->textC) && flag == that->flag;
}

bool RecordPageData::Equals(ravlex::Object* other)
{
    RecordPageData* that = SameRecord<RecordPageData>(other);
    // Both numbers are compared before the items, so pages that differ there never have their
    // items walked.
    return that != nullptr && numberA == that->numberA && numberB == that->numberB && ListsEqual(items, that->items);
}

bool NumberTextsData::Equals(ravlex::Object* other)
{
    const NumberTextsData* that = SameRecord<NumberTextsData>(other);
    return that != nullptr && numberA == that->numberA && TextsEqual(textA, that->textA) &&
           TextsEqual(textB, that->textB) && numberB == that->numberB;
}

bool NumberPairData::Equals(ravlex::Object* other)
{
    const NumberPairData* that = SameRecord<NumberPairData>(other);
    return that != nullptr && numberA == that->numberA && numberB == that->numberB;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ErrorListData, "Assembly-CSharp.dll", "TavixGame", "ErrorListData")
{
    // The mapper works from this list, so a field added to the record must be added here too, at
    // its declared position.
    RAVLEX_FIELDS(messages);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::NamedValueData, "Assembly-CSharp.dll", "TavixGame", "NamedValueData")
{
    RAVLEX_FIELDS(name, value);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::ProfileEntryData, "Assembly-CSharp.dll", "TavixGame", "ProfileEntryData")
{
    RAVLEX_FIELDS(tag, valueA, valueB, valueC, values);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::NameEntryData, "Assembly-CSharp.dll", "TavixGame", "NameEntryData")
{
    // Expiry is registered although Equals ignores it, so it is still mapped.
    RAVLEX_FIELDS(name, expiry);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::PlayerProfileData, "Assembly-CSharp.dll", "TavixGame", "PlayerProfileData")
{
    RAVLEX_FIELDS(level1, level2, level3, level4, value5, value6, value7, value8, entries, timedItems);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::UserAccountData, "Assembly-CSharp.dll", "TavixGame", "UserAccountData")
{
    // The profile stands before textC here, unlike in Equals: this order follows the JSON, while
    // the order of comparisons is free.
    RAVLEX_FIELDS(session, textA, numberA, numberB, balance, profile, textC);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::UserEntryData, "Assembly-CSharp.dll", "TavixGame", "UserEntryData")
{
    RAVLEX_FIELDS(number, id, textB, textC, account);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::PlayerStatsData, "Assembly-CSharp.dll", "TavixGame", "PlayerStatsData")
{
    RAVLEX_FIELDS(stat1, stat2, stat3, stat4, stat5, stat6, stat7, flag, stat8, stat9);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::PageItemData, "Assembly-CSharp.dll", "TavixGame", "PageItemData")
{
    RAVLEX_FIELDS(textA, textB, numberA, texts, numberB, numberC, numberD, numberE, textC, flag);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::RecordPageData, "Assembly-CSharp.dll", "TavixGame", "RecordPageData")
{
    // Items come first, as declared, although Equals compares them last.
    RAVLEX_FIELDS(items, numberA, numberB);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::NumberTextsData, "Assembly-CSharp.dll", "TavixGame", "NumberTextsData")
{
    RAVLEX_FIELDS(numberA, textA, textB, numberB);
    RAVLEX_METHODS(Equals);
}

RAVLEX_DEFINE_CLASS(game::NumberPairData, "Assembly-CSharp.dll", "TavixGame", "NumberPairData")
{
    RAVLEX_FIELDS(numberA, numberB);
    RAVLEX_METHODS(Equals);
}
