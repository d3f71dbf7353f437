// BackendRecords: the records the backend's replies and structured request fields carry. Plain fields in the
// order the JSON lists their members (RecordMapper reads each class's registered fields in that order and keys
// them by the key rule), a getter and a setter per field, and Equals over the fields each record compares.
// Every number is a 64-bit long.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// A stored field with its getter and setter (whose parameter is not named like a field, so a field named value is
// set too).
#define GAME_RECORD_FIELD(Type, name, Name)                                                                           \
    Type name{};                                                                                                      \
    Type Get##Name() const { return name; }                                                                           \
    void Set##Name(Type newValue) { name = newValue; }

namespace game {

using TextList = ravlex::List<ravlex::String*>;

// The data of an error reply.
struct ErrorListData : ravlex::Object {
    GAME_RECORD_FIELD(TextList*, messages, Messages) // joined by BackendReply::ErrorText
    // The same list object, not equal contents.
    bool Equals(ravlex::Object* other);
};

struct NamedValueData : ravlex::Object {
    GAME_RECORD_FIELD(ravlex::String*, name, Name)
    GAME_RECORD_FIELD(int64_t, value, Value)
    bool Equals(ravlex::Object* other);
};

struct ProfileEntryData : ravlex::Object {
    GAME_RECORD_FIELD(int64_t, tag, Tag) // the game does not read it
    GAME_RECORD_FIELD(int64_t, valueA, ValueA)
    GAME_RECORD_FIELD(int64_t, valueB, ValueB)
    GAME_RECORD_FIELD(int64_t, valueC, ValueC)
    GAME_RECORD_FIELD(ravlex::List<NamedValueData*>*, values, Values)

    ProfileEntryData();
    RAVLEX_STAMP_CONSTRUCTOR(ProfileEntryData, ravlex::Object)
    bool Equals(ravlex::Object* other);
};

// A timed item; its name is its identity.
struct NameEntryData : ravlex::Object {
    GAME_RECORD_FIELD(ravlex::String*, name, Name)
    GAME_RECORD_FIELD(int64_t, expiry, Expiry) // seconds; not compared
    bool Equals(ravlex::Object* other);
};

struct PlayerProfileData : ravlex::Object {
    GAME_RECORD_FIELD(int64_t, level1, Level1) // upgrade levels of the catalogue's four upgradeable items
    GAME_RECORD_FIELD(int64_t, level2, Level2)
    GAME_RECORD_FIELD(int64_t, level3, Level3)
    GAME_RECORD_FIELD(int64_t, level4, Level4)
    GAME_RECORD_FIELD(int64_t, value5, Value5)
    GAME_RECORD_FIELD(int64_t, value6, Value6)
    GAME_RECORD_FIELD(int64_t, value7, Value7)
    GAME_RECORD_FIELD(int64_t, value8, Value8)
    GAME_RECORD_FIELD(ravlex::List<ProfileEntryData*>*, entries, Entries)
    GAME_RECORD_FIELD(ravlex::List<NameEntryData*>*, timedItems, TimedItems)

    PlayerProfileData();
    RAVLEX_STAMP_CONSTRUCTOR(PlayerProfileData, ravlex::Object)
    bool Equals(ravlex::Object* other);
};

struct UserAccountData : ravlex::Object {
    GAME_RECORD_FIELD(ravlex::String*, session, Session) // after a sign-in, the client's session
    GAME_RECORD_FIELD(ravlex::String*, textA, TextA)
    GAME_RECORD_FIELD(int64_t, numberA, NumberA)
    GAME_RECORD_FIELD(int64_t, numberB, NumberB)
    GAME_RECORD_FIELD(int64_t, balance, Balance)
    GAME_RECORD_FIELD(PlayerProfileData*, profile, Profile)
    GAME_RECORD_FIELD(ravlex::String*, textC, TextC)
    bool Equals(ravlex::Object* other);
};

// An entry that refers to another user.
struct UserEntryData : ravlex::Object {
    GAME_RECORD_FIELD(int64_t, number, Number)
    GAME_RECORD_FIELD(ravlex::String*, id, Id) // sent back by BackendApi::ReportEntry
    GAME_RECORD_FIELD(ravlex::String*, textB, TextB)
    GAME_RECORD_FIELD(ravlex::String*, textC, TextC)
    GAME_RECORD_FIELD(UserAccountData*, account, Account)
    bool Equals(ravlex::Object* other);
};

struct PlayerStatsData : ravlex::Object {
    GAME_RECORD_FIELD(int64_t, stat1, Stat1)
    GAME_RECORD_FIELD(int64_t, stat2, Stat2)
    GAME_RECORD_FIELD(int64_t, stat3, Stat3)
    GAME_RECORD_FIELD(int64_t, stat4, Stat4)
    GAME_RECORD_FIELD(int64_t, stat5, Stat5)
    GAME_RECORD_FIELD(int64_t, stat6, Stat6)
    GAME_RECORD_FIELD(int64_t, stat7, Stat7)
    GAME_RECORD_FIELD(bool, flag, Flag)
    GAME_RECORD_FIELD(int64_t, stat8, Stat8)
    GAME_RECORD_FIELD(int64_t, stat9, Stat9)
    bool Equals(ravlex::Object* other);
};

struct PageItemData : ravlex::Object {
    GAME_RECORD_FIELD(ravlex::String*, textA, TextA)
    GAME_RECORD_FIELD(ravlex::String*, textB, TextB)
    GAME_RECORD_FIELD(int64_t, numberA, NumberA)
    GAME_RECORD_FIELD(TextList*, texts, Texts)
    GAME_RECORD_FIELD(int64_t, numberB, NumberB)
    GAME_RECORD_FIELD(int64_t, numberC, NumberC)
    GAME_RECORD_FIELD(int64_t, numberD, NumberD)
    GAME_RECORD_FIELD(int64_t, numberE, NumberE)
    GAME_RECORD_FIELD(ravlex::String*, textC, TextC)
    GAME_RECORD_FIELD(bool, flag, Flag)
    bool Equals(ravlex::Object* other);
};

// One page of listed items.
struct RecordPageData : ravlex::Object {
    GAME_RECORD_FIELD(ravlex::List<PageItemData*>*, items, Items)
    GAME_RECORD_FIELD(int64_t, numberA, NumberA)
    GAME_RECORD_FIELD(int64_t, numberB, NumberB)
    bool Equals(ravlex::Object* other);
};

struct NumberTextsData : ravlex::Object {
    GAME_RECORD_FIELD(int64_t, numberA, NumberA)
    GAME_RECORD_FIELD(ravlex::String*, textA, TextA)
    GAME_RECORD_FIELD(ravlex::String*, textB, TextB)
    GAME_RECORD_FIELD(int64_t, numberB, NumberB)
    bool Equals(ravlex::Object* other);
};

// The content update check reads the required application and content versions.
struct NumberPairData : ravlex::Object {
    GAME_RECORD_FIELD(int64_t, numberA, NumberA)
    GAME_RECORD_FIELD(int64_t, numberB, NumberB)
    bool Equals(ravlex::Object* other);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ErrorListData)
RAVLEX_DECLARE_CLASS(game::NamedValueData)
RAVLEX_DECLARE_CLASS(game::ProfileEntryData)
RAVLEX_DECLARE_CLASS(game::NameEntryData)
RAVLEX_DECLARE_CLASS(game::PlayerProfileData)
RAVLEX_DECLARE_CLASS(game::UserAccountData)
RAVLEX_DECLARE_CLASS(game::UserEntryData)
RAVLEX_DECLARE_CLASS(game::PlayerStatsData)
RAVLEX_DECLARE_CLASS(game::PageItemData)
RAVLEX_DECLARE_CLASS(game::RecordPageData)
RAVLEX_DECLARE_CLASS(game::NumberTextsData)
RAVLEX_DECLARE_CLASS(game::NumberPairData)
