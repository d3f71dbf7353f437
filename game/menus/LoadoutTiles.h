// LoadoutTiles: the two kinds of tile of the loadout screen's rows. A gear tile shows one gear item (its icon, a
// locked look, a selected look) and announces a touch that picks it; a boost tile shows one boost (icon, locked
// look, highlight, check mark once bought), announces its selection and buys its item once when the screen's buy
// button names it.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GameObject;
struct Transform;
}

namespace game {

struct ItemCatalog;

struct GearTile : TavixEngine::MonoBehaviour {
    GearTile() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GearTile, TavixEngine::MonoBehaviour)

    ravlex::String* itemName = nullptr;  // the gear item shown
    bool selected = false;               // the tile shows its selected look
    bool locked = false;                 // the item is not available; touches do nothing

    // The select requests are heard while the tile is active.
    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void Subscribe();
    void Unsubscribe();
    void Setup(ravlex::String* item, bool isLocked, bool isSelected);
    void Select();
    void Deselect();
    // The tile's touch message.
    void OnTap();
    void OnSelectRequest(ravlex::String* name);

    // The icon's sprite name of a gear item; the empty text for any other name.
    static ravlex::String* IconSpriteOf(ravlex::String* item);
    static void SelectRequestOnEvent(ravlex::Object* target, ravlex::String* name);
};

struct BoostTile : TavixEngine::MonoBehaviour {
    BoostTile() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BoostTile, TavixEngine::MonoBehaviour)

    ravlex::String* itemName = nullptr;  // the boost item
    bool selected = false;
    bool bought = false;                 // a purchase through this tile succeeded
    bool locked = false;
    ItemCatalog* catalog = nullptr;      // fetched by Start

    // The buy requests are heard from start-up to destruction.
    void Start();
    void OnDestroy();
    void Setup(ravlex::String* item, bool isLocked, bool isSelected);
    // Announces the tile's item with its bought and locked flags, and highlights it.
    void Select();
    void Deselect();
    void OnTap();
    void OnBuyRequest(ravlex::String* item);
    ravlex::String* GetItemName() { return itemName; }

    static ravlex::String* IconSpriteOf(ravlex::String* item);
    static void BuyRequestOnEvent(ravlex::Object* target, ravlex::String* item);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GearTile)
RAVLEX_DECLARE_CLASS(game::BoostTile)
