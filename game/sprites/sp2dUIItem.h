// sp2dUIItem: a touchable UI element on an object with a collider. The UI manager presses, updates, cancels,
// releases and hovers it; each event goes out as callbacks, then callbacks taking the item, then a named message
// to the target. Child items pass their presses and samples up to the nearest item above them.
#pragma once

#include "game/sprites/PointerSample.h"

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/StaticEvent.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

namespace TavixEngine {
struct GameObject;
struct Transform;
} // namespace TavixEngine

namespace game {

struct sp2dUIItem;
using UIItemHandler = ravlex::ActionOf<sp2dUIItem*>;

struct sp2dUIItem : TavixEngine::MonoBehaviour {
    sp2dUIItem();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIItem, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* messageTarget = nullptr;  // receives the named messages
    ravlex::String* downMessage = nullptr;             // method names; empty sends nothing
    ravlex::String* upMessage = nullptr;               // a press ends (release or cancel)
    ravlex::String* clickMessage = nullptr;
    ravlex::String* releaseMessage = nullptr;          // every release, pressed or not
    bool isChildItem = false;                          // the nearest item above is the parent item
    bool acceptChildPresses = false;                   // a child's press presses this item too
    bool hoverEnabled = false;
    ravlex::ArrayOf<TavixEngine::Transform*>* transformsA = nullptr;  // stored with the item, read by nothing here
    ravlex::ArrayOf<TavixEngine::Transform*>* transformsB = nullptr;
    bool pressed = false;
    bool hovered = false;
    PointerSample lastSample{};                        // of the last press or update
    sp2dUIItem* parentItem = nullptr;
    ravlex::Action* DownHandlers = nullptr;
    ravlex::Action* UpHandlers = nullptr;
    ravlex::Action* ClickHandlers = nullptr;
    ravlex::Action* ReleaseHandlers = nullptr;
    ravlex::Action* HoverOverHandlers = nullptr;
    ravlex::Action* HoverOutHandlers = nullptr;
    UIItemHandler* DownItemHandlers = nullptr;
    UIItemHandler* UpItemHandlers = nullptr;
    UIItemHandler* ClickItemHandlers = nullptr;
    UIItemHandler* ReleaseItemHandlers = nullptr;
    UIItemHandler* HoverOverItemHandlers = nullptr;
    UIItemHandler* HoverOutItemHandlers = nullptr;

    void Awake();
    void Start();

    bool Press(PointerSample sample) { return PressFrom(sample, nullptr); }
    // False, changing nothing, while already pressed.
    bool PressFrom(PointerSample sample, sp2dUIItem* child);
    void UpdateSample(PointerSample sample);
    // A still-pressed item clicks; every item up the chain fires its release.
    void Release();
    // Up without a click or a release.
    void CancelPress();
    // The pointer is now over `over`: every pressed item from this one up that does not contain it is cancelled.
    void TrackPointerOver(sp2dUIItem* over);
    bool IsAncestorOf(sp2dUIItem* other);
    // True when previous is this item or a hover-enabled ancestor reached from it.
    bool BeginHover(sp2dUIItem* previous);
    void EndHover(sp2dUIItem* current);
    sp2dUIItem* FindParentItem();
    void RefreshParentItem() { parentItem = FindParentItem(); }
    void SetParentItem(sp2dUIItem* item) { parentItem = item; }
    void ClearParentItem() { parentItem = nullptr; }
    // Down, up, click and release in one go, without state, parents or the press hint.
    void FireFullClick();

    bool GetPressed() { return pressed; }
    PointerSample GetLastSample() { return lastSample; }
    sp2dUIItem* GetParentItem() { return parentItem; }
    bool GetIsChildItem() { return isChildItem; }
    void SetIsChildItem(bool value) { isChildItem = value; }

    // The callback lists: adding appends, removing takes out the last equal entry.
#define SP2D_UI_ITEM_EVENT(name, type)                                                                                 \
    void Add##name(type* handler) { TavixEngine::AddStaticHandler(name, handler); }                                    \
    void Remove##name(type* handler) { TavixEngine::RemoveStaticHandler(name, handler); }
    SP2D_UI_ITEM_EVENT(DownHandlers, ravlex::Action)
    SP2D_UI_ITEM_EVENT(UpHandlers, ravlex::Action)
    SP2D_UI_ITEM_EVENT(ClickHandlers, ravlex::Action)
    SP2D_UI_ITEM_EVENT(ReleaseHandlers, ravlex::Action)
    SP2D_UI_ITEM_EVENT(HoverOverHandlers, ravlex::Action)
    SP2D_UI_ITEM_EVENT(HoverOutHandlers, ravlex::Action)
    SP2D_UI_ITEM_EVENT(DownItemHandlers, UIItemHandler)
    SP2D_UI_ITEM_EVENT(UpItemHandlers, UIItemHandler)
    SP2D_UI_ITEM_EVENT(ClickItemHandlers, UIItemHandler)
    SP2D_UI_ITEM_EVENT(ReleaseItemHandlers, UIItemHandler)
    SP2D_UI_ITEM_EVENT(HoverOverItemHandlers, UIItemHandler)
    SP2D_UI_ITEM_EVENT(HoverOutItemHandlers, UIItemHandler)
#undef SP2D_UI_ITEM_EVENT

private:
    // Both lists, then the message; the press hint first when `notify` is set and the message goes out.
    void Fire(ravlex::Action* handlers, UIItemHandler* itemHandlers, ravlex::String* message, bool notify);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIItem)
