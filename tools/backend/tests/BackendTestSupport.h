// BackendTestSupport: what the stand-in's tests share: the seed fixture read as JSON, the expected records built
// from the registry's field table and key rule (values given in declaration order), and the replies around them.
#pragma once

#include "game/names/BackendKeys.h"
#include "game/names/ServiceNames.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace backend_test {

using Json = nlohmann::ordered_json;
using game::names::BackendRecord;

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string SeedPath()
{
    return std::string(TAVIX_BACKEND_TEST_DATA) + "/seed.json";
}

inline Json SeedJson()
{
    return Json::parse(ReadText(SeedPath()));
}

// The key the registry's rule makes for the record's field; fails the test for a field the record lacks.
inline std::string Key(BackendRecord record, const char* field)
{
    for (const game::names::BackendField& row : game::names::kBackendFields)
        if (row.record == record && std::string_view(row.field) == field)
            return std::string(game::names::BackendKeyFromName(row.field).View());
    ADD_FAILURE() << "no field " << field;
    return {};
}

// A record object whose members are the record's fields in declaration order, holding the values in that order.
inline Json Record(BackendRecord record, std::vector<Json> values)
{
    Json object = Json::object();
    size_t next = 0;
    for (const game::names::BackendField& row : game::names::kBackendFields)
    {
        if (row.record != record)
            continue;
        if (next >= values.size())
        {
            ADD_FAILURE() << "too few values for " << game::names::BackendRecordName(record);
            return object;
        }
        object[std::string(game::names::BackendKeyFromName(row.field).View())] = values[next++];
    }
    EXPECT_EQ(next, values.size()) << "too many values for " << game::names::BackendRecordName(record);
    return object;
}

inline std::string Success(const Json& data)
{
    Json reply = Json::object();
    reply[game::names::kReplyErrorFlag] = false;
    reply[game::names::kReplyData] = data;
    return reply.dump();
}

inline std::string Failure(std::string_view message)
{
    Json reply = Json::object();
    reply[game::names::kReplyErrorFlag] = true;
    reply[game::names::kReplyData] = Record(BackendRecord::ErrorListData, {Json::array({std::string(message)})});
    return reply.dump();
}

// A profile record from its eight numbers and its two lists.
inline Json Profile(const std::vector<int64_t>& numbers, const Json& entries, const Json& timedItems)
{
    std::vector<Json> values(numbers.begin(), numbers.end());
    values.push_back(entries);
    values.push_back(timedItems);
    return Record(BackendRecord::PlayerProfileData, values);
}

// A seed roster player's profile as answered at a time now: its members in field order, the timed items that
// expire after now.
inline Json SeedProfile(const Json& profile, int64_t now)
{
    std::vector<int64_t> numbers;
    for (const char* field : {"level1", "level2", "level3", "level4", "value5", "value6", "value7", "value8"})
        numbers.push_back(profile[Key(BackendRecord::PlayerProfileData, field)].get<int64_t>());
    Json entries = Json::array();
    for (const Json& entry : profile[Key(BackendRecord::PlayerProfileData, "entries")])
    {
        auto member = [&entry](const char* field) { return entry[Key(BackendRecord::ProfileEntryData, field)]; };
        Json named = Json::array();
        for (const Json& value : member("values"))
        {
            const Json name = value[Key(BackendRecord::NamedValueData, "name")];
            named.push_back(Record(BackendRecord::NamedValueData,
                                   {name, value[Key(BackendRecord::NamedValueData, "value")]}));
        }
        entries.push_back(Record(BackendRecord::ProfileEntryData,
                                 {member("tag"), member("valueA"), member("valueB"), member("valueC"), named}));
    }
    Json items = Json::array();
    for (const Json& item : profile[Key(BackendRecord::PlayerProfileData, "timedItems")])
        if (item[Key(BackendRecord::NameEntryData, "expiry")].get<int64_t>() > now)
            items.push_back(Record(BackendRecord::NameEntryData, {item[Key(BackendRecord::NameEntryData, "name")],
                                                                  item[Key(BackendRecord::NameEntryData, "expiry")]}));
    return Profile(numbers, entries, items);
}

} // namespace backend_test
