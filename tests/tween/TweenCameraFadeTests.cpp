// Tests of the camera fade overlay and the fade tweens on it: the overlay object and its GUI texture as created, the
// single-overlay rule across a destroy, the depth and texture setters, the fades with and without an overlay, and a
// screen resized under a running fade.
#include "tests/tween/TweenFrameFixture.h"

#include "player/EngineRegistration.h"
#include "player/ScreenBindings.h"
#include "render/RenderScriptBindings.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "player/ScreenManager.h"
#include "player/ScreenManagerIPhone.h"
#include "scripting/script/GUIElement.h"
#include "scripting/script/Texture.h"
#include "scripting/script/Transform.h"
#include "text_gui/gui/GUITexture.h"
#include "textures/Texture.h"

namespace {

using game::TweenEngine;
using TavixEngine::Color;
using TavixEngine::GameObject;
using TavixEngine::Texture2D;
using TavixEngine::Vector3;
using namespace game::TweenText;

// Not square, so a swapped width and height shows.
constexpr int32_t kScreenWidth = 48;
constexpr int32_t kScreenHeight = 30;
// The z expected when a create call names no depth. It is below 2^24, so a float holds it exactly.
constexpr float kDefaultDepth = 999999.0f;

// The overlay lives in the static TweenEngine::CameraFade, and the screen size in a screen manager
// outside any test object. Both outlast a test, so the fixture puts them into a known state before
// each test and clears them after it.
class TweenCameraFadeTest : public TweenFrameTest
{
protected:
    // The engine's textures and GUI elements in place of the class table's stand-ins.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::Texture, ClassIDs::Texture2D, ClassIDs::GUIElement, ClassIDs::GUITexture};
    }
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the screen and the bindings
        // are handled while the script runtime of the base fixture is up.
        TweenFrameTest::SetUp();
        // The player registers these calls at start-up; the fixture has only the script runtime's.
        RegisterRenderScriptBindings();
        RegisterScreenBindings();
        RegisterTextGUIScriptBindings();
        // Reset before the manager is created and again after it is released, so that no size or
        // orientation carries over; the resize test, for one, ends in portrait.
        ResetScreenManagerIPhoneState();
        CreateScreenManager();
        UpdateSystemSurfaceSize(kScreenWidth, kScreenHeight, kLandscapeLeft);
        // The test without an overlay expects null before any create, which holds only if no
        // pointer is left from an earlier test.
        TweenEngine::CameraFade = nullptr;
    }
    void TearDown() override
    {
        TweenEngine::CameraFade = nullptr;
        ReleaseScreenManager();
        ResetScreenManagerIPhoneState();
        TweenFrameTest::TearDown();
    }

    // The cast is unchecked, so the object has to carry a GUI texture; the tests pass only
    // overlays that have not been destroyed.
    static TavixEngine::GUITexture* ScriptTextureOf(GameObject* overlay)
    {
        return static_cast<TavixEngine::GUITexture*>(overlay->get_guiTexture());
    }
    // Two classes share the name GUITexture: the script's wrapper in TavixEngine and the engine's
    // own in the global namespace. The wrapper's m_CachedPtr leads from the first to the second,
    // which is where the shown texture is read.
    static ::GUITexture* EngineTextureOf(GameObject* overlay)
    {
        return static_cast<::GUITexture*>(ScriptTextureOf(overlay)->m_CachedPtr);
    }
    // The texture the overlay's GUI texture shows, as scripts see it; null when none.
    static Texture2D* ShownTexture(GameObject* overlay)
    {
        ::Texture* shown = EngineTextureOf(overlay)->GetTexture();
        // The resize test compares two results of this by address, so it relies on one engine
        // texture giving the same script object each time.
        return shown == nullptr ? nullptr : static_cast<Texture2D*>(GetOrCreateScriptingObject(shown));
    }
    static Texture2D* SolidTexture(int32_t width, int32_t height, Color color)
    {
        auto* texture = ravlex::New<Texture2D>();
        texture->ConstructWithFormat(width, height, TavixEngine::kFormatARGB32, false);
        // One element per pixel: a 3 by 5 texture needs 15. The loop below fills exactly that
        // many, so the two products must stay the same.
        auto* pixels = ravlex::NewArray<Color>(width * height);
        for (int32_t i = 0; i < width * height; ++i)
            pixels->Elements()[i] = color;
        texture->SetAllPixels(pixels);
        // Has to follow SetAllPixels, so that it applies the pixels just written.
        texture->ApplyDefault();
        return texture;
    }
    static Vector3 PositionOf(GameObject* object) { return T(object)->GetPosition(); }

    // The default tolerance suits colours held as floats. Colours read back from a texture need a
    // wider one, which ExpectFilled passes.
    static void ExpectColor(Color actual, Color expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
        EXPECT_NEAR(actual.a, expected.a, tolerance);
    }
    // EXPECT_FLOAT_EQ allows four units in the last place. Near 999999 one unit is 0.0625, so the
    // default depth may be off by 0.25 at most and a neighbouring whole number still fails.
    static void ExpectPosition(Vector3 actual, Vector3 expected)
    {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
    }
    // The colour at the four corners and off the centre, one texel in from each edge.
    static void ExpectFilled(Texture2D* texture, Color color)
    {
        // For the 48 by 30 screen, du is 1/48 and dv is 1/30, which puts the corner samples at
        // 1/48 or 47/48 across and 1/30 or 29/30 up.
        const float du = 1.0f / static_cast<float>(texture->get_width());
        const float dv = 1.0f / static_cast<float>(texture->get_height());
        const float points[][2] = {{du, dv}, {1 - du, dv}, {du, 1 - dv}, {1 - du, 1 - dv}, {0.3f, 0.8f}};
        for (const auto& p : points)
        {
            // All points fail on the same lines of ExpectColor, so only this trace tells which one
            // was wrong.
            SCOPED_TRACE(testing::Message() << "at " << p[0] << ", " << p[1]);
            // One step of an 8-bit channel: 0.5 is 127.5 steps and can only be stored as 127 or
            // 128. A bilinear sample blends neighbouring texels, which changes nothing when they
            // all have one colour.
            ExpectColor(texture->GetPixelBilinear(p[0], p[1]), color, 1.0f / 255);
        }
    }
};

TEST_F(TweenCameraFadeTest, ASolidScreenTextureHasTheScreensPixelSizeAndOneColour)
{
    // Four different channel values, so swapped channels show. They are 51, 153, 102 and 204 of
    // 255, which 8-bit channels store without rounding.
    const Color teal{0.2f, 0.6f, 0.4f, 0.8f};
    Texture2D* texture = TweenEngine::MakeSolidScreenTexture(teal);
    // An ASSERT, not an EXPECT, because the lines below dereference the pointer; the same holds
    // for the null checks on overlays further down.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->get_width(), kScreenWidth);
    EXPECT_EQ(texture->get_height(), kScreenHeight);
    ExpectFilled(texture, teal);
}

TEST_F(TweenCameraFadeTest, TheDefaultOverlayIsATransparentGuiTextureOverAnOpaqueBlackScreenTexture)
{
    GameObject* overlay = TweenEngine::CreateFadeOverlay();
    ASSERT_NE(overlay, nullptr);
    // The create call both returns the overlay and stores it in the static, and the two must be
    // the same object.
    EXPECT_EQ(TweenEngine::CameraFade, overlay);
    EXPECT_EQ(ravlex::StringToUtf8(overlay->get_name()), FadeObjectName);
    ExpectPosition(PositionOf(overlay), Vector3{0.5f, 0.5f, kDefaultDepth});
    ASSERT_TRUE(TavixEngine::Object::ExistsOperator(ScriptTextureOf(overlay)));
    // The overlay is invisible through this alpha of 0 alone. The texture under it is opaque, as
    // checked below, so a fade has to change only the colour of the GUI texture.
    ExpectColor(ScriptTextureOf(overlay)->GetColor(), Color{0.5f, 0.5f, 0.5f, 0.0f});
    Texture2D* shown = ShownTexture(overlay);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->get_width(), kScreenWidth);
    EXPECT_EQ(shown->get_height(), kScreenHeight);
    ExpectFilled(shown, Color{0, 0, 0, 1});
}

TEST_F(TweenCameraFadeTest, TheTextureFormsShowTheGivenTextureAtTheirDepth)
{
    // withDepth chooses the overload; depth is not read when it is false.
    struct Case {
        const char* what;
        bool withDepth;
        int32_t depth;
        float expectedZ;
    };
    const Case cases[] = {
        {"texture and depth", true, -7, -7.0f},
        {"texture only", false, 0, kDefaultDepth},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A size unlike the screen's, and not square.
        Texture2D* given = SolidTexture(3, 5, Color{1, 0, 0, 1});
        GameObject* overlay = c.withDepth ? TweenEngine::CreateFadeOverlay(given, c.depth)
                                          : TweenEngine::CreateFadeOverlay(given);
        ASSERT_NE(overlay, nullptr);
        ExpectPosition(PositionOf(overlay), Vector3{0.5f, 0.5f, c.expectedZ});
        // Compares the engine object behind each side, so a copy with equal pixels would fail.
        EXPECT_EQ(static_cast<void*>(EngineTextureOf(overlay)->GetTexture()), given->m_CachedPtr);
        ExpectColor(ScriptTextureOf(overlay)->GetColor(), Color{0.5f, 0.5f, 0.5f, 0.0f});
        // The next case can create its overlay only once this one is really gone, and that takes
        // the frame as well as the destroy.
        TweenEngine::DestroyFadeOverlay();
        RunFrame(1.0 / 16);
        EXPECT_FALSE(TavixEngine::Object::ExistsOperator(overlay));
    }
}

TEST_F(TweenCameraFadeTest, ASecondCreateReturnsNothingAndLeavesTheFirstAlone)
{
    Texture2D* first = SolidTexture(2, 2, Color{0, 1, 0, 1});
    GameObject* overlay = TweenEngine::CreateFadeOverlay(first, 12);
    ASSERT_NE(overlay, nullptr);

    // Each refused call brings another texture, and two of them another depth or the default one.
    // Had one taken effect, the position or texture check below would show it.
    EXPECT_EQ(TweenEngine::CreateFadeOverlay(SolidTexture(4, 4, Color{0, 0, 1, 1}), 3), nullptr);
    EXPECT_EQ(TweenEngine::CreateFadeOverlay(SolidTexture(4, 4, Color{0, 0, 1, 1})), nullptr);
    EXPECT_EQ(TweenEngine::CreateFadeOverlay(), nullptr);

    EXPECT_EQ(TweenEngine::CameraFade, overlay);
    ExpectPosition(PositionOf(overlay), Vector3{0.5f, 0.5f, 12.0f});
    EXPECT_EQ(static_cast<void*>(EngineTextureOf(overlay)->GetTexture()), first->m_CachedPtr);
}

TEST_F(TweenCameraFadeTest, DestroyThenCreateInOneFrameGivesNothingAndInTheNextFrameANewOverlay)
{
    GameObject* old = TweenEngine::CreateFadeOverlay();
    ASSERT_NE(old, nullptr);
    TweenEngine::DestroyFadeOverlay();
    // The destroyed object still exists until the frame ends, so it still blocks a new overlay.
    EXPECT_EQ(TweenEngine::CreateFadeOverlay(), nullptr);
    // The destroy leaves the static pointing at the old object. Whether there is an overlay
    // therefore depends on the existence check, not on the pointer being null.
    EXPECT_EQ(TweenEngine::CameraFade, old);

    RunFrame(1.0 / 16);
    EXPECT_FALSE(TavixEngine::Object::ExistsOperator(old));
    GameObject* fresh = TweenEngine::CreateFadeOverlay();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(TweenEngine::CameraFade, fresh);
    EXPECT_TRUE(TavixEngine::Object::ExistsOperator(fresh));
}

TEST_F(TweenCameraFadeTest, TheDepthSetterKeepsXAndYAndTheTextureSetterSwapsTheTexture)
{
    GameObject* overlay = TweenEngine::CreateFadeOverlay();
    ASSERT_NE(overlay, nullptr);
    // The depth is a whole number and becomes the z of the position.
    TweenEngine::SetFadeOverlayDepth(5);
    ExpectPosition(PositionOf(overlay), Vector3{0.5f, 0.5f, 5.0f});
    // Moved off the centre by other code: the depth setter changes z only.
    T(overlay)->SetPosition(Vector3{0.2f, 0.7f, 5.0f});
    TweenEngine::SetFadeOverlayDepth(-40);
    ExpectPosition(PositionOf(overlay), Vector3{0.2f, 0.7f, -40.0f});

    Texture2D* swapped = SolidTexture(6, 2, Color{1, 1, 0, 1});
    TweenEngine::SetFadeOverlayTexture(swapped);
    EXPECT_EQ(static_cast<void*>(EngineTextureOf(overlay)->GetTexture()), swapped->m_CachedPtr);
    // The colour is the fade's alone.
    ExpectColor(ScriptTextureOf(overlay)->GetColor(), Color{0.5f, 0.5f, 0.5f, 0.0f});
}

TEST_F(TweenCameraFadeTest, WithoutAnOverlayTheSettersAndTheDestroyDoNothingAndSayNothing)
{
    // Opened before the first call, so the count at the end covers both halves: no overlay made
    // yet, and one already destroyed.
    LogCapture log;
    TweenEngine::SetFadeOverlayDepth(5);
    TweenEngine::SetFadeOverlayTexture(SolidTexture(2, 2, Color{1, 1, 1, 1}));
    TweenEngine::DestroyFadeOverlay();
    EXPECT_EQ(TweenEngine::CameraFade, nullptr);

    // A destroyed overlay counts as none.
    GameObject* overlay = TweenEngine::CreateFadeOverlay();
    TweenEngine::DestroyFadeOverlay();
    RunFrame(1.0 / 16);
    TweenEngine::SetFadeOverlayDepth(5);
    TweenEngine::SetFadeOverlayTexture(SolidTexture(2, 2, Color{1, 1, 1, 1}));
    TweenEngine::DestroyFadeOverlay();
    // The pointer is not null here, so this half passes only if the setters ask whether the object
    // exists.
    EXPECT_EQ(TweenEngine::CameraFade, overlay);
    EXPECT_FALSE(TavixEngine::Object::ExistsOperator(overlay));
    EXPECT_EQ(log.Count("TweenEngine"), 0) << log.All();
}

TEST_F(TweenCameraFadeTest, AFadeWithoutAnOverlayLogsOnceAndBuildsNoTween)
{
    struct Case {
        const char* what;
        std::function<void()> fade;
    };
    const Case cases[] = {
        {"to, table", [] { TweenEngine::TweenCameraFadeTo(MakeTable({{"Amount", Single(1)}})); }},
        {"from, table", [] { TweenEngine::TweenCameraFadeFrom(MakeTable({{"Amount", Single(1)}})); }},
        {"to, short", [] { TweenEngine::TweenCameraFadeTo(1, 2); }},
        {"from, short", [] { TweenEngine::TweenCameraFadeFrom(1, 2); }},
    };
    // The order matters: the second pass leaves the static at a destroyed overlay and nothing in
    // the loop clears it, so the never-made state can only be tested first.
    for (bool destroyedOverlay : {false, true})
    {
        if (destroyedOverlay)
        {
            TweenEngine::CreateFadeOverlay();
            TweenEngine::DestroyFadeOverlay();
            RunFrame(1.0 / 16);
        }
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (destroyedOverlay ? ", overlay destroyed" : ", never made"));
            // A new capture for each case, so the expected count is 1 every time and does not add
            // up.
            LogCapture log;
            c.fade();
            EXPECT_EQ(log.Count(MsgNoCameraFade), 1) << log.All();
            EXPECT_EQ(RegistryCount(), 0);
        }
    }
}

TEST_F(TweenCameraFadeTest, ATableFadeWithoutAnOverlayLeavesTheCallersTableAsItWas)
{
    // An int and a double on purpose, unlike the floats the other fade tests pass: a conversion to
    // float would make the unboxing below fail.
    Table* table = MakeTable({{"Amount", Boxed(1)}, {"Duration", Boxed(2.0)}});
    TweenEngine::TweenCameraFadeTo(table);
    // Not normalised: the keys keep their case and the numbers their types.
    EXPECT_EQ(table->Count(), 2);
    EXPECT_TRUE(table->ContainsKey(Text("Amount")));
    EXPECT_EQ(ravlex::UnboxValue<int32_t>(table->get_Item(Text("Amount"))), 1);
    EXPECT_EQ(ravlex::UnboxValue<double>(table->get_Item(Text("Duration"))), 2.0);
}

// The fades run linearly on the overlay's own colour: to-fades from the created alpha 0, from-fades back to it; red,
// green and blue stay at the created grey.
TEST_F(TweenCameraFadeTest, TheFadesTweenTheOverlaysAlphaLinearly)
{
    // startAlpha is the alpha expected right after the call, endAlpha the one after the tween has
    // ended.
    struct Case {
        const char* what;
        std::function<void()> fade;
        float startAlpha;
        float endAlpha;
        float duration;
    };
    const Case cases[] = {
        {"to, short", [] { TweenEngine::TweenCameraFadeTo(0.8f, 1.0f); }, 0.0f, 0.8f, 1.0f},
        {"from, short", [] { TweenEngine::TweenCameraFadeFrom(0.6f, 0.5f); }, 0.6f, 0.0f, 0.5f},
        {"to, table", [] { TweenEngine::TweenCameraFadeTo(MakeTable({{"Amount", Single(1)}, {"Duration", Single(2)}})); },
         0.0f, 1.0f, 2.0f},
    };
    // A power of two, so the frame times add up without rounding error.
    constexpr double kStep = 1.0 / 16;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* overlay = TweenEngine::CreateFadeOverlay();
        ASSERT_NE(overlay, nullptr);
        c.fade();
        ASSERT_EQ(RegistryCount(), 1);
        EXPECT_EQ(RegistryAt(0)->get_Item(Text(ArgTarget)), overlay);
        // The from-form writes its colour at once.
        EXPECT_NEAR(ScriptTextureOf(overlay)->GetColor().a, c.startAlpha, 1e-6f);

        // The tween's first frame begins it; each later frame moves it on by the frame's time.
        RunFrame(kStep);
        // Half the run in whole frames: 8 for 1 s, 4 for 0.5 s and 16 for 2 s. The fraction below
        // is then 0.5 in every case, and the expected alphas are 0.4, 0.3 and 0.5.
        const int32_t frames = static_cast<int32_t>(c.duration / kStep) / 2;
        RunFrames(frames, kStep);
        const Color half = ScriptTextureOf(overlay)->GetColor();
        const float fraction = static_cast<float>(frames * kStep) / c.duration;
        EXPECT_NEAR(half.a, c.startAlpha + (c.endAlpha - c.startAlpha) * fraction, 1e-4f);
        EXPECT_NEAR(half.r, 0.5f, 1e-6f);
        EXPECT_NEAR(half.g, 0.5f, 1e-6f);
        EXPECT_NEAR(half.b, 0.5f, 1e-6f);

        // A full duration and two frames on top of the half already run, so the tween has
        // certainly ended and its table has left the registry.
        RunFrames(static_cast<int32_t>(c.duration / kStep) + 2, kStep);
        ExpectColor(ScriptTextureOf(overlay)->GetColor(), Color{0.5f, 0.5f, 0.5f, c.endAlpha});
        EXPECT_EQ(RegistryCount(), 0);
        TweenEngine::DestroyFadeOverlay();
        RunFrame(kStep);
    }
}

TEST_F(TweenCameraFadeTest, AScreenResizedUnderARunningFadeKeepsTheOverlayAndItsFade)
{
    GameObject* overlay = TweenEngine::CreateFadeOverlay();
    ASSERT_NE(overlay, nullptr);
    Texture2D* before = ShownTexture(overlay);
    TweenEngine::TweenCameraFadeTo(1.0f, 1.0f);
    // The first frame only begins the tween, so the screen changes 3/16 s into a fade of 1 s.
    RunFrames(4, 1.0 / 16);

    // Width and height change places, which is why the size checks below use the two constants the
    // other way round.
    UpdateSystemSurfaceSize(kScreenHeight, kScreenWidth, kPortrait);
    // With the 4 frames before, 23/16 s have passed since the beginning, enough to finish the fade
    // of 1 s.
    RunFrames(20, 1.0 / 16);
    // The overlay keeps the texture it was made with; a new solid texture follows the new screen.
    EXPECT_TRUE(TavixEngine::Object::ExistsOperator(overlay));
    EXPECT_EQ(ShownTexture(overlay), before);
    ExpectColor(ScriptTextureOf(overlay)->GetColor(), Color{0.5f, 0.5f, 0.5f, 1.0f});
    Texture2D* resized = TweenEngine::MakeSolidScreenTexture(Color{0, 0, 0, 1});
    EXPECT_EQ(resized->get_width(), kScreenHeight);
    EXPECT_EQ(resized->get_height(), kScreenWidth);
    // Showing the resized texture takes this explicit call, since the overlay did not follow the
    // screen by itself.
    TweenEngine::SetFadeOverlayTexture(resized);
    EXPECT_EQ(static_cast<void*>(EngineTextureOf(overlay)->GetTexture()), resized->m_CachedPtr);
}

} // namespace
