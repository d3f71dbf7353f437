// ShadowFade and the shadow range test: the fade sphere of stable fit, the receivers' fade constants, and which
// boxes are within the shadow range.
#include "render/ShadowFade.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/ShadowCulling.h"

TEST(ShadowFade, SphereOffsetByFieldOfView)
{
    const struct
    {
        float fieldOfView;
        float offset;
    } cases[] = {{0.0f, 0.4f}, {90.0f, 0.2f}, {60.0f, 0.4f * (1.0f - 60.0f / 180.0f)}, {180.0f, 0.0f}, {200.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetShadowFadeSphereOffset(c.fieldOfView), c.offset) << c.fieldOfView;
}

TEST(ShadowFade, StableFitMovesTheSphereForwardAndCloseFitLeavesIt)
{
    ShadowFadeView view;
    view.position = Vector3f(1, 2, 3);
    view.forward = Vector3f(0, 0, 1);
    view.fieldOfView = 90.0f;
    view.farClip = 100.0f;
    view.shadowDistance = 50.0f;
    float data[4];
    float fade[4];
    // Stable fit: offset 0.2 of the range 50 forward, radius 40; the fade starts 0.2 x 50 inside it.
    EXPECT_TRUE(CalculateLightShadowFade(view, 0.75f, data, fade));
    EXPECT_FLOAT_EQ(data[0], 0.25f);
    EXPECT_FLOAT_EQ(data[1], 100.0f / 50.0f);
    EXPECT_FLOAT_EQ(data[2], 1.0f / 10.0f);
    EXPECT_FLOAT_EQ(data[3], -30.0f / 10.0f);
    EXPECT_FLOAT_EQ(fade[2], 3.0f + 10.0f);
    EXPECT_FLOAT_EQ(fade[3], 1.0f);
    // Close fit: the sphere stays at the camera with the whole range.
    view.shadowProjection = 0;
    EXPECT_FALSE(CalculateLightShadowFade(view, 1.0f, data, fade));
    EXPECT_FLOAT_EQ(data[3], -40.0f / 10.0f);
    EXPECT_FLOAT_EQ(fade[2], 3.0f);
    EXPECT_FLOAT_EQ(fade[3], 0.0f);
}

TEST(ShadowFade, BoxesWithinTheShadowRange)
{
    ShadowCullData data;
    // Far shadow plane 20 units ahead along +z from the origin.
    data.shadowPlanes[5] = Plane(Vector3f(0, 0, -1), 20.0f);
    data.fadeSphereCenter = Vector3f(0, 0, 10);
    data.fadeSphereRadius = 5.0f;
    data.fadeSphereRadiusSquared = 25.0f;
    const struct
    {
        const char* name;
        bool sphere;
        AABB box;
        bool inRange;
    } cases[] = {
        {"close fit: in front of the far plane", false, AABB(Vector3f(0, 0, 19), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"close fit: behind the camera still counts", false, AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), true},
        {"close fit: wholly beyond the far plane", false, AABB(Vector3f(0, 0, 22), Vector3f(1, 1, 1)), false},
        {"sphere: centre inside", true, AABB(Vector3f(0, 0, 12), Vector3f(1, 1, 1)), true},
        {"sphere: centre outside, box overlapping", true, AABB(Vector3f(0, 0, 16), Vector3f(2, 2, 2)), true},
        {"sphere: apart", true, AABB(Vector3f(0, 0, 18), Vector3f(1, 1, 1)), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        data.fadeSphereUsed = c.sphere ? 1 : 0;
        EXPECT_EQ(IsBoxInShadowRange(data, c.box), c.inRange);
    }
}
