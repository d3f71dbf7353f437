// Tests of the flare manager's handles and per-camera visibilities, the fade step, the on-screen test and the atlas
// cells of the flare layouts.
#include "render/FlareManager.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FlareVisibilityTest, FadesInAtTheFadeSpeedAndOutAtHalfOfIt)
{
    // Fade speed 3 at 0.1 s a frame: steps of 0.3 up, 0.15 down.
    const float step = 3.0f * 0.1f;
    float v = 0.0f;
    for (float expected : {0.3f, 0.6f, 0.9f, 1.0f, 1.0f})
    {
        v = StepFlareVisibility(v, 1.0f, step);
        EXPECT_NEAR(v, expected, 1e-5f);
    }
    for (float expected : {0.85f, 0.7f, 0.55f})
    {
        v = StepFlareVisibility(v, 0.0f, step);
        EXPECT_NEAR(v, expected, 1e-5f);
    }
    EXPECT_EQ(StepFlareVisibility(0.1f, 0.0f, step), 0.0f);
    EXPECT_EQ(StepFlareVisibility(0.4f, 0.4f, step), 0.4f);
}

TEST(FlareVisibilityTest, OnlyPointsStrictlyInsideTheViewportAreOnScreen)
{
    const struct
    {
        Vector3f p;
        bool onScreen;
    } cases[] = {
        {Vector3f(0.5f, 0.5f, 3.0f), true},   {Vector3f(0.01f, 0.99f, 3.0f), true},
        {Vector3f(0.0f, 0.5f, 3.0f), false},  {Vector3f(1.0f, 0.5f, 3.0f), false},
        {Vector3f(0.5f, 0.0f, 3.0f), false},  {Vector3f(0.5f, 1.0f, 3.0f), false},
        {Vector3f(-0.2f, 0.5f, 3.0f), false}, {Vector3f(0.3f, 1.4f, 3.0f), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFlareOnScreen(c.p), c.onScreen) << c.p.x << ", " << c.p.y;
}

TEST(FlareAtlasTest, CellsOfEachLayoutFollowTheirGridWithTheHalfTexelInset)
{
    const float hu = 0.01f, hv = 0.02f;
    const struct
    {
        int32_t layout;
        uint32_t image;
        FlareAtlasCell expected;
    } cases[] = {
        {0, 0, {hu, 1 - hu, hv, 0.5f - hv}},
        {0, 4, {0.5f + hu, 1 - hu, 0.75f + hv, 1 - hv}},             // col 1, row 1 of the lower half
        {0, 1, {hu, 0.5f - hu, 0.5f + hv, 0.75f - hv}},
        {1, 0, {0, 1 - hu, 0, 0.5f - hv}},                           // inset on the far sides only
        {1, 2, {0, 0.5f - hu, 0.75f, 1 - hv}},
        {1, 6, {0.75f + hu, 1 - hu, 0.625f + hv, 0.75f - hv}},       // col 1, row 1 of the small cells
        {3, 3, {0.5f + hu, 1 - hu, 0.5f + hv, 1 - hv}},              // 2 x 2 grid, last image
        {4, 5, {2.0f / 3 + hu, 1 - hu, 1.0f / 3 + hv, 2.0f / 3 - hv}}, // 3 x 3 grid, col 2, row 1
    };
    for (const auto& c : cases)
    {
        const FlareAtlasCell cell = GetFlareAtlasCell(c.layout, c.image, hu, hv);
        EXPECT_NEAR(cell.uMin, c.expected.uMin, 1e-6f) << c.layout << "/" << c.image;
        EXPECT_NEAR(cell.uMax, c.expected.uMax, 1e-6f) << c.layout << "/" << c.image;
        EXPECT_NEAR(cell.vMin, c.expected.vMin, 1e-6f) << c.layout << "/" << c.image;
        EXPECT_NEAR(cell.vMax, c.expected.vMax, 1e-6f) << c.layout << "/" << c.image;
    }
}

TEST(FlareManagerTest, HandlesAreReusedLowestFirstAndBadDeletesChangeNothing)
{
    FlareManager manager;
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ(manager.AddFlare(), 2);
    const FlareEntry& fresh = manager.GetEntries()[2];
    EXPECT_EQ(fresh.layerMask, ~0u);
    EXPECT_EQ(fresh.ignoreLayers, ~0u);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_EQ(fresh.flare, 0);

    manager.DeleteFlare(2);
    manager.DeleteFlare(0);
    // Outside the entries, negative, or already free: nothing changes.
    for (int32_t bad : {-1, 3, 100, 0})
        manager.DeleteFlare(bad);
    ASSERT_EQ(manager.GetEntries().size(), 3u);
    EXPECT_FALSE(manager.GetEntries()[0].used);
    EXPECT_TRUE(manager.GetEntries()[1].used);
    EXPECT_FALSE(manager.GetEntries()[2].used);
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 2);
    EXPECT_EQ(manager.AddFlare(), 3);

    // An update through a handle outside the entries is ignored.
    manager.UpdateFlare(7, 5, Vector3f(1, 2, 3), false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 3.0f);
    EXPECT_EQ(manager.GetEntries().size(), 4u);
    manager.UpdateFlare(1, 42, Vector3f(1, 2, 3), true, ColorRGBAf(0.5f, 0.25f, 1, 1), 1u << 3, 6, 2.0f, 4.0f);
    const FlareEntry& updated = manager.GetEntries()[1];
    EXPECT_EQ(updated.flare, 42);
    EXPECT_EQ(updated.position, Vector3f(1, 2, 3));
    EXPECT_TRUE(updated.directional);
    EXPECT_EQ(updated.layerMask, 1u << 3);
    EXPECT_EQ(updated.ignoreLayers, 6u);
    EXPECT_EQ(updated.brightness, 2.0f);
    EXPECT_EQ(updated.fadeSpeed, 4.0f);
}

TEST(FlareManagerTest, VisibilitiesBelongToCameraIDsAndFollowTheEntries)
{
    FlareManager manager;
    manager.AddFlare();
    manager.AddCamera(17);
    ASSERT_NE(manager.GetVisibilities(17), nullptr);
    EXPECT_EQ(*manager.GetVisibilities(17), std::vector<float>{0.0f});
    manager.AddFlare();
    EXPECT_EQ(manager.GetVisibilities(17)->size(), 2u);
    EXPECT_EQ(manager.GetVisibilities(18), nullptr);

    manager.RemoveCamera(17);
    EXPECT_EQ(manager.GetVisibilities(17), nullptr);
    manager.RemoveCamera(17);   // a camera without visibilities: nothing happens
    // A new camera (another ID, wherever it lives) starts from nothing.
    manager.AddCamera(23);
    EXPECT_EQ(*manager.GetVisibilities(23), (std::vector<float>{0.0f, 0.0f}));
}
