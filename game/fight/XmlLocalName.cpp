// XmlLocalName: the part of the name after the first colon, or the whole name.
#include "game/fight/XmlLocalName.h"

#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

ravlex::String* XmlLocalName(ravlex::XmlNode* element)
{
    ravlex::String* name = element->Name();
    const std::u16string_view units = name->View();
    const size_t colon = units.find(u':');
    return colon == std::u16string_view::npos ? name : ravlex::StringNewUtf16(units.substr(colon + 1));
}

} // namespace game
