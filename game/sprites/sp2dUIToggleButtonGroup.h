// sp2dUIToggleButtonGroup: keeps at most one of its toggle buttons on: switching one on switches the others off,
// and the group announces each change of the selected member.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace game {

struct sp2dUIToggleButton;
struct sp2dUIToggleButtonGroup;
using sp2dUIToggleGroupHandler = ravlex::ActionOf<sp2dUIToggleButtonGroup*>;

struct sp2dUIToggleButtonGroup : TavixEngine::MonoBehaviour {
    sp2dUIToggleButtonGroup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIToggleButtonGroup, TavixEngine::MonoBehaviour)

    ravlex::ArrayOf<sp2dUIToggleButton*>* buttons = nullptr;  // unassigned members are skipped
    int32_t selectedIndex = 0;
    sp2dUIToggleButton* selected = nullptr;
    sp2dUIToggleGroupHandler* ChangedHandlers = nullptr;

    void Awake() { Setup(); }

    ravlex::ArrayOf<sp2dUIToggleButton*>* GetButtons() { return buttons; }
    int32_t GetSelectedIndex() { return selectedIndex; }
    sp2dUIToggleButton* GetSelected() { return selected; }
    void SetSelectedIndex(int32_t value);
    void ReplaceButtons(ravlex::ArrayOf<sp2dUIToggleButton*>* replacement);
    // None, or a member that is on, switches every other member off; a member switched off does nothing.
    void OnButtonToggle(sp2dUIToggleButton* toggle);

private:
    void Setup();
    void Detach();
    void ApplySelectedIndex();
    int32_t MemberCount();
    int32_t PositionOf(sp2dUIToggleButton* toggle);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIToggleButtonGroup)
