// sp2dCamera: the toolkit camera: drives the engine camera beside it with an orthographic projection in which one
// world unit is one design pixel, scaled and placed by the first resolution rule that fits the screen, and publishes
// the visible area for the anchors, text meshes and buttons.
#pragma once

#include "game/sprites/sp2dResolutionRule.h"

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Camera;
}

namespace game {

struct sp2dCamera : TavixEngine::MonoBehaviour {
    sp2dCamera() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dCamera, TavixEngine::MonoBehaviour)

    ravlex::ArrayOf<sp2dResolutionRule*>* resolutionRules = nullptr; // tried in order; read on the settings source
    sp2dResolutionRule* activeRule = nullptr;          // the rule for the measured size, kept until the size changes
    sp2dCamera* inheritFrom = nullptr;                 // the camera whose design size and rules this one uses
    int32_t nativeWidth = 960;                         // design pixels; read on the settings source
    int32_t nativeHeight = 640;
    bool rulesEnabled = true;                          // read on the settings source
    TavixEngine::Camera* engineCamera = nullptr;       // the camera of this game object, taken at start-up
    float orthoHalfHeight = 1.0f;                      // half the visible height in pixels
    bool viewportClipping = false;                     // show only viewportRegion of the screen
    TavixEngine::Vector4 viewportRegion{0, 0, 100, 100}; // x, y, width, height in design pixels, truncated when used
    TavixEngine::Camera* screenCamera = nullptr;       // the full-screen camera measured while clipping
    TavixEngine::Vector2 screenPixels{};               // pixel size of the measured camera
    TavixEngine::Vector2 visibleSize{};                // world units
    TavixEngine::Vector2 screenOffset{};               // pixels
    float zoomFactor = 1.0f;                           // multiplies an active rule's scale
    TavixEngine::Vector2 previewResolution{960, 640};  // stored for the display profiles, read by nothing here
    TavixEngine::Rect screenExtents{};                 // x left, y top, width, negative height; world units
    TavixEngine::Rect unitRect{0, 0, 1, 1};            // the full-screen viewport
    bool forcePreviewResolution = false;               // stored with previewResolution, read by nothing here

    // The last camera without viewport clipping that updated; what the text meshes and buttons consult.
    static sp2dCamera* s_instance;

    void Awake();
    void LateUpdate();
    void UpdateCameraMatrix();
    // Follows inheritFrom to a camera that inherits from nothing or from itself; a camera met twice on the way
    // means a cycle, and then this camera is its own source.
    sp2dCamera* SettingsSource();
    TavixEngine::Vector2 VisibleSize() { return visibleSize; }
    TavixEngine::Vector2 VisibleSizeAlias() { return visibleSize; }
    TavixEngine::Rect ScreenExtents() { return screenExtents; }
    TavixEngine::Vector2 ScreenOffset() { return screenOffset; }
    TavixEngine::Vector2 ScreenPixels() { return screenPixels; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dCamera)
