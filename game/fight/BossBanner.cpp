// BossBanner: the banner's place beside the boss, its showing and its hiding four seconds later.
#include "game/fight/BossBanner.h"

#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

void BossBanner::Start()
{
    FindParts();
}

void BossBanner::FindParts()
{
    TavixEngine::GameObject* textObject = TavixEngine::GameObject::Find(ravlex::StringNew(names::kBannerTextName));
    text = !TavixEngine::Alive(textObject) ? nullptr : AsClass<sp2dTextMesh>(textObject->GetComponent(TypeOf<sp2dTextMesh>()));
    boss = TavixEngine::GameObject::Find(ravlex::StringNew(names::kBossObjectName));
    animation = AsClass<TavixEngine::Animation>(get_animation());
}

void BossBanner::Update()
{
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    const TavixEngine::Vector3 at =
        ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(boss)->get_transform()))->GetPosition();
    const TavixEngine::Vector3 here = own->GetPosition();
    own->SetPosition({at.x + kBannerOffsetX, at.y + kBannerOffsetY, here.z});
}

void BossBanner::Show(ravlex::String* message)
{
    ravlex::NullCheck(AsClass<TavixEngine::GameObject>(GetGameObject()))->SetActive(true);
    // The game flow hides the banner as it wakes, before the banner's Start; the first showing finds the parts then,
    // once the text below the banner is active and can be found.
    if (!TavixEngine::Alive(animation) || !TavixEngine::Alive(text) || !TavixEngine::Alive(boss))
        FindParts();
    ravlex::NullCheck(animation)->Play();
    ravlex::NullCheck(text)->ChangeText(message);
    text->RebuildMesh();
    // Each showing schedules its own hide: a second one within the time is hidden by the first one's.
    Invoke(ravlex::StringNew(names::kBannerHideMethod), kBannerSeconds);
}

void BossBanner::Hide()
{
    ravlex::NullCheck(AsClass<TavixEngine::GameObject>(GetGameObject()))->SetActive(false);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossBanner, "Assembly-CSharp.dll", "TavixGame", "BossBanner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(text, boss, animation);
    RAVLEX_METHODS(Start, Update, Show, Hide);
}
