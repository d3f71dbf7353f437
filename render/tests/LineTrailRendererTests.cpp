// Tests of the camera-facing band shared by line and trail renderers, the five-key gradient, and both renderers:
// scene membership, bounds, world or local points, the trail's point keeping on a fixed game clock, autodestruct,
// and their stored forms against hand-written bytes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicVBO.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/VertexChannelBindings.h"
#include "object/DelayedCallManager.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "render/Camera.h"
#include "render/CameraFacingStrip.h"
#include "render/CameraRegistry.h"
#include "render/LineRenderer.h"
#include "render/TrailRenderer.h"
#include "render/tests/RendererTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Keeps every chunk it hands out, so a test reads what was built and drawn.
class CapturingDynamicVBO : public DynamicVBO
{
public:
    // Stands in for the per-frame vertex buffer. A refusal returns before anything is recorded or
    // written, so the caller's pointers and the previous chunk's data stay as they were.
    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        chunkChannelMask = channelMask;
        // The stride is fixed, whatever the channel mask asks for, so this buffer only suits code
        // that writes StripVertex.
        chunkStride = sizeof(StripVertex);
        chunkVertexCount = vertexCount;
        chunkIndexCount = indexCount;
        chunkPrimitiveType = primitiveType;
        chunkInUse = true;
        lastPrimitive = primitiveType;
        lastMask = channelMask;
        // Replaces the previous chunk's contents, so a test has to look at its vertices before the
        // next Render. The pointer handed out stays valid until then.
        vertices.assign(vertexCount, StripVertex{});
        *outVertices = vertices.data();
        // The band is a plain strip without indices; a caller that passes an index pointer gets
        // null back.
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t) override
    {
        // Only the written count is noted. The vertices are kept on purpose, since the tests read
        // them after the draw.
        chunkInUse = false;
        released = vertexCountWritten;
    }
    void DrawChunk(const VertexChannelBindings&) override { ++draws; }

    std::vector<StripVertex> vertices;
    uint32_t released = 0;
    // -1 means that no chunk has been handed out yet.
    int32_t lastPrimitive = -1;
    uint32_t lastMask = 0;
    int draws = 0;
    bool refuse = false;
};

class StripDevice : public RecordingGfxDevice
{
public:
    // Renderers reach the capturing buffer through the main device, which is why the fixture
    // installs this device in SetUp.
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
    CapturingDynamicVBO dynamic;
};

// A camera at (0, 0, -10) looking along +z; camera space looks down -z.
Matrix4x4f TestWorldToCamera()
{
    // Camera z is -z - 10, so world z of 0, 5 and 9 become -10, -15 and -19. The expected
    // positions in the tests below are in this space.
    Matrix4x4f m;
    m.Get(2, 2) = -1.0f;
    m.Get(2, 3) = -10.0f;
    return m;
}

// Set to false by a test to play the case where no camera is being rendered; the query then
// reports failure and leaves both matrices alone.
bool gHaveCamera = true;
bool TestStripCamera(Matrix4x4f& outWorldToCamera, Matrix4x4f& outCameraToWorld)
{
    if (!gHaveCamera)
        return false;
    outWorldToCamera = TestWorldToCamera();
    // The result needs no check: the matrix has determinant -1 and can be inverted.
    Matrix4x4f::InvertGeneral(outWorldToCamera, outCameraToWorld);
    return true;
}

// Game time in seconds as the trails see it. It moves only when a test sets it, so expiry times
// can be tested to the hundredth.
double gNow = 0.0;
double TestClock()
{
    return gNow;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    // The tolerance is absolute. Near 100, the largest coordinate used here, neighbouring floats
    // are about 7.6e-6 apart, so it still allows one step of rounding.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class LineTrailTest : public RendererTestBase
{
protected:
    void SetUp() override
    {
        // The base goes first because it brings up the render classes, whose camera registry
        // installs a query of its own. Setting the test camera before that would see it replaced.
        RendererTestBase::SetUp();
        SetMainGfxDevice(&device);
        SetStripCameraQuery(&TestStripCamera);
        SetTrailClock(&TestClock);
        gHaveCamera = true;
        gNow = 0.0;
    }
    void TearDown() override
    {
        // The slot is emptied while the manager context is still up, and only if a test filled it.
        // The device, clock and camera query stay in place until the base has taken down the
        // renderers that may use them.
        if (delayedCalls != nullptr)
            GetManagerContext().SetManager(kDelayedCallManagerSlot, nullptr);
        RendererTestBase::TearDown();
        SetStripCameraQuery(nullptr);
        SetTrailClock(nullptr);
        SetMainGfxDevice(nullptr);
    }

    // Builds a line of width 1 from red to blue by loading it from JSON, the same route as stored
    // data. Failures use EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    LineRenderer* NewLine(std::vector<Vector3f> points, bool worldSpace)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Line", {"Transform", "LineRenderer"});
        auto* line = static_cast<LineRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::LineRenderer));
        std::string json = "{\"m_UseWorldSpace\": " + std::string(worldSpace ? "true" : "false") +
                           ", \"m_Positions\": [";
        // %g keeps six significant digits, which is enough for the coordinates used here, such as
        // 99.99.
        for (size_t i = 0; i < points.size(); ++i)
            json += (i ? ", " : "") + FormatString("{\"x\": %g, \"y\": %g, \"z\": %g}", points[i].x, points[i].y,
                                                   points[i].z);
        json += "], \"m_Parameters\": {\"startWidth\": 1, \"endWidth\": 1, \"m_StartColor\": {\"rgba\": 4278190335},"
                " \"m_EndColor\": {\"rgba\": 4294901760}}}";
        EXPECT_EQ(ReadDescription(*line, json), "");
        line->OnAfterLoad(0);
        return line;
    }

    // Reset runs before the fields are read, so whatever the JSON does not name, such as the
    // widths and the gradient, has its reset value.
    TrailRenderer* NewTrail(float time, float minDistance)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Trail", {"Transform", "TrailRenderer"});
        auto* trail = static_cast<TrailRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::TrailRenderer));
        trail->Reset();
        EXPECT_EQ(ReadDescription(*trail, FormatString("{\"m_Time\": %g, \"m_MinVertexDistance\": %g}", time,
                                                       minDistance)),
                  "");
        trail->OnAfterLoad(0);
        return trail;
    }

    // One frame: the game clock advances, then the queued renderers are flushed.
    static void Frame(double now)
    {
        // The clock has to be set before the flush: the trail reads it during the flush, both to
        // stamp a new point and to decide which points are too old.
        gNow = now;
        Renderer::FlushPendingSceneRegistrations();
    }

    // Moves the object only. A trail takes no notice until the next Frame, whereas Render reads
    // the transform at the time of the call.
    static void MoveTo(Renderer& renderer, const Vector3f& position)
    {
        renderer.GetGameObjectPtr()->FindTransform()->SetWorldPosition(position);
    }

    // Needed only by tests in which a trail may queue the destruction of its object. Call it
    // before the first Frame that could do so; TearDown empties the slot again.
    void InstallDelayedCalls()
    {
        delayedCalls = static_cast<DelayedCallManager*>(
            Object::CreateFromClassID(ClassIDs::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(delayedCalls, nullptr);
        GetManagerContext().SetManager(kDelayedCallManagerSlot, delayedCalls);
    }

    StripDevice device;
    // Left empty, because the capturing buffer ignores the bindings it is given.
    VertexChannelBindings channels;
    DelayedCallManager* delayedCalls = nullptr;
};

constexpr PackedColorRGBA kRed(255, 0, 0, 255);
constexpr PackedColorRGBA kBlue(0, 0, 255, 255);
} // namespace

TEST(CameraFacingStripTest, AUnitLineSeenAlongZGetsVerticalPairsWithUVsAndColoursFromStartToEnd)
{
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}};
    // The caller provides the storage, two vertices for each point. The builder is given a point
    // count but no vertex count, so a smaller array would be overrun.
    StripVertex vertices[4];
    MinMaxAABB bounds;
    CameraFacingStrip strip;
    strip.vertices = vertices;
    strip.bounds = &bounds;
    strip.m_StartColor = kRed;
    strip.m_EndColor = kBlue;
    strip.worldToCamera = TestWorldToCamera();
    // The widths are not set here; the default of 1 gives the half width of 0.5 seen in the
    // expected positions.
    BuildCameraFacingStrip(strip, points, 2);

    struct Expected
    {
        Vector3f position;
        float u, v;
        PackedColorRGBA color;
    };
    // For a line running towards +x the lower vertex of a pair comes first, with v = 1, and the
    // upper one second, with v = 0. u runs from 0 at the first point to 1 at the last.
    const Expected expected[] = {{{0, -0.5f, -10}, 0, 1, kRed},
                                 {{0, 0.5f, -10}, 0, 0, kRed},
                                 {{1, -0.5f, -10}, 1, 1, kBlue},
                                 {{1, 0.5f, -10}, 1, 0, kBlue}};
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(vertices[i].position, expected[i].position, "vertex " + std::to_string(i));
        EXPECT_FLOAT_EQ(vertices[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, expected[i].v) << i;
        EXPECT_EQ(vertices[i].color.GetWord(), expected[i].color.GetWord()) << i;
    }
    // The bounds are in the space of the input points, z = 0, while the vertices are in camera
    // space, z = -10. They enclose the points without the width, so y stays 0.
    ExpectNear(bounds.m_Min, Vector3f(0, 0, 0), "bounds min");
    ExpectNear(bounds.m_Max, Vector3f(1, 0, 0), "bounds max");
}

TEST(CameraFacingStripTest, WidthsAndColoursRunLinearlyAlongThePoints)
{
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    StripVertex vertices[6];
    CameraFacingStrip strip;
    strip.vertices = vertices;
    strip.startWidth = 1.0f;
    strip.endWidth = 0.0f;
    strip.m_StartColor = PackedColorRGBA(0, 0, 0, 0);
    strip.m_EndColor = PackedColorRGBA(255, 100, 10, 255);
    strip.worldToCamera = TestWorldToCamera();
    // No bounds are given this time; the builder accepts that and writes only the vertices.
    BuildCameraFacingStrip(strip, points, 3);
    // The middle point of three has half width (0.5 x 1 + 0.5 x 0) x 0.5.
    EXPECT_NEAR(vertices[3].position.y - vertices[2].position.y, 0.5f, 1e-5f);
    // The distance between the two vertices of a pair is the full width: 1 at the start and 0 at
    // the end, where the band closes to a point.
    EXPECT_NEAR(vertices[1].position.y - vertices[0].position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(vertices[5].position.y - vertices[4].position.y, 0.0f, 1e-5f);
    // u is the index over the last index, here 1 / 2, and does not depend on the distance between
    // the points.
    EXPECT_FLOAT_EQ(vertices[2].u, 0.5f);
    // Colours interpolate as floats and round to bytes.
    EXPECT_EQ(vertices[2].color.GetWord(), PackedColorRGBA(128, 50, 5, 128).GetWord());
}

TEST(CameraFacingStripTest, LineOfSightGivesCoincidentPairsAndRedToBlueMeetsHalfway)
{
    // Points on the camera's line of sight, the direction along it: the side vector is zero and each pair of
    // vertices coincides at the point, whatever the width.
    const Vector3f ahead[] = {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}};
    StripVertex vertices[6];
    CameraFacingStrip strip;
    strip.vertices = vertices;
    strip.startWidth = 3.0f;
    strip.endWidth = 7.0f;
    strip.m_StartColor = kRed;
    strip.m_EndColor = kBlue;
    strip.worldToCamera = TestWorldToCamera();
    // A side vector of zero length must not be divided by its length, or the positions would
    // become NaN. The large widths make sure that a stray direction would show.
    BuildCameraFacingStrip(strip, ahead, 3);
    const float cameraZ[] = {-10, -15, -19};
    for (int i = 0; i < 3; ++i)
    {
        // Both vertices are checked against the point itself, with camera z at -0 - 10, -5 - 10
        // and -9 - 10.
        ExpectNear(vertices[2 * i].position, Vector3f(0, 0, cameraZ[i]), "first of pair " + std::to_string(i));
        ExpectNear(vertices[2 * i + 1].position, Vector3f(0, 0, cameraZ[i]), "second of pair " + std::to_string(i));
    }
    // Red to blue without a table: the middle of three is (0.5, 0, 0.5, 1), packed with rounding.
    EXPECT_EQ(vertices[2].color.GetWord(), PackedColorRGBA(128, 0, 128, 255).GetWord());
    EXPECT_EQ(vertices[3].color.GetWord(), PackedColorRGBA(128, 0, 128, 255).GetWord());
}

TEST(CameraFacingStripTest, FewerThanTwoPointsWriteNothing)
{
    const Vector3f points[] = {{4, 5, 6}};
    for (size_t count : {size_t(0), size_t(1)})
    {
        // Filled with values the builder would not produce, so a single write to a vertex shows up
        // in the checks below.
        StripVertex vertices[2];
        for (StripVertex& v : vertices)
            v = StripVertex{Vector3f(7, 7, 7), PackedColorRGBA(1, 2, 3, 4), 9.0f, 9.0f};
        MinMaxAABB bounds;
        // The box is left alone too, not emptied. A caller with fewer than two points therefore
        // keeps whatever its bounds held before the call.
        bounds.m_Min = bounds.m_Max = Vector3f(-1, -1, -1);
        CameraFacingStrip strip;
        strip.vertices = vertices;
        strip.bounds = &bounds;
        strip.worldToCamera = TestWorldToCamera();
        BuildCameraFacingStrip(strip, points, count);
        for (const StripVertex& v : vertices)
        {
            ExpectNear(v.position, Vector3f(7, 7, 7), std::to_string(count) + " points");
            EXPECT_EQ(v.color.GetWord(), PackedColorRGBA(1, 2, 3, 4).GetWord());
            EXPECT_EQ(v.u, 9.0f);
        }
        ExpectNear(bounds.m_Min, Vector3f(-1, -1, -1), "bounds min");
        ExpectNear(bounds.m_Max, Vector3f(-1, -1, -1), "bounds max");
    }
}

TEST(CameraFacingStripTest, TheLastTablePositionIs255Of256TowardsTheFifthKey)
{
    // Rising channels from key 3 to key 4: each is key 3 + floor(difference x 255 / 256).
    const PackedColorRGBA keys[5] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {0, 0, 0, 0}, {255, 128, 16, 1}};
    // Position 0x3FFFF is key 3 with a fraction of 255 / 256. Channel by channel: 255 gives 254,
    // 128 gives 127.5 and so 127, 16 gives 15.9 and so 15, and 1 gives 0. A rising channel
    // therefore stops short of the fifth key.
    EXPECT_EQ(SampleGradient5(keys, 0x3FFFF).GetWord(), PackedColorRGBA(254, 127, 15, 0).GetWord());
    const PackedColorRGBA raised[5] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {100, 20, 0, 200},
                                       {200, 30, 255, 201}};
    // The same from a start other than zero: 100 + floor(99.6) = 199, 20 + floor(9.96) = 29, 0 +
    // 254 and 200 + 0. The first three keys play no part.
    EXPECT_EQ(SampleGradient5(raised, 0x3FFFF).GetWord(), PackedColorRGBA(199, 29, 254, 200).GetWord());
}

TEST(CameraFacingStripTest, SampleGradient5MatchesPerChannelInterpolationAtAndBetweenKeys)
{
    const PackedColorRGBA keys[5] = {{0, 255, 10, 255},   {255, 0, 200, 128}, {17, 34, 51, 68},
                                     {250, 251, 252, 253}, {0, 1, 2, 3}};
    // Each channel alone: c(i) + (c(i+1) - c(i)) x f / 256, rounded down.
    auto reference = [&](uint32_t position) {
        // The bits from 16 up choose the key and the next eight are the fraction. The position
        // must stay below 0x40000, since key i + 1 is read as well and there are five keys.
        const uint32_t i = position >> 16;
        const int f = static_cast<int>((position >> 8) & 0xFF);
        // Reads the four channels as consecutive bytes starting at r, in the order r, g, b, a.
        const uint8_t* a = &keys[i].r;
        const uint8_t* b = &keys[i + 1].r;
        uint8_t out[4];
        // The sum is at most 255 x 256 = 65280, so after the shift it fits a byte. Halfway from
        // 255 to 128 it is (255 x 128 + 128 x 128) >> 8 = 191, rounded down from 191.5.
        for (int c = 0; c < 4; ++c)
            out[c] = static_cast<uint8_t>((a[c] * (256 - f) + b[c] * f) >> 8);
        return PackedColorRGBA(out[0], out[1], out[2], out[3]);
    };
    struct Case
    {
        uint32_t position;
        PackedColorRGBA expected;
    };
    const Case exact[] = {
        {0x00000, keys[0]}, {0x10000, keys[1]}, {0x20000, keys[2]}, {0x30000, keys[3]},
        // Halfway from key 0 to key 1, by 1/256 steps: 128/256 of the way.
        {0x08000, PackedColorRGBA(127, 127, 105, 191)},
        // One step (1/256) past key 1, and the last sample before key 4 (255/256 of the way from key 3).
        {0x10100, PackedColorRGBA(254, 0, 199, 127)},
        {0x3FFFF, PackedColorRGBA(0, 1, 2, 3)},
    };
    for (const Case& c : exact)
    {
        EXPECT_EQ(SampleGradient5(keys, c.position).GetWord(), reference(c.position).GetWord()) << c.position;
        if (c.position != 0x3FFFF)
        {
            EXPECT_EQ(SampleGradient5(keys, c.position).GetWord(), c.expected.GetWord()) << c.position;
        }
    }
    // Position bits below 1/256 do not count.
    EXPECT_EQ(SampleGradient5(keys, 0x080FF).GetWord(), SampleGradient5(keys, 0x08000).GetWord());
    // The step of 1023 is one less than four fractions, so the ignored low bits differ from sample
    // to sample. The 257 samples end at 0x3FF00, which still reads keys 3 and 4.
    for (uint32_t position = 0; position <= 0x3FFFF; position += 0x3FF)
        ASSERT_EQ(SampleGradient5(keys, position).GetWord(), reference(position).GetWord()) << position;
}

TEST(CameraFacingStripTest, PointScratchStaysOnTheStackUpTo165Points)
{
    // 165 and 166 points test the limit from both sides; one point more moves the scratch from the
    // stack to an allocation.
    StripPointScratch small(165);
    EXPECT_TRUE(small.IsOnStack());
    StripPointScratch large(166);
    EXPECT_FALSE(large.IsOnStack());
    StripPointScratch huge(10000);
    EXPECT_FALSE(huge.IsOnStack());
    // Touching the last element shows that the allocation covers the whole count and not just the
    // stack size.
    huge.Get()[9999] = Vector3f(1, 2, 3);
    EXPECT_EQ(huge.Get()[9999].z, 3.0f);
}

TEST_F(LineTrailTest, ALineOfFewerThanTwoPointsStaysOutOfTheSceneAndDrawsNothing)
{
    LineRenderer* empty = NewLine({}, true);
    LineRenderer* single = NewLine({{1, 2, 3}}, true);
    LineRenderer* pair = NewLine({{0, 0, 0}, {1, 0, 0}}, true);
    // Scene membership is settled in the flush, so the handles mean something only after it.
    FlushRendererUpdates();
    EXPECT_FALSE(empty->IsContentVisible());
    EXPECT_EQ(empty->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(single->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_NE(pair->GetSceneHandle(), kInvalidSceneHandle);

    // Called directly, past the scene, to show that Render has its own guard against fewer than
    // two points.
    single->Render(0, channels);
    EXPECT_EQ(device.dynamic.draws, 0);
    pair->Render(0, channels);
    EXPECT_EQ(device.dynamic.draws, 1);
    EXPECT_EQ(device.dynamic.lastPrimitive, kDynamicTriangleStrip);
    EXPECT_EQ(device.dynamic.lastMask, 13u);
    // Two points give two vertices each, and the full number is reported as written when the chunk
    // is released.
    EXPECT_EQ(device.dynamic.released, 4u);

    // Without a current camera, or without room in the per-frame buffer, nothing is drawn.
    gHaveCamera = false;
    pair->Render(0, channels);
    // The camera is given back before the buffer starts to refuse, so the second Render can only
    // fail for lack of room. The draw count stays at 1 after both attempts.
    gHaveCamera = true;
    device.dynamic.refuse = true;
    pair->Render(0, channels);
    EXPECT_EQ(device.dynamic.draws, 1);

    // A new line from the constructor is out of the scene; reset gives it two points, white, in world space.
    GameObject* gameObject = CreateGameObjectWithComponents("Fresh", {"Transform", "LineRenderer"});
    auto* fresh = static_cast<LineRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::LineRenderer));
    // Reset has to make the line visible by itself: no fields are read and OnAfterLoad is not
    // called here.
    fresh->Reset();
    EXPECT_TRUE(fresh->IsContentVisible());
    EXPECT_TRUE(fresh->GetUseWorldSpace());
    ASSERT_EQ(fresh->GetPositions().size(), 2u);
    ExpectNear(fresh->GetPositions()[1], Vector3f(0, 0, 1), "reset end");
    EXPECT_EQ(fresh->GetParameters().m_EndColor.GetWord(), 0xFFFFFFFFu);
}

TEST_F(LineTrailTest, MovingTheObjectMovesALocalLineButNotAWorldLine)
{
    LineRenderer* local = NewLine({{0, 0, 0}, {1, 0, 0}}, false);
    LineRenderer* world = NewLine({{0, 0, 0}, {1, 0, 0}}, true);
    // Both objects move by 3 in y after loading. Nothing is flushed in between, so Render must
    // take the local line's transform at draw time.
    MoveTo(*local, Vector3f(0, 3, 0));
    MoveTo(*world, Vector3f(0, 3, 0));

    local->Render(0, channels);
    // The first vertex is the lower one: 3 - 0.5 = 2.5 for the moved line. It is read before the
    // next Render, which overwrites the captured vertices.
    ExpectNear(device.dynamic.vertices[0].position, Vector3f(0, 2.5f, -10), "local line moved");
    world->Render(0, channels);
    ExpectNear(device.dynamic.vertices[0].position, Vector3f(0, -0.5f, -10), "world line stayed");
    // The band is drawn in camera space, with the camera-to-world matrix as world matrix.
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertGeneral(TestWorldToCamera(), cameraToWorld);
    // Compared bit for bit, which works because the expected matrix comes from the same inversion
    // of the same input as the one the query returns.
    EXPECT_EQ(std::memcmp(device.GetWorldMatrix().m_Data, cameraToWorld.m_Data, sizeof(cameraToWorld.m_Data)), 0);

    // Bounds follow the same rule and enclose the points only, whatever the width.
    const AABB localBounds = local->GetWorldAABB();
    ExpectNear(localBounds.m_Center, Vector3f(0.5f, 3, 0), "local line bounds centre");
    ExpectNear(localBounds.m_Extent, Vector3f(0.5f, 0, 0), "local line bounds extent");
    const AABB worldBounds = world->GetWorldAABB();
    ExpectNear(worldBounds.m_Center, Vector3f(0.5f, 0, 0), "world line bounds centre");
    ExpectNear(worldBounds.m_Extent, Vector3f(0.5f, 0, 0), "world line bounds extent");
    // Only the widths are named, so the points stay as they were. A box that took in the width of
    // 10 would now have an extent of 5 in y.
    EXPECT_EQ(ReadDescription(*world, R"({"m_Parameters": {"startWidth": 10, "endWidth": 10}})"), "");
    world->OnAfterLoad(0);
    ExpectNear(world->GetWorldAABB().m_Extent, Vector3f(0.5f, 0, 0), "wide line bounds");
}

TEST_F(LineTrailTest, TenThousandPointsDrawThroughATemporaryAllocation)
{
    std::vector<Vector3f> points;
    // 10000 points are far beyond the 165 that fit the stack scratch, and they are spaced 0.01
    // apart, so the last one lies at x = 99.99.
    for (int i = 0; i < 10000; ++i)
        points.emplace_back(static_cast<float>(i) * 0.01f, 0, 0);
    LineRenderer* line = NewLine(points, true);
    line->Render(0, channels);
    ASSERT_EQ(device.dynamic.draws, 1);
    ASSERT_EQ(device.dynamic.vertices.size(), 20000u);
    // The last index is odd, so it is the upper vertex of the last pair, at y = +0.5. A scratch or
    // chunk cut short would show here first.
    ExpectNear(device.dynamic.vertices[19999].position, Vector3f(99.99f, 0.5f, -10), "last vertex");
    EXPECT_FLOAT_EQ(device.dynamic.vertices[19999].u, 1.0f);
}

TEST_F(LineTrailTest, TrailPointsComeWithMovementAndExpireOldestFirst)
{
    // Points live for 2 seconds and need more than 0.1 of movement. The points made below get the
    // times 0, 1.0 and 1.5, on which the later expiry checks rest.
    TrailRenderer* trail = NewTrail(2.0f, 0.1f);
    // The first update records where the object is.
    Frame(0.0);
    ASSERT_EQ(trail->GetPositions().size(), 1u);
    EXPECT_TRUE(trail->IsPendingSceneRegistration());
    // A move of exactly the minimum distance adds nothing; a little more adds a point.
    MoveTo(*trail, Vector3f(0.1f, 0, 0));
    Frame(0.5);
    EXPECT_EQ(trail->GetPositions().size(), 1u);
    // The distance counts from the last recorded point at x = 0, not from the position in the
    // previous frame: 0.21 exceeds the minimum, though the object moved only 0.11 since then.
    MoveTo(*trail, Vector3f(0.21f, 0, 0));
    Frame(1.0);
    ASSERT_EQ(trail->GetPositions().size(), 2u);
    // New points go in at the front, so the front is the newest and the back the oldest.
    ExpectNear(trail->GetPositions().front(), Vector3f(0.21f, 0, 0), "newest point");
    EXPECT_FLOAT_EQ(trail->GetTimes().front(), 1.0f);
    EXPECT_TRUE(trail->HasTrail());
    // One flush visits the trail once: it re-queues itself for the next flush, which sees no new movement.
    MoveTo(*trail, Vector3f(1, 0, 0));
    Frame(1.5);
    ASSERT_EQ(trail->GetPositions().size(), 3u);
    EXPECT_TRUE(trail->IsPendingSceneRegistration());
    // A second flush with the same clock and position must change nothing. The trail being back in
    // the queue also means that a flush must not go on until the queue is empty, or it would not
    // end.
    Renderer::FlushPendingSceneRegistrations();
    ASSERT_EQ(trail->GetPositions().size(), 3u);

    // No more movement: each point goes m_Time after it was made, the oldest first.
    Frame(2.0);
    // A point whose age equals m_Time exactly is kept: at 2.0 the point made at 0 is still there,
    // and at 2.01 it is gone.
    EXPECT_EQ(trail->GetPositions().size(), 3u);
    Frame(2.01);
    ASSERT_EQ(trail->GetPositions().size(), 2u);
    EXPECT_FLOAT_EQ(trail->GetTimes().back(), 1.0f);
    Frame(3.01);
    ASSERT_EQ(trail->GetPositions().size(), 1u);
    // One point left cannot form a band, so Render draws nothing, though the trail has had more
    // before.
    trail->Render(0, channels);
    EXPECT_EQ(device.dynamic.draws, 0);
    Frame(3.51);
    EXPECT_TRUE(trail->GetPositions().empty());
    // Positions and times are parallel lists; they have to shrink together or the remaining points
    // would get the wrong ages.
    EXPECT_EQ(trail->GetTimes().size(), trail->GetPositions().size());
}

TEST_F(LineTrailTest, TrailDrawsFromTheObjectWithTheGradientAndMakesItsBoundsExact)
{
    TrailRenderer* trail = NewTrail(5.0f, 0.1f);
    // The widths are read after the trail has been loaded and before its first point, so the
    // bounds grow by the new half width of 1 from the start.
    EXPECT_EQ(ReadDescription(*trail, R"({"m_StartWidth": 2, "m_EndWidth": 0.5})"), "");
    Frame(0.0);
    MoveTo(*trail, Vector3f(1, 0, 0));
    Frame(0.1);
    MoveTo(*trail, Vector3f(2, 0, 0));
    Frame(0.2);
    ASSERT_EQ(trail->GetPositions().size(), 3u);
    // The bounds grow by half the larger width on every side.
    ExpectNear(trail->GetTrailBounds().m_Min, Vector3f(-1, -1, -1), "grown min");
    // The newest point at x = 2 plus half the start width gives 3. The narrower end does not
    // count, so the box may be larger than the band.
    ExpectNear(trail->GetTrailBounds().m_Max, Vector3f(3, 1, 1), "grown max");
    ExpectNear(trail->GetWorldAABB().m_Center, Vector3f(1, 0, 0), "world bounds centre");

    // The object moved less than the minimum distance: the band still reaches it.
    trail->GetGameObjectPtr()->FindTransform()->SetWorldPosition(Vector3f(2.05f, 0, 0));
    // No flush has run since the last move of 0.05, so no point was added. Render takes the
    // object's position for the newest end and keeps three pairs.
    trail->Render(0, channels);
    ASSERT_EQ(device.dynamic.draws, 1);
    ASSERT_EQ(device.dynamic.vertices.size(), 6u);
    // Seen from the camera the band runs towards -x, so its first vertices lie above the points.
    ExpectNear(device.dynamic.vertices[0].position, Vector3f(2.05f, 1, -10), "newest point, start width");
    // The pair of the oldest point starts at index 4; half the end width of 0.5 puts its first
    // vertex at y = 0.25.
    ExpectNear(device.dynamic.vertices[4].position, Vector3f(0, 0.25f, -10), "oldest point, end width");
    // Newest point: the first key; oldest: the last sample before the fifth key, fading to transparent.
    EXPECT_EQ(device.dynamic.vertices[0].color.GetWord(), 0xFFFFFFFFu);
    EXPECT_EQ(device.dynamic.vertices[4].color.a, 0);
    // The middle point of three lies halfway along the gradient and is still opaque, so the fade
    // falls in the second half.
    EXPECT_EQ(device.dynamic.vertices[2].color.a, 255);
    // The drawn box replaces the grown one.
    ExpectNear(trail->GetTrailBounds().m_Max, Vector3f(3.05f, 1, 1), "exact max");
    // The drawn box is also widened by half the larger width: 2.05 + 1 = 3.05 at the newest end,
    // and 0 - 1 = -1 at the oldest, which did not move.
    ExpectNear(trail->GetTrailBounds().m_Min, Vector3f(-1, -1, -1), "exact min");
}

TEST_F(LineTrailTest, ATrailWithTimeZeroKeepsAtMostOnePointAndNeverDraws)
{
    TrailRenderer* trail = NewTrail(0.0f, 0.1f);
    for (int frame = 0; frame < 5; ++frame)
    {
        // The object moves by 1, ten times the minimum distance, so only expiry can hold the
        // number of points down.
        MoveTo(*trail, Vector3f(static_cast<float>(frame), 0, 0));
        Frame(frame * 0.1);
        EXPECT_LE(trail->GetPositions().size(), 1u) << frame;
        trail->Render(0, channels);
    }
    EXPECT_EQ(device.dynamic.draws, 0);
    // The flag follows from having had two points, which this trail never has after a flush, so
    // autodestruct would have nothing to act on.
    EXPECT_FALSE(trail->HasTrail());
}

TEST_F(LineTrailTest, AutodestructDestroysTheObjectOnceATrailOfTwoPointsDropsBelowTwo)
{
    // Installed before the first frame, since a trail that queues its destruction needs the
    // manager at that moment.
    InstallDelayedCalls();
    TrailRenderer* never = NewTrail(1.0f, 0.1f);
    never->SetAutodestruct(true);
    TrailRenderer* trail = NewTrail(1.0f, 0.1f);
    trail->SetAutodestruct(true);
    // The IDs are taken while the objects exist. After the destruction the trail pointer dangles,
    // and only a lookup by ID can tell whether the object is gone.
    const InstanceID neverObject = never->GetGameObjectPtr()->GetInstanceID();
    const InstanceID trailObject = trail->GetGameObjectPtr()->GetInstanceID();

    Frame(0.0);
    MoveTo(*trail, Vector3f(1, 0, 0));
    Frame(0.5);
    EXPECT_TRUE(trail->HasTrail());
    // Runs the calls early on purpose: had the trail queued its destruction on reaching two
    // points, the object would disappear here.
    delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_NE(FindLoadedObject(trailObject), nullptr) << "two points: nothing queued";
    // The oldest point expires: one left, and the object goes at the next delayed-call pass, not before.
    Frame(1.01);
    // The point made at 0 is 1.01 s old and goes; the one made at 0.5 stays. Dropping below two is
    // enough, the trail need not be empty.
    ASSERT_EQ(trail->GetPositions().size(), 1u);
    EXPECT_NE(FindLoadedObject(trailObject), nullptr);
    // The destruction is put off because the trail notices the drop inside its own update;
    // deleting the object there would pull it out from under the running flush.
    delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    EXPECT_EQ(FindLoadedObject(trailObject), nullptr);
    // A trail that never reached two points never destroys its object.
    EXPECT_NE(FindLoadedObject(neverObject), nullptr);
}

TEST_F(LineTrailTest, LoadingWithAutodestructOffClearsTheTrailFlag)
{
    TrailRenderer* trail = NewTrail(5.0f, 0.1f);
    Frame(0.0);
    MoveTo(*trail, Vector3f(1, 0, 0));
    Frame(0.5);
    ASSERT_TRUE(trail->HasTrail());
    // Reading the field is enough to clear the flag, without OnAfterLoad. The two recorded points
    // do not bring it back.
    EXPECT_EQ(ReadDescription(*trail, R"({"m_Autodestruct": false})"), "");
    EXPECT_FALSE(trail->HasTrail());
    EXPECT_EQ(ReadDescription(*trail, R"({"m_Autodestruct": true})"), "");
    // Turning autodestruct on again does not restore the flag, so the object is not destroyed on
    // account of a trail it had before the switch.
    EXPECT_FALSE(trail->HasTrail());
    // A deactivated trail leaves the queue and stops updating.
    trail->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_FALSE(trail->IsPendingSceneRegistration());
}

namespace
{
// Writes the fields both renderers inherit, in stored order, with their default values. The stored
// form has no names, so a change to the base renderer's layout has to be made here too, or both
// byte tests read their own fields from the wrong place.
StoredBytes& DefaultRendererPart(StoredBytes& bytes)
{
    bytes.Int(0).Int(0);                                  // m_GameObject
    bytes.Byte(1).Byte(1).Byte(1).Byte(0xFF);             // enabled, cast, receive, no lightmap
    bytes.Float(1).Float(1).Float(0).Float(0);            // m_LightmapTilingOffset
    bytes.Int(0).Int(0);                                  // no materials, no subset indices
    bytes.Int(0).Int(0);                                  // m_StaticBatchRoot
    // A lone byte is padded to the next multiple of four. The four single bytes further up fill a
    // word by themselves and need no padding.
    bytes.Byte(0).Align();                                // m_UseLightProbes
    bytes.Int(0).Int(0);                                  // m_LightProbeAnchor
    bytes.Int(0);                                         // m_SortingLayerID
    bytes.Byte(0).Byte(0).Align();                        // m_SortingOrder
    return bytes;
}
} // namespace

TEST_F(LineTrailTest, LineStoredFormMatchesHandWrittenBytes)
{
    StoredBytes bytes;
    // The base part has to come first, as the renderer's own fields follow it in the stored form.
    DefaultRendererPart(bytes);
    bytes.Int(2).Float(1).Float(2).Float(3).Float(-1).Float(0).Float(0.5f);   // m_Positions
    bytes.Float(0.5f).Float(2).Int(0xFF0000FF).Int(0x80FF0000);              // m_Parameters
    bytes.Byte(0);                                                           // m_UseWorldSpace, not aligned

    auto* line = static_cast<LineRenderer*>(
        Object::CreateFromClassID(ClassIDs::LineRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // The read must use up the bytes exactly. A field too many or too few, or padding after the
    // last bool, would change the count.
    ASSERT_EQ(ReadStoredForm(*line, bytes.bytes), bytes.bytes.size());
    ASSERT_EQ(line->GetPositions().size(), 2u);
    ExpectNear(line->GetPositions()[1], Vector3f(-1, 0, 0.5f), "second point");
    EXPECT_FLOAT_EQ(line->GetParameters().startWidth, 0.5f);
    EXPECT_FLOAT_EQ(line->GetParameters().endWidth, 2.0f);
    EXPECT_EQ(line->GetParameters().m_StartColor.GetWord(), kRed.GetWord());
    // 0x80FF0000 has its lowest byte, red, at 0, blue at 0xFF and alpha at 0x80. The half alpha
    // shows that the channels are not swapped, which opaque blue alone would not.
    EXPECT_EQ(line->GetParameters().m_EndColor.b, 255);
    EXPECT_EQ(line->GetParameters().m_EndColor.a, 0x80);
    EXPECT_FALSE(line->GetUseWorldSpace());
    // Writing the loaded object must give back the same bytes, so the reading and writing sides
    // agree on order and padding.
    EXPECT_EQ(WriteStoredForm(*line), bytes.bytes);

    const std::string tree = DumpStoredTypeTree(*line);
    const char* expectedLines[] = {
        "  m_Positions vector -1 0x800\n",
        "      data Vector3f 12 0x800\n",
        "  m_Parameters LineParameters 16 0x800\n",
        "    startWidth float 4 0x800\n",
        "    m_StartColor ColorRGBA 4 0x800 v2\n",
        "      rgba unsigned int 4 0x801\n",
        "  m_UseWorldSpace bool 1 0x0\n",
    };
    // The lines are searched for one by one, so their order is not checked here; the byte
    // comparison above covers that.
    for (const char* expectedLine : expectedLines)
        EXPECT_NE(tree.find(expectedLine), std::string::npos) << expectedLine << "\n" << tree;

    // The old field name still loads.
    JSONValue fields;
    std::string error;
    ASSERT_TRUE(ParseJSON(R"({"m_WorldSpace": true})", fields, error));
    JSONFieldReader reader(fields, nullptr);
    // The reader looks up old names by class, so the class has to be set before reading. The flag
    // was false from the stored bytes, so true can only come from the renamed field.
    reader.SetRenamedFieldsClass("LineRenderer");
    line->SerializeReadJSON(reader);
    EXPECT_TRUE(reader.Ok()) << reader.GetError();
    EXPECT_TRUE(line->GetUseWorldSpace());

    // A stored count beyond the bytes left is refused before anything is allocated for it.
    StoredBytes lying;
    DefaultRendererPart(lying);
    // The count claims 100000 points of 12 bytes, 1.2 million bytes, while only one point follows.
    lying.Int(100000).Float(1).Float(2).Float(3);
    auto* other = static_cast<LineRenderer*>(
        Object::CreateFromClassID(ClassIDs::LineRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture capture;
    ReadStoredForm(*other, lying.bytes);
    EXPECT_GE(capture.Count("Position out of bounds!"), 1) << capture.All();
    EXPECT_TRUE(other->GetPositions().empty());
    // An empty list alone could have been allocated and then cleared; a capacity of 0 shows that
    // no memory was reserved for the false count.
    EXPECT_EQ(other->GetPositions().capacity(), 0u);
}

TEST_F(LineTrailTest, TrailStoredFormMatchesHandWrittenBytes)
{
    StoredBytes bytes;
    DefaultRendererPart(bytes);
    bytes.Float(3).Float(2).Float(0.25f);                                    // m_Time, m_StartWidth, m_EndWidth
    // The five words are multiples of 0x01020304 up to 0x050A0F14. No byte carries into the next,
    // and no two keys are alike, so swapped keys or channels would show.
    for (uint32_t key = 0; key < 5; ++key)
        bytes.Int(static_cast<int32_t>(0x01020304u * (key + 1)));           // m_Colors
    bytes.Float(0.5f);                                                       // m_MinVertexDistance
    bytes.Byte(1);                                                           // m_Autodestruct, not aligned

    auto* trail = static_cast<TrailRenderer*>(
        Object::CreateFromClassID(ClassIDs::TrailRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // Reading must end right after the autodestruct byte, which is the last one and has no padding
    // behind it.
    ASSERT_EQ(ReadStoredForm(*trail, bytes.bytes), bytes.bytes.size());
    EXPECT_FLOAT_EQ(trail->GetTime(), 3.0f);
    EXPECT_FLOAT_EQ(trail->GetStartWidth(), 2.0f);
    EXPECT_FLOAT_EQ(trail->GetEndWidth(), 0.25f);
    // Checks the last key, which would be wrong if fewer than five were read or the start were off
    // by a field.
    EXPECT_EQ(trail->GetColors().m_Color[4].GetWord(), 0x01020304u * 5);
    EXPECT_FLOAT_EQ(trail->GetMinVertexDistance(), 0.5f);
    EXPECT_TRUE(trail->GetAutodestruct());
    EXPECT_EQ(WriteStoredForm(*trail), bytes.bytes);

    const std::string tree = DumpStoredTypeTree(*trail);
    const char* expectedLines[] = {
        "  m_Time float 4 0x800\n",
        "  m_Colors Gradient 20 0x800\n",
        "    m_Color[0] ColorRGBA 4 0x800 v2\n",
        "  m_MinVertexDistance float 4 0x0\n",
        "  m_Autodestruct bool 1 0x0\n",
    };
    for (const char* expectedLine : expectedLines)
        EXPECT_NE(tree.find(expectedLine), std::string::npos) << expectedLine << "\n" << tree;
}

TEST_F(LineTrailTest, TheCameraRegistryFillsTheStripCameraWhileItLives)
{
    // The registry of the render classes installed its query; the fixture put the test camera over it.
    SetStripCameraQuery(nullptr);
    DestroyCameraRegistry();
    // Destroying the registry must leave no query behind, or a strip built later would call into a
    // registry that is gone.
    EXPECT_EQ(GetStripCameraQuery(), nullptr);
    CreateCameraRegistry();
    ASSERT_NE(GetStripCameraQuery(), nullptr);
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    // No camera is being rendered.
    EXPECT_FALSE(GetStripCamera(worldToCamera, cameraToWorld));

    GameObject* gameObject = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
    // The same place as the test camera, so the registry's matrices should map points as
    // TestWorldToCamera does.
    gameObject->FindTransform()->SetWorldPosition(Vector3f(0, 0, -10));
    auto* camera = static_cast<Camera*>(gameObject->FindComponentOfExactClass(ClassIDs::Camera));
    // Naming the current camera is what makes the query succeed; the camera existing in the scene
    // is not enough.
    GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
    ASSERT_TRUE(GetStripCamera(worldToCamera, cameraToWorld));
    ExpectNear(worldToCamera.MultiplyPoint3(Vector3f(1, 2, 0)), Vector3f(1, 2, -10), "registry camera view");
    // Takes the camera-space point from the line above back to where it started, which shows that
    // the two matrices are inverses of each other.
    ExpectNear(cameraToWorld.MultiplyPoint3(Vector3f(1, 2, -10)), Vector3f(1, 2, 0), "registry camera inverse");
    // Leaves no current camera behind, so the registry does not hold the ID of an object that the
    // teardown destroys.
    GetCameraRegistry().SetCurrentCameraID(0);
}
