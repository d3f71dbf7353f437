// The toolkit camera on engine cameras: rule choice and caching, the scale modes and placement, extents, the
// projection it writes, the class-wide instance, viewport clipping and inherited settings.
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/names/SpriteNames.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using camera_test::RuleDesc;

// Window edges in pixels after the offset is added, before the division by the scale. The
// initialisers run left, bottom, right, top, while the camera's extents start from the top and
// have a negative height.
struct Edges {
    float left, bottom, right, top;
};

// Row by row, as the camera builds it from its pixel edges, scale, pixel-centre correction and clip planes.
TavixEngine::Matrix4x4 ExpectedProjection(float sx, float sy, Edges e, float c, float n, float f)
{
    // Elements not set below stay zero. With scale 1.2 and edges 64 to 1088, element (0, 0) is 2.4
    // / 1024 and element (0, 3) is -1152 / 1024 = -1.125. The left extent 64 / 1.2 then maps to
    // 0.125 - 1.125 = -1, the left border of clip space.
    TavixEngine::Matrix4x4 m = TavixEngine::Matrix4x4::GetZero();
    m.SetElement(0, 0, sx * 2.0f / (e.right - e.left));
    m.SetElement(0, 3, -(e.right + e.left + c) / (e.right - e.left));
    m.SetElement(1, 1, sy * 2.0f / (e.top - e.bottom));
    // The correction is added in the x row but subtracted in the y row. For edges 0 and 768, a
    // correction of 1 turns -768 / 768 into -767 / 768.
    m.SetElement(1, 3, -(e.top + e.bottom - c) / (e.top - e.bottom));
    m.SetElement(2, 2, -2.0f / (f - n));
    m.SetElement(2, 3, -(f + n) / (f - n));
    m.SetElement(3, 3, 1.0f);
    return m;
}

// The tolerance is absolute, not relative: the scale elements are only about 0.002, while a
// one-pixel correction moves the offset elements by about 0.001, a thousand times the tolerance.
void ExpectMatrix(const TavixEngine::Matrix4x4& actual, const TavixEngine::Matrix4x4& expected)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.GetElement(row, column), expected.GetElement(row, column), 1e-6f)
                << "row " << row << " column " << column;
}

// Scales are pixels per unit with the zoom already multiplied in, and offsets are whole pixels. A
// negative offset shows that many pixels beyond the design's left or lower edge; a positive one
// cuts that many off.
struct ScreenCase {
    const char* name;
    float width, height;
    RuleDesc rule;
    float zoom;
    // Worked out by hand from the design size 960 x 640 and the rule.
    float scaleX, scaleY, offsetX, offsetY;
};

// Fields a rule leaves out keep the defaults of RuleDesc: -1 for both match sizes, which fits any
// screen, and placement 1, which centres the design. Only the row with placement 0 takes its
// offset from the rule.
const ScreenCase kScreenCases[] = {
    // fit inside: 1136/640 is wider than 960/640, so 640/640 = 1; (960 - 1136) / 2 = -88
    {"fit inside, wide screen", 1136, 640, {.scaleMode = 3}, 1.0f, 1, 1, -88, 0},
    // fit width: 1024/960; (640 x 1024/960 - 768) / 2 = -42.67 rounds to -43
    {"fit width", 1024, 768, {.scaleMode = 1}, 1.0f, 1024.0f / 960.0f, 1024.0f / 960.0f, 0, -43},
    // fit height: 768/640 = 1.2; (960 x 1.2 - 1024) / 2 = 64
    {"fit height", 1024, 768, {.scaleMode = 2}, 1.0f, 1.2f, 1.2f, 64, 0},
    // stretch: each axis its own ratio, and never an offset
    {"stretch", 1024, 768, {.scaleMode = 4}, 1.0f, 1024.0f / 960.0f, 1.2f, 0, 0},
    // fixed scale with its own offset, applied negated
    {"fixed scale and offset", 1024, 768, {.scaleMode = 0, .placement = 0, .fixedScale = 2, .offsetX = 30, .offsetY = -12},
     1.0f, 2, 2, -30, 12},
    // an unknown mode scales as a fixed one; (960 x 0.5 - 1024) / 2 = -272, (640 x 0.5 - 768) / 2 = -224
    {"unknown mode is fixed", 1024, 768, {.scaleMode = 7, .fixedScale = 0.5f}, 1.0f, 0.5f, 0.5f, -272, -224},
    // whole steps: fit 512/640 = 0.8 becomes 2^floor(log2 0.8) = 0.5; (480 - 768) / 2, (320 - 512) / 2
    {"power-of-two step below one", 768, 512, {.scaleMode = 5}, 1.0f, 0.5f, 0.5f, -144, -96},
    // whole steps: fit 1536/640 = 2.4 floors to 2; (1920 - 2304) / 2, (1280 - 1536) / 2
    {"whole step above one", 2304, 1536, {.scaleMode = 5}, 1.0f, 2, 2, -192, -128},
    // zoom multiplies the rule's scale: 1.5; (1440 - 1136) / 2 = 152, (960 - 640) / 2 = 160
    {"zoom", 1136, 640, {.scaleMode = 3}, 1.5f, 1.5f, 1.5f, 152, 160},
    // halves round away from zero: (1152 - 1025) / 2 = 63.5 gives 64, (960 - 1137) / 2 = -88.5 gives -89
    {"positive half", 1025, 768, {.scaleMode = 2}, 1.0f, 1.2f, 1.2f, 64, 0},
    {"negative half", 1137, 640, {.scaleMode = 3}, 1.0f, 1, 1, -89, 0},
};

TEST_F(ToolkitCameraTest, ScreensAndRulesGiveTheirExtentsVisibleSizeOffsetAndProjection)
{
    for (const ScreenCase& c : kScreenCases)
    {
        SCOPED_TRACE(c.name);
        SetScreen(c.width, c.height);
        // Each row gets a new camera, so the rule and zoom of one row cannot reach the next.
        game::sp2dCamera* camera = NewToolkitCamera();
        camera->resolutionRules = Rules({Rule(c.rule)});
        camera->zoomFactor = c.zoom;
        camera->UpdateCameraMatrix();

        // The offset shifts the window without resizing it, so the width in pixels stays that of
        // the screen and only the division by the scale changes the visible size. In the zoom row
        // 1136 pixels at scale 1.5 show about 757.3 units.
        const Edges e{c.offsetX, c.offsetY, c.width + c.offsetX, c.height + c.offsetY};
        EXPECT_EQ(camera->screenPixels.x, c.width);
        EXPECT_EQ(camera->screenPixels.y, c.height);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_XMin, e.left / c.scaleX);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_YMin, e.top / c.scaleY);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_Width, (e.right - e.left) / c.scaleX);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_Height, (e.bottom - e.top) / c.scaleY);
        EXPECT_FLOAT_EQ(camera->visibleSize.x, (e.right - e.left) / c.scaleX);
        EXPECT_FLOAT_EQ(camera->visibleSize.y, (e.top - e.bottom) / c.scaleY);
        EXPECT_EQ(camera->screenOffset.x, c.offsetX);
        EXPECT_EQ(camera->screenOffset.y, c.offsetY);
        // The half height is in pixels and ignores the scale: a screen 768 high gives 384 at scale
        // 1.2 and at scale 2 alike.
        EXPECT_FLOAT_EQ(camera->orthoHalfHeight, c.height * 0.5f);
        TavixEngine::Camera* engine = camera->engineCamera;
        // The clip planes are read back from the engine camera, so the expected matrix does not
        // depend on their default values.
        ExpectMatrix(engine->GetProjectionMatrix(),
                     ExpectedProjection(c.scaleX, c.scaleY, e, 0.0f, engine->get_nearClipPlane(),
                                        engine->get_farClipPlane()));
    }
}

TEST_F(ToolkitCameraTest, TheWideScreenOfTheDefaultDesignShowsItsExtentsLiterally)
{
    SetScreen(1136, 640);
    game::sp2dCamera* camera = NewToolkitCamera();
    camera->resolutionRules = Rules({Rule({.scaleMode = 3})});
    camera->UpdateCameraMatrix();
    // At scale 1 all of these are whole numbers, so they can be compared exactly. The accessors
    // further down must return the same values as the fields.
    EXPECT_EQ(camera->screenExtents.m_XMin, -88.0f);
    EXPECT_EQ(camera->screenExtents.m_YMin, 640.0f);
    EXPECT_EQ(camera->screenExtents.m_Width, 1136.0f);
    EXPECT_EQ(camera->screenExtents.m_Height, -640.0f);
    EXPECT_EQ(camera->ScreenExtents().m_XMin, -88.0f);
    EXPECT_EQ(camera->VisibleSize().x, 1136.0f);
    EXPECT_EQ(camera->VisibleSizeAlias().y, 640.0f);
    EXPECT_EQ(camera->ScreenOffset().x, -88.0f);
    EXPECT_EQ(camera->ScreenPixels().x, 1136.0f);
}

TEST_F(ToolkitCameraTest, RulesAreTriedInOrderAndSearchedAgainOnlyWhenTheSizeNoLongerMatches)
{
    SetScreen(1024, 768);
    game::sp2dCamera* camera = NewToolkitCamera();
    // Each rule has its own fixed scale, so the visible size shows which rule was applied and not
    // just which one is stored: 1024 / 2 = 512 for the first.
    game::sp2dResolutionRule* exact = Rule({.matchWidth = 1024, .matchHeight = 768, .fixedScale = 2});
    game::sp2dResolutionRule* anyWidth = Rule({.matchWidth = -1, .matchHeight = 768, .fixedScale = 3});
    game::sp2dResolutionRule* anything = Rule({.fixedScale = 4});
    camera->resolutionRules = Rules({exact, anyWidth, anything});
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, exact);
    EXPECT_EQ(camera->visibleSize.x, 1024.0f / 2);

    // The same size keeps the cached rule even when the list now names another first.
    game::sp2dResolutionRule* replacement = Rule({.matchWidth = 1024, .matchHeight = 768, .fixedScale = 8});
    camera->resolutionRules = Rules({replacement, anyWidth, anything});
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, exact);

    SetScreen(800, 768);
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, anyWidth) << "-1 matches every width 768 high";
    EXPECT_EQ(camera->visibleSize.x, 800.0f / 3);
    SetScreen(800, 600);
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, anything);
    // The active rule matches any size, this one included, yet the list is searched again from the
    // front. A cached rule is therefore not kept just because its -1 values would accept the new
    // size; the first rule in the list wins.
    SetScreen(1024, 768);
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, replacement);
    EXPECT_EQ(camera->visibleSize.y, 768.0f / 8);

    SetScreen(640, 480);
    // The list's only rule asks for 1024 x 768, so at 640 x 480 the search ends empty and the
    // previously active rule must be cleared, not kept.
    camera->resolutionRules = Rules({exact});
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, nullptr) << "no rule matches: scale 1";
    EXPECT_EQ(camera->visibleSize.x, 640.0f);
}

TEST_F(ToolkitCameraTest, RulesOffGiveScaleOneAndNoOffsetAndZoomNeedsAnActiveRule)
{
    SetScreen(1136, 640);
    game::sp2dCamera* camera = NewToolkitCamera();
    camera->resolutionRules = Rules({Rule({.scaleMode = 3})});
    camera->zoomFactor = 2.0f;
    // Both the rule and the zoom are set but neither may act: a zoom of 2 would halve the width to
    // 568, and the extents below still show all 1136 pixels.
    camera->rulesEnabled = false;
    camera->UpdateCameraMatrix();
    EXPECT_EQ(camera->activeRule, nullptr);
    EXPECT_EQ(camera->screenExtents.m_XMin, 0.0f);
    EXPECT_EQ(camera->screenExtents.m_YMin, 640.0f);
    EXPECT_EQ(camera->screenExtents.m_Width, 1136.0f);
    EXPECT_EQ(camera->screenExtents.m_Height, -640.0f);
    EXPECT_EQ(camera->screenOffset.x, 0.0f);

    camera->rulesEnabled = true;
    camera->UpdateCameraMatrix();
    // Fit inside gives 1, the zoom 2: (1920 - 1136) / 2 = 392, (1280 - 640) / 2 = 320.
    EXPECT_EQ(camera->screenOffset.x, 392.0f);
    EXPECT_EQ(camera->screenOffset.y, 320.0f);
    EXPECT_EQ(camera->screenExtents.m_Width, 1136.0f / 2);
}

TEST_F(ToolkitCameraTest, PixelCentreCorrectionFollowsThePlatformCode)
{
    struct PlatformCase {
        int32_t platform;
        float correction;
    };
    // Codes 2, 5 and 7 shift the projection by one pixel; 8, 0 and 11 do not. Codes outside the
    // shifted set lie below, between and above it, so a simple range check would not pass.
    const PlatformCase cases[] = {{8, 0}, {2, 1}, {5, 1}, {7, 1}, {0, 0}, {11, 0}};
    SetScreen(1024, 768);
    for (const PlatformCase& c : cases)
    {
        SCOPED_TRACE(c.platform);
        // The code is set before the camera exists, because the component wakes as it is added and
        // its start-up already runs an update.
        camera_test::g_platform = c.platform;
        game::sp2dCamera* camera = NewToolkitCamera();
        camera->resolutionRules = Rules({Rule({.scaleMode = 2})});
        camera->UpdateCameraMatrix();
        // The left edge is the centring offset, (960 x 1.2 - 1024) / 2 = 64. The edges are the
        // same for all platforms, as the correction enters only the matrix.
        const Edges e{64, 0, 1024 + 64, 768};
        TavixEngine::Camera* engine = camera->engineCamera;
        ExpectMatrix(engine->GetProjectionMatrix(), ExpectedProjection(1.2f, 1.2f, e, c.correction,
                                                                        engine->get_nearClipPlane(),
                                                                        engine->get_farClipPlane()));
    }
}

TEST_F(ToolkitCameraTest, APerspectiveCameraIsLoggedOncePerUpdateAndMadeOrthographic)
{
    SetScreen(1024, 768);
    // The camera is created asleep and woken by hand, and only then made perspective. Otherwise
    // the update in its start-up could restore the orthographic setting before the log is being
    // captured.
    game::sp2dCamera* camera = NewToolkitCamera("camera", true, false);
    camera->Awake();
    camera->engineCamera->set_orthographic(false);
    LogCapture capture;
    camera->UpdateCameraMatrix();
    EXPECT_EQ(capture.Count(game::names::NonOrthographicCameraError), 1);
    EXPECT_TRUE(camera->engineCamera->get_orthographic());
    camera->UpdateCameraMatrix();
    EXPECT_EQ(capture.Count(game::names::NonOrthographicCameraError), 1) << "orthographic now: nothing more";
    // Turning it perspective a second time shows that the error follows the camera's state at each
    // update and is not limited to one message per camera.
    camera->engineCamera->set_orthographic(false);
    camera->UpdateCameraMatrix();
    EXPECT_EQ(capture.Count(game::names::NonOrthographicCameraError), 2);
}

TEST_F(ToolkitCameraTest, TheProjectionIsWrittenOnlyWhenItChanged)
{
    SetScreen(1024, 768);
    game::sp2dCamera* camera = NewToolkitCamera();
    camera->resolutionRules = Rules({Rule({.scaleMode = 2})});
    camera->UpdateCameraMatrix();
    ::Camera& native = Native(camera->engineCamera);
    EXPECT_FALSE(native.IsProjectionImplicit());

    // A projection within the comparison's tolerance of the camera's own: an update that wrote would replace it.
    Matrix4x4f nudged = native.GetProjectionMatrix();
    // Fit height gives 1.2 x 2 / 1024 = 0.00234375 here, and the nudge adds 0.000001. The native
    // camera is changed directly, so the toolkit camera's own settings stay as they were.
    const float written = nudged.Get(0, 0);
    nudged.Get(0, 0) = written + 1e-6f;
    native.SetProjectionMatrix(nudged);
    camera->UpdateCameraMatrix();
    EXPECT_EQ(native.GetProjectionMatrix().Get(0, 0), written + 1e-6f) << "unchanged: not written";

    // Fit height is now 640 / 640 = 1, so the element drops to 2 / 1136, about 0.00176. That is
    // roughly 0.0006 away, far more than the nudge that was left alone.
    SetScreen(1136, 640);
    camera->UpdateCameraMatrix();
    EXPECT_FLOAT_EQ(native.GetProjectionMatrix().Get(0, 0), 1.0f * 2.0f / 1136.0f) << "changed: written";
}

TEST_F(ToolkitCameraTest, TheLastNonClippingCameraUpdatedIsTheInstance)
{
    SetScreen(1024, 768);
    game::sp2dCamera* first = NewToolkitCamera("first");
    EXPECT_EQ(game::sp2dCamera::s_instance, first) << "its start-up makes it the instance";
    game::sp2dCamera* second = NewToolkitCamera("second");
    EXPECT_EQ(game::sp2dCamera::s_instance, second);
    first->UpdateCameraMatrix();
    EXPECT_EQ(game::sp2dCamera::s_instance, first);
    // Created asleep so that the clipping flag is set before start-up. Woken without it, the
    // camera would have made itself the instance, as the first two did.
    game::sp2dCamera* clipping = NewToolkitCamera("clipping", true, false);
    EXPECT_EQ(game::sp2dCamera::s_instance, first);
    clipping->viewportClipping = true;
    clipping->Awake();
    EXPECT_EQ(game::sp2dCamera::s_instance, first);
    clipping->UpdateCameraMatrix();
    EXPECT_EQ(game::sp2dCamera::s_instance, first) << "a clipping camera never becomes the instance";
}

// The viewport is in fractions of the screen, before any part outside the screen is cut off. The
// edges are in pixels and describe what remains visible after the cut.
struct ClipCase {
    const char* name;
    TavixEngine::Vector4 region;
    // Worked out by hand for a 1024 x 768 screen, fit height (scale 1.2, offset (64, 0)).
    TavixEngine::Rect viewport;
    Edges edges;
};

// The region's fractional parts are dropped, not rounded: 100.7 counts as 100 and 480.9 as 480. In
// the first row the left edge is 64 + 56 = 120 and the right 56 + 576 + 64 = 696, so 576 pixels
// are shown.
const ClipCase kClipCases[] = {
    // v = (100, 50, 480, 320); x = 100 / (1024 / 1.2) - 64 / 1024, y = 50 / (768 / 1.2); dx = 120 - 64, dy = 60;
    // the shown fractions are the rectangle's own: 0.5625 and 0.5
    {"inside the screen", {100.7f, 50.2f, 480.9f, 320.0f}, {0.0546875f, 0.078125f, 0.5625f, 0.5f},
     {64 + 56, 60, 56 + 1024 * 0.5625f + 64, 60 + 768 * 0.5f}},
    // v = (0, 0, 480, 320); x = -0.0625 is negative: dx = -64 + 1024 x 0.0625 = 0, the shown width 0.5
    {"left of the screen", {0, 0, 480, 320}, {-0.0625f, 0, 0.5625f, 0.5f}, {64, 0, 1024 * 0.5f + 64, 768 * 0.5f}},
};

TEST_F(ToolkitCameraTest, AClippingCameraShowsItsRegionOfTheMeasuredScreen)
{
    SetScreen(1024, 768);
    for (const ClipCase& c : kClipCases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dCamera* camera = NewToolkitCamera("clipping", true, false);
        camera->viewportClipping = true;
        camera->viewportRegion = c.region;
        camera->screenCamera = NewEngineCamera("screen");
        camera->resolutionRules = Rules({Rule({.scaleMode = 2})});
        // Start-up is the only update in this test, so all the settings, the measuring camera
        // among them, have to be in place before it.
        camera->Awake();
        const TavixEngine::Rect shown = camera->engineCamera->GetRect();
        // For the row that begins left of the screen, the table holds the uncut rectangle, 0.5625
        // wide from -0.0625, while only 0.5 is shown. The rectangle is not compared there; the
        // extents and the projection cover the cut.
        if (c.viewport.m_XMin >= 0)
        {
            EXPECT_FLOAT_EQ(shown.m_XMin, c.viewport.m_XMin);
            EXPECT_FLOAT_EQ(shown.m_YMin, c.viewport.m_YMin);
            EXPECT_FLOAT_EQ(shown.m_Width, c.viewport.m_Width);
            EXPECT_FLOAT_EQ(shown.m_Height, c.viewport.m_Height);
        }
        const Edges& e = c.edges;
        EXPECT_FLOAT_EQ(camera->screenExtents.m_XMin, e.left / 1.2f);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_YMin, e.top / 1.2f);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_Width, (e.right - e.left) / 1.2f);
        EXPECT_FLOAT_EQ(camera->screenExtents.m_Height, (e.bottom - e.top) / 1.2f);
        // With clipping, the half height follows the shown region and not the window: (444 - 60) /
        // 2 = 192 in the first row. The screen offset remains the rule's 64, without the region's
        // shift.
        EXPECT_FLOAT_EQ(camera->orthoHalfHeight, (e.top - e.bottom) * 0.5f);
        EXPECT_EQ(camera->screenOffset.x, 64.0f);
        TavixEngine::Camera* engine = camera->engineCamera;
        ExpectMatrix(engine->GetProjectionMatrix(),
                     ExpectedProjection(1.2f, 1.2f, e, 0.0f, engine->get_nearClipPlane(), engine->get_farClipPlane()));
    }
}

TEST_F(ToolkitCameraTest, AClippingCameraWithoutAFullScreenMeasureUsesItsOwnCameraAndTheWholeScreen)
{
    SetScreen(1024, 768);
    game::sp2dCamera* camera = NewToolkitCamera("clipping", true, false);
    camera->viewportClipping = true;
    camera->screenCamera = NewEngineCamera("screen");
    // Half the window's width disqualifies this camera as the measure. Had it been used, the
    // screen would count as 512 pixels wide instead of 1024.
    camera->screenCamera->SetRect(TavixEngine::Rect{0, 0, 0.5f, 1});
    camera->resolutionRules = Rules({Rule({.scaleMode = 2})});
    camera->Awake();
    const TavixEngine::Rect shown = camera->engineCamera->GetRect();
    EXPECT_EQ(shown.m_Width, 1.0f);
    EXPECT_EQ(camera->screenPixels.x, 1024.0f);
    EXPECT_FLOAT_EQ(camera->screenExtents.m_Width, 1024.0f / 1.2f);
}

TEST_F(ToolkitCameraTest, SettingsComeFromTheEndOfTheInheritChainAndACycleEndsAtTheCameraItself)
{
    SetScreen(1024, 768);
    game::sp2dCamera* source = NewToolkitCamera("source");
    source->resolutionRules = Rules({Rule({.fixedScale = 2})});
    // A camera that inherits from itself ends the chain, so the walk from last goes through middle
    // and stops at source. Its scale 2 shows 512 units, where last's own scale 5 would show 204.8.
    source->inheritFrom = source;
    game::sp2dCamera* middle = NewToolkitCamera("middle");
    middle->inheritFrom = source;
    game::sp2dCamera* last = NewToolkitCamera("last");
    last->inheritFrom = middle;
    last->resolutionRules = Rules({Rule({.fixedScale = 5})});
    EXPECT_EQ(last->SettingsSource(), source);
    last->UpdateCameraMatrix();
    EXPECT_EQ(last->visibleSize.x, 1024.0f / 2) << "the source's rule, not its own";

    game::sp2dCamera* a = NewToolkitCamera("a");
    game::sp2dCamera* b = NewToolkitCamera("b");
    a->inheritFrom = b;
    b->inheritFrom = a;
    a->resolutionRules = Rules({Rule({.fixedScale = 4})});
    b->resolutionRules = Rules({Rule({.fixedScale = 8})});
    EXPECT_EQ(a->SettingsSource(), a);
    EXPECT_EQ(b->SettingsSource(), b);
    a->UpdateCameraMatrix();
    b->UpdateCameraMatrix();
    EXPECT_EQ(a->visibleSize.x, 1024.0f / 4);
    EXPECT_EQ(b->visibleSize.x, 1024.0f / 8);

    game::sp2dCamera* c = NewToolkitCamera("c");
    // The walk from c reaches a, then b, then a again, and never returns to c. Checking only for
    // the starting camera would loop forever; the walk has to end on its own and fall back to c.
    c->inheritFrom = a; // a tail leading into the cycle
    EXPECT_EQ(c->SettingsSource(), c);
}

TEST_F(ToolkitCameraTest, BadSettingsRaiseOrRunAsTheArithmeticGives)
{
    SetScreen(1136, 640);
    game::sp2dCamera* nullRule = NewToolkitCamera("null rule", true, false);
    // The null entry comes first, so the search meets it before the usable rule. The second call
    // raises again, which shows that the failed start-up left no rule cached to skip the search.
    nullRule->resolutionRules = Rules({nullptr, Rule({.scaleMode = 3})});
    EXPECT_EQ(RaisedMessage([&] { nullRule->Awake(); }), "Object reference not set to an instance of an object");
    EXPECT_EQ(RaisedMessage([&] { nullRule->UpdateCameraMatrix(); }),
              "Object reference not set to an instance of an object");

    game::sp2dCamera* bare = NewToolkitCamera("no engine camera", false, false);
    EXPECT_EQ(RaisedMessage([&] { bare->Awake(); }), "<nothing>") << "start-up skips the update";
    EXPECT_FALSE(TavixEngine::Alive(bare->engineCamera));
    // Start-up tolerates the absent engine camera, but a direct update does not, so callers must
    // make sure there is one before they call it.
    EXPECT_EQ(RaisedMessage([&] { bare->UpdateCameraMatrix(); }),
              "Object reference not set to an instance of an object");

    // Zoom 0: scale 0, offset ((0 - 1136) / 2, (0 - 640) / 2), so the extents divide by zero.
    game::sp2dCamera* zeroZoom = NewToolkitCamera("zero zoom");
    zeroZoom->resolutionRules = Rules({Rule({.scaleMode = 3})});
    zeroZoom->zoomFactor = 0.0f;
    zeroZoom->UpdateCameraMatrix();
    EXPECT_EQ(zeroZoom->screenOffset.x, -568.0f);
    EXPECT_EQ(zeroZoom->screenOffset.y, -320.0f);
    // The signs follow the pixel edges: -568 / 0 is negative infinity and 1136 / 0 positive
    // infinity. Nothing is raised, because floating-point division by zero gives an infinity.
    EXPECT_EQ(zeroZoom->screenExtents.m_XMin, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(zeroZoom->screenExtents.m_Width, std::numeric_limits<float>::infinity());

    game::sp2dCamera* nanZoom = NewToolkitCamera("nan zoom");
    nanZoom->resolutionRules = Rules({Rule({.scaleMode = 3})});
    nanZoom->zoomFactor = std::numeric_limits<float>::quiet_NaN();
    nanZoom->UpdateCameraMatrix();
    // NaN compares unequal even to itself, so the test has to ask isnan. The NaN passes from the
    // scale into both the offset and the extents.
    EXPECT_TRUE(std::isnan(nanZoom->screenOffset.x));
    EXPECT_TRUE(std::isnan(nanZoom->screenExtents.m_Width));

    // Design size 0: 1136/640 is not below 0/0, so the scale is 640 / 0, and the offset (0 x inf - W) / 2 is NaN.
    game::sp2dCamera* noDesign = NewToolkitCamera("no design size");
    noDesign->resolutionRules = Rules({Rule({.scaleMode = 3})});
    noDesign->nativeWidth = 0;
    noDesign->nativeHeight = 0;
    noDesign->UpdateCameraMatrix();
    EXPECT_TRUE(std::isnan(noDesign->screenOffset.x));
    EXPECT_TRUE(std::isnan(noDesign->screenExtents.m_XMin));
    // Extents that are not numbers do not keep a camera from becoming the instance; being the last
    // one updated is enough.
    EXPECT_EQ(game::sp2dCamera::s_instance, noDesign);
}

} // namespace
