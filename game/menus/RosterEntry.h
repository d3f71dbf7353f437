// RosterEntry and RosterSlotIcon: one card per entry of the lobby's profile, with its index look, its selected or
// unselected looks and a row of icons, one per named value of the entry. A tap on the card selects it; a tap on an
// icon makes that value the budget's pending item and asks the lobby for its selection panel. When the budget
// changes an entry, the entry's card refills its icons.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ItemCatalog;
struct JsonValueNode;
struct PlayerProfileData;
struct LoadoutBudget;
struct LobbyScreen;

struct RosterEntry : TavixEngine::MonoBehaviour {
    RosterEntry();
    RAVLEX_STAMP_CONSTRUCTOR(RosterEntry, TavixEngine::MonoBehaviour)

    // The card's place: its anchor's y for index i is kFirstY - kRowStep i; icon i sits kIconStep i right of the
    // icon anchor, kIconLift nearer the camera.
    static constexpr float kFirstY = 156;
    static constexpr float kRowStep = 63;
    static constexpr float kIconStep = 55;
    static constexpr float kIconLift = 5;

    TavixEngine::GameObject* iconPrefab = nullptr;
    TavixEngine::GameObject* indexLook0 = nullptr;
    TavixEngine::GameObject* indexLook1 = nullptr;
    TavixEngine::GameObject* indexLook2 = nullptr;
    TavixEngine::GameObject* selectedLookA = nullptr;
    TavixEngine::GameObject* selectedLookB = nullptr;
    TavixEngine::GameObject* unselectedLookC = nullptr;
    TavixEngine::GameObject* unselectedLookD = nullptr;
    TavixEngine::GameObject* unselectedLookE = nullptr;
    TavixEngine::GameObject* selectedLookF = nullptr;
    TavixEngine::GameObject* iconAnchor = nullptr;
    int32_t index = 0;
    bool buttonsEnabled = true;  // while false a tap does nothing
    ravlex::List<TavixEngine::GameObject*>* icons = nullptr;

    // Runs on Awake, inside the instantiation, so the creator's Setup and Select come after it.
    void Init();
    void Awake() { Init(); }
    void Setup(int32_t entryIndex);
    void OnEntryChanged(int32_t changed);
    // The card's tap.
    void OnTap();
    void Select();
    void Deselect();
    // The selected looks A, B and F shown and the unselected C, D and E hidden, or the reverse.
    void ShowSelected(bool shown);
    int32_t GetIndex() { return index; }
    void SetButtonsEnabled(bool value);
    void Unsubscribe();
    void OnDestroy() { Unsubscribe(); }

    static void EntryChangedOnEvent(ravlex::Object* target, int32_t changed);
};

struct RosterSlotIcon : TavixEngine::MonoBehaviour {
    RosterSlotIcon() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RosterSlotIcon, TavixEngine::MonoBehaviour)

    LoadoutBudget* pool = nullptr;
    JsonValueNode* config = nullptr;  // the items document
    ItemCatalog* catalog = nullptr;
    LobbyScreen* lobby = nullptr;
    TavixEngine::GameObject* numberText = nullptr;  // carries the cost number's text mesh
    TavixEngine::GameObject* kindMark0 = nullptr;
    TavixEngine::GameObject* kindMark1 = nullptr;
    TavixEngine::GameObject* kindMark2 = nullptr;
    ravlex::String* valueName = nullptr;
    int32_t kind = 0;        // the named value's number
    int32_t entryIndex = 0;
    int32_t position = 0;    // its place in the entry's row
    bool buttonsEnabled = true;

    // Runs on Awake, inside the instantiation, so the card's Setup comes after it.
    void Init();
    void Awake() { Init(); }
    void Setup(ravlex::String* name, int32_t valueKind, int32_t entry, int32_t place);
    void SetupForward(ravlex::String* name, int32_t valueKind, int32_t entry, int32_t place)
    {
        Setup(name, valueKind, entry, place);
    }
    // The icon's tap.
    void OnTap();
    void SetButtonsEnabled(bool value) { buttonsEnabled = value; }
    // The sprite a value name shows: its own, or the empty name's for a name outside the table.
    static ravlex::String* SpriteNameOf(ravlex::String* name);
    // The value's price in the kind at the profile's level of the items document's slot value table.
    static int32_t CostOf(JsonValueNode* config, PlayerProfileData* profile, ravlex::String* name, int32_t kind);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::RosterEntry)
RAVLEX_DECLARE_CLASS(game::RosterSlotIcon)
