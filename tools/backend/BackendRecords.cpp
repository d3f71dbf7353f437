// BackendRecords: records written and checked over the registry's field table.
#include "tools/backend/BackendRecords.h"

#include "game/names/ServiceNames.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace tavix::backend {
namespace {

namespace names = game::names;
using names::BackendFieldType;

bool CheckValue(const Json& value, BackendFieldType type, BackendRecord element, const std::string& where,
                std::string& outError)
{
    if (value.is_null())
        return true;
    switch (type)
    {
    case BackendFieldType::Text:
        if (value.is_string())
            return true;
        break;
    case BackendFieldType::Long:
        if (value.is_number_integer())
            return true;
        break;
    case BackendFieldType::Boolean:
        if (value.is_boolean())
            return true;
        break;
    case BackendFieldType::TextList:
        if (value.is_array())
        {
            for (size_t i = 0; i < value.size(); ++i)
                if (!value[i].is_string())
                {
                    outError = where + "[" + std::to_string(i) + "] is no text";
                    return false;
                }
            return true;
        }
        break;
    case BackendFieldType::RecordList:
        if (value.is_array())
        {
            for (size_t i = 0; i < value.size(); ++i)
            {
                std::string inner;
                if (value[i].is_null() || !CheckRecord(value[i], element, inner))
                {
                    outError = where + "[" + std::to_string(i) + "]" + (inner.empty() ? " is null" : "." + inner);
                    return false;
                }
            }
            return true;
        }
        break;
    case BackendFieldType::Record: {
        std::string inner;
        if (CheckRecord(value, element, inner))
            return true;
        outError = where + "." + inner;
        return false;
    }
    }
    outError = where + " is of the wrong type";
    return false;
}

} // namespace

std::string DumpJson(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json MakeRecord(BackendRecord record, std::initializer_list<std::pair<std::string_view, Json>> values)
{
    Json object = Json::object();
    size_t used = 0;
    for (const names::BackendField& field : names::kBackendFields)
    {
        if (field.record != record)
            continue;
        const auto* given = std::find_if(values.begin(), values.end(),
                                         [&field](const auto& value) { return value.first == field.field; });
        assert(given != values.end() && "every field of the record is given");
        if (given == values.end())
            std::abort();
        object[std::string(field.key.View())] = given->second;
        ++used;
    }
    assert(used == values.size() && "no value names a field the record lacks");
    return object;
}

std::string RecordKey(BackendRecord record, std::string_view field)
{
    for (const names::BackendField& row : names::kBackendFields)
        if (row.record == record && field == row.field)
            return std::string(row.key.View());
    assert(false && "the record has the field");
    std::abort();
}

std::string SuccessReply(const Json& data)
{
    Json reply = Json::object();
    reply[names::kReplyErrorFlag] = false;
    reply[names::kReplyData] = data;
    return DumpJson(reply);
}

std::string ErrorReply(std::string_view message)
{
    Json reply = Json::object();
    reply[names::kReplyErrorFlag] = true;
    const Json messages = Json::array({std::string(message)});
    reply[names::kReplyData] = MakeRecord(BackendRecord::ErrorListData, {{"messages", messages}});
    return DumpJson(reply);
}

bool CheckRecord(const Json& value, BackendRecord record, std::string& outError)
{
    if (!value.is_object())
    {
        outError = std::string("is no ") + names::BackendRecordName(record) + " object";
        return false;
    }
    for (const names::BackendField& field : names::kBackendFields)
    {
        if (field.record != record)
            continue;
        const std::string key(field.key.View());
        const auto member = value.find(key);
        if (member == value.end())
        {
            outError = key + " is missing";
            return false;
        }
        if (!CheckValue(*member, field.type, field.element, key, outError))
            return false;
    }
    return true;
}

Json OrderRecord(const Json& value, BackendRecord record)
{
    if (value.is_null())
        return value;
    Json object = Json::object();
    for (const names::BackendField& field : names::kBackendFields)
    {
        if (field.record != record)
            continue;
        const std::string key(field.key.View());
        const Json& member = value.at(key);
        if (field.type == BackendFieldType::Record)
            object[key] = OrderRecord(member, field.element);
        else if (field.type == BackendFieldType::RecordList)
            object[key] = OrderRecords(member, field.element);
        else
            object[key] = member;
    }
    return object;
}

Json OrderRecords(const Json& list, BackendRecord element)
{
    if (list.is_null())
        return list;
    Json ordered = Json::array();
    for (const Json& item : list)
        ordered.push_back(OrderRecord(item, element));
    return ordered;
}

bool JsonDepthWithin(std::string_view text, size_t maxDepth)
{
    size_t depth = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inText)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        }
        else if (c == '"')
            inText = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

Json ParseOutsideJson(std::string_view text)
{
    if (!JsonDepthWithin(text, kMaxJsonDepth))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

} // namespace tavix::backend
