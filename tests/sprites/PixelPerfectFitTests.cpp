// A sprite's pixel-perfect fit: by the toolkit camera's reference height, else by the main camera (orthographic or
// perspective), else logged with size 1; each axis keeps its sign.
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/names/SpriteNames.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The built-in tag "MainCamera".
constexpr uint16_t kMainCameraTag = 5;

// Each test sets up the camera it needs, takes a sprite from SpriteOf, runs FitPixelPerfect and
// compares spriteScale. The expected magnitude is a size times inverseOrthographicSize, and the
// starting scale supplies only the signs. Cameras stay in the scene for the rest of a test, so the
// order of steps within one matters.
class PixelPerfectFitTest : public ToolkitCameraTest
{
protected:
    // Every call builds its own one-quad collection, so a new version or size leaves earlier
    // sprites alone. The z position counts only where a perspective camera measures its distance
    // to the sprite.
    game::sp2dSprite* SpriteOf(int32_t version, float halfReferenceHeight, float inverseOrthographicSize,
                               TavixEngine::Vector3 scale, float z = 0)
    {
        game::sp2dSpriteCollectionData* collection = NewCollection({Quad({})});
        collection->version = version;
        collection->halfReferenceHeight = halfReferenceHeight;
        collection->inverseOrthographicSize = inverseOrthographicSize;
        game::sp2dSprite* sprite = NewSprite(collection, 0);
        NativeObjectOf(sprite)->FindTransform()->SetLocalPosition(Vector3f(0, 0, z));
        sprite->spriteScale = scale;
        return sprite;
    }

    ::Camera* MainCamera(bool orthographic, float size, float fieldOfView, float z)
    {
        ::GameObject* object = MakeGameObject("main");
        auto* camera = static_cast<::Camera*>(AddComponent(object, ClassIDs::Camera));
        // Reset comes before the setters, since its defaults would otherwise replace the values
        // given here.
        camera->Reset();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(size);
        camera->SetFov(fieldOfView);
        camera->SetEnabled(true);
        object->SetTag(kMainCameraTag);
        object->FindTransform()->SetLocalPosition(Vector3f(0, 0, z));
        return camera;
    }

    static void ExpectScale(TavixEngine::Vector3 actual, TavixEngine::Vector3 expected)
    {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
    }
};

TEST_F(PixelPerfectFitTest, UnderTheToolkitCameraTheCollectionsReferenceHeightSetsTheScale)
{
    SetScreen(1024, 768);
    NewToolkitCamera();
    // Without a live toolkit camera the fit would take another branch, so the test stops here.
    ASSERT_TRUE(TavixEngine::Alive(game::sp2dCamera::s_instance));
    LogCapture capture;

    // Pixel units: 0.5 x 2 = 1.
    game::sp2dSprite* pixels = SpriteOf(3, 0.5f, 2, {-3, 2, 1});
    pixels->FitPixelPerfect();
    ExpectScale(pixels->spriteScale, {-1, 1, 1});

    // A reference height of 320 for an orthographic size of 5: 320 x 0.2.
    game::sp2dSprite* sized = SpriteOf(3, 320, 0.2f, {1, -1, -0.5f});
    sized->FitPixelPerfect();
    ExpectScale(sized->spriteScale, {320 * 0.2f, -320 * 0.2f, -320 * 0.2f});
    // The capture spans all three fits, so this zero has to be checked before the version 1 sprite
    // adds its message.
    EXPECT_EQ(capture.Count(game::names::OldCollectionPixelPerfectError), 0);

    // Data version 1: logged, and still scaled.
    game::sp2dSprite* old = SpriteOf(1, 100, 0.25f, {0, 1, 1});
    old->FitPixelPerfect();
    // The fit goes on after logging: 100 x 0.25 = 25 on each axis.
    EXPECT_EQ(capture.Count(game::names::OldCollectionPixelPerfectError), 1);
    // A zero axis counts as unmirrored.
    ExpectScale(old->spriteScale, {25, 25, 25});
}

TEST_F(PixelPerfectFitTest, WithoutAToolkitCameraTheMainCameraSetsTheSize)
{
    LogCapture capture;
    ::Camera* main = MainCamera(true, 7, 60, -10);
    game::sp2dSprite* ortho = SpriteOf(3, 320, 0.5f, {1, 1, -1});
    ortho->FitPixelPerfect();
    // The camera's size 7 gives 3.5; the collection's reference height of 320 would have given
    // 160.
    ExpectScale(ortho->spriteScale, {7 * 0.5f, 7 * 0.5f, -7 * 0.5f});

    // Perspective, 60 degrees, the sprite 10 units in front: 10 x tan 30.
    main->SetOrthographic(false);
    game::sp2dSprite* far = SpriteOf(3, 320, 0.5f, {1, -2, 1}, 0);
    far->FitPixelPerfect();
    // Half the field of view, in radians, gives a size of about 5.77 and so a scale of about 2.89.
    const float size = std::fabs(10 * std::tan(60 * 0.017453292f * 0.5f));
    ExpectScale(far->spriteScale, {size * 0.5f, -size * 0.5f, size * 0.5f});
    EXPECT_EQ(capture.Count(game::names::NoCameraPixelPerfectError), 0);
}

TEST_F(PixelPerfectFitTest, WithoutAnyCameraTheErrorIsLoggedAndTheSizeIsOne)
{
    LogCapture capture;
    game::sp2dSprite* sprite = SpriteOf(3, 320, 0.75f, {-1, 1, 1});
    sprite->FitPixelPerfect();
    EXPECT_EQ(capture.Count(game::names::NoCameraPixelPerfectError), 1);
    // Size 1 leaves the bare inverse size, 0.75, with x still mirrored; the reference height would
    // have given 240.
    ExpectScale(sprite->spriteScale, {-0.75f, 0.75f, 0.75f});
}

} // namespace
