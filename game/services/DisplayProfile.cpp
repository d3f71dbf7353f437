// DisplayProfile: the start-up table and the toolkit camera's forced resolution.
#include "game/services/DisplayProfile.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dResolutionRule.h"
#include "game/sprites/sp2dToolkitSettings.h"
#include "scripting/script/Application.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/iPhone.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// The device generation whose 960 x 640 screens take the low assets at scale 2.
constexpr int32_t kLowAssetRetinaGeneration = 9;

} // namespace

DisplayChoice ChooseDisplay(int32_t w, int32_t h, int32_t generation)
{
    // Rows in order; each bound is on whole pixels, so a screen past one bound on either side falls through.
    if (w <= 480 && h <= 320)
        return {30, names::kAssetPlatformLow, 1.0f, 1.0f, 1, false};
    if (w <= 960 && h <= 640)
    {
        if (generation == kLowAssetRetinaGeneration)
            return {30, names::kAssetPlatformLow, 2.0f, 2.0f, 1, false};
        return {30, names::kAssetPlatformHigh, 2.0f, 1.0f, 2, false};
    }
    if (w <= 1024 && h <= 768)
        return {60, names::kAssetPlatformHigh, 2.0f, 1.0f, 4, false};
    if (w == 1136 && h == 640)
        return {60, names::kAssetPlatformHigh, 2.0f, 1.0f, 3, false};
    if (w > 2048 || h > 1536)
        return {60, nullptr, 1.0f, 1.0f, 0, true};
    return {60, names::kAssetPlatformHigh, 4.0f, 2.0f, 4, false};
}

void DisplayProfile::Configure()
{
    TavixEngine::Application::set_targetFrameRate(60);
    const DisplayChoice choice = ChooseDisplay(TavixEngine::Screen::get_width(), TavixEngine::Screen::get_height(),
                                               TavixEngine::iPhoneSettings::get_generation());
    if (choice.keepsScale)
        return;
    TavixEngine::Application::set_targetFrameRate(choice.frameRate);
    sp2dToolkitSettings::ChangeCurrentPlatform(ravlex::StringNew(choice.assetPlatform));
    contentScale = choice.contentScale;
    uiSizeDivisor = choice.uiSizeDivisor;
    GameServices::Instance()->screenClass = choice.screenClass;
}

TavixEngine::Vector2 DisplayProfile::ApplyCameraOverride()
{
    sp2dCamera* camera = ravlex::NullCheck(sp2dCamera::s_instance);
    const int32_t width = TavixEngine::Screen::get_width();
    const int32_t height = TavixEngine::Screen::get_height();
    // A fixed-scale rule (mode 0) placed by its own offset (placement other than 1), so the scale and the zero
    // offset are what the camera applies.
    auto* rule = ravlex::New<sp2dResolutionRule>();
    rule->matchWidth = width;
    rule->matchHeight = height;
    rule->fixedScale = contentScale;
    rule->fixedOffset = {0, 0};
    rule->scaleMode = static_cast<int32_t>(CameraScaleMode::Fixed);
    rule->placement = 0;
    auto* rules = ravlex::NewArray<sp2dResolutionRule*>(1);
    rules->Elements()[0] = rule;
    camera->resolutionRules = rules;
    camera->activeRule = nullptr;
    camera->forcePreviewResolution = true;
    camera->previewResolution = {static_cast<float>(width), static_cast<float>(height)};
    return camera->previewResolution;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DisplayProfile, "Assembly-CSharp.dll", "TavixGame", "DisplayProfile")
{
    RAVLEX_FIELDS(contentScale, referenceSize, uiSizeDivisor);
    RAVLEX_METHODS(Configure, GetContentScale, GetReferenceSize, GetUiSizeDivisor, ScreenToWorld, ApplyCameraOverride);
}
