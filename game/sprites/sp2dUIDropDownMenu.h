// sp2dUIDropDownMenu: a button that shows the selected one of its texts and, pressed, unfolds a column of entries
// cloned from a template below itself, lit one at a time; pressing an entry selects it and folds the column.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct sp2dTextMesh;
struct sp2dUIDropDownItem;
struct sp2dUIUpDownHoverButton;

struct sp2dUIDropDownMenu : sp2dUIBaseItemControl {
    sp2dUIDropDownMenu();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIDropDownMenu, sp2dUIBaseItemControl)

    sp2dTextMesh* selectedLabel = nullptr;
    float buttonHeight = 0;                                  // from the menu's origin down to the first entry
    sp2dUIDropDownItem* entryTemplate = nullptr;             // its object is cloned for each entry
    ravlex::ArrayOf<ravlex::String*>* initialEntries = nullptr;  // copied into entries at wake
    int32_t initialIndex = 0;
    ravlex::List<ravlex::String*>* entries = nullptr;
    int32_t selectedIndex = 0;
    ravlex::List<sp2dUIDropDownItem*>* entryItems = nullptr; // the clones in order; surplus ones kept inactive
    bool expanded = false;
    ravlex::Action* SelectionChangedHandlers = nullptr;      // on every ShowSelection, changed or not

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    ravlex::List<ravlex::String*>* GetEntries() { return entries; }
    // Only replaces the list; RebuildEntries shows it.
    void SetEntries(ravlex::List<ravlex::String*>* value) { entries = value; }
    int32_t GetSelectedIndex() { return selectedIndex; }
    void SetSelectedIndex(int32_t value);
    void ShowSelection();
    // The empty text when the index is outside the list.
    ravlex::String* SelectedText();
    void RebuildEntries();
    void ToggleExpand();
    void Expand();
    void Collapse();
    void HandleEntrySelected(sp2dUIDropDownItem* entry);
    void HandleEntryHover(sp2dUIUpDownHoverButton* button);

    void AddSelectionChangedHandlers(ravlex::Action* handler);
    void RemoveSelectionChangedHandlers(ravlex::Action* handler);

private:
    void CreateEntry();
    int32_t EntryCount();
    // Activates or deactivates the objects of the first `count` entries.
    void SetEntriesActive(int32_t count, bool active);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIDropDownMenu)
