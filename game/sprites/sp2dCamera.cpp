// sp2dCamera: the toolkit camera's rule choice, extents and projection.
#include "game/sprites/sp2dCamera.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Matrix4x4.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <algorithm>

namespace game {

namespace {

// The platform codes whose renderers sample pixel centres half a pixel off, which the projection makes up for.
bool NeedsPixelCentreCorrection(int32_t platform)
{
    return platform == 2 || platform == 5 || platform == 7;
}

// A side of -1 in the rule matches every size, so a rule of 960 by -1 fits any screen 960 pixels
// wide. The measured size loses its fraction before it is compared.
bool RuleMatches(sp2dResolutionRule* rule, float width, float height)
{
    ravlex::NullCheck(rule);
    return (rule->matchWidth == -1 || rule->matchWidth == static_cast<int32_t>(width)) &&
           (rule->matchHeight == -1 || rule->matchHeight == static_cast<int32_t>(height));
}

// The first match in list order wins, so a rule with -1 on both sides hides all rules after it. A
// null entry throws when the search reaches it.
sp2dResolutionRule* FindRule(ravlex::ArrayOf<sp2dResolutionRule*>* rules, float width, float height)
{
    // A camera made in code has no list yet, where a stored one has an empty list: neither has a rule.
    if (rules == nullptr)
        return nullptr;
    for (int32_t i = 0; i < rules->Length(); ++i)
        if (RuleMatches(rules->Elements()[i], width, height))
            return rules->Elements()[i];
    return nullptr;
}

// Fit inside: the smaller of the two axis ratios, decided by comparing aspects as the rule describes.
float FitInsideScale(float width, float height, float designWidth, float designHeight)
{
    // At 1920 x 1080 with a 960 x 640 design the screen's aspect 1.78 exceeds the design's 1.5, so
    // the height ratio 1.6875 is taken rather than the width ratio 2.
    return width / height < designWidth / designHeight ? width / designWidth : height / designHeight;
}

// The result is screen pixels per design pixel for each axis, before zoomFactor. Only Stretch, or
// a rule outside this switch's named modes with unequal screen ratios, could concern both axes;
// the default case gives both the rule's fixedScale.
TavixEngine::Vector2 RuleScale(sp2dResolutionRule* rule, float width, float height, float designWidth,
                               float designHeight)
{
    switch (static_cast<CameraScaleMode>(rule->scaleMode))
    {
    case CameraScaleMode::FitWidth:
        return {width / designWidth, width / designWidth};
    case CameraScaleMode::FitHeight:
        return {height / designHeight, height / designHeight};
    case CameraScaleMode::FitInside:
    {
        const float fit = FitInsideScale(width, height, designWidth, designHeight);
        return {fit, fit};
    }
    case CameraScaleMode::Stretch:
        return {width / designWidth, height / designHeight};
    case CameraScaleMode::PixelSteps:
    {
        float fit = FitInsideScale(width, height, designWidth, designHeight);
        // Steps down to a whole factor above 1 and to a power of two otherwise: 2.7 becomes 2,
        // while 0.4 has a base 2 logarithm of about -1.32, floored to -2, and becomes 0.25.
        fit = fit > 1.0f ? std::floor(fit) : std::pow(2.0f, std::floor(TavixEngine::Mathf::LogInBase(fit, 2.0f)));
        return {fit, fit};
    }
    default:
        return {rule->fixedScale, rule->fixedScale};
    }
}

bool SameRect(TavixEngine::Rect a, TavixEngine::Rect b)
{
    return TavixEngine::Rect::Equal(a, b);
}

} // namespace

sp2dCamera* sp2dCamera::s_instance = nullptr;

void sp2dCamera::Awake()
{
    engineCamera = static_cast<TavixEngine::Camera*>(
        ravlex::IsInstance(get_camera(), ravlex::ClassOf<TavixEngine::Camera>()));
    if (TavixEngine::Alive(engineCamera))
        UpdateCameraMatrix();
    // UpdateCameraMatrix makes the same claim, but it is skipped above when there is no live
    // engine camera.
    if (!viewportClipping)
        s_instance = this;
}

void sp2dCamera::LateUpdate()
{
    // Runs after the frame's Update calls, so a zoom or viewport change made in one of them
    // reaches the projection in the same frame.
    UpdateCameraMatrix();
}

void sp2dCamera::UpdateCameraMatrix()
{
    using TavixEngine::Rect;
    using TavixEngine::Vector2;
    // Claimed again on each update, so among several cameras without clipping the last one to
    // update holds the instance.
    if (!viewportClipping)
        s_instance = this;
    TavixEngine::Camera* camera = ravlex::NullCheck(engineCamera);
    if (!camera->get_orthographic())
    {
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::NonOrthographicCameraError));
        camera->set_orthographic(true);
    }

    // Design size, rules and the rules switch come from the source; zoomFactor, activeRule and the
    // viewport settings are still this camera's own.
    sp2dCamera* source = SettingsSource();
    // Clipping takes effect only with a live screenCamera that itself covers the full viewport.
    // Otherwise this camera is measured and shown unclipped.
    const bool useScreen =
        viewportClipping && TavixEngine::Alive(screenCamera) && SameRect(screenCamera->GetRect(), unitRect);
    // While clipping, this camera's own pixel size depends on the viewport set further down, so
    // measuring it would feed each result into the next update.
    TavixEngine::Camera* measured = useScreen ? screenCamera : camera;
    const float width = measured->get_pixelWidth();
    const float height = measured->get_pixelHeight();
    screenPixels = {width, height};

    // A rule that names both sizes is kept without a search while they match. A -1 never equals a
    // measured size, so a rule using it is looked up again on each update.
    if (!source->rulesEnabled)
        activeRule = nullptr;
    else if (activeRule == nullptr || static_cast<float>(activeRule->matchWidth) != width ||
             static_cast<float>(activeRule->matchHeight) != height)
        activeRule = FindRule(source->resolutionRules, width, height);

    // Without a rule these values stand: one world unit per screen pixel, the origin at the lower
    // left, and zoomFactor unused.
    Vector2 scale{1, 1};
    Vector2 offset{0, 0};
    if (activeRule != nullptr)
    {
        const float designWidth = static_cast<float>(source->nativeWidth);
        const float designHeight = static_cast<float>(source->nativeHeight);
        scale = RuleScale(activeRule, width, height, designWidth, designHeight);
        scale = {scale.x * zoomFactor, scale.y * zoomFactor};
        // Stretch keeps a zero offset. For the others, placement 1 centres the design: at scale
        // 1.6875 a 960 wide design covers 1620 of 1920 pixels, so offset.x is (1620 - 1920) / 2 =
        // -150 and world x 0 appears 150 pixels from the left.
        if (activeRule->scaleMode != static_cast<int32_t>(CameraScaleMode::Stretch))
        {
            // std::round takes halves away from zero, as the placement wants.
            if (activeRule->placement == 1)
                offset = {std::round((designWidth * scale.x - width) * 0.5f),
                          std::round((designHeight * scale.y - height) * 0.5f)};
            else
                offset = {-activeRule->fixedOffset.x, -activeRule->fixedOffset.y};
        }
    }

    // The four edges are in screen pixels relative to the world origin, which is why they are
    // divided by the scale before being published.
    float left = offset.x;
    float bottom = offset.y;
    float right = width + offset.x;
    float top = height + offset.y;

    if (!useScreen)
    {
        if (!SameRect(camera->GetRect(), unitRect))
            camera->SetRect(unitRect);
    }
    else
    {
        const TavixEngine::Vector4 v{std::trunc(viewportRegion.x), std::trunc(viewportRegion.y),
                                     std::trunc(viewportRegion.z), std::trunc(viewportRegion.w)};
        // Turns the region from design pixels into fractions of the screen. With width 1920, scale
        // 1.6875 and left -150, a region at x 0 and 100 wide starts at 150 / 1920 = 0.078 and is
        // 168.75 / 1920 = 0.088 wide.
        const Rect rect{v.x / (width / scale.x) - left / width, v.y / (height / scale.y) - bottom / height,
                        v.z / (width / scale.x), v.w / (height / scale.y)};
        const Rect current = camera->GetRect();
        if (current.m_XMin != rect.m_XMin || current.m_YMin != rect.m_YMin || current.m_Width != rect.m_Width ||
            current.m_Height != rect.m_Height)
            camera->SetRect(rect);
        // The projection must span only the part of the viewport that lies on the screen, or the
        // picture would be squeezed into it. These two trim what runs past the right and top
        // edges.
        float shownWidth = std::min(1.0f - rect.m_XMin, rect.m_Width);
        float shownHeight = std::min(1.0f - rect.m_YMin, rect.m_Height);
        float dx = v.x * scale.x - left;
        float dy = v.y * scale.y - bottom;
        // With m_XMin -0.1 and m_Width 0.5, the shown width is 0.4 and the left edge moves right
        // by a tenth of the screen.
        if (rect.m_XMin < 0)
        {
            dx -= width * rect.m_XMin;
            shownWidth = rect.m_XMin + rect.m_Width;
        }
        if (rect.m_YMin < 0)
        {
            dy -= height * rect.m_YMin;
            shownHeight = rect.m_YMin + rect.m_Height;
        }
        // Kept apart from left and bottom because right and top below still need the unclipped
        // values.
        const float clippedLeft = left + dx;
        const float clippedBottom = bottom + dy;
        right = dx + width * shownWidth + left;
        top = dy + height * shownHeight + bottom;
        left = clippedLeft;
        bottom = clippedBottom;
    }

    // The y origin is the top edge and the height is negative, so m_YMin + m_Height gives the
    // bottom, as sp2dCameraAnchor reads it.
    screenExtents = {left / scale.x, top / scale.y, (right - left) / scale.x, (bottom - top) / scale.y};
    orthoHalfHeight = (top - bottom) * 0.5f;
    visibleSize = {(right - left) / scale.x, (top - bottom) / scale.y};
    screenOffset = offset;

    // Clip space is two units across, so adding 1 over the pixel width shifts the picture by half
    // a pixel: left, and up through the opposite sign in the y row.
    const float correction = NeedsPixelCentreCorrection(TavixEngine::Application::get_platform()) ? 1.0f : 0.0f;
    const float nearPlane = camera->get_nearClipPlane();
    const float farPlane = camera->get_farClipPlane();
    TavixEngine::Matrix4x4 projection = TavixEngine::Matrix4x4::GetZero();
    // Maps the left edge to -1 and the right edge to 1. For edges -150 and 1770, the left one
    // gives -300 / 1920 - 1620 / 1920 = -1.
    projection.SetElement(0, 0, scale.x * 2.0f / (right - left));
    projection.SetElement(0, 3, -(right + left + correction) / (right - left));
    projection.SetElement(1, 1, scale.y * 2.0f / (top - bottom));
    projection.SetElement(1, 3, -(top + bottom - correction) / (top - bottom));
    // View space looks down negative z: -nearPlane maps to -1 and -farPlane to 1, so the two
    // planes must differ.
    projection.SetElement(2, 2, -2.0f / (farPlane - nearPlane));
    projection.SetElement(2, 3, -(farPlane + nearPlane) / (farPlane - nearPlane));
    projection.SetElement(3, 3, 1.0f);
    if (TavixEngine::Matrix4x4::NotEqual(camera->GetProjectionMatrix(), projection))
        camera->SetProjectionMatrix(projection);
}

sp2dCamera* sp2dCamera::SettingsSource()
{
    // Walks without allocating: each new step is checked against the chain walked so far.
    sp2dCamera* source = this;
    for (int32_t steps = 0; TavixEngine::Alive(source->inheritFrom) && source->inheritFrom != source; ++steps)
    {
        sp2dCamera* next = source->inheritFrom;
        sp2dCamera* seen = this;
        // After n steps the chain holds n + 1 cameras, hence the inclusive bound. For A to B to C
        // and back to B, the third step finds B already walked and returns A.
        for (int32_t i = 0; i <= steps; ++i, seen = seen->inheritFrom)
            if (seen == next)
                return this;
        source = next;
    }
    return source;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dCamera, "Assembly-CSharp.dll", "Game", "sp2dCamera")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELD(resolutionRules);
    // Not stored: the rule is chosen afresh from the measured size after loading.
    RAVLEX_FIELD(activeRule, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(inheritFrom, nativeWidth, nativeHeight, rulesEnabled, engineCamera, orthoHalfHeight,
                  viewportClipping, viewportRegion, screenCamera, screenPixels, visibleSize, screenOffset, zoomFactor,
                  previewResolution, screenExtents, unitRect, forcePreviewResolution);
    b.StaticField("instance", &game::sp2dCamera::s_instance);
    RAVLEX_METHODS(UpdateCameraMatrix, SettingsSource, VisibleSize, VisibleSizeAlias, ScreenExtents, ScreenOffset,
                   ScreenPixels);
}
