// sp2dUIMultiStateToggleButton: the index, its clamping and wrap, and the one state object shown.
#include "game/sprites/sp2dUIMultiStateToggleButton.h"

#include "game/sprites/UIWidgetEvents.h"

#include "scripting/script/GameObject.h"

#include <algorithm>

namespace game {

namespace {

// Adapts the item's plain callback to the method. The cast is unchecked and relies on Subscribe
// passing this as the target.
void AdvanceFromItem(ravlex::Object* target) { static_cast<sp2dUIMultiStateToggleButton*>(target)->Advance(); }

} // namespace

void sp2dUIMultiStateToggleButton::OnEnable() { Subscribe(true); }
void sp2dUIMultiStateToggleButton::OnDisable() { Subscribe(false); }

// Adding and removing share one call, so both name the same target and callback.
void sp2dUIMultiStateToggleButton::Subscribe(bool add)
{
    SubscribeClickOrPress(this, add, advanceOnPress, &AdvanceFromItem);
}

// A missing array counts as empty, which keeps ShowState's loop from touching it.
int32_t sp2dUIMultiStateToggleButton::StateCount()
{
    return stateObjects != nullptr ? stateObjects->Length() : 0;
}

// With three states, 7 becomes 3 and -2 becomes 0. An unchanged index returns early without an
// event. Handlers run last, so they see the new index and objects.
void sp2dUIMultiStateToggleButton::SetIndex(int32_t value)
{
    const int32_t clamped = std::clamp(value, 0, StateCount());
    if (clamped == index)
        return;
    index = clamped;
    ShowState();
    if (StateChangedHandlers != nullptr)
        StateChangedHandlers->Invoke(this);
}

// Three states go 0, 1, 2, 0; from 3, where none is shown, it also goes to 0.
void sp2dUIMultiStateToggleButton::Advance()
{
    SetIndex(index + 1 < StateCount() ? index + 1 : 0);
}

// Dead entries are skipped but keep their place, so later indices do not shift. SetActive is
// called only where the object's state differs.
void sp2dUIMultiStateToggleButton::ShowState()
{
    for (int32_t i = 0; i < StateCount(); ++i)
    {
        TavixEngine::GameObject* state = (*stateObjects)[i];
        if (!TavixEngine::Alive(state))
            continue;
        const bool active = state->get_activeInHierarchy();
        if (i == index && !active)
            state->SetActive(true);
        else if (i != index && active)
            state->SetActive(false);
    }
}

} // namespace game

// The index is saved, so a scene can begin on another state; Start shows it without raising the
// event.
RAVLEX_DEFINE_CLASS(game::sp2dUIMultiStateToggleButton, "Assembly-CSharp.dll", "Game", "sp2dUIMultiStateToggleButton")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(stateObjects, advanceOnPress, index);
    RAVLEX_FIELD(StateChangedHandlers, Public | NotSerialized);
    RAVLEX_METHODS(SetIndex, GetIndex, Advance, ShowState);
}
