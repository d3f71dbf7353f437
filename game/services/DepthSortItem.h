// DepthSortItem: an object the depth sorter places in z by its height on screen; it registers with the sorter on
// the game flow's object when it starts, and leaves it when disabled unless kept registered.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct DepthSorter;

struct DepthSortItem : TavixEngine::MonoBehaviour {
    DepthSortItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DepthSortItem, TavixEngine::MonoBehaviour)

    float keyValue = 0;               // the y position at registration (an offset to it), or the fixed key
    bool unregisterOnDisable = true;  // leave the sorter when the object is disabled
    bool registered = false;          // in the sorter's list
    bool fixedKey = false;            // sort by keyValue alone
    float registerTime = 0;           // seconds of game time at the last registration
    bool applyDepth = true;           // the sorter may move this object

    void Start();
    void OnDisable();

    void Register();
    // Adds itself again without asking whether it is in the list.
    void RegisterAgain();
    void Unregister();
    void SetFixedKey(bool fixed, float key);
    void SetKeyValue(int32_t value);
    void KeepRegistered();
    float GetSortKey();
    void SetApplyDepth(bool value) { applyDepth = value; }
    bool GetApplyDepth() { return applyDepth; }
    float GetRegisterTime() { return registerTime; }

    // The sorter on the object named kGameFlowObjectName; null when there is none.
    static DepthSorter* FindSorter();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DepthSortItem)
