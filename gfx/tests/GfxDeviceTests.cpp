// Tests of the state every device shares: texture IDs and their native textures, the present callback.
#include "gfx/GfxDevice.h"

#include "gfx/DisplaySurfaces.h"
#include "gfx/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// Kept at namespace scope so that the present callback, a lambda without captures, can reach it.
int s_GfxDeviceTestPresents = 0;
}

// Freeing an ID doesn't put its number back: the next one is still the previous plus one, so a
// stale ID can't come to mean a newer texture.
TEST(GfxDeviceTextureIDs, HandedOutInOrderAndNeverReused)
{
    RecordingGfxDevice device;
    const GpuTextureId first = device.CreateTextureID();
    EXPECT_GE(first.value, 11u);
    device.FreeTextureID(first);
    EXPECT_EQ(device.CreateTextureID().value, first.value + 1);
}

// An ID without a registration gives 0, whether it was handed out or lies far past the last one.
TEST(GfxDeviceTextureIDs, NativeTextureMapKeepsTheLastRegistration)
{
    RecordingGfxDevice device;
    const GpuTextureId id = device.CreateTextureID();
    EXPECT_EQ(device.GetNativeTextureID(id), 0u);
    device.RegisterNativeTexture(id, 7);
    // 0x100000009 keeps only its low half, 9, which also replaces the 7 registered before.
    device.RegisterNativeTexture(id, 0x100000009ull); // only the low 32 bits are a GL name
    EXPECT_EQ(device.GetNativeTextureID(id), 9u);
    EXPECT_EQ(device.GetNativeTextureID(GpuTextureId{id.value + 1000}), 0u);
}

// Four presents run, but only the two between installing and removing the callback are counted;
// the first and the last must get by without one.
TEST(GfxDevicePresent, ShellCallbackRunsOnlyWhenInstalled)
{
    s_GfxDeviceTestPresents = 0;
    ShellPresentWithStats();
    SetShellPresentCallback([] { ++s_GfxDeviceTestPresents; });
    ShellPresentWithStats();
    ShellPresentWithStats();
    SetShellPresentCallback(nullptr);
    ShellPresentWithStats();
    EXPECT_EQ(s_GfxDeviceTestPresents, 2);
}

// The registry keeps the caller's pointer, not a copy, and keeps one per renderer code. A code
// without a slot is ignored when setting and gives null when asked.
TEST(DisplaySurfaces, RegisteredPerRendererCode)
{
    DisplaySurfaceFunctions functions;
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, &functions);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererGLES30), &functions);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererGLES20), nullptr);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererNone), nullptr);
    SetDisplaySurfaceFunctions(kGfxRendererNone, &functions); // no slot: ignored
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererNone), nullptr);
    // Removed before the local object goes out of scope, since the registry would otherwise keep a
    // pointer to it.
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, nullptr);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererGLES30), nullptr);
}

// ---- Base behaviour shared by every device ----

#include <cmath>
#include <cstring>
#include <vector>

#include "core/FormatString.h"
#include "core/ColorRGBA.h"
#include "core/JobScheduler.h"
#include "core/Matrix4x4.h"
#include "core/MemoryLabels.h"
#include "core/MemoryManager.h"
#include "core/VertexKernels.h"
#include "gfx/GfxDeviceSelection.h"
#include "tests/support/LogCapture.h"

namespace
{
// Joins the values with single spaces in %g form, to match the text the recording device writes
// for a call. For example 0, 0, 0 and 2.5 give "0 0 0 2.5".
std::string FormatCallFloats(std::initializer_list<float> values)
{
    std::string out;
    for (float v : values)
        out += (out.empty() ? "" : " ") + FormatString("%g", v);
    return out;
}

// Counts the calls whose text starts with the prefix. Searching backwards from position 0 can only
// match at the very beginning, so the prefix inside a call's arguments doesn't count.
int CountCalls(const RecordingGfxDevice& device, const std::string& prefix)
{
    int count = 0;
    for (const std::string& call : device.Calls())
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// A vertex buffer whose mapping can be made to fail; counts unmaps and owns its vertex memory.
class TestVBO : public VBO
{
public:
    explicit TestVBO(bool mapFails = false) : mapFails(mapFails) {}
    void MarkBuffersLost() override { events->push_back(name + " lost"); }
    void Recreate() override { events->push_back(name + " recreate"); }
    // A failing map gives both a null pointer and false. A working one hands out the member array,
    // so the results can still be read after the unmap.
    bool MapVertexStream(VertexStreamMapping& mapping, uint32_t) override
    {
        mapping.pointer = mapFails ? nullptr : vertices;
        return !mapFails;
    }
    // Counted so that a test can check that each successful map is unmapped once and a failed one
    // not at all.
    void UnmapVertexStream(uint32_t) override { ++unmaps; }
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int32_t, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int32_t, uint32_t, uint32_t,
                           uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    int64_t GetRuntimeMemorySize() const override { return 0; }

    bool mapFails;
    float vertices[6] = {};
    int unmaps = 0;
    std::string name;
    // Has to be set before the buffer is marked lost or recreated, because both append to it
    // without a null check.
    std::vector<std::string>* events = nullptr;
};
} // namespace

// The flip is applied to the stored matrix in place, so it may act only when the flag really
// changes. Setting the same value twice would otherwise undo it.
TEST(GfxDeviceBase, ProjectionFlipNegatesOncePerChange)
{
    RecordingGfxDevice device;
    Matrix4x4f projection;
    for (int32_t i = 0; i < 16; ++i)
        projection[i] = static_cast<float>(i + 1);
    device.SetProjectionMatrix(projection);
    // Both pointers lead into the device's own storage, so each step below sees the current values
    // without fetching them again.
    const float* stored = device.GetBuiltinParamValues().Matrix(kBuiltinMatrixProjection);
    const float* params = device.GetBuiltinParamValues().Vector(kBuiltinVectorProjectionParams);
    EXPECT_EQ(params[0], 0.0f); // nothing until the first change
    const struct
    {
        bool flipped;
        float element5;
        float element13;
        float paramsX;
    } steps[] = {{false, 6, 14, 0}, {true, -6, -14, -1}, {true, -6, -14, -1}, {false, 6, 14, 1}, {false, 6, 14, 1}};
    for (const auto& step : steps)
    {
        device.SetProjectionFlipped(step.flipped);
        EXPECT_EQ(device.IsProjectionFlipped(), step.flipped);
        EXPECT_EQ(stored[5], step.element5);
        EXPECT_EQ(stored[13], step.element13);
        EXPECT_EQ(params[0], step.paramsX);
        // Only elements 5 and 13 change sign. Elements 1 and 9 of the same row keep theirs, unlike
        // in AdjustProjectionForDevice, which negates the whole row.
        for (int32_t i : {0, 1, 4, 9, 12, 15}) // the other elements stay
            EXPECT_EQ(stored[i], static_cast<float>(i + 1));
    }
}

// The shape is a dodecahedron: twelve pentagons, each fanned into three triangles, make 36
// triangles and 108 vertices. A regular one around a unit sphere has its corners at 1.258408, so
// the size is the radius of the sphere that the shape encloses.
TEST(GfxDeviceBase, SphereShapeIsThirtySixTrianglesOnTheCircumsphere)
{
    const struct
    {
        float x, y, z, size;
    } cases[] = {{0, 0, 0, 1}, {3, -2, 5, 1}, {1, 1, 1, 2.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        RecordingGfxDevice device;
        device.ImmediateShape(kGfxShapeDodecahedron, c.x, c.y, c.z, c.size);
        // The shape call, the begin, one normal, 108 vertices and the end make 112 calls.
        ASSERT_EQ(device.Calls().size(), 112u);
        EXPECT_EQ(device.Calls()[0], "ImmediateShape 1 " + FormatCallFloats({c.x, c.y, c.z, c.size}));
        EXPECT_EQ(device.Calls()[1], "ImmediateBegin 0");
        EXPECT_EQ(device.Calls()[2], "ImmediateNormal 0 0 0");
        EXPECT_EQ(device.Calls().back(), "ImmediateEnd");
        const std::vector<Vector3f>& vertices = device.ImmediateVertices();
        ASSERT_EQ(vertices.size(), 108u);
        for (const Vector3f& v : vertices)
        {
            const float distance = std::sqrt((v.x - c.x) * (v.x - c.x) + (v.y - c.y) * (v.y - c.y) +
                                             (v.z - c.z) * (v.z - c.z));
            // The tolerance grows with the size, because the rounding error of the coordinates
            // does too.
            EXPECT_NEAR(distance, 1.258408f * c.size, 1e-5f * c.size);
        }
        // The first face is the one on top, fanned from its first corner; every triangle faces outward.
        const float firstLength = 1.258408f * c.size / std::sqrt(0.607f * 0.607f + 0.795f * 0.795f);
        EXPECT_NEAR(vertices[0].x - c.x, 0.607f * firstLength, 1e-5f * c.size);
        EXPECT_NEAR(vertices[0].z - c.z, 0.795f * firstLength, 1e-5f * c.size);
        for (size_t t = 0; t < 36; ++t)
        {
            const Vector3f& a = vertices[t * 3];
            const Vector3f& b = vertices[t * 3 + 1];
            const Vector3f& d = vertices[t * 3 + 2];
            const Vector3f ab{b.x - a.x, b.y - a.y, b.z - a.z};
            const Vector3f ad{d.x - a.x, d.y - a.y, d.z - a.z};
            // The cross product of two edges is the triangle's normal by its winding. Its dot
            // product with the line from the centre to a corner is positive just when the triangle
            // faces away from the centre, and a reversed winding would make it negative.
            const Vector3f normal{ab.y * ad.z - ab.z * ad.y, ab.z * ad.x - ab.x * ad.z, ab.x * ad.y - ab.y * ad.x};
            EXPECT_GT(normal.x * (a.x - c.x) + normal.y * (a.y - c.y) + normal.z * (a.z - c.z), 0.0f) << t;
        }
    }
}

// The size is half the edge: with centre x at 1 and size 0.5 the corners lie at 0.5 and 1.5. Six
// faces with four corners of their own make 24 vertices.
TEST(GfxDeviceBase, CubeShapeIsSixQuadsOnTheCorners)
{
    RecordingGfxDevice device;
    device.ImmediateShape(kGfxShapeCube, 1, 2, 3, 0.5f);
    EXPECT_EQ(device.Calls()[1], "ImmediateBegin 2");
    EXPECT_EQ(device.Calls().back(), "ImmediateEnd");
    const std::vector<Vector3f>& vertices = device.ImmediateVertices();
    ASSERT_EQ(vertices.size(), 24u);
    for (const Vector3f& v : vertices)
    {
        // These values have exact float forms, so the comparison needs no tolerance.
        EXPECT_EQ(std::fabs(v.x - 1), 0.5f);
        EXPECT_EQ(std::fabs(v.y - 2), 0.5f);
        EXPECT_EQ(std::fabs(v.z - 3), 0.5f);
    }
}

// The kind is checked before anything is begun, so a bad one leaves no open primitive behind. The
// recorder notes the call first, which is why one entry remains.
TEST(GfxDeviceBase, UnknownShapeIsReportedAndDrawsNothing)
{
    for (int32_t kind : {2, -1, 100})
    {
        SCOPED_TRACE(kind);
        LogCapture capture;
        RecordingGfxDevice device;
        device.ImmediateShape(kind, 0, 0, 0, 1);
        EXPECT_EQ(capture.Count("Unknown ImmediateShape"), 1);
        EXPECT_EQ(device.Calls().size(), 1u); // only the shape call itself
        EXPECT_TRUE(device.ImmediateVertices().empty());
    }
}

// The base device can't record. Each of these forms must report that once and leave the shared
// shader parameters and the recording flag as they were.
TEST(GfxDeviceBase, RecordingFormsReportAndChangeNothing)
{
    const ColorRGBAf white{1, 1, 1, 1};
    const struct
    {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the colour comes in as
        // an argument.
        void (*call)(GfxDevice&, const ColorRGBAf&);
    } cases[] = {
        {"RecordSetBlendState", [](GfxDevice& d, const ColorRGBAf&) { d.RecordSetBlendState(nullptr, 3, nullptr); }},
        {"RecordSetMaterial",
         [](GfxDevice& d, const ColorRGBAf& c) { d.RecordSetMaterial(c, c, c, c, 4, nullptr); }},
        {"RecordSetColor", [](GfxDevice& d, const ColorRGBAf&) { d.RecordSetColor(5, nullptr); }},
        {"RecordEnableFog",
         [](GfxDevice& d, const ColorRGBAf&) {
             GfxFogParams fog;
             fog.mode = 1;
             d.RecordEnableFog(fog, {}, 2, 3, 4, nullptr);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        RecordingGfxDevice device;
        // A full copy taken before the call, compared byte by byte afterwards, so that a change to
        // any parameter is noticed and not just to the one the call is named after.
        const BuiltinShaderParamValues before = device.GetBuiltinParamValues();
        c.call(device, white);
        EXPECT_EQ(capture.Count("GfxDevice does not support recording"), 1);
        EXPECT_EQ(std::memcmp(&before, &device.GetBuiltinParamValues(), sizeof(before)), 0);
        ASSERT_EQ(device.Calls().size(), 1u);
        EXPECT_EQ(device.Calls()[0].rfind(c.name, 0), 0u);
        EXPECT_FALSE(device.IsRecording());
    }
}

// Two equal calls are not merged: each adds a batch of its own, and the triangles, vertices and
// draw calls add up.
TEST(GfxDeviceBase, BatchStatsAddOneBatchPerCall)
{
    RecordingGfxDevice device;
    device.AddBatchStats(10, 30, 2);
    device.AddBatchStats(10, 30, 2);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.batchedDrawCalls, 4);
    EXPECT_EQ(stats.batchedTriangles, 20);
    EXPECT_EQ(stats.batchedVertices, 60);
    EXPECT_EQ(stats.drawCalls, 0); // batches are not plain draws
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().batches, 0);
}

// Goes through the small operations that the base device forwards to others or answers by itself.
TEST(GfxDeviceBase, ForwardingOperations)
{
    RecordingGfxDevice device;
    RenderSurfaceBase color;
    RenderSurfaceBase depth;
    RenderSurfaceBase* colors[1] = {&color};
    device.SetRenderTarget(1, colors, &depth, 2, 3, 0xff);
    EXPECT_EQ(device.GetActiveColorSurface(0), &color);
    EXPECT_EQ(device.GetActiveDepthSurface(), &depth);
    // The single-level form ends up in the general one, with the target count first and the 2 and
    // 3 passed on in order.
    EXPECT_EQ(CountCalls(device, "SetRenderTargets 1 2 3"), 1);

    Matrix4x4f world;
    world.SetTranslate(Vector3f{1, 2, 3});
    // Empties the log so that the positions checked below count from the next call.
    device.ClearCalls();
    // One call is recorded as three: itself, the world matrix and the transform flags, into which
    // type 6 goes as the two values 2 and 1.
    device.SetWorldMatrixAndType(world, 6);
    ASSERT_EQ(device.Calls().size(), 3u);
    EXPECT_EQ(device.Calls()[1].rfind("SetWorldMatrix [", 0), 0u);
    EXPECT_EQ(device.Calls()[2], "SetTransformFlags 2 1");
    // Element 12 holds the x translation, as in a matrix stored column by column.
    EXPECT_EQ(device.GetWorldMatrix()[12], 1.0f);

    device.SetInverseScale(0.25f);
    const float* scale = device.GetBuiltinParamValues().scale;
    EXPECT_EQ(scale[0], 0.0f);
    // The inverse scale is kept in the fourth component, and the first stays 0.
    EXPECT_EQ(scale[3], 0.25f);

    device.SetDeviceValue(42);
    EXPECT_EQ(device.GetDeviceValue(), 42);

    const uint32_t secondary = device.CreateSecondaryID();
    EXPECT_GE(secondary, 1u);
    EXPECT_EQ(device.CreateSecondaryID(), secondary + 1);

    // Both start at 0, so the ones checked below must have been written by the query.
    int32_t first = 0;
    int32_t second = 0;
    device.ReservedQuery(1, 2, 3, 4, first, second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), 2);
    // The limit of 4096 is inclusive and holds for width and height separately, so one side at
    // 4097 is enough to refuse.
    EXPECT_TRUE(device.IsRenderSurfaceSizeSupported(4096, 16, 0, 0));
    EXPECT_FALSE(device.IsRenderSurfaceSizeSupported(4097, 16, 0, 0));
    EXPECT_FALSE(device.IsRenderSurfaceSizeSupported(16, 4097, 0, 0));
}

// A new block replaces the old one and isn't merged with it. After two records and then one, only
// name 9 with the value 5 is left.
TEST(GfxDeviceBase, MaterialPropertiesAreCopied)
{
    RecordingGfxDevice device;
    const MaterialPropertyRecord records[2] = {{.nameIndex = 7, .rows = 1, .columns = 4, .valueOffset = 0},
                                               {.nameIndex = 9, .rows = 1, .columns = 1, .valueOffset = 4}};
    const float values[5] = {1, 2, 3, 4, 5};
    device.SetMaterialProperties(MaterialPropertyBlockView{records, 2, values, 5});
    device.SetMaterialProperties(MaterialPropertyBlockView{records + 1, 1, values + 4, 1}); // replaces
    ASSERT_EQ(device.GetMaterialPropertyNames().Size(), 1u);
    EXPECT_EQ(device.GetMaterialPropertyNames()[0].nameIndex, 9);
    ASSERT_EQ(device.GetMaterialPropertyValues().Size(), 1u);
    EXPECT_EQ(device.GetMaterialPropertyValues()[0], 5.0f);
}

// The three light kinds differ in what reaches the shader. A directional light gives its negated
// direction with w 0, the others their view-space position with w 1. Only the spot light fills in
// a real cone direction and angle terms; the others get (0, 0, 1, 0) and -1, 1.
TEST(GfxDeviceBase, LightParamsInViewSpace)
{
    const float kPi = 3.1415927f;
    const struct
    {
        const char* name;
        GfxLight light;
        float position[4];
        float spot[4];
        float atten[4];
    } cases[] = {
        {"directional", {{0, 0, 1}, {0, 0, 1}, {1, 0.5f, 0.25f, 1}, 2, 0.5f, 0, 1}, {0, 0, -1, 0}, {0, 0, 1, 0},
         {-1, 1, 0.5f, 4}},
        {"point", {{1, 2, 3}, {0, 0, 1}, {1, 1, 1, 1}, 3, 0.0f, -1, 2}, {11, 2, 3, 1}, {0, 0, 1, 0}, {-1, 1, 0, 9}},
        {"spot",
         {{0, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, 1, 0.25f, 90, 0},
         {10, 0, 0, 1},
         {0, -1, 0, 0},
         {std::cos(kPi / 4), 1.0f / (std::cos(kPi / 8) - std::cos(kPi / 4)), 0.25f, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuiltinShaderParamValues params;
        Matrix4x4f view;
        // A view that only translates tells points from directions: the point light moves from x 1
        // to 11, while the directions must stay as they are apart from the sign.
        view.SetTranslate(Vector3f{10, 0, 0});
        std::memcpy(params.Matrix(kBuiltinMatrixV), &view[0], sizeof(float) * 16);
        GfxDevice::ComputeLightParams(params, 3, c.light);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(params.Vector(kBuiltinVectorLightColor0 + 3)[i], c.light.color[i]);
            EXPECT_FLOAT_EQ(params.Vector(kBuiltinVectorLightPosition0 + 3)[i], c.position[i]) << i;
            EXPECT_FLOAT_EQ(params.Vector(kBuiltinVectorSpotDirection0 + 3)[i], c.spot[i]) << i;
            EXPECT_FLOAT_EQ(params.Vector(kBuiltinVectorLightAtten0 + 3)[i], c.atten[i]) << i;
        }
        // Light 3 was written; the entry of light 2 must still hold its default.
        EXPECT_EQ(params.Vector(kBuiltinVectorLightPosition0 + 2)[0], 1.0f); // other lights untouched
    }
}

// On the GL convention the matrix is left alone, even when flipped. Otherwise the z row becomes
// the mean of the z and w rows, which moves depth from -1..1 to 0..1: element 2 goes from 3 to (3
// + 4) / 2 = 3.5. Flipping also negates the whole y row, elements 1, 5, 9 and 13.
TEST(GfxDeviceBase, ProjectionAdjustedOnlyOffTheGLConvention)
{
    const struct
    {
        bool glConvention;
        bool flipped;
        float expected[16];
    } cases[] = {
        {true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {false, false, {1, 2, 3.5f, 4, 5, 6, 7.5f, 8, 9, 10, 11.5f, 12, 13, 14, 15.5f, 16}},
        {false, true, {1, -2, 3.5f, 4, 5, -6, 7.5f, 8, 9, -10, 11.5f, 12, 13, -14, 15.5f, 16}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.glConvention * 2 + c.flipped);
        Matrix4x4f m;
        for (int32_t i = 0; i < 16; ++i)
            m[i] = static_cast<float>(i + 1);
        GfxDevice::AdjustProjectionForDevice(m, c.glConvention, c.flipped);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], c.expected[i]) << i;
    }
}

// New buffers go to the front, so after a, b, c the order is c, b, a. Adding a again moves it
// instead of linking it twice, giving a, c, b, and removing b leaves a, c.
TEST(GfxDeviceBase, OwnedBuffersMoveToFrontAndWalkInOrder)
{
    std::vector<std::string> events;
    TestVBO a;
    TestVBO b;
    TestVBO c;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    // One shared log shows the order across the buffers and not just what happened to each.
    a.events = b.events = c.events = &events;
    {
        // Scoped more tightly than the buffers, so that the device ends first and its effect on
        // the links can be checked. It never owns their memory.
        RecordingGfxDevice device;
        device.AddOwnedVBO(a);
        device.AddOwnedVBO(b);
        device.AddOwnedVBO(c);
        device.AddOwnedVBO(a); // moves to the front
        device.RemoveOwnedVBO(b);
        device.RemoveOwnedVBO(b); // not linked any more: nothing
        device.RecreateAllVBOs();
        device.MarkAllVBOsLost();
        EXPECT_EQ(events, (std::vector<std::string>{"a recreate", "c recreate", "a lost", "c lost"}));
        EXPECT_TRUE(a.ownedLink.IsLinked());
    }
    // The device's end unlinks the buffers but leaves them alive.
    EXPECT_FALSE(a.ownedLink.IsLinked());
    EXPECT_FALSE(c.ownedLink.IsLinked());
}

// A threadable device refuses the call before anything is recorded and reports it. The plain
// device carries it out without a message, so the total count is one.
TEST(GfxDeviceBase, ThreadableDeviceRefusesMainThreadShaders)
{
    RecordingGfxCapabilities capabilities;
    capabilities.threadable = true;
    RecordingGfxDevice threadable(capabilities);
    RecordingGfxDevice plain;
    EXPECT_TRUE(threadable.IsThreadable());
    EXPECT_FALSE(plain.IsThreadable());
    // Null programs, parameters and buffers are enough, because the test only asks whether the
    // call gets through.
    GpuProgram* const programs[kShaderStageCount] = {};
    const GpuProgramParamSet* const params[kShaderStageCount] = {};
    const uint8_t* const buffers[kShaderStageCount] = {};
    LogCapture capture;
    threadable.SetShadersMainThread(programs, params, buffers);
    plain.SetShadersMainThread(programs, params, buffers);
    EXPECT_EQ(capture.Count("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"), 1);
    EXPECT_TRUE(threadable.Calls().empty());
    EXPECT_EQ(plain.Calls(), std::vector<std::string>{"SetShadersMainThread"});
}

namespace
{
// Lets the plugin callback, which can't capture, write to the running test's local list.
std::vector<std::string>* s_PluginEvents = nullptr;
}

// Plugin callbacks run only for an event issued while a main device is set, and always between the
// begin and end calls. A null callback is ignored when added.
TEST(GfxDeviceBase, PluginEventsRunBetweenBeginAndEnd)
{
    RecordingGfxDevice device;
    std::vector<std::string> events;
    s_PluginEvents = &events;
    // The observer and the plugin callback append to the same list, which is what makes their
    // order relative to each other visible.
    device.SetCallObserver([&events](const std::string& call) { events.push_back(call); });
    AddGfxPluginEventCallback([](int32_t id) { s_PluginEvents->push_back("plugin " + std::to_string(id)); });
    AddGfxPluginEventCallback(nullptr);
    device.IssuePluginEvent(5); // no main device: nothing runs
    EXPECT_EQ(events, std::vector<std::string>{"IssuePluginEvent 5"});
    events.clear();
    SetMainGfxDevice(&device);
    device.IssuePluginEvent(7);
    SetMainGfxDevice(nullptr);
    // The callbacks are global and this one writes through a pointer to a local list, so they are
    // removed before that pointer is cleared and the list goes away.
    ClearGfxPluginEventCallbacks();
    s_PluginEvents = nullptr;
    EXPECT_EQ(events,
              (std::vector<std::string>{"IssuePluginEvent 7", "BeginPluginEvent", "plugin 7", "EndPluginEvent"}));
}

namespace
{
// One vertex of position only, skinned by one bone that moves it by (1, 2, 3).
struct SkinFixture
{
    // The info points at the fixture's own members, and copies of it share those pointers. The
    // fixture must therefore stay in place until skinning has ended.
    SkinFixture()
    {
        bone.SetTranslate(Vector3f{1, 2, 3});
        info.boneMatrices = &bone;
        info.sourceBegin = reinterpret_cast<const uint8_t*>(source);
        // The end is one past the last float, so the source is 12 bytes long, a single position.
        info.sourceEnd = reinterpret_cast<const uint8_t*>(source + 3);
        info.influences = &influence;
        info.bonesPerVertex = 1;
        info.layout = kSkinKernelPosition;
    }
    Matrix4x4f bone;
    float source[3] = {10, 20, 30};
    // Bone 0 is the only one, so the vertex (10, 20, 30) becomes (11, 22, 33).
    BoneInfluence1 influence{0};
    SkinMeshInfo info;
};
} // namespace

// A mesh whose buffer can't be mapped must drop out completely, without a record, a job or an
// unmap, while the meshes after it are still skinned. Runs once without a job scheduler and once
// with one.
TEST(GfxDeviceBase, SkinningKeepsNoRecordOfAFailedMap)
{
    const struct
    {
        const char* name;
        bool withScheduler;
    } cases[] = {{"inline", false}, {"jobs", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.withScheduler)
            CreateJobScheduler();
        RecordingGfxDevice device;
        SkinFixture fixture;
        TestVBO failing(true);
        TestVBO mapped;
        float callerMemory[3] = {};

        device.BeginSkinning(3);
        SkinMeshInfo owning = fixture.info;
        // Skinning takes over this memory along with the info, even when it fails, so the test
        // doesn't free it.
        owning.ownedMemory = AllocWithLabel(64, 16, kMemDynamicArray, 0, __FILE__, __LINE__);
        EXPECT_FALSE(device.SkinMesh(owning, &failing)); // its memory is released at once
        EXPECT_EQ(device.GetSkinningRecordCount(), 0);
        EXPECT_TRUE(device.SkinMesh(fixture.info, &mapped));
        SkinMeshInfo toCaller = fixture.info;
        // Without a vertex buffer the result goes straight to the caller's memory, which has to
        // stay valid until EndSkinning returns.
        toCaller.outVertices = callerMemory;
        EXPECT_TRUE(device.SkinMesh(toCaller, nullptr)); // no buffer: the job still runs
        // The buffer mesh and the caller-memory mesh; the failed one left no record.
        EXPECT_EQ(device.GetSkinningRecordCount(), 2);
        // Finishes all jobs and unmaps the buffers. The results may be read only after this, since
        // a job could still be writing before it.
        device.EndSkinning();

        EXPECT_EQ(device.GetSkinningRecordCount(), 0);
        // What was never mapped must not be unmapped.
        EXPECT_EQ(failing.unmaps, 0);
        EXPECT_EQ(mapped.unmaps, 1);
        const float expected[3] = {11, 22, 33};
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(mapped.vertices[i], expected[i]) << i;
            EXPECT_EQ(callerMemory[i], expected[i]) << i;
        }
        // The scheduler is taken down only after EndSkinning, when no skinning job can still need
        // it.
        if (c.withScheduler)
            DestroyJobScheduler();
    }
}

// The announced count is only a hint for the first size: announcing 1 and adding 40 must still
// skin each one.
TEST(GfxDeviceBase, SkinningMoreMeshesThanAnnouncedSkinsThemAll)
{
    CreateJobScheduler();
    RecordingGfxDevice device;
    SkinFixture fixture;
    // One output per mesh, zeroed first, so a job lost or misdirected while the records were moved
    // leaves a wrong row.
    float outputs[40][3] = {};
    device.BeginSkinning(1); // the record array grows while earlier jobs may still run
    for (auto& output : outputs)
    {
        SkinMeshInfo info = fixture.info;
        info.outVertices = output;
        EXPECT_TRUE(device.SkinMesh(info, nullptr));
    }
    // Records pile up until the end call, even if their jobs have already finished.
    EXPECT_EQ(device.GetSkinningRecordCount(), 40);
    device.EndSkinning();
    DestroyJobScheduler();
    for (const auto& output : outputs)
    {
        EXPECT_EQ(output[0], 11.0f);
        EXPECT_EQ(output[1], 22.0f);
        EXPECT_EQ(output[2], 33.0f);
    }
}
