// UtilitiesProbe: drives the services' utilities in a level: shows a number on a digit display, logs the depth
// sorter's z of every item, moves one item and registers it again, adds event hub handlers and raises them, then
// loads the next level; in a level without items it lists the hub's table and raises the same names again.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {
struct DepthSortItem;
struct DigitDisplay;
} // namespace game

namespace e2e_scripts {

struct UtilitiesProbe : TavixEngine::MonoBehaviour {
    game::DigitDisplay* m_Display = nullptr;              // null in the level after the load
    ravlex::ArrayOf<game::DepthSortItem*>* m_Items = nullptr;
    game::DepthSortItem* m_Moved = nullptr;               // moved to m_MoveToY and registered again
    float m_MoveToY = 0;
    int32_t m_Number = 0;
    ravlex::String* m_NextLevel = nullptr;                // loaded at m_LoadFrame; empty: none
    int32_t m_LoadFrame = 0;
    int32_t frameNumber = 0;

    void Update();

private:
    void LogDepths(const char* phase);
    void UseHub();
    void AfterLoad();
    static void HeardScore(ravlex::Object* target, int32_t value);
    static void HeardFlags(ravlex::Object* target, ravlex::String* text, bool first, bool second);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::UtilitiesProbe)
