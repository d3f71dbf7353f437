// PrizePickPopup: the picked box's parts are found by their names when it is picked; the finish waits for the box's
// clip, so the prize stays in view until the reveal has played.
#include "game/menus/PrizePickPopup.h"

#include "game/menus/PanelParts.h"
#include "game/menus/RewardResultsScreen.h"
#include "game/names/MenuNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/sp2dUIItem.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace prize_pick_parts {

using panel_parts::Text;

// Lets the player pick one of three boxes and shows the prize inside. SetPrize stores the prize
// and plays the intro, EnableButtons opens the choice, and a pick binds the chosen box's parts by
// name and closes the choice again. Reveal needs those bound parts: it starts the box's clip and
// draws the prize. Update watches for the end of that clip, then unloads the overlay and lets the
// results screen continue.
TavixEngine::GameObject* BoxPart(ravlex::String* start, const char* suffix)
{
    return TavixEngine::GameObject::Find(ravlex::StringConcat(start, Text(suffix)));
}

// Switches only the renderer, so the object itself stays active.
void Draw(TavixEngine::GameObject* object, bool shown)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(RequireAlive(object)->get_renderer());
    RequireAlive(renderer)->set_enabled(shown);
}

// The caller has to check the object first; an object without a renderer counts as not drawn.
bool Drawn(TavixEngine::GameObject* object)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(object->get_renderer());
    return TavixEngine::Alive(renderer) && renderer->get_enabled();
}

void PlaySound(const char* name)
{
    panel_parts::Services()->GetSoundPlayer()->PlaySound(Text(name), false, 1.0f, 1.0f);
}

} // namespace prize_pick_parts

namespace ppp = prize_pick_parts;

PrizePickPopup::PrizePickPopup() : prizeText(ppp::Text(names::DefaultPrizeText)) {}

void PrizePickPopup::Start()
{
    popupAnimation = AsClass<TavixEngine::Animation>(GetComponent(TypeOf<TavixEngine::Animation>()));
    // No box can be picked until EnableButtons is called.
    SetButtonsEnabled(false);
}

void PrizePickPopup::Update()
{
    // Null until a box is bound. Between the pick and the reveal the clip is not playing either,
    // so a stopped clip alone does not mean the end; the test below also asks whether the prize
    // has been shown.
    if (!TavixEngine::Object::InequalityOperator(boxAnimation, nullptr) || boxAnimation->get_isPlaying())
        return;
    // A kind without a prize look has none to wait for: the reveal having run is the sign instead.
    const bool shown = TavixEngine::Alive(prizeLook) ? ppp::Drawn(prizeLook) : revealed;
    if (!shown)
        return;
    boxAnimation = nullptr;  // the finish runs once, also when the overlay lingers to the frame's end
    panel_parts::Services()->GetSceneLoader()->UnloadLastScene();
    // The results screen is found by its object's name; a missing one is the null-reference error.
    TavixEngine::GameObject* controller = TavixEngine::GameObject::Find(ppp::Text(names::ResultsControllerObjectName));
    panel_parts::ComponentOf<RewardResultsScreen>(controller)->ResumeAfterPrize();
}

void PrizePickPopup::SetPrize(int32_t kind, ravlex::String* text)
{
    // Needs the animation that Start looks up, and fails before the prize is stored if there is
    // none.
    RequireAlive(popupAnimation)->PlayNamed(ppp::Text(names::PrizeIntroAnimationName));
    // Both values have to be in place before a pick and its reveal: BindBox chooses the prize look
    // by the kind, and Reveal writes the text.
    prizeKind = kind;
    prizeText = text;
}

void PrizePickPopup::SetPrizeAmount(int32_t kind, int32_t amount)
{
    SetPrize(kind, ravlex::Int32ToString(amount));
}

void PrizePickPopup::EnableButtons()
{
    SetButtonsEnabled(true);
}

// The clip played here is the popup's own; the box's clip waits for Reveal. Disabling the buttons
// afterwards prevents a second pick from rebinding the parts.
void PrizePickPopup::Pick(const char* clip, const char* box)
{
    RequireAlive(popupAnimation)->PlayNamed(ppp::Text(clip));
    BindBox(ppp::Text(box));
    SetButtonsEnabled(false);
}

void PrizePickPopup::PickBox1()
{
    // The constant serves here only as the box's part of the object names, so a change to its text
    // also changes which objects are looked up.
    Pick(names::PickAnimation1, names::UpgradeAchievementId);
}

void PrizePickPopup::PickBox2()
{
    // OfferList::LayoutWidth compares the platform name with this same constant, so changing it
    // affects both places.
    Pick(names::PickAnimation2, names::SlotTwoText);
}

void PrizePickPopup::PickBox3()
{
    Pick(names::PickAnimation3, names::SlotThreeText);
}

void PrizePickPopup::BindBox(ravlex::String* box)
{
    // Prefix, box and suffix form the common start of the box's object names; each part then adds
    // its own ending.
    ravlex::String* start =
        ravlex::StringConcat({ppp::Text(names::SlotNamePrefix), box, ppp::Text(names::SlotNameSuffix)});
    closedLook = ppp::BoxPart(start, names::ClosedLookSuffix);
    // The animation and the text mesh must exist at the pick, while the closed and opened looks
    // are first checked when Reveal draws them.
    boxAnimation = AsClass<TavixEngine::Animation>(
        RequireAlive(ppp::BoxPart(start, names::SlotAnimationSuffix))->get_animation());
    openedLook = ppp::BoxPart(start, names::OpenedLookSuffix);
    prizeTextMesh = panel_parts::ComponentOf<sp2dTextMesh>(ppp::BoxPart(start, names::PrizeTextSuffix));
    // The kind is the index, so the order of the entries matters.
    const char* const kindSuffixes[] = {names::PrizeKind0Suffix, names::PrizeKind1Suffix, names::PrizeKind2Suffix};
    // Any other kind leaves prizeLook as it was; with no look bound, Update goes by revealed
    // instead.
    if (prizeKind >= 0 && prizeKind <= 2)
        prizeLook = ppp::BoxPart(start, kindSuffixes[prizeKind]);
    ppp::PlaySound(names::ClickSoundName);
}

void PrizePickPopup::Reveal()
{
    // Started in the same call that draws the prize, because Update takes a drawn prize with a
    // stopped clip as the finish.
    RequireAlive(boxAnimation)->PlayNamed(ppp::Text(names::RevealAnimationName));
    ppp::Draw(closedLook, false);
    if (TavixEngine::Alive(prizeLook))
        ppp::Draw(prizeLook, true);
    ppp::Draw(openedLook, true);
    ppp::Draw(static_cast<TavixEngine::GameObject*>(RequireAlive(prizeTextMesh)->GetGameObject()), true);
    // The new text needs the rebuild after it to reach the mesh.
    prizeTextMesh->ChangeText(prizeText);
    prizeTextMesh->RebuildMesh();
    revealed = true;
    ppp::PlaySound(names::PurchaseSoundName);
}

void PrizePickPopup::RecordOpened()
{
    auto* analytics = panel_parts::Services()->GetOrCreateManager<AnalyticsEvents>();
    // The event is begun first, so that the property is set on it.
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, ppp::Text(names::AnalyticsActionKey),
                           ppp::Text(names::ResultsOverlaySceneName));
}

void PrizePickPopup::PlayEffect1()
{
    ppp::PlaySound(names::EffectSoundName1);
}

void PrizePickPopup::PlayEffect2()
{
    ppp::PlaySound(names::EffectSoundName2);
}

void PrizePickPopup::SetButtonsEnabled(bool flag)
{
    auto* items = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        GetComponentsInChildrenOfType(TypeOf<sp2dUIItem>()));
    // Destroyed items are skipped; the others only have their component switched, so the boxes
    // stay in view while they cannot be picked.
    for (ravlex::Object* item : *items)
        if (TavixEngine::Alive(static_cast<sp2dUIItem*>(item)))
            static_cast<sp2dUIItem*>(item)->set_enabled(flag);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PrizePickPopup, "Assembly-CSharp.dll", "TavixGame", "PrizePickPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(prizeKind, prizeText, popupAnimation, closedLook, prizeLook, boxAnimation, openedLook,
                  prizeTextMesh, revealed);
    RAVLEX_METHODS(Start, Update, SetPrize, SetPrizeAmount, EnableButtons, PickBox1, PickBox2, PickBox3, BindBox,
                   Reveal, RecordOpened, PlayEffect1, PlayEffect2, SetButtonsEnabled);
}
