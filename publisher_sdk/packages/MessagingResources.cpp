// MessagingResources: the resources document's bounded reader and the typed attribute reads.
#include "publisher_sdk/packages/MessagingResources.h"

#include "publisher_sdk/packages/JsonNesting.h"

#include <cmath>
#include <limits>

namespace pelk::packages
{
namespace
{
// The value's kind answers its entry's type: "bool", "integer", "number" or "text".
bool OfType(const nlohmann::ordered_json& value, const std::string& type)
{
    if (type == "bool")
        return value.is_boolean();
    if (type == "integer")
        return value.is_number_integer() || value.is_number_unsigned();
    // Integers count as numbers too: 20 fits both "integer" and "number", while 20.0 fits "number"
    // alone.
    if (type == "number")
        return value.is_number();
    if (type == "text")
        return value.is_string();
    // An unknown type name matches no value, so its entry is left out and the document is still
    // accepted.
    return false;
}

// The typed entries as an object of values; none when an entry is not {"name", "type", "value"} of texts.
std::optional<nlohmann::ordered_json> AttributesOfEntries(const nlohmann::ordered_json& entries)
{
    // Starts as an object, not null, so an empty list gives {} and passes the caller's is_object
    // check.
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
    for (const auto& entry : entries)
    {
        // Each contains must come before its lookup, because operator[] on a const object requires
        // the key to exist.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("type") ||
            !entry["type"].is_string() || !entry.contains("value"))
            return std::nullopt;
        // A wrong type is milder than a wrong shape: {"name": "discount", "type": "integer",
        // "value": "20"} is skipped, but the same entry without "value" refuses the whole
        // document. When a name repeats, the last entry that fits its type wins.
        if (OfType(entry["value"], entry["type"].get<std::string>()))
            attributes[entry["name"].get<std::string>()] = entry["value"];
    }
    return attributes;
}
}

// The parentheses matter: initialising a json value with braces can wrap it in a one-element
// array.
MessagingResource::MessagingResource(std::string id, nlohmann::ordered_json attributes)
    : m_Id(std::move(id)), m_Attributes(std::move(attributes))
{
}

// The pointer leads into m_Attributes and is valid only as long as this resource; the typed reads
// copy the value out before returning.
const nlohmann::ordered_json* MessagingResource::attribute(const std::string& name) const
{
    const auto found = m_Attributes.find(name);
    return found != m_Attributes.end() ? &*found : nullptr;
}

// Nothing is converted: an attribute holding the number 20 answers the default here, not "20".
std::string MessagingResource::attributeAsString(const std::string& name, const std::string& defaultValue) const
{
    const nlohmann::ordered_json* value = attribute(name);
    return value != nullptr && value->is_string() ? value->get<std::string>() : defaultValue;
}

bool MessagingResource::attributeAsBool(const std::string& name, bool defaultValue) const
{
    const nlohmann::ordered_json* value = attribute(name);
    return value != nullptr && value->is_boolean() ? value->get<bool>() : defaultValue;
}

// Integers are accepted as well, so 20 reads as 20.0.
double MessagingResource::attributeAsFloat(const std::string& name, double defaultValue) const
{
    const nlohmann::ordered_json* value = attribute(name);
    return value != nullptr && value->is_number() ? value->get<double>() : defaultValue;
}

// A value written with a fraction, even 20.0, answers the default instead of being truncated.
int64_t MessagingResource::attributeAsInteger(const std::string& name, int64_t defaultValue) const
{
    const nlohmann::ordered_json* value = attribute(name);
    if (value == nullptr)
        return defaultValue;
    if (value->is_number_integer())
        return value->get<int64_t>();
    if (value->is_number_unsigned())
    {
        const uint64_t number = value->get<uint64_t>();
        return number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? static_cast<int64_t>(number)
                                                                                   : defaultValue;
    }
    return defaultValue;
}

// Everything is gathered in a local manager that is returned only at the end, so a refusal at any
// step leaves no partial result.
std::optional<MessagingResourceManager> MessagingResourceManager::fromDocument(std::string_view text)
{
    if (!JsonNestsWithin(text, kMaxNesting))
        return std::nullopt;
    // With exceptions off, a syntax error yields a discarded value. That is not an object, so the
    // next check refuses it along with valid JSON such as [].
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto success = document.find("success");
    // A missing "success" is accepted, but a present one must be the boolean true; 1, "true" and
    // null refuse the document.
    if (success != document.end() && !(success->is_boolean() && success->get<bool>()))
        return std::nullopt;
    MessagingResourceManager manager;
    const auto resources = document.find("resources");
    // Both lists are optional: {} is accepted and gives a manager without resources or messages,
    // which then replaces an earlier one in the client.
    if (resources != document.end())
    {
        if (!resources->is_array())
            return std::nullopt;
        for (const auto& entry : *resources)
        {
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
                return std::nullopt;
            // Missing attributes become an empty object, whereas an explicit null is kept and
            // refused below. value throws on anything but an object, which the check above rules
            // out.
            nlohmann::ordered_json attributes = entry.value("attributes", nlohmann::ordered_json::object());
            if (attributes.is_array())
            {
                std::optional<nlohmann::ordered_json> typed = AttributesOfEntries(attributes);
                if (!typed)
                    return std::nullopt;
                attributes = std::move(*typed);
            }
            if (!attributes.is_object())
                return std::nullopt;
            const std::string id = entry["id"].get<std::string>();
            // A repeated id replaces the earlier resource whole; their attributes are not merged.
            // operator[] would not do here, since MessagingResource has no default constructor.
            manager.m_Resources.insert_or_assign(id, MessagingResource(id, std::move(attributes)));
        }
    }
    const auto messages = document.find("in_app_messages");
    if (messages != document.end())
    {
        if (!messages->is_array())
            return std::nullopt;
        for (const auto& entry : *messages)
        {
            if (!entry.is_object() || !entry.contains("trigger") || !entry["trigger"].is_string() ||
                !entry.contains("button_action") || !entry["button_action"].is_string())
                return std::nullopt;
            manager.m_Messages.push_back(
                {entry["trigger"].get<std::string>(), entry["button_action"].get<std::string>()});
        }
    }
    return manager;
}

// The pointer belongs to the manager, so a caller must keep the manager alive while using it.
const MessagingResource* MessagingResourceManager::resource(const std::string& id) const
{
    const auto found = m_Resources.find(id);
    return found != m_Resources.end() ? &found->second : nullptr;
}

std::vector<std::string> MessagingResourceManager::buttonActionsFor(const std::string& event) const
{
    std::vector<std::string> actions;
    // Names are compared whole: the event "fight_end" does not match the trigger
    // "Pelladrome.RawData.fight_end". Two messages on one trigger give two actions, even when the
    // actions are equal.
    for (const MessagingInAppMessage& message : m_Messages)
        if (message.trigger == event)
            actions.push_back(message.buttonAction);
    return actions;
}
}
