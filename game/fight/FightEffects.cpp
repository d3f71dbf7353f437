// FightEffects: the combo pop-up over the fight and the one-shot sprite effects.
#include "game/fight/FightEffects.h"

#include "game/fight/PlayerLookups.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DigitDisplay.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"

namespace game {

using namespace player_lookups;

namespace {

ravlex::String* EffectText(const char* text)
{
    return ravlex::StringNew(text);
}

// The pop-up's clips and digits. The boss hides the pop-up as it starts, which may be before the pop-up's own start
// ran: its first show then finds them itself, and the digits gather their sprites, which their own start has not.
void FindPopupParts(ComboPopup* popup)
{
    if (!TavixEngine::Alive(popup->animation))
        popup->animation = AsClass<TavixEngine::Animation>(popup->get_animation());
    if (!TavixEngine::Alive(popup->digits))
        popup->digits = ComponentOn<DigitDisplay>(ChildOrNamed(popup, names::ComboDigitsObjectName));
    if (TavixEngine::Alive(popup->digits))
        popup->digits->CollectDigits();
}

} // namespace

void ComboPopup::Start()
{
    animation = nullptr;
    digits = nullptr;
    FindPopupParts(this);
    depthReference = TavixEngine::GameObject::Find(EffectText(names::kTouchControlsObjectName));
    // Drawn at the touch controls' depth, so the HUD's layer decides what covers it.
    TavixEngine::Transform* own = TransformOf(this);
    const TavixEngine::Vector3 at = own->GetPosition();
    own->SetPosition({at.x, at.y, TransformOfObject(depthReference)->GetPosition().z});
}

void ComboPopup::Show()
{
    ObjectOf(this)->SetActive(true);
    FindPopupParts(this);
    Need(animation)->PlayNamed(EffectText(names::ComboShowAnimation));
}

void ComboPopup::SetCount(int32_t count)
{
    FindPopupParts(this);
    Need(digits)->ShowNumber(count);
    // A new combo while the pop-up fades keeps it on screen.
    ravlex::String* hide = EffectText(names::ComboHideMethod);
    if (IsInvoking(hide))
        CancelInvoke(hide);
}

void ComboPopup::Hide()
{
    FindPopupParts(this);
    Need(animation)->PlayNamed(EffectText(names::ComboHideAnimation));
    Invoke(EffectText(names::ComboHideMethod), 1.0f);
}

void ComboPopup::Deactivate()
{
    ObjectOf(this)->SetActive(false);
}

namespace {

// A pooled copy is shown again, not loaded again: its clip does not start by itself, so each spawn starts it.
void ReplayEffect(ravlex::Object* target, PooledObject*)
{
    TavixEngine::Animation* animation = static_cast<SpriteEffect*>(target)->animation;
    if (TavixEngine::Alive(animation))
        animation->Play();
}

} // namespace

void SpriteEffect::Awake()
{
    sprite = AsClass<sp2dBaseSprite>(GetComponentInChildrenOfType(TypeOf<sp2dBaseSprite>()));
    animation = AsClass<TavixEngine::Animation>(GetComponentInChildrenOfType(TypeOf<TavixEngine::Animation>()));
    if (auto* pooled = AsClass<PooledObject>(GetComponent(TypeOf<PooledObject>())))
        pooled->onSpawned = PooledObjectCallback::Create(this, &ReplayEffect);
}

void SpriteEffect::Update()
{
    // The clip drives the sprite's fields; the mesh follows them every frame.
    Need(sprite)->BuildMesh();
    if (!Need(animation)->get_isPlaying())
        // A pooled copy goes back to its pool (destroying it would leave the pool counting it as out); any other
        // object is destroyed.
        ObjectPool::Despawn(ObjectOf(this));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ComboPopup, "Assembly-CSharp.dll", "TavixGame", "ComboPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation, digits, depthReference);
    RAVLEX_METHODS(Start, Show, SetCount, Hide, Deactivate);
}

RAVLEX_DEFINE_CLASS(game::SpriteEffect, "Assembly-CSharp.dll", "TavixGame", "SpriteEffect")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, animation);
    RAVLEX_METHODS(Awake, Update);
}
