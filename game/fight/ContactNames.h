// ContactNames: how the fight's contact handlers read what touched them: a contact is known by the words its object's
// name contains and by its tag; a missing object is the null reference where it is read.
#pragma once

#include "game/fight/PlayerLookups.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

#include <string>
#include <string_view>

namespace game::contact_names {

inline bool Has(const std::string& name, std::string_view word)
{
    return name.find(word) != std::string::npos;
}

inline std::string NameOf(TavixEngine::GameObject* object)
{
    ravlex::String* name = player_lookups::Need(object)->get_name();
    return name != nullptr ? ravlex::StringToUtf8(name) : std::string();
}

inline std::string TagOf(TavixEngine::Component* component)
{
    ravlex::String* tag = player_lookups::Need(component)->get_tag();
    return tag != nullptr ? ravlex::StringToUtf8(tag) : std::string();
}

} // namespace game::contact_names
