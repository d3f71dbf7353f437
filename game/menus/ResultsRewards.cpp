// ResultsRewards: the kinds' names come from the enum's members, so the texts sent are the members' names.
#include "game/menus/ResultsRewards.h"

#include "game/fight/FightResults.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/services/SessionStore.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Object.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/NumberFormat.h"

namespace game::results_rewards {

TavixEngine::GameObject* Named(const char* name)
{
    return TavixEngine::GameObject::Find(panel_parts::Text(name));
}

// The store is created on the first ask if the services hold none yet, so callers use the result
// without a null test.
SessionStore* Sessions()
{
    return panel_parts::Services()->GetOrCreateManager<SessionStore>();
}

// Only the upper end of the range is tested, so the slot must not be negative. With two kinds in
// the list, slot 1 gives the second kind and slot 2 gives -1.
int32_t KindOf(FightResultsCarrier* carrier, int32_t slot)
{
    ravlex::List<int32_t>* kinds = ravlex::NullCheck(carrier)->stepResults;
    if (kinds == nullptr || slot >= kinds->Count())  // raw null test: a plain list
        return -1;
    return kinds->get_Item(slot);
}

// The number is boxed as a RewardKind first, because the text is looked up among the values
// registered for that class at the end of this file: 3 gives the name registered for Defeated.
ravlex::String* KindText(int32_t kind)
{
    return ravlex::EnumToString(ravlex::EnumToObject(ravlex::ClassOf<RewardKind>(), kind));
}

// Three texts go out in slot order whatever the list's length; a slot without a kind is sent as
// the text of -1. A null carrier already stops in KindOf, before the entry id is read.
void Report(FightResultsCarrier* carrier, int32_t score, BackendCallback* callback)
{
    auto* texts = ravlex::New<ravlex::List<ravlex::String*>>();
    for (int32_t slot = 0; slot < 3; ++slot)
        texts->Add(KindText(KindOf(carrier, slot)));
    panel_parts::Online()->ReportEntryResult(carrier->opponentEntryId, texts, score, callback);
}

void Reveal(TavixEngine::GameObject* prefab, FightResultsCarrier* carrier, int32_t slot, const RevealForm& form,
            TavixEngine::Transform* owner)
{
    auto* icon = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(prefab)));
    TavixEngine::GameObject* slots = RequireAlive(Named(names::RewardSlotParentName));
    auto* iconTransform = AsClass<TavixEngine::Transform>(RequireAlive(icon)->get_transform());
    iconTransform->AssignParent(AsClass<TavixEngine::Transform>(slots->get_transform()));
    // Set after the parenting, so the place is relative to the slots' parent. With a topY of 160,
    // slot 2 lands at 160 - 30 * 2 = 100.
    iconTransform->SetLocalPosition({form.x, form.topY - 30.0f * static_cast<float>(slot), 0.0f});
    panel_parts::ComponentOf<RewardIcon>(icon)->Show(KindOf(carrier, slot));

    SoundPlayer* sounds = panel_parts::Services()->GetSoundPlayer();
    auto playSound = [&] {
        // The clips are numbered from one: slot 0 asks for the clip with number 1 between the
        // prefix and the suffix.
        ravlex::String* clip = ravlex::StringConcat({panel_parts::Text(names::RevealSoundPrefix),
                                                     ravlex::Int32ToString(slot + 1),
                                                     panel_parts::Text(names::RevealSoundSuffix)});
        sounds->PlayClipAt(sounds->FindClip(clip), owner, false, 1.0f, 1.0f);
    };
    // This test and its opposite below see to it that the sound plays exactly once, on one side of
    // the clip's start.
    if (form.soundBeforeClip)
        playSound();
    auto* clips = AsClass<TavixEngine::Animation>(icon->GetComponentInChildrenOfType(TypeOf<TavixEngine::Animation>()));
    RequireAlive(clips)->PlayNamed(panel_parts::Text(form.clip));
    if (!form.soundBeforeClip)
        playSound();
}

} // namespace game::results_rewards

RAVLEX_DEFINE_CLASS(game::RewardKind, "Assembly-CSharp.dll", "TavixGame", "RewardKind")
{
    b.Value(game::names::RewardKindNone, game::RewardKind::None);
    b.Value(game::names::RewardKindCleared, game::RewardKind::Cleared);
    b.Value(game::names::RewardKindTimeUp, game::RewardKind::TimeUp);
    b.Value(game::names::RewardKindDefeated, game::RewardKind::Defeated);
    b.Value(game::names::RewardKindFlawless, game::RewardKind::Flawless);
}
