// The pixel-perfect helper on engine cameras: its orthographic and perspective scales, and the scene's current
// helper found once.
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/sprites/sp2dPixelPerfectHelper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PixelPerfectHelperTest : public ToolkitCameraTest
{
protected:
    void SetUp() override
    {
        ToolkitCameraTest::SetUp();
        game::sp2dPixelPerfectHelper::s_current = nullptr;
    }
    void TearDown() override
    {
        game::sp2dPixelPerfectHelper::s_current = nullptr;
        ToolkitCameraTest::TearDown();
    }

    // A helper beside its own camera; the engine wakes it as it is added.
    game::sp2dPixelPerfectHelper* NewHelper(bool orthographic, float size, float fieldOfView, float z)
    {
        ::GameObject* object = MakeGameObject("helper");
        auto* camera = static_cast<::Camera*>(AddComponent(object, ClassIDs::Camera));
        camera->Reset();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(size);
        camera->SetFov(fieldOfView);
        object->FindTransform()->SetLocalPosition(Vector3f(0, 0, z));
        return static_cast<game::sp2dPixelPerfectHelper*>(
            AddScript(object, ravlex::ClassOf<game::sp2dPixelPerfectHelper>())->GetInstance());
    }
};

TEST_F(PixelPerfectHelperTest, ScalesFollowTheCameraKindAndTheCollectionsSize)
{
    game::sp2dPixelPerfectHelper* ortho = NewHelper(true, 5, 60, -10);
    EXPECT_EQ(game::sp2dPixelPerfectHelper::s_current, ortho) << "woken as it was added";
    EXPECT_TRUE(ortho->CameraIsOrthographic());
    EXPECT_EQ(ortho->scaleK, 0.0f);
    EXPECT_EQ(ortho->scaleD, 5.0f);

    // 320 screen pixels for a 640-pixel collection made at size 2: 0.5 x 5 / 2.
    ortho->screenPixelHeight = 320;
    ortho->collectionOrthoSize = 2;
    ortho->UpdateScale();
    EXPECT_FLOAT_EQ(ortho->scaleD, 0.5f * 5 / 2);

    // 90 degrees at z = -10: tan 45 = 1, so 1 per unit of depth and 10 at z = 0.
    game::sp2dPixelPerfectHelper* perspective = NewHelper(false, 5, 90, -10);
    EXPECT_FALSE(perspective->CameraIsOrthographic());
    const float k = std::tan(90 * 0.017453292f * 0.5f);
    EXPECT_FLOAT_EQ(perspective->scaleK, k);
    EXPECT_FLOAT_EQ(perspective->scaleD, 10 * k);
    EXPECT_NEAR(perspective->scaleK * 0 + perspective->scaleD, 10.0f, 1e-5f);

    EXPECT_FLOAT_EQ(game::sp2dPixelPerfectHelper::PerspectiveHalfHeight(60, -10), 10 * std::tan(30 * 0.017453292f));
}

TEST_F(PixelPerfectHelperTest, CurrentFindsTheScenesHelperOnceAndNothingWithoutOne)
{
    EXPECT_EQ(game::sp2dPixelPerfectHelper::Current(), nullptr);
    EXPECT_EQ(game::sp2dPixelPerfectHelper::Current(), nullptr) << "still none on the second ask";

    game::sp2dPixelPerfectHelper* helper = NewHelper(true, 3, 60, -10);
    game::sp2dPixelPerfectHelper::s_current = nullptr; // as before any helper woke
    helper->scaleD = 0;
    EXPECT_EQ(game::sp2dPixelPerfectHelper::Current(), helper);
    EXPECT_EQ(helper->scaleD, 3.0f) << "computed when found";
    helper->scaleD = 42;
    EXPECT_EQ(game::sp2dPixelPerfectHelper::Current(), helper);
    EXPECT_EQ(helper->scaleD, 42.0f) << "kept, not computed again";
}

} // namespace
