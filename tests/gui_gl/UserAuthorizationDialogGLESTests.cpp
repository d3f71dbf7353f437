// A pending user-authorization request of mode 1 on the OpenGL ES 3.0 device: the engine's dialog draws its window
// picture at the centred rectangle and nothing outside it over the game's clear colour, a tap on its allow button
// grants the mode, and the dialog object and its drawing go with the request.
#include "tests/gui_gl/GUIOnGLESFixture.h"

#include "player/tests/script/GUIControlRecorder.h"
#include "player/tests/script/UserAuthorizationTestSupport.h"

#include "core/ColorRGBA.h"
#include "core/UserAuthorization.h"
#include "object/GameObject.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/script/UserAuthorizationDialog.h"
#include "tests/support/LogCapture.h"
#include "textures/ImageDecoding.h"
#include "textures/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The game's clear colour as floats and as the bytes they store: 0.25, 0.5 and 0.75 of 255, rounded.
constexpr float kClear[4] = {0.25f, 0.5f, 0.75f, 1.0f};
constexpr std::array<int, 3> kClearBytes{64, 128, 191};

struct Drawn
{
    int32_t inside = 0;
    int32_t outside = 0;
    std::string firstOutside;
};

class UserAuthorizationDialogGLESTest : public GUIOnGLESTest
{
protected:
    void SetUp() override
    {
        GUIOnGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        gui_recorder::InstallGUIControlRecorder();
        StartWithoutUserAuthorization();
    }

    void TearDown() override
    {
        EndUserAuthorizationRequests();
        GUIOnGLESTest::TearDown();
    }

    static ::GameObject* DialogObject() { return UserAuthorizationDialogObject(); }

    // The first texel of the window picture the built-in resources were made from: its opaque frame colour.
    static std::array<int, 3> WindowFrameColour()
    {
        std::ifstream file(TAVIX_WINDOW_IMAGE, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        std::array<int, 3> colour{-1, -1, -1};
        std::vector<PackedColorRGBA> texels;
        if (DecodePNGIntoTexture(*texture, bytes.data(), bytes.size()))
        {
            texels.resize(static_cast<size_t>(texture->GetPixelWidth()) * texture->GetPixelHeight());
            if (!texels.empty() && texture->GetPixels32(0, texels.data()) && texels[0].a == 255)
                colour = {texels[0].r, texels[0].g, texels[0].b};
        }
        DeleteObjectNow(texture);
        return colour;
    }

    // The pixels that differ from the clear colour, counted inside and outside the rectangle (right and bottom
    // exclusive).
    static Drawn CountDrawn(const std::vector<uint8_t>& pixels, int32_t left, int32_t top, int32_t right,
                            int32_t bottom)
    {
        Drawn drawn;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                const std::array<int, 4> p = Pixel(pixels, x, y);
                bool isClear = true;
                for (int channel = 0; channel < 3; ++channel)
                    isClear = isClear && std::abs(p[channel] - kClearBytes[channel]) <= 1;
                if (isClear)
                    continue;
                if (x >= left && x < right && y >= top && y < bottom)
                    ++drawn.inside;
                else if (drawn.outside++ == 0)
                    drawn.firstOutside = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        return drawn;
    }
};

TEST_F(UserAuthorizationDialogGLESTest, TheWindowDrawsInItsRectangleAndAllowGrantsTheMode)
{
    LogCapture capture;
    UserAuthorizationState& state = GetUserAuthorizationState();
    state.requestedMode = 1;
    RepaintAndRead(kClear);  // the dialog object is made and starts
    ASSERT_NE(DialogObject(), nullptr);
    gui_recorder::gButtons.clear();
    const std::vector<uint8_t> pixels = RepaintAndRead(kClear);

    // The 385 x 155 window centred with the halves rounded toward the top left: (250 - 192, 250 - 77).
    const int32_t left = kSize / 2 - 192;
    const int32_t top = kSize / 2 - 77;
    const int32_t right = left + 385;
    const int32_t bottom = top + 155;
    auto* behaviour =
        dynamic_cast<MonoBehaviour*>(DialogObject()->FindComponentOfExactClass(ClassIDs::MonoBehaviour));
    ASSERT_NE(behaviour, nullptr);
    const auto* dialog = static_cast<TavixEngine::UserAuthorizationDialog*>(behaviour->GetInstance());
    EXPECT_EQ(dialog->dialogRect.m_XMin, static_cast<float>(left));
    EXPECT_EQ(dialog->dialogRect.m_YMin, static_cast<float>(top));

    // The rectangle comes from the centring rule, not from the drawing: a window drawn flipped (its rows counted
    // from the bottom: 172 to 326) or shifted leaves its last row or column outside it.
    const Drawn shown = CountDrawn(pixels, left, top, right, bottom);
    EXPECT_GT(shown.inside, 0);
    EXPECT_EQ(shown.outside, 0) << "first at " << shown.firstOutside;

    // Each edge's outermost pixels show the window picture's opaque frame (the window's border maps the picture's
    // edge texels onto them at scale 1); the pixels just past them are the clear colour. The points sit off the
    // middle (the title is centred), so a mirrored or flipped window shows the wrong colour at one of them.
    const std::array<int, 3> frame = WindowFrameColour();
    ASSERT_NE(frame[0], -1) << "the window picture does not decode to an opaque first texel";
    const int32_t sideRow = top + 60;
    const int32_t edgeColumn = left + 20;
    struct Sample
    {
        int32_t x, y;
        bool inside;
        const char* where;
    };
    const Sample samples[] = {
        {left, sideRow, true, "left edge"},
        {left - 1, sideRow, false, "left of the window"},
        {right - 1, sideRow, true, "right edge"},
        {right, sideRow, false, "right of the window"},
        {edgeColumn, top, true, "top edge"},
        {edgeColumn, top - 1, false, "above the window"},
        {edgeColumn, bottom - 1, true, "bottom edge"},
        {edgeColumn, bottom, false, "below the window"},
    };
    for (const Sample& sample : samples)
    {
        const std::array<int, 4> p = Pixel(pixels, sample.x, sample.y);
        const std::array<int, 3>& expected = sample.inside ? frame : kClearBytes;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(p[channel], expected[channel], 1)
                << sample.where << " (" << sample.x << ", " << sample.y << "), channel " << channel;
    }

    // The allow button where the window's layout put it, in the window's space.
    const gui_recorder::Control* allow = gui_recorder::DrawnButton(u"Allow");
    ASSERT_NE(allow, nullptr);
    EXPECT_GT(allow->rect.m_Width, 0.0f);
    EXPECT_GE(allow->rect.m_XMin, 0.0f);
    EXPECT_LE(allow->rect.m_XMin + allow->rect.m_Width, 385.0f);
    // A tap off the button's centre, toward its lower right.
    const float x = static_cast<float>(left) + allow->rect.m_XMin + allow->rect.m_Width * 0.75f;
    const float y = static_cast<float>(top) + allow->rect.m_YMin + allow->rect.m_Height * 0.75f;
    Input(kGUIEventPointerDown, x, y);
    Input(kGUIEventPointerUp, x, y);
    EXPECT_EQ(state.grantedMask, 1);
    EXPECT_EQ(state.requestedMode, 0);

    // The next pass finds nothing pending: the object goes and only the clear colour is left.
    const std::vector<uint8_t> after = RepaintAndRead(kClear);
    EXPECT_EQ(DialogObject(), nullptr);
    EXPECT_EQ(state.dialogObject, 0);
    const Drawn gone = CountDrawn(after, 0, 0, 0, 0);
    EXPECT_EQ(gone.outside, 0) << "first at " << gone.firstOutside;
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE(line.printType != kConsoleError && line.printType != kConsoleAssert) << line.text;
}

} // namespace
