// XmlLocalName: an element's name without its namespace prefix, as the fight's documents name kinds and rules.
#pragma once

namespace ravlex {
struct String;
struct XmlNode;
} // namespace ravlex

namespace game {

ravlex::String* XmlLocalName(ravlex::XmlNode* element);

} // namespace game
