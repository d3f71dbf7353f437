// SharedOverlays: the info popup's pages, closing and profile link, the loading overlay's clone, and the UI
// managers' camera.
#include "game/fight/SharedOverlays.h"

#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/services/ChildCameraBinder.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/services/WebPoster.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <iterator>

namespace game {

namespace {

// How long the closing animation runs before the popup goes.
constexpr float kCloseSeconds = 0.5f;

ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

void PlayClick()
{
    GameServices::Instance()->GetSoundPlayer()->PlaySound(Text(names::ClickSoundName), false, 1.0f, 1.0f);
}

// A popup without an animation has no frame to hold and still closes.
void SetOwnAnimationSpeed(TavixEngine::Component* component, float speed)
{
    auto* animation = AsClass<TavixEngine::Animation>(component->get_animation());
    if (TavixEngine::Alive(animation))
        SetAnimationSpeed(animation, speed);
}

} // namespace

void InfoPopup::Start()
{
    SetOwnAnimationSpeed(this, 0.0f);
}

void InfoPopup::ShowPage(int32_t page, float depth)
{
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Vector3 position = own->GetPosition();
    position.z = depth;
    own->SetPosition(position);
    TavixEngine::GameObject* const pages[] = {page0, page1, page2, page3, page4,  page5,
                                              page6, page7, page8, page9, page10, page11};
    if (page >= 0 && page < static_cast<int32_t>(std::size(pages)))
        ravlex::NullCheck(pages[page])->SetActive(true);
}

void InfoPopup::Close()
{
    PlayClick();
    SetOwnAnimationSpeed(this, 1.0f);
    Invoke(Text(names::InfoPopupDestroyMethod), kCloseSeconds);
}

void InfoPopup::DestroySelf()
{
    TavixEngine::Object::DestroyWithoutDelay(GetGameObject());
}

void InfoPopup::OpenProfilePage()
{
    PlayClick();
    TavixEngine::Debug::LogInfo(Text(names::ProfileLinkLogText));
    ravlex::String* name = RequireAlive(GameServices::Instance()->GetOrCreateManager<PrefsStore>())
                               ->GetString(Text(names::PlayerNameKey));
    // The address is a setting, so a build for another service opens its own; the name is one path component,
    // whatever characters it holds.
    ravlex::String* prefix =
        TavixEngine::PlayerPrefs::GetString(Text(names::ProfileUrlPrefix), Text(names::ProfileUrlPrefixDefault));
    TavixEngine::Application::OpenURL(ravlex::StringConcat(prefix, WebPoster::EscapeQueryValue(name)));
}

void LoadingOverlay::Awake()
{
    ravlex::String* path = Text(names::LoadingOverlayResource);
    TavixEngine::Object* source = TavixEngine::Resources::LoadAnyType(path);
    // Anything but a game object would be a clone the overlay cannot activate; none is made, and Show and Hide
    // leave the screen as it is.
    if (AsClass<TavixEngine::GameObject>(source) == nullptr || !TavixEngine::Alive(source))
    {
        TavixEngine::Debug::LogAsError(ravlex::StringConcat(Text(names::LoadingOverlayMissingLogPrefix), path));
        return;
    }
    overlay = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(source));
    auto* own = AsClass<TavixEngine::Transform>(GetTransform());
    AsClass<TavixEngine::Transform>(RequireAlive(overlay)->get_transform())->SetParent(RequireAlive(own), true);
}

void LoadingOverlay::Show()
{
    if (TavixEngine::Alive(overlay))
        overlay->SetActive(true);
}

void LoadingOverlay::Hide()
{
    if (TavixEngine::Alive(overlay))
        overlay->SetActive(false);
}

void UICameraBinder::Bind()
{
    ChildCameraBinder::BindManagersBelow(this);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::InfoPopup, "Assembly-CSharp.dll", "TavixGame", "InfoPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(page0, page1, page2, page3, page4, page5, page6, page7, page8, page9, page10, page11);
    RAVLEX_METHODS(Start, ShowPage, Close, DestroySelf, OpenProfilePage);
}

RAVLEX_DEFINE_CLASS(game::LoadingOverlay, "Assembly-CSharp.dll", "TavixGame", "LoadingOverlay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(overlay);
    RAVLEX_METHODS(Awake, Show, Hide);
}

RAVLEX_DEFINE_CLASS(game::UICameraBinder, "Assembly-CSharp.dll", "TavixGame", "UICameraBinder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Awake, Start, Bind);
}
