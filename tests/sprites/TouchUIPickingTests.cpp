// The UI manager's picking through the physics scene: the hit distance of a flat box and of a 0.0002-thick one,
// the nearer of two items close in depth, a plain collider in front, the layer mask and the far clip distance.
#include "tests/sprites/TouchUIFixture.h"

#include "scripting/script/Collision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TavixEngine::Vector3;

game::PointerSample At(float x, float y)
{
    game::PointerSample sample;
    sample.FromValues(0, {x, y}, {}, 0);
    return sample;
}

// The camera sits at z 0 and its rays start on the near plane, 0.3 in front of it, along +z: a face at depth z
// is hit (z - origin z) along the ray.
float DistanceTo(const game::sp2dUIManager* manager, float z)
{
    EXPECT_NEAR(manager->lastRay.m_Origin.z, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(manager->lastRay.m_Direction.z, 1.0f);
    return z - manager->lastRay.m_Origin.z;
}

TEST_F(TouchUITest, APickHitsTheNearestColliderAtTheDistanceItsGeometryGives)
{
    uiManager = NewManager(NewPickCamera());
    // Screen (300, 500) is world (-212, 116); screen (700, 250) is world (188, -134).
    game::sp2dUIItem* flat = NewItem("A", {-212, 116, 40}, {100, 60, 0});
    game::sp2dUIItem* thin = NewItem("B", {188, -134, 25}, {80, 120, 0.0002f});

    EXPECT_EQ(uiManager->PickItem(At(300, 500)), flat);
    EXPECT_NEAR(uiManager->lastHit.m_Distance, DistanceTo(uiManager, 40), 1e-5f);
    EXPECT_NEAR(uiManager->lastRay.m_Origin.x, -212, 1e-3f);
    EXPECT_NEAR(uiManager->lastRay.m_Origin.y, 116, 1e-3f);

    EXPECT_EQ(uiManager->PickItem(At(700, 250)), thin);
    EXPECT_NEAR(uiManager->lastHit.m_Distance, DistanceTo(uiManager, 25 - 0.0001f), 1e-5f);

    // Just outside the flat box's right edge (world x -162): nothing.
    EXPECT_EQ(uiManager->PickItem(At(351, 500)), nullptr);
}

TEST_F(TouchUITest, OfTwoItemsCloseInDepthTheNearerIsPickedAndAPlainColliderInFrontHidesAnItem)
{
    uiManager = NewManager(NewPickCamera());
    game::sp2dUIItem* far = NewItem("A", {-212, 116, 10.001f}, {100, 100, 0});
    game::sp2dUIItem* near = NewItem("B", {-212, 116, 10}, {100, 100, 0});
    EXPECT_EQ(uiManager->PickItem(At(300, 500)), near);
    (void)far;

    // A collider without an item in front of item C: the ray stops there.
    game::sp2dUIItem* covered = NewItem("C", {100, 100, 30}, {50, 50, 0});
    NewBox("cover", {100, 100, 20}, {10, 10, 0});
    EXPECT_EQ(uiManager->PickItem(At(612, 484)), nullptr);
    EXPECT_NEAR(uiManager->lastHit.m_Distance, DistanceTo(uiManager, 20), 1e-5f);
    // Beside the cover (world x 118), still on C.
    EXPECT_EQ(uiManager->PickItem(At(630, 484)), covered);
    EXPECT_NEAR(uiManager->lastHit.m_Distance, DistanceTo(uiManager, 30), 1e-5f);
}

TEST_F(TouchUITest, AnItemOnALayerOutsideTheMaskOrBeyondTheFarClipIsNotFound)
{
    uiManager = NewManager(NewPickCamera());
    game::sp2dUIItem* layered = NewItem("A", {-212, 116, 10}, {100, 100, 0});
    NativeObjectOf(layered)->SetLayer(8);
    EXPECT_EQ(uiManager->PickItem(At(300, 500)), layered) << "every layer by default";
    uiManager->pickLayerMask = ~(1 << 8);
    EXPECT_EQ(uiManager->PickItem(At(300, 500)), nullptr);
    uiManager->pickLayerMask = 1 << 8;
    EXPECT_EQ(uiManager->PickItem(At(300, 500)), layered);

    uiManager->pickLayerMask = -1;
    // Far clip 1000 from the camera: the ray's 1000 units from the near plane end at z 1000.3.
    game::sp2dUIItem* inside = NewItem("B", {188, -134, 999}, {80, 80, 0});
    game::sp2dUIItem* beyond = NewItem("C", {-300, -300, 1001}, {80, 80, 0});
    EXPECT_EQ(uiManager->PickItem(At(700, 250)), inside);
    EXPECT_EQ(uiManager->PickItem(At(212, 84)), nullptr);
    (void)beyond;
}

TEST_F(TouchUITest, PositionsThatAreNotNumbersOrFarOffScreenHitNothing)
{
    uiManager = NewManager(NewPickCamera());
    NewItem("A", {0, 0, 10}, {100000, 100000, 0});
    const float nan = std::nanf("");
    for (const TavixEngine::Vector2 at : {TavixEngine::Vector2{nan, 384}, TavixEngine::Vector2{512, nan},
                                          TavixEngine::Vector2{1e30f, 384}, TavixEngine::Vector2{-1e30f, -1e30f}})
    {
        SCOPED_TRACE(at.x);
        EXPECT_EQ(uiManager->PickItem(At(at.x, at.y)), nullptr);
    }
}

} // namespace
