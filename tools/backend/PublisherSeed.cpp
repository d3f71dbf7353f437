// PublisherSeed: every member of the publisher's part checked by one table of kinds before use.
#include "tools/backend/PublisherSeed.h"

#include "tools/backend/BackendCalls.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tavix::backend {
namespace {

// Turns the seed document's publisher member into a filled record, and blanks secrets in seed text
// that is to be stored. Reading goes through one checker: a table of member names and kinds is
// held against a JSON object, and values are taken out only after their table has passed. The
// lists are read in a set order, since sessions are looked up among the users already read and
// badge tasks among the statistics already read. Failures travel as a false return with a message
// that starts with the JSON path, and the caller's record is filled only when the whole part has
// passed.
enum class Kind { Integer, Number, Text, Boolean, List, Object, Time };

// The words complete the sentence "<path> is not ...", so each carries its own article, as in
// "publisher.game_id is not an integer".
const char* KindName(Kind kind)
{
    switch (kind)
    {
    case Kind::Integer: return "an integer";
    case Kind::Number: return "a number";
    case Kind::Text: return "a text";
    case Kind::Boolean: return "true or false";
    case Kind::List: return "a list";
    case Kind::Object: return "a JSON object";
    case Kind::Time: return "a time YYYY-MM-DDTHH:MM:SSZ";
    }
    // Reached only by a value outside the enumerators. A new Kind needs a case both here and in
    // IsKind, where the fallback refuses the value.
    return "";
}

bool IsKind(const Json& value, Kind kind)
{
    switch (kind)
    {
    // Integer looks at how the number is written: 2 passes and 2.0 does not, while Number takes
    // both.
    case Kind::Integer: return value.is_number_integer();
    case Kind::Number: return value.is_number();
    case Kind::Text: return value.is_string();
    case Kind::Boolean: return value.is_boolean();
    case Kind::List: return value.is_array();
    case Kind::Object: return value.is_object();
    // The string test must come first, because get<std::string> throws on another JSON type. The
    // text must also parse, so a text such as "2023-02-29T00:00:00Z", a day that does not exist,
    // is refused here.
    case Kind::Time: return value.is_string() && ParseUtcTime(value.get<std::string>()).has_value();
    }
    return false;
}

// Whether the object (at where) holds each member with its kind; false naming the first that does not.
bool Check(const Json& object, const std::string& where, std::initializer_list<std::pair<const char*, Kind>> members,
           std::string& outError)
{
    // Tested before the lookups so that a list or a null in the object's place gets a message of
    // its own instead of a missing member.
    if (!object.is_object())
    {
        outError = where + " is no JSON object";
        return false;
    }
    // Members are tried in the order of the table, so with several wrong the message names the one
    // listed first. Members of the object that the table does not list pass unnoticed.
    for (const auto& [key, kind] : members)
    {
        const auto member = object.find(key);
        if (member == object.end())
        {
            outError = where + "." + key + " is missing";
            return false;
        }
        if (!IsKind(*member, kind))
        {
            outError = where + "." + key + " is not " + KindName(kind);
            return false;
        }
    }
    return true;
}

// Builds the path used in messages, with the index counted from 0: the third user is
// "publisher.users[2]".
std::string Item(const char* list, size_t index)
{
    return std::string("publisher.") + list + "[" + std::to_string(index) + "]";
}

// Call it only after Check has passed the key as Text or Time: operator[] on a const object
// requires the key to exist, and get throws when the value is no string.
std::string Text(const Json& object, const char* key)
{
    return object[key].get<std::string>();
}

} // namespace

bool ReadPublisherSeed(const Json& document, PublisherSeed& outSeed, std::string& outError)
{
    // Cleared before the first check, so a caller that reuses a record finds no earlier publisher
    // in it, whether the member is absent or refused.
    outSeed = PublisherSeed();
    const auto found = document.find("publisher");
    if (found == document.end())
        return true;
    const Json& part = *found;
    if (!Check(part, "publisher",
               {{"game_id", Kind::Integer}, {"ip", Kind::Text}, {"panel_title", Kind::Text},
                {"panel_fingerprint", Kind::Text}, {"config", Kind::Object}, {"users", Kind::List},
                {"sessions", Kind::List}, {"statistics", Kind::List}, {"badges", Kind::List},
                {"bridge_messages", Kind::List}, {"resources", Kind::List}},
               outError))
        return false;
    // Filled aside and moved to outSeed at the end; an early return drops it with whatever had
    // been read by then.
    PublisherSeed seed;
    seed.present = true;
    seed.gameId = part["game_id"].get<int64_t>();
    seed.ip = Text(part, "ip");
    seed.panelTitle = Text(part, "panel_title");
    seed.panelFingerprint = Text(part, "panel_fingerprint");
    if (!Check(part["config"], "publisher.config",
               {{"events", Kind::Boolean}, {"messaging", Kind::Boolean}, {"persistent_webview", Kind::Boolean},
                {"attribution", Kind::Boolean}, {"adtrack", Kind::Boolean},
                {"panel_reload_delay_minutes", Kind::Integer}},
               outError))
        return false;
    // Copied as a whole, so members beyond the six checked ones stay in it too.
    seed.config = part["config"];

    const Json& users = part["users"];
    for (size_t i = 0; i < users.size(); ++i)
    {
        const Json& row = users[i];
        if (!Check(row, Item("users", i),
                   {{"id", Kind::Integer}, {"username", Kind::Text}, {"password", Kind::Text},
                    {"auth_token", Kind::Text}, {"premium", Kind::Boolean}, {"powerup_rewards_tier", Kind::Text},
                    {"join_date", Kind::Time}, {"pur_link_date", Kind::Time}, {"spent_on_quorbs", Kind::Number},
                    {"notifications_count", Kind::Integer}},
                   outError))
            return false;
        PublisherUser user;
        user.id = row["id"].get<int64_t>();
        user.username = Text(row, "username");
        user.password = Text(row, "password");
        user.authToken = Text(row, "auth_token");
        user.premium = row["premium"].get<bool>();
        user.powerupRewardsTier = Text(row, "powerup_rewards_tier");
        // The optional can be dereferenced without a test because Kind::Time has just parsed the
        // same text.
        user.joinDate = *ParseUtcTime(Text(row, "join_date"));
        user.purLinkDate = *ParseUtcTime(Text(row, "pur_link_date"));
        // Kept as JSON instead of converted, so 5 stays an integer and 4.99 a fraction when it is
        // written out again.
        user.spentOnQuorbs = row["spent_on_quorbs"];
        user.notificationsCount = row["notifications_count"].get<int64_t>();
        // Compares with the users accepted so far, on id and name separately: after id 1 "a", both
        // id 1 "b" and id 2 "a" are refused.
        const bool taken = std::any_of(seed.users.begin(), seed.users.end(), [&user](const PublisherUser& other) {
            return other.id == user.id || other.username == user.username;
        });
        if (user.id <= 0 || user.username.empty() || taken)
        {
            outError = Item("users", i) + " needs an id above 0 and a name, both unlike an earlier user's";
            return false;
        }
        seed.users.push_back(std::move(user));
    }

    const Json& sessions = part["sessions"];
    for (size_t i = 0; i < sessions.size(); ++i)
    {
        const Json& row = sessions[i];
        if (!Check(row, Item("sessions", i), {{"cookie", Kind::Text}, {"user", Kind::Integer}, {"ended", Kind::Boolean}},
                   outError))
            return false;
        // Filled by position: the order must stay that of PublisherSession's fields, cookie, user,
        // ended.
        PublisherSession session{Text(row, "cookie"), row["user"].get<int64_t>(), row["ended"].get<bool>()};
        // Needs the users read before the sessions. Since users have ids above 0, a session for
        // user 0 finds nobody and is refused.
        const bool known = std::any_of(seed.users.begin(), seed.users.end(),
                                       [&session](const PublisherUser& user) { return user.id == session.user; });
        if (!known)
        {
            outError = Item("sessions", i) + ".user names no user";
            return false;
        }
        seed.sessions.push_back(std::move(session));
    }

    const Json& statistics = part["statistics"];
    for (size_t i = 0; i < statistics.size(); ++i)
    {
        const Json& row = statistics[i];
        if (!Check(row, Item("statistics", i),
                   {{"id", Kind::Integer}, {"name", Kind::Text}, {"description", Kind::Text},
                    {"stat_type", Kind::Text}, {"display_in_table", Kind::Integer}, {"display_name", Kind::Text}},
                   outError))
            return false;
        // emplace leaves an existing id as it is and reports false, which is how a repeated id is
        // found without a separate lookup.
        if (!seed.statisticTypes.emplace(row["id"].get<int64_t>(), Text(row, "stat_type")).second)
        {
            outError = Item("statistics", i) + ".id is an earlier statistic's";
            return false;
        }
    }
    // The list is kept as the seed writes it, in its order, while statisticTypes holds the id
    // lookup beside it.
    seed.statistics = statistics;

    const Json& badges = part["badges"];
    for (size_t i = 0; i < badges.size(); ++i)
    {
        const Json& row = badges[i];
        const std::string where = Item("badges", i);
        if (!Check(row, where,
                   {{"id", Kind::Integer}, {"name", Kind::Text}, {"description", Kind::Text}, {"level", Kind::Text},
                    {"image_url", Kind::Text}, {"users_count", Kind::Integer}, {"accomplishment_tasks", Kind::List}},
                   outError))
            return false;
        const Json& tasks = row["accomplishment_tasks"];
        for (size_t t = 0; t < tasks.size(); ++t)
        {
            // Extends the badge's path, giving for example
            // "publisher.badges[0].accomplishment_tasks[1]".
            const std::string task = where + ".accomplishment_tasks[" + std::to_string(t) + "]";
            if (!Check(tasks[t], task,
                       {{"id", Kind::Integer}, {"statistic_id", Kind::Integer}, {"name", Kind::Text},
                        {"description", Kind::Text}, {"quota", Kind::Integer}},
                       outError))
                return false;
            const int64_t statistic = tasks[t]["statistic_id"].get<int64_t>();
            // Works only because statisticTypes is already complete; reading badges before
            // statistics would refuse valid tasks.
            if (seed.statisticTypes.count(statistic) == 0)
            {
                outError = task + ".statistic_id names no statistic";
                return false;
            }
            // A set, so several tasks on one statistic leave a single entry.
            seed.badgeStatistics.insert(statistic);
        }
    }
    seed.badges = badges;

    const Json& messages = part["bridge_messages"];
    for (size_t i = 0; i < messages.size(); ++i)
    {
        if (!Check(messages[i], Item("bridge_messages", i), {{"name", Kind::Text}, {"value", Kind::Text}}, outError))
            return false;
        // "on" may be left out, so it is looked up here instead of being listed in the table,
        // where its absence would be an error.
        const auto on = messages[i].find("on");
        // An absent "on" and one that is no text both become the empty name. The test below tells
        // them apart by the iterator: no "on" is accepted, while "on": 5 and "on": "" are refused.
        const std::string name = on != messages[i].end() && on->is_string() ? on->get<std::string>() : std::string();
        // The name is matched in the page script's line as it is: a plain message name.
        if (on != messages[i].end() &&
            (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                 // Letters and digits of ASCII, hyphen and underscore pass; a space, a quote or a
                 // byte of a multi-byte character refuses the name.
                 return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
             })))
        {
            outError = Item("bridge_messages", i) + ".on is not a message name";
            return false;
        }
    }
    seed.bridgeMessages = messages;

    const Json& resources = part["resources"];
    for (size_t i = 0; i < resources.size(); ++i)
    {
        const std::string where = Item("resources", i);
        if (!Check(resources[i], where, {{"id", Kind::Text}, {"attributes", Kind::List}}, outError))
            return false;
        const Json& attributes = resources[i]["attributes"];
        for (size_t a = 0; a < attributes.size(); ++a)
        {
            const std::string attribute = where + ".attributes[" + std::to_string(a) + "]";
            if (!Check(attributes[a], attribute, {{"name", Kind::Text}, {"type", Kind::Text}}, outError))
                return false;
            // The typed value: a bool, an integer, a number or a text, as the type says.
            const std::string type = Text(attributes[a], "type");
            // An unknown type also ends up as Text here, so the test of the type's name has to
            // follow before the value is checked.
            const Kind kind = type == "bool" ? Kind::Boolean
                              : type == "integer" ? Kind::Integer
                              : type == "number" ? Kind::Number
                              : Kind::Text;
            if (type != "bool" && type != "integer" && type != "number" && type != "text")
            {
                outError = attribute + ".type is not bool, integer, number or text";
                return false;
            }
            // A second pass over the same object, as the value's kind is known only now: type
            // "integer" with value 2.5 fails with "....value is not an integer".
            if (!Check(attributes[a], attribute, {{"value", kind}}, outError))
                return false;
        }
    }
    seed.resources = resources;

    // The one optional member: the in-app messages the resources document carries.
    seed.inAppMessages = Json::array();
    if (const auto messagesFound = part.find("in_app_messages"); messagesFound != part.end())
    {
        // Optional means absent: a member that is present as null is refused like another
        // non-list.
        if (!messagesFound->is_array())
        {
            outError = "publisher.in_app_messages is not a list";
            return false;
        }
        for (size_t i = 0; i < messagesFound->size(); ++i)
            if (!Check((*messagesFound)[i], Item("in_app_messages", i),
                       {{"trigger", Kind::Text}, {"button_action", Kind::Text}}, outError))
                return false;
        seed.inAppMessages = *messagesFound;
    }
    outSeed = std::move(seed);
    return true;
}

// Works on a parsed copy and writes it out again. Text that is no JSON object comes back
// unchanged, and so does a seed with neither a roster session nor a publisher object.
std::string RedactedSeedText(std::string_view seedText)
{
    // With exceptions turned off, malformed text yields a discarded value, which is no object and
    // so takes the early return.
    Json document = Json::parse(seedText, nullptr, false);
    if (!document.is_object())
        return std::string(seedText);
    // A roster account's session, like the publisher's secrets, is kept only as a hash.
    bool redacted = false;
    // contains goes before operator[] throughout, because operator[] on a non-const object would
    // insert a missing key as null and change the stored seed.
    if (document.contains("roster") && document["roster"].is_array())
        for (Json& row : document["roster"])
            if (row.is_object() && row.contains("account") && row["account"].is_object() &&
                row["account"].contains("session") && row["account"]["session"].is_string())
            {
                // Null, not an empty text, is what an account without a session holds.
                row["account"]["session"] = nullptr;
                redacted = true;
            }
    // Without a publisher object the text is rewritten only if a session was removed; otherwise
    // its bytes are kept, spacing included.
    if (!document.contains("publisher") || !document["publisher"].is_object())
        return redacted ? DumpJson(document) : std::string(seedText);
    Json& part = document["publisher"];
    // The password is emptied, not erased: ReadPublisherSeed requires the member as a text, so the
    // stored seed can still be read back. The cookies below follow the same rule.
    if (part.contains("users") && part["users"].is_array())
        for (Json& user : part["users"])
            if (user.is_object() && user.contains("password"))
                user["password"] = "";
    if (part.contains("sessions") && part["sessions"].is_array())
        for (Json& session : part["sessions"])
            if (session.is_object() && session.contains("cookie"))
                session["cookie"] = "";
    return DumpJson(document);
}

} // namespace tavix::backend
