// Tests of grouping renderers by pass and kind, and of what is never batched.
#include "gfx/RenderBatcher.h"

#include <string>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/VertexChannelBindings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Feeds fake renderers to a RenderBatcher and checks the order in which it hands them on, singly
// or as groups. The fixture installs hooks that write a line of text to one shared list, so single
// draws and batches can be compared in sequence. The hooks cast the renderer pointer back to this
// struct, so nothing else may be passed to Add. The recording device has to be the main device,
// because the draw hook reads the world matrix from it.
struct FakeRenderer
{
    uint8_t kind;
    int32_t particleMode = 0;
    std::string name;
};

std::vector<std::string> s_Events;

class RenderBatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Events.clear();
        SetMainGfxDevice(&device);
        RenderBatcherHooks hooks;
        hooks.kindOf = [](void* r) { return static_cast<FakeRenderer*>(r)->kind; };
        hooks.particleRenderMode = [](void* r) { return static_cast<FakeRenderer*>(r)->particleMode; };
        hooks.drawRenderer = [](void* r, int32_t subMesh, const VertexChannelBindings&) {
            // Reads back the cell that At() fills, which shows whether the batcher set the
            // renderer's own matrix before the draw. std::to_string writes six decimals, so 7
            // becomes "7.000000".
            s_Events.push_back("draw " + static_cast<FakeRenderer*>(r)->name + " " + std::to_string(subMesh) +
                               " at " + std::to_string(GetMainGfxDevice().GetWorldMatrix().Get(0, 3)));
        };
        const auto group = [](const char* kind, const RenderBatchEntry* entries, int32_t count) {
            std::string text = std::string("batch ") + kind;
            for (int32_t i = 0; i < count; ++i)
                text += " " + static_cast<FakeRenderer*>(entries[i].renderer)->name;
            s_Events.push_back(text);
        };
        // A static variable can be used in a lambda without being captured, so the three batch
        // hooks below can share the function and still capture nothing.
        static decltype(group) s_Group = group;
        hooks.batchMeshes = [](const RenderBatchEntry* e, int32_t n, const VertexChannelBindings&) {
            s_Group("meshes", e, n);
        };
        hooks.batchSprites = [](const RenderBatchEntry* e, int32_t n, const VertexChannelBindings&) {
            s_Group("sprites", e, n);
        };
        hooks.batchParticles = [](const RenderBatchEntry* e, int32_t n, const VertexChannelBindings&) {
            s_Group("particles", e, n);
        };
        SetRenderBatcherHooks(hooks);
        positionPass.Bind(kShaderChannelVertex, 0);
        // Holds the same binding as positionPass, so the two passes differ only as objects.
        otherPass.Bind(kShaderChannelVertex, 0);
        // Leaves out the vertex channel, which makes renderers drawn with this pass unfit for
        // batching.
        normalOnlyPass.Bind(kShaderChannelNormal, 2);
    }
    void TearDown() override
    {
        SetRenderBatcherHooks({});
        // The device is a member of the fixture and is destroyed after this call, so the main
        // device must stop pointing to it first.
        SetMainGfxDevice(nullptr);
    }
    static Matrix4x4f At(float x)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = x;
        return m;
    }

    RecordingGfxDevice device;
    VertexChannelBindings positionPass, otherPass, normalOnlyPass;
};
} // namespace

TEST_F(RenderBatcherTest, GroupsChangeWithPassAndKindAndALoneRendererKeepsItsMatrix)
{
    FakeRenderer a{kRenderBatchKindMesh, 0, "a"}, b{kRenderBatchKindMesh, 0, "b"}, c{kRenderBatchKindMesh, 0, "c"};
    FakeRenderer s1{kRenderBatchKindSprite, 0, "s1"}, s2{kRenderBatchKindSprite, 0, "s2"};
    RenderBatcher batcher;
    batcher.Add(&a, 0, &positionPass, At(1), 0);
    batcher.Add(&b, 1, &positionPass, At(2), 0);
    batcher.Add(&s1, 0, &positionPass, At(3), 0); // kind change flushes a and b
    batcher.Add(&s2, 0, &positionPass, At(4), 0);
    batcher.Add(&c, 2, &otherPass, At(7), 0);     // pass change flushes the sprites
    batcher.Flush();                              // a group of one is drawn normally
    EXPECT_EQ(s_Events, (std::vector<std::string>{"batch meshes a b", "batch sprites s1 s2", "draw c 2 at 7.000000"}));
    EXPECT_EQ(batcher.GetEntryCount(), 0);
    batcher.Flush();
    // A second flush finds nothing waiting and adds no event, so the count stays at 3.
    EXPECT_EQ(s_Events.size(), 3u);
}

TEST_F(RenderBatcherTest, WhatIsNeverBatched)
{
    FakeRenderer p1{kRenderBatchKindParticles, kParticleRenderModeMesh, "p1"};
    FakeRenderer p2{kRenderBatchKindParticles, kParticleRenderModeMesh, "p2"};
    FakeRenderer q1{kRenderBatchKindParticles, 0, "q1"}, q2{kRenderBatchKindParticles, 1, "q2"};
    FakeRenderer m1{kRenderBatchKindMesh, 0, "m1"}, m2{kRenderBatchKindMesh, 0, "m2"};
    FakeRenderer other{2, 0, "other"};
    RenderBatcher batcher;
    // Particles drawing meshes: each drawn at once with its own matrix.
    batcher.Add(&p1, 0, &positionPass, At(1), 0);
    batcher.Add(&p2, 0, &positionPass, At(2), 0);
    EXPECT_EQ(batcher.GetEntryCount(), 0);
    // Other particle modes group.
    batcher.Add(&q1, 0, &positionPass, At(3), 0);
    // q1 and q2 have modes 0 and 1 and still end up in one batch: apart from the mesh mode, the
    // particle mode does not split a group.
    batcher.Add(&q2, 0, &positionPass, At(4), 0);
    // A pass without positions, and a kind the batcher does not know.
    batcher.Add(&m1, 0, &normalOnlyPass, At(5), 0);
    batcher.Add(&m2, 0, &normalOnlyPass, At(6), 0);
    batcher.Add(&other, 0, &positionPass, At(8), 0);
    batcher.Flush();
    // The events keep the order of the Add calls. The waiting particles are drawn before m1, so a
    // renderer that cannot be batched never overtakes a group added earlier.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"draw p1 0 at 1.000000", "draw p2 0 at 2.000000",
                                                  "batch particles q1 q2", "draw m1 0 at 5.000000",
                                                  "draw m2 0 at 6.000000", "draw other 0 at 8.000000"}));
}

TEST_F(RenderBatcherTest, GrowsPastItsCapacity)
{
    // Filled completely before the first Add, because the batcher is given the addresses of the
    // elements and a growing vector would move them.
    std::vector<FakeRenderer> renderers(300, FakeRenderer{kRenderBatchKindMesh, 0, "m"});
    RenderBatcher batcher(2);
    for (FakeRenderer& r : renderers)
        batcher.Add(&r, 0, &positionPass, At(0), 0);
    EXPECT_EQ(batcher.GetEntryCount(), 300);
    batcher.Flush();
    ASSERT_EQ(s_Events.size(), 1u);
    // Each renderer adds a blank and an "m", so the text is 12 + 300 * 2 = 612 characters long. A
    // lost or doubled entry changes that length.
    EXPECT_EQ(s_Events[0].size(), std::string("batch meshes").size() + 300 * 2);
}

TEST_F(RenderBatcherTest, WithoutHooksNothingIsDrawnAndTheMisuseIsReported)
{
    SetRenderBatcherHooks({});
    FakeRenderer a{kRenderBatchKindMesh, 0, "a"};
    LogCapture log;
    RenderBatcher batcher;
    batcher.Add(&a, 0, &positionPass, At(1), 0);
    batcher.Flush();
    EXPECT_EQ(batcher.GetEntryCount(), 0);
    EXPECT_TRUE(s_Events.empty());
    // One report covers both the Add and the Flush. The entry is still dropped, so the batcher
    // does not hold on to it.
    EXPECT_EQ(log.Count("the renderer hooks are not installed"), 1);
}
