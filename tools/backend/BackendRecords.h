// BackendRecords: the backend's records as JSON, with the member keys the registry's key rule makes from each
// record's fields in declaration order, the reply envelope around them, and the check of records read from outside.
#pragma once

#include "game/names/BackendKeys.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tavix::backend {

using Json = nlohmann::ordered_json;
using game::names::BackendRecord;

// JSON from outside (requests, the seed) nests at most this many lists and objects: the writer and the checks
// recurse, so a deeper text could take the stack.
inline constexpr size_t kMaxJsonDepth = 64;

// Whether the text's lists and objects nest at most maxDepth deep (brackets inside texts do not count).
bool JsonDepthWithin(std::string_view text, size_t maxDepth);
// The JSON of an outside text: a discarded value when it is no JSON or nests deeper than kMaxJsonDepth.
Json ParseOutsideJson(std::string_view text);

// Compact JSON text; bytes that are not UTF-8 (texts come from requests) are written as the replacement character.
std::string DumpJson(const Json& value);

// A record object from values given by field name (as the record declares it); the members follow the record's
// field table. Every field must be given exactly once: a missing or unknown name is a fault of the caller.
Json MakeRecord(BackendRecord record, std::initializer_list<std::pair<std::string_view, Json>> values);

// The JSON key of a record's field.
std::string RecordKey(BackendRecord record, std::string_view field);

// The replies: data under the success flag, or an error whose data is an ErrorListData with one message.
std::string SuccessReply(const Json& data);
std::string ErrorReply(std::string_view message);

// Checks a value read from outside against a record's field table, nested records and lists included: an object
// holding every key (null allowed), each of the field's type. False with the key path in outError otherwise.
bool CheckRecord(const Json& value, BackendRecord record, std::string& outError);

// A checked record (CheckRecord) rewritten with its members, and those of its nested records, in field order.
Json OrderRecord(const Json& value, BackendRecord record);
// A checked list of records, each rewritten by OrderRecord.
Json OrderRecords(const Json& list, BackendRecord element);

} // namespace tavix::backend
