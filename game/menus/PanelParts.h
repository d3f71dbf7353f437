// PanelParts: what the menu's panels and rows share: texts from the registry, the services and their online
// manager, the click sound, a live object's component, a text mesh's new text, and a child's looks by its path.
#pragma once

#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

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

// A child by its path below the component's own transform; a missing one is the null-reference error at that
// child, so a prefab short of a part fails at the step that needs it.
inline TavixEngine::GameObject* ChildPart(TavixEngine::Component* owner, const char* path)
{
    auto* own = AsClass<TavixEngine::Transform>(owner->GetTransform());
    TavixEngine::Transform* child = ravlex::NullCheck(ravlex::NullCheck(own)->Find(Text(path)));
    return static_cast<TavixEngine::GameObject*>(child->GetGameObject());
}

// A child drawn or not, through its renderer.
inline void ShowChild(TavixEngine::Component* owner, const char* path, bool shown)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(ChildPart(owner, path)->get_renderer());
    RequireAlive(renderer)->set_enabled(shown);
}

// A child's toolkit sprite showing the named sprite of its collection.
inline void ShowChildSprite(TavixEngine::Component* owner, const char* path, ravlex::String* sprite)
{
    auto* icon = AsClass<sp2dBaseSprite>(ChildPart(owner, path)->GetComponent(TypeOf<sp2dBaseSprite>()));
    RequireAlive(icon)->SelectSpriteIndex(icon->LookupSpriteIndex(sprite));
}

} // namespace game::panel_parts
