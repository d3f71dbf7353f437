// The camera anchor on engine objects: the nine anchor points of a toolkit camera's extents with an offset, the z
// kept, no camera or a destroyed one, and the tolerance below which a position is not written again.
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/sprites/sp2dCameraAnchor.h"

#include "scripting/script/Transform.h"

#include <gtest/gtest.h>

namespace {

class ToolkitCameraAnchorTest : public ToolkitCameraTest
{
protected:
    // The anchor's fields and start position are set after the component is added, and nothing
    // here asks for a placing. Each test picks the call that does it, so the position it reads
    // afterwards comes from that call or is still the start position.
    game::sp2dCameraAnchor* NewAnchor(game::sp2dCamera* camera, int32_t anchor, TavixEngine::Vector2 offset,
                                      TavixEngine::Vector3 start)
    {
        ::GameObject* object = MakeGameObject("anchored");
        auto* placed = static_cast<game::sp2dCameraAnchor*>(
            AddScript(object, ravlex::ClassOf<game::sp2dCameraAnchor>())->GetInstance());
        placed->anchor = anchor;
        placed->offset = offset;
        placed->toolkitCamera = camera;
        placed->CachedTransform()->SetLocalPosition(start);
        return placed;
    }

    // 1136 x 640, fit inside, default design size: extents (-88, 640, 1136, -640).
    game::sp2dCamera* WideCamera()
    {
        SetScreen(1136, 640);
        game::sp2dCamera* camera = NewToolkitCamera();
        camera->resolutionRules = Rules({Rule({.scaleMode = 3})});
        camera->UpdateCameraMatrix();
        return camera;
    }
};

void ExpectPosition(TavixEngine::Vector3 actual, TavixEngine::Vector3 expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST_F(ToolkitCameraAnchorTest, EachAnchorPlacesAtItsPointOfTheExtentsPlusTheOffsetKeepingZ)
{
    game::sp2dCamera* camera = WideCamera();
    // The extents hold the top as their y and a negative height, so the bottom is top plus height:
    // 640 - 640 = 0. The right edge is -88 + 1136 = 1048.
    const float left = -88, right = -88 + 1136, top = 640, bottom = 640 - 640;
    const float columns[3] = {left, (left + right) / 2, right};
    const float rows[3] = {top, (top + bottom) / 2, bottom};
    const TavixEngine::Vector2 offset{-10, 10};
    // Anchors count row by row from the upper left: the remainder by 3 picks the column, the
    // quotient the row. Anchor 5 is column 2, row 1: (1048 - 10, 320 + 10) = (1038, 330). The
    // start (3, 4) matches none of the nine points, so an object left unmoved would fail.
    for (int32_t anchor = 0; anchor < 9; ++anchor)
    {
        SCOPED_TRACE(anchor);
        game::sp2dCameraAnchor* placed = NewAnchor(camera, anchor, offset, {3, 4, 7});
        placed->UpdateTransform();
        ExpectPosition(placed->CachedTransform()->GetLocalPosition(),
                       {columns[anchor % 3] + offset.x, rows[anchor / 3] + offset.y, 7});
    }
    // Start must place the object too, without a call to UpdateTransform, and a negative z is kept
    // like a positive one.
    game::sp2dCameraAnchor* lowerRight = NewAnchor(camera, 8, offset, {0, 0, -2});
    lowerRight->Start();
    ExpectPosition(lowerRight->CachedTransform()->GetLocalPosition(), {1038, 10, -2});

    game::sp2dCameraAnchor* unknown = NewAnchor(camera, 9, offset, {3, 4, 7});
    unknown->Update();
    // Any other anchor places at the origin and drops the z.
    ExpectPosition(unknown->CachedTransform()->GetLocalPosition(), {-10, 10, 0});
}

TEST_F(ToolkitCameraAnchorTest, WithoutALiveCameraTheObjectStaysWhereItIs)
{
    game::sp2dCameraAnchor* unset = NewAnchor(nullptr, 2, {5, 6}, {3, 4, 7});
    unset->LateUpdate();
    ExpectPosition(unset->CachedTransform()->GetLocalPosition(), {3, 4, 7});

    game::sp2dCamera* camera = WideCamera();
    game::sp2dCameraAnchor* orphan = NewAnchor(camera, 2, {5, 6}, {3, 4, 7});
    // The anchor still holds its pointer to the destroyed camera. Were the old extents still used,
    // anchor 2 would put the object at (1048 + 5, 640 + 6) instead of leaving it at (3, 4).
    TavixEngine::Object::DestroyImmediate(camera, false);
    orphan->UpdateTransform();
    ExpectPosition(orphan->CachedTransform()->GetLocalPosition(), {3, 4, 7});
}

TEST_F(ToolkitCameraAnchorTest, APositionWithinTheToleranceIsNotWrittenAgain)
{
    // Rules off on 1024 x 768: extents (0, 768, 1024, -768), so the lower-left point is the origin.
    SetScreen(1024, 768);
    game::sp2dCamera* camera = NewToolkitCamera();
    camera->rulesEnabled = false;
    camera->UpdateCameraMatrix();

    // The two objects differ only in their start x, one on each side of the tolerance, which
    // applies to the squared distance. The comparisons are exact, because a write would leave 0
    // and not the small start value.
    game::sp2dCameraAnchor* near = NewAnchor(camera, 6, {0, 0}, {5e-6f, 0, 1});
    near->UpdateTransform();
    EXPECT_EQ(near->CachedTransform()->GetLocalPosition().x, 5e-6f) << "2.5e-11 squared away: left alone";

    game::sp2dCameraAnchor* far = NewAnchor(camera, 6, {0, 0}, {2e-5f, 0, 1});
    far->UpdateTransform();
    EXPECT_EQ(far->CachedTransform()->GetLocalPosition().x, 0.0f) << "4e-10 squared away: written";
}

} // namespace
