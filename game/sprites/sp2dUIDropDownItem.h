// sp2dUIDropDownItem: one entry of a drop-down menu's column: a text label, its height in the column, its index,
// and the lit state of its up/down/hover button; a click on its item announces the entry.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace game {

struct sp2dTextMesh;
struct sp2dUIUpDownHoverButton;
struct sp2dUIDropDownItem;
using sp2dUIDropDownItemHandler = ravlex::ActionOf<sp2dUIDropDownItem*>;

struct sp2dUIDropDownItem : sp2dUIBaseItemControl {
    sp2dUIDropDownItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIDropDownItem, sp2dUIBaseItemControl)

    sp2dTextMesh* label = nullptr;
    float itemHeight = 0;                          // world units between this entry and the next
    sp2dUIUpDownHoverButton* hoverButton = nullptr;  // set by the menu on its clones; none lights nothing
    int32_t index = 0;                             // position in the menu's list
    sp2dUIDropDownItemHandler* SelectedHandlers = nullptr;

    void OnEnable();
    void OnDisable();

    int32_t GetIndex() { return index; }
    void SetIndex(int32_t value) { index = value; }
    // The label's current text; a missing label raises the null reference.
    ravlex::String* GetLabelText();
    // Changes the label's text and rebuilds its mesh.
    void SetLabelText(ravlex::String* value);
    void HandleClick();

    void AddSelectedHandlers(sp2dUIDropDownItemHandler* handler);
    void RemoveSelectedHandlers(sp2dUIDropDownItemHandler* handler);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIDropDownItem)
