// BackendKeys: the backend records' fields and the JSON key of each, made by the mapper's key rule at compile time,
// so the game's mapper, the stand-in and the tests share one table and no key is written by hand.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace game::names {

// The records the backend's replies and request fields carry, and what a call's reply data is read as.
enum class BackendRecord : int {
    None,  // the game reads nothing from the reply
    Long,  // a bare 64-bit number
    ErrorListData,
    NamedValueData,
    ProfileEntryData,
    NameEntryData,
    PlayerProfileData,
    UserAccountData,
    UserEntryData,
    PlayerStatsData,
    RecordPageData,
    PageItemData,
    NumberTextsData,
    NumberPairData,
};

constexpr const char* BackendRecordName(BackendRecord record)
{
    constexpr const char* kNames[] = {"none", "long", "ErrorListData", "NamedValueData", "ProfileEntryData",
                                      "NameEntryData", "PlayerProfileData", "UserAccountData", "UserEntryData",
                                      "PlayerStatsData", "RecordPageData", "PageItemData", "NumberTextsData",
                                      "NumberPairData"};
    return kNames[static_cast<size_t>(record)];
}

enum class BackendFieldType : int { Text, Long, Boolean, TextList, RecordList, Record };

// A key made from a field's name: longer than any field name with its underscores.
struct BackendKey {
    char text[32] = {};
    size_t size = 0;
    constexpr std::string_view View() const { return {text, size}; }
};

// The mapper's key rule (the registry's kJsonKeyPattern and kJsonKeyReplacement, then lower case): an underscore
// goes between a lower-case letter or digit and the capital after it, and every capital is lowered.
constexpr BackendKey BackendKeyFromName(std::string_view name)
{
    BackendKey key;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto put = [&key](char c) {
        if (key.size + 1 < sizeof(key.text))
            key.text[key.size++] = c;
    };
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        if (i > 0 && c >= 'A' && c <= 'Z')
        {
            const char before = name[i - 1];
            if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9'))
                put('_');
        }
        put(lower(c));
    }
    return key;
}

struct BackendField {
    BackendRecord record;
    const char* field;           // the field's name, as the record declares it
    BackendFieldType type;
    BackendRecord element;       // a record field's type or a record list's element; None otherwise
    BackendKey key;              // the member key in the record's JSON object
};

// Every field of every record, each record's fields in declaration order (the order of members in written JSON).
#define GAME_NAMES_BACKEND_FIELDS(F)                                \
    F(ErrorListData, messages, TextList, None)                      \
    F(NamedValueData, name, Text, None)                             \
    F(NamedValueData, value, Long, None)                            \
    F(ProfileEntryData, tag, Long, None)                            \
    F(ProfileEntryData, valueA, Long, None)                         \
    F(ProfileEntryData, valueB, Long, None)                         \
    F(ProfileEntryData, valueC, Long, None)                         \
    F(ProfileEntryData, values, RecordList, NamedValueData)         \
    F(NameEntryData, name, Text, None)                              \
    F(NameEntryData, expiry, Long, None)                            \
    F(PlayerProfileData, level1, Long, None)                        \
    F(PlayerProfileData, level2, Long, None)                        \
    F(PlayerProfileData, level3, Long, None)                        \
    F(PlayerProfileData, level4, Long, None)                        \
    F(PlayerProfileData, value5, Long, None)                        \
    F(PlayerProfileData, value6, Long, None)                        \
    F(PlayerProfileData, value7, Long, None)                        \
    F(PlayerProfileData, value8, Long, None)                        \
    F(PlayerProfileData, entries, RecordList, ProfileEntryData)     \
    F(PlayerProfileData, timedItems, RecordList, NameEntryData)     \
    F(UserAccountData, session, Text, None)                         \
    F(UserAccountData, textA, Text, None)                           \
    F(UserAccountData, numberA, Long, None)                         \
    F(UserAccountData, numberB, Long, None)                         \
    F(UserAccountData, balance, Long, None)                         \
    F(UserAccountData, profile, Record, PlayerProfileData)          \
    F(UserAccountData, textC, Text, None)                           \
    F(UserEntryData, number, Long, None)                            \
    F(UserEntryData, id, Text, None)                                \
    F(UserEntryData, textB, Text, None)                             \
    F(UserEntryData, textC, Text, None)                             \
    F(UserEntryData, account, Record, UserAccountData)              \
    F(PlayerStatsData, stat1, Long, None)                           \
    F(PlayerStatsData, stat2, Long, None)                           \
    F(PlayerStatsData, stat3, Long, None)                           \
    F(PlayerStatsData, stat4, Long, None)                           \
    F(PlayerStatsData, stat5, Long, None)                           \
    F(PlayerStatsData, stat6, Long, None)                           \
    F(PlayerStatsData, stat7, Long, None)                           \
    F(PlayerStatsData, flag, Boolean, None)                         \
    F(PlayerStatsData, stat8, Long, None)                           \
    F(PlayerStatsData, stat9, Long, None)                           \
    F(RecordPageData, items, RecordList, PageItemData)              \
    F(RecordPageData, numberA, Long, None)                          \
    F(RecordPageData, numberB, Long, None)                          \
    F(PageItemData, textA, Text, None)                              \
    F(PageItemData, textB, Text, None)                              \
    F(PageItemData, numberA, Long, None)                            \
    F(PageItemData, texts, TextList, None)                          \
    F(PageItemData, numberB, Long, None)                            \
    F(PageItemData, numberC, Long, None)                            \
    F(PageItemData, numberD, Long, None)                            \
    F(PageItemData, numberE, Long, None)                            \
    F(PageItemData, textC, Text, None)                              \
    F(PageItemData, flag, Boolean, None)                            \
    F(NumberTextsData, numberA, Long, None)                         \
    F(NumberTextsData, textA, Text, None)                           \
    F(NumberTextsData, textB, Text, None)                           \
    F(NumberTextsData, numberB, Long, None)                         \
    F(NumberPairData, numberA, Long, None)                          \
    F(NumberPairData, numberB, Long, None)

#define GAME_NAMES_BACKEND_FIELD_ROW(record, field, type, element)                                                 \
    BackendField{BackendRecord::record, #field, BackendFieldType::type, BackendRecord::element,                    \
                 BackendKeyFromName(#field)},
inline constexpr BackendField kBackendFieldRows[] = {GAME_NAMES_BACKEND_FIELDS(GAME_NAMES_BACKEND_FIELD_ROW)};
#undef GAME_NAMES_BACKEND_FIELD_ROW
inline constexpr std::span<const BackendField> kBackendFields(kBackendFieldRows);

} // namespace game::names
