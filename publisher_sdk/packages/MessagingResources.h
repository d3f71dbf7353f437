// MessagingResources: the marketing package's remote resources, read from its JSON document: named resources with
// typed attributes (a read of a missing or mistyped attribute answers its default) and the in-app messages shown on
// a trigger event with their button action. A document that is not JSON, nests too deep, has the wrong shape or
// says it failed is refused whole. Attributes come as an object of values or, as the service answers them, as a
// list of typed entries; an entry whose value is not of its type is left out, so its reads answer the default.
//     {"success": true,
//      "resources": [{"id": "auto_account", "attributes": {"enabled": true}},
//                    {"id": "offer", "attributes": [{"name": "discount", "type": "integer", "value": 20}]}],
//      "in_app_messages": [{"trigger": "Pelladrome.RawData.fight_end", "button_action": "open_shop"}]}
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::packages
{
class MessagingResource
{
public:
    MessagingResource(std::string id, nlohmann::ordered_json attributes);

    const std::string& id() const { return m_Id; }
    std::string attributeAsString(const std::string& name, const std::string& defaultValue) const;
    bool attributeAsBool(const std::string& name, bool defaultValue) const;
    double attributeAsFloat(const std::string& name, double defaultValue) const;
    int64_t attributeAsInteger(const std::string& name, int64_t defaultValue) const;

private:
    const nlohmann::ordered_json* attribute(const std::string& name) const;

    std::string m_Id;
    nlohmann::ordered_json m_Attributes;
};

struct MessagingInAppMessage
{
    std::string trigger;
    std::string buttonAction;
};

class MessagingResourceManager
{
public:
    // Lists and objects nested deeper than this refuse the document, so no reader recurses without bound.
    static constexpr int kMaxNesting = 64;

    static std::optional<MessagingResourceManager> fromDocument(std::string_view text);

    // None when there is no resource of that id.
    const MessagingResource* resource(const std::string& id) const;
    // The button actions of the messages shown on the event, in the document's order.
    std::vector<std::string> buttonActionsFor(const std::string& event) const;

private:
    std::map<std::string, MessagingResource> m_Resources;
    std::vector<MessagingInAppMessage> m_Messages;
};
}
