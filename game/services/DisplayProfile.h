// DisplayProfile: the start-up choice from the screen's pixel size and the device generation: the target frame
// rate, the toolkit's asset platform, the content scale (design points to pixels), the menus' size divisor and the
// services' screen class; and the toolkit camera's forced resolution from it.
#pragma once

#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

// One row of the start-up table: what a screen gets. A row that keeps a value says so.
struct DisplayChoice {
    int32_t frameRate = 60;
    const char* assetPlatform = nullptr;  // null: the toolkit's platform stays
    float contentScale = 1.0f;            // with keepsScale, unchanged
    float uiSizeDivisor = 1.0f;
    int32_t screenClass = 0;              // with keepsScale, unchanged
    bool keepsScale = false;              // the screen larger than the table: only the frame rate is set
};

// The row of the table for a screen of widthPixels x heightPixels on a device of that generation.
DisplayChoice ChooseDisplay(int32_t widthPixels, int32_t heightPixels, int32_t generation);

struct DisplayProfile : ravlex::Object {
    DisplayProfile() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DisplayProfile, ravlex::Object)

    float contentScale = 1.0f;                       // pixels per design point: 1, 2 or 4
    TavixEngine::Vector2 referenceSize{480, 320};    // the design screen in points; never changed
    float uiSizeDivisor = 1.0f;                      // 1 or 2

    // Once, at start-up: from Screen's size and iPhoneSettings' generation.
    void Configure();
    float GetContentScale() { return contentScale; }
    TavixEngine::Vector2 GetReferenceSize() { return referenceSize; }
    float GetUiSizeDivisor() { return uiSizeDivisor; }
    TavixEngine::Vector2 ScreenToWorld(float x, float y) { return {x / contentScale, y / contentScale}; }
    // The shared toolkit camera gets one fixed-scale rule for the screen's size at contentScale with no offset,
    // and the screen's size as its forced resolution. Returns that resolution.
    TavixEngine::Vector2 ApplyCameraOverride();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::DisplayProfile)
