// PanelParts: what the menu's panels and rows share: texts from the registry, the services and their online
// manager, the click sound, a live object's component and a text mesh's new text.
#pragma once

#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game::panel_parts {

inline ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

inline GameServices* Services()
{
    return ravlex::NullCheck(GameServices::Instance());
}

inline OnlineManager* Online()
{
    return Services()->GetOrCreateManager<OnlineManager>();
}

inline void PlayClick()
{
    Services()->GetSoundPlayer()->PlaySound(Text(names::ClickSoundName), false, 1.0f, 1.0f);
}

// The component of a live object; a missing object or component is the null-reference error.
template <class C>
C* ComponentOf(TavixEngine::GameObject* object)
{
    return RequireAlive(AsClass<C>(RequireAlive(object)->GetComponent(TypeOf<C>())));
}

inline void SetMeshText(TavixEngine::GameObject* holder, ravlex::String* text)
{
    sp2dTextMesh* mesh = ComponentOf<sp2dTextMesh>(holder);
    mesh->ChangeText(text);
    mesh->RebuildMesh();
}

} // namespace game::panel_parts
