// Tests of the threaded device client and its vertex buffers: a frame through the client calls the recording device
// as the same frame called directly; the client's own answers, what it leaves unsent, fences, presents, bulk data,
// the buffers' stream forms, and creation through CreateGfxDeviceClient.
#include "gfx/threaded/GfxDeviceClient.h"

#include "core/ColorRGBA.h"
#include "core/CommandStreamBuffer.h"
#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/threaded/GfxDeviceWorker.h"
#include "gfx/GpuProgram.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "gfx/threaded/ThreadedVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/threaded/tests/GfxWorkerTestSupport.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The recording device a client's worker makes, with a dynamic buffer over memory and the last upload's address.
class ClientTestDevice : public RecordingGfxDevice
{
public:
    explicit ClientTestDevice(const RecordingGfxCapabilities& caps) : RecordingGfxDevice(caps) {}
    // The pointer is to a member, so it is valid for as long as the device lives. Tests read the
    // same member through dynamicBuffer once the worker is idle.
    DynamicVBO* GetDynamicVBO() override { return &dynamicBuffer; }
    // Keeps the address the upload came from and then forwards to the base, so the call is
    // recorded as usual. The address is there to be compared with the ring's range. The bytes
    // behind it may be gone once the upload has returned, so it must not be read through later.
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override
    {
        lastUploadData = image.data;
        RecordingGfxDevice::UploadTexture2D(texture, dimension, image);
    }
    MemoryDynamicVBO dynamicBuffer;
    const uint8_t* lastUploadData = nullptr;
};

RecordingGfxCapabilities ClientCaps()
{
    RecordingGfxCapabilities caps;
    caps.threadable = true;
    // The read-back group expects this byte in each byte of its pixels; the two values have to
    // change together.
    caps.readbackByte = 0x3c;
    caps.makesBuffers = true;
    return caps;
}

// Makes a new device on each call. The fixture's cast to ClientTestDevice holds because this is
// the creator it registers.
GfxDevice* CreateClientTestDevice()
{
    return new ClientTestDevice(ClientCaps());
}

// A creator that fails, for the path on which the worker comes up without a device.
GfxDevice* CreateNoDevice()
{
    return nullptr;
}

// A client made through CreateGfxDeviceClient over the recording device; gone with the fixture.
class ClientFixture
{
public:
    // Registers the creator first, because creating the client calls it. A failed creation leaves
    // both pointers null, which is why the tests assert on client before using anything else.
    explicit ClientFixture(uint32_t flags, uint32_t ringBytes = 0) : unstarted((flags & kGfxCreateClientOptionB) != 0)
    {
        SetGfxDeviceCreator(kGfxRendererGLES20, &CreateClientTestDevice);
        // The static cast relies on the flags. With kGfxCreateDirect set, the same function
        // returns a device that is no client, so this fixture must not be given that flag.
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererGLES20, flags, ringBytes));
        if (client != nullptr)
            device = static_cast<ClientTestDevice*>(client->GetRealDevice());
    }
    // Deletes the client and then puts the process-wide threading mode and creator back, so that
    // the next test starts from direct mode with no creator registered.
    ~ClientFixture()
    {
        // A worker that never started never read its commands: they are played here up to a quit, so what they
        // free (buffer cells, records) goes as it does behind a running worker.
        if (unstarted && client != nullptr)
        {
            // The quit command gives the loop below its end. The loop replays before it tests, so
            // there must be at least one command in the ring; when nothing else is left, that one
            // is the quit.
            client->Send(GfxCmd_Quit, {});
            CommandStreamBuffer& ring = client->GetStream()->GetBuffer();
            // Written commands have to be submitted before the reading side can take them, here
            // too, where one thread plays both sides.
            ring.SubmitWrites();
            do
                client->GetWorker()->ReplayCommand(ring);
            while (GfxDeviceWorker::GetLastCommand() != GfxCmd_Quit);
        }
        delete client;
        SetGfxThreadingMode(kGfxThreadingDirect);
        SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
    }
    // Everything sent so far has run on the device.
    void Drain() { client->FinishRendering(); }
    // Turns the writer's position and lap into one running count. In a ring of 65536 bytes, lap 1
    // and position 100 give 65636, so a write that wraps round still raises the count and two
    // readings can be compared.
    uint32_t WrittenBytes() const
    {
        const StreamPosition& writer = client->GetStream()->GetBuffer().GetWriterPosition();
        return writer.position + writer.lap * client->GetStream()->GetBuffer().GetBufferSize();
    }

    bool unstarted = false;
    GfxDeviceClient* client = nullptr;
    ClientTestDevice* device = nullptr;
};

constexpr uint32_t kThreaded = kGfxCreateThreaded;
// Threaded, but the worker thread never starts: nothing is replayed and nothing waits, so what the client wrote
// stays in the ring to be read by the test.
constexpr uint32_t kUnstarted = kGfxCreateThreaded | kGfxCreateClientOptionB;

// Sixteen different elements in steps of a quarter: seed 1 gives 1.0, 1.25 and so on up to 4.75.
// With the small whole seeds used here each value is exact in a float, so matrices can be compared
// byte by byte.
Matrix4x4f MatrixFrom(float seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = seed + static_cast<float>(i) * 0.25f;
    return m;
}

VertexChannelBindings Bindings()
{
    VertexChannelBindings bindings;
    bindings.Bind(0, 1);
    bindings.Bind(3, 4);
    // Comes after both Bind calls, so that it works from the finished set of bindings.
    bindings.RecomputeDirectlyWired();
    return bindings;
}

// Four 12-byte positions in a writable stream 0.
const uint8_t kVertexBytes[48] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                  25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                  46, 47, 48};
// Two triangles over four vertices, sharing the edge between 1 and 2.
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// Describes four vertices of three floats: 3 x 4 bytes is the stride of 12, and 4 x 12 is the 48
// bytes of kVertexBytes. With null data the size drops to 0 while the layout and the count of 4
// stay, which describes a buffer that has no contents yet.
VertexBufferData FourVertices(const uint8_t* data)
{
    VertexBufferData vertices;
    vertices.channels[0].dimension = 3;
    vertices.streams[0].channelMask = 1;
    vertices.streams[0].stride = 12;
    vertices.data = data;
    vertices.dataSize = data != nullptr ? 48 : 0;
    vertices.vertexCount = 4;
    return vertices;
}

// One group of a frame, called on a device: directly on the recording device, or on the client in front of one.
struct FrameGroup
{
    const char* name;
    // Takes the base device type, so one and the same function runs against the recording device
    // and against the client.
    std::function<void(GfxDevice&)> run;
};

const float kColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// Each group runs twice, on a new direct device and on a new client, so it has to make the
// buffers, surfaces and state objects it uses and cannot rely on an earlier group having run.
std::vector<FrameGroup> FrameGroups()
{
    return {
        {"clears",
         [](GfxDevice& d) {
             d.Clear(kGfxClearColor | kGfxClearDepth, kColor, 0.5f, 3);
             d.Clear(kGfxClearStencil, kColor, 1.0f, 7);
         }},
        {"state objects",
         [](GfxDevice& d) {
             GfxBlendStateDesc blend;
             blend.blendEnable = 1;
             blend.sourceBlend = 5;
             d.SetBlendState(d.CreateBlendState(blend), 0.25f);
             d.SetDepthState(d.CreateDepthState(GfxDepthStateDesc{1, 4}));
             GfxStencilStateDesc stencil;
             stencil.stencilEnable = 1;
             d.SetStencilState(d.CreateStencilState(stencil), 9);
             d.SetRasterState(d.CreateRasterState(GfxRasterStateDesc{1, 2, 0.5f}));
             d.SetWireframe(true);
             d.SetSRGBWrite(true);
         }},
        {"matrices",
         [](GfxDevice& d) {
             d.SetWorldMatrix(MatrixFrom(1.0f));
             d.SetViewMatrix(MatrixFrom(-3.0f));
             d.SetProjectionMatrix(MatrixFrom(7.0f));
             // The world matrix changes again after view and projection are in place, as it does
             // between objects of a frame.
             d.SetWorldMatrix(MatrixFrom(2.0f));
             d.SetTransformFlags(2, true);
             d.SetInverseScale(0.5f);
             d.SetProjectionFlipped(true);
         }},
        {"lights and fog",
         [](GfxDevice& d) {
             GfxLight light;
             light.position[0] = 2.0f;
             light.color[1] = 0.75f;
             light.type = 2;
             d.SetLight(3, light);
             d.SetAmbient(kColor);
             GfxFogParams fog;
             fog.mode = 1;
             fog.start = 4.0f;
             fog.end = 40.0f;
             d.EnableFog(fog);
             d.DisableLights(1);
             d.DisableFog();
         }},
        {"textures",
         [](GfxDevice& d) {
             d.SetTexture(2, 1, 3, GpuTextureId{17}, 2, 0.5f);
             d.SetTextureParams(GpuTextureId{17}, 2, 1, 0, 4, true);
             d.SetTextureName(GpuTextureId{17}, "Grass");
             GfxTextureUpload image;
             image.data = kVertexBytes;
             // Half of the 48-byte array serves as the image, so the size must travel with the
             // upload.
             image.dataSizeBytes = 24;
             image.width = 2;
             image.height = 3;
             image.format = 4;
             d.UploadTexture2D(GpuTextureId{17}, 2, image);
             d.DeleteTexture(GpuTextureId{17});
         }},
        {"immediate mode",
         [](GfxDevice& d) {
             d.ImmediateBegin(kGfxImmediateQuads);
             d.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
             d.ImmediateTexCoord(1, 0.0f, 1.0f, 0.0f);
             d.ImmediateVertex(-1.0f, 2.0f, 0.0f);
             // The normal is set between the two vertices, so the order of attribute and vertex
             // calls matters: the first vertex goes out before this normal is given.
             d.ImmediateNormal(0.0f, 0.0f, 1.0f);
             d.ImmediateVertex(3.0f, 2.0f, 0.5f);
             d.ImmediateEnd();
         }},
        {"a mesh created, filled and drawn in one frame",
         [](GfxDevice& d) {
             // Create, fill, draw and delete run without a drain between them. On a threaded
             // client the worker may not have made the real buffer yet when the later calls are
             // issued, so none of them may need it on the calling side.
             VBO* vbo = d.CreateVBO();
             vbo->SetVertexStreamMode(0, kStreamModeWritable);
             vbo->UpdateVertexData(FourVertices(kVertexBytes));
             // The stream carries the count and the second value; no buffer reads the topology mask.
             vbo->UpdateIndexData(IndexBufferData{kIndices, 6, 5, 0});
             vbo->DrawVBO(Bindings(), 2, 3, kPrimitiveTriangles, 1, 3);
             d.DeleteVBO(vbo);
         }},
        {"a dynamic stream mapped and rewritten each frame",
         [](GfxDevice& d) {
             VBO* vbo = d.CreateVBO();
             vbo->SetVertexStreamMode(0, kStreamModeDynamic);
             vbo->UpdateVertexData(FourVertices(kVertexBytes));
             // Fills the whole stream with 0x40 in the first round and 0x41 in the second, drawing
             // after each, so each draw has to see the contents written just before it.
             for (uint8_t frame = 0; frame < 2; ++frame)
             {
                 VertexStreamMapping mapping;
                 // The group also draws when the map fails. A map that worked on one side and not
                 // on the other would then show as a difference between the call lists.
                 if (vbo->MapVertexStream(mapping, 0))
                 {
                     std::memset(mapping.pointer, 0x40 + frame, 48);
                     vbo->UnmapVertexStream(0);
                 }
                 vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
             }
             d.DeleteVBO(vbo);
         }},
        {"a render texture",
         [](GfxDevice& d) {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(GpuTextureId{21}, 64, 32, 1, 2, 0, 0);
             RenderSurfaceBase* depth = d.CreateRenderDepthSurface(GpuTextureId{}, 64, 32, 1, 2, 2, 0);
             // Both surfaces were created just above, with no drain in between, so the client has
             // to accept surfaces whose real counterparts the worker may still have to make.
             d.SetRenderTargets(1, &color, depth, 0, -1);
             d.Clear(kGfxClearColor, kColor, 1.0f, 0);
             d.DestroyRenderSurface(color);
             d.DestroyRenderSurface(depth);
         }},
        {"a read-back",
         [](GfxDevice& d) {
             // The rectangle is 2 wide and 3 high with 4 bytes a pixel, 24 bytes in all. The array
             // starts as zeros, so a read-back that wrote nothing would fail the check for 0x3c.
             uint8_t pixels[2 * 3 * 4] = {};
             // The pixels are checked directly after the call, with no drain, so the client has to
             // wait for the worker's answer before it returns.
             EXPECT_TRUE(d.ReadbackPixels(GfxRectInt{4, 1, 2, 3}, pixels));
             for (uint8_t byte : pixels)
                 EXPECT_EQ(byte, 0x3c);
         }},
        {"present",
         [](GfxDevice& d) {
             d.BeginFrame();
             d.SetViewport(GfxRectInt{1, 2, 30, 40});
             d.SetScissorRect(GfxRectInt{3, 4, 5, 6});
             d.DisableScissor();
             d.EndFrame();
             d.PresentToScreen();
         }},
    };
}

// Runs each group on a device directly and through a threaded client, then compares the two
// devices' call lists. A new client per group keeps one group's state out of the next.
TEST(GfxDeviceClient, EachFrameGroupCallsTheDeviceAsTheDirectCallsDo)
{
    for (const FrameGroup& group : FrameGroups())
    {
        SCOPED_TRACE(group.name);
        ClientTestDevice direct(ClientCaps());
        // Drops whatever was recorded while the device was set up, so that the list holds the
        // group's calls alone.
        direct.ClearCalls();
        group.run(direct);

        ClientFixture threaded(kThreaded);
        ASSERT_NE(threaded.client, nullptr);
        // The worker has to be idle before the list is cleared. Otherwise start-up calls could
        // still arrive afterwards and be counted as the group's, while two threads touch the same
        // list.
        threaded.Drain();
        threaded.device->ClearCalls();
        group.run(*threaded.client);
        threaded.Drain();
        // A copy, because the drain's call is taken off its end below.
        std::vector<std::string> calls = threaded.device->Calls();
        ASSERT_FALSE(calls.empty());
        // The drain's own call.
        EXPECT_EQ(calls.back(), "FinishRendering");
        calls.pop_back();
        // The lists are not compared as raw text: each goes through WithObjectNumbers together
        // with the other first.
        EXPECT_EQ(WithObjectNumbers(calls, direct.Calls()), WithObjectNumbers(direct.Calls(), calls));
        // Two empty lists would compare equal, so a group that recorded nothing must not pass.
        EXPECT_FALSE(direct.Calls().empty());
    }
}

// Fills the same chunk directly and through the client, writing less than was asked for, and
// checks that the real buffer behind the worker receives just the written part.
TEST(GfxDeviceClient, ADynamicChunkReachesTheRealDynamicBufferAsWritten)
{
    // The assertion inside returns from this lambda only. If GetChunk fails, the test goes on, and
    // the checks on the counts below fail as well.
    const auto fill = [](GfxDevice& d) {
        DynamicVBO* dynamic = d.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic->GetChunk(1, 4, 6, kDynamicTriangles, &vertices, &indices));
        // Three of the four vertices and five of the six indices written.
        std::memcpy(vertices, kVertexBytes, 36);
        // Five 16-bit indices are 10 bytes; the three 12-byte vertices above are 36.
        std::memcpy(indices, kIndices, 10);
        // States how much was really written. It has to come before the draw, which uses the
        // released counts.
        dynamic->ReleaseChunk(3, 5);
        dynamic->DrawChunk(Bindings());
    };
    ClientTestDevice direct(ClientCaps());
    fill(direct);
    ClientFixture threaded(kThreaded);
    ASSERT_NE(threaded.client, nullptr);
    fill(*threaded.client);
    threaded.Drain();
    // The buffer belongs to the worker's device, so it is read only after the drain.
    const MemoryDynamicVBO& real = threaded.device->dynamicBuffer;
    EXPECT_EQ(real.releasedVertices, 3u);
    EXPECT_EQ(real.releasedIndices, 5u);
    EXPECT_EQ(real.draws, 1);
    EXPECT_EQ(real.mode, kDynamicTriangles);
    // The worker takes a chunk of what was written, not of what was asked for.
    ASSERT_EQ(real.vertices.size(), 36u);
    EXPECT_EQ(std::memcmp(real.vertices.data(), kVertexBytes, 36), 0);
    // The indices are counted in elements, 5, whereas the vertices above are counted in bytes, 36.
    ASSERT_EQ(real.indices.size(), 5u);
    EXPECT_EQ(std::memcmp(real.indices.data(), kIndices, 10), 0);
    EXPECT_EQ(direct.dynamicBuffer.releasedVertices, real.releasedVertices);
    EXPECT_EQ(direct.dynamicBuffer.releasedIndices, real.releasedIndices);
    EXPECT_EQ(direct.dynamicBuffer.draws, real.draws);
}

// Sets state through the client and reads it back while nothing replays the commands, so each
// answer has to come from the client's own copy.
TEST(GfxDeviceClient, GettersAnswerFromTheClientWithoutTheWorker)
{
    // No worker thread runs: any answer that needed the worker would never come.
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    client.SetViewport(GfxRectInt{1, 2, 30, 40});
    client.SetScissorRect(GfxRectInt{3, 4, 5, 6});
    client.SetWorldMatrix(MatrixFrom(1.0f));
    client.SetViewMatrix(MatrixFrom(-2.0f));
    client.SetProjectionMatrix(MatrixFrom(5.0f));
    // The world matrix changes after the view was set. The world-view result below is expected
    // from seed 3, so one worked out earlier from seed 1 would be stale.
    client.SetWorldMatrix(MatrixFrom(3.0f));
    EXPECT_EQ(client.GetViewport(), (GfxRectInt{1, 2, 30, 40}));
    EXPECT_EQ(client.GetScissorRect(), (GfxRectInt{3, 4, 5, 6}));
    // No separate call enables the scissor: setting a rectangle does it.
    EXPECT_TRUE(client.IsScissorEnabled());
    // 64 bytes are the matrix's 16 floats of 4 bytes.
    EXPECT_EQ(std::memcmp(client.GetWorldMatrix().m_Data, MatrixFrom(3.0f).m_Data, 64), 0);
    EXPECT_EQ(std::memcmp(client.GetViewMatrix().m_Data, MatrixFrom(-2.0f).m_Data, 64), 0);
    EXPECT_EQ(std::memcmp(client.GetProjectionMatrix().m_Data, MatrixFrom(5.0f).m_Data, 64), 0);
    // World-view is view x world (not world x view): the two differ for these matrices.
    Matrix4x4f expected;
    MultiplyMatrix4x4(MatrixFrom(-2.0f), MatrixFrom(3.0f), expected);
    Matrix4x4f swapped;
    MultiplyMatrix4x4(MatrixFrom(3.0f), MatrixFrom(-2.0f), swapped);
    ASSERT_NE(std::memcmp(expected.m_Data, swapped.m_Data, 64), 0);
    EXPECT_EQ(std::memcmp(client.GetWorldViewMatrix().m_Data, expected.m_Data, 64), 0);
    // The projection flip acts on the device projection only, never on the caller's matrix.
    client.SetProjectionFlipped(true);
    client.SetProjectionMatrix(MatrixFrom(5.0f));
    EXPECT_EQ(std::memcmp(client.GetProjectionMatrix().m_Data, MatrixFrom(5.0f).m_Data, 64), 0);
    client.SetProjectionFlipped(false);
}

// Compares the count of written bytes before and after each call. With no worker running, a call
// that sends nothing leaves the count exactly where it was.
TEST(GfxDeviceClient, CallsThatChangeNothingSendNothing)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    GfxBlendStateDesc blend;
    blend.blendEnable = 1;
    blend.destinationBlend = 6;
    // Made before the cases run, so its own command is already in the ring. The first case must
    // return this very pointer and add no second command.
    const DeviceBlendState* first = client.CreateBlendState(blend);
    ASSERT_NE(first, nullptr);

    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClient&)> call;
    };
    // The cases share one client and run in this order, each measured from the count the previous
    // one left.
    const std::vector<Case> cases = {
        {"an equal blend state",
         [&](GfxDeviceClient& c) { EXPECT_EQ(c.CreateBlendState(blend), first); }},
        {"the projection flip at its value", [](GfxDeviceClient& c) { c.SetProjectionFlipped(false); }},
        {"light 8", [](GfxDeviceClient& c) { c.SetLight(8, GfxLight()); }},
        {"light 12", [](GfxDeviceClient& c) { c.SetLight(12, GfxLight()); }},
        {"a fence wait on 0", [](GfxDeviceClient& c) { c.WaitOnCPUFence(0); }},
        {"a chunk released empty, and its draw",
         [](GfxDeviceClient& c) {
             DynamicVBO* dynamic = c.GetDynamicVBO();
             void* vertices = nullptr;
             ASSERT_TRUE(dynamic->GetChunk(1, 4, 0, kDynamicQuads, &vertices, nullptr));
             // Nothing was written, so there is nothing to send. The draw that follows finds an
             // empty chunk and has to be dropped as well.
             dynamic->ReleaseChunk(0, 0);
             dynamic->DrawChunk(Bindings());
         }},
        {"a chunk taken with indices and released without",
         [](GfxDeviceClient& c) {
             DynamicVBO* dynamic = c.GetDynamicVBO();
             void* vertices = nullptr;
             void* indices = nullptr;
             ASSERT_TRUE(dynamic->GetChunk(1, 4, 6, kDynamicTriangles, &vertices, &indices));
             // Four vertices were written, but the chunk was taken with six indices and none came.
             // An indexed chunk without indices has nothing to draw, so neither the vertices nor
             // the draw are sent.
             dynamic->ReleaseChunk(4, 0);
             dynamic->DrawChunk(Bindings());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read anew for each case, so that one case that does send something does not make the
        // later ones fail too.
        const uint32_t before = fixture.WrittenBytes();
        c.call(client);
        EXPECT_EQ(fixture.WrittenBytes(), before);
    }
    // The same blend description with one field changed is a new record, and is sent.
    blend.destinationBlend = 7;
    // Shows that the measure works: here the count has to rise, so the equal counts above are not
    // just a counter standing still.
    const uint32_t before = fixture.WrittenBytes();
    EXPECT_NE(client.CreateBlendState(blend), first);
    EXPECT_GT(fixture.WrittenBytes(), before);
}

// A program of a chosen kind that binds nothing.
class KindProgram : public GpuProgram
{
public:
    // Sets the base class's kind field directly, which is all the client needs to tell the
    // programs apart in these tests.
    explicit KindProgram(int32_t programKind) { kind = programKind; }
    void ApplyParameters(const GpuProgramParamSet&, const uint8_t*) override {}
};

// A GLSL program covers both stages, so binding one in the vertex slot has to mark the fragment
// stage active too. A program of another kind marks its own slot only.
TEST(GfxDeviceClient, AGlslProgramMakesTheVertexAndFragmentStagesActive)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    KindProgram glsl(kGpuProgramKindGLSL);
    KindProgram other(kGpuProgramKindNone);
    struct Case
    {
        const char* name;
        GpuProgram* vertexProgram;
        bool vertexActive;
        bool fragmentActive;
    };
    // The case without a program comes last, so it also shows that activity left by the two
    // earlier cases is cleared.
    const Case cases[] = {
        {"a GLSL program in the vertex stage", &glsl, true, true},
        {"another kind in the vertex stage", &other, true, false},
        {"no program", nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The arrays hold one entry per stage and start as nulls. Only slot 1, the vertex stage,
        // is filled, so an active fragment stage can come from nowhere but the vertex program.
        GpuProgram* programs[kShaderStageCount] = {};
        programs[1] = c.vertexProgram;
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* blocks[kShaderStageCount] = {};
        const void* channels[kShaderStageCount] = {};
        client.SetShadersThreadable(channels, programs, params, blocks);
        EXPECT_EQ(client.IsShaderActive(1), c.vertexActive);
        EXPECT_EQ(client.IsShaderActive(kShaderStageFragment), c.fragmentActive);
        // A bound vertex program generates no texture coordinates of its own.
        client.SetTextureTransform(0, 2, 2, true, MatrixFrom(0.0f).m_Data);
        EXPECT_EQ(client.TexGenNeedsPosition(0), !c.vertexActive);
        EXPECT_FALSE(client.TexGenNeedsNormal(0));
    }
}

// After an invalidation the client must not trust what it last set, so its cached scissor and fog
// state have to go.
TEST(GfxDeviceClient, InvalidateStateForgetsScissorAndFog)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    client.SetScissorRect(GfxRectInt{0, 0, 8, 8});
    GfxFogParams fog;
    fog.mode = 2;
    client.EnableFog(fog);
    // Makes sure that both states were really on, since otherwise the checks after the
    // invalidation would prove nothing.
    ASSERT_TRUE(client.IsScissorEnabled());
    ASSERT_EQ(client.GetFogMode(), 2);
    client.InvalidateState();
    EXPECT_FALSE(client.IsScissorEnabled());
    // Unknown fog: programs are chosen as for no fog until the next fog call.
    EXPECT_EQ(client.GetFogMode(), -1);
    // The same rectangle as before the invalidation. A client that compared it with a remembered
    // one and skipped the call would leave the scissor off.
    client.SetScissorRect(GfxRectInt{0, 0, 8, 8});
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
}

// Fence numbers start at 1 and rise by one with each insertion, which leaves 0 free to mean no
// fence. Waiting on 0 returns silently; waiting on a number not handed out yet logs a message and
// returns instead of blocking for ever.
TEST(GfxDeviceClient, FencesCountAndAFenceNotYetInsertedIsRefused)
{
    ClientFixture fixture(kThreaded);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    LogCapture log;
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    client.WaitOnCPUFence(0);
    // Asks for the number the next insertion would get. Nothing in the stream would ever complete
    // it yet, so it is refused. The count of 1 below also shows that the wait on 0 before it
    // logged nothing.
    client.WaitOnCPUFence(client.GetNextCPUFence());
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1);
    const uint32_t first = client.InsertCPUFence();
    const uint32_t second = client.InsertCPUFence();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    client.WaitOnCPUFence(second);
    // The wait returns once fence 2 has completed, so the worker's count must have reached at
    // least 2 by then.
    EXPECT_GE(client.GetWorker()->GetCompletedFences(), 2u);
    // Fence 3 was never inserted, so this is refused in the same way and brings the count of
    // messages to 2.
    client.WaitOnCPUFence(second + 1);
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 2);

    // Without a worker there are no fences.
    ClientFixture forwarding(0);
    ASSERT_NE(forwarding.client, nullptr);
    EXPECT_EQ(forwarding.client->InsertCPUFence(), 0u);
    EXPECT_EQ(forwarding.client->GetNextCPUFence(), 0u);
    // A client without a worker returns at once and logs nothing, even for a number it never gave
    // out; the count stays at 2.
    forwarding.client->WaitOnCPUFence(5);
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 2);
}

// The present commands of a ring, read back from it: each one's signal byte.
struct PresentReader final : GfxCommandReadSink
{
    // One entry per present read: 1 when it asks the worker for a signal, 0 when it does not.
    std::vector<uint8_t> first;
    // Takes the first byte of a command's first value and passes over the other values.
    void OnValue(int32_t index, const void* data, uint32_t size) override
    {
        if (index == 0 && size >= 1)
            first.push_back(*static_cast<const uint8_t*>(data));
    }
    void* GetLargeBlockDestination(int32_t, uint32_t) override { return nullptr; }
    void OnLargeBlock(int32_t, const void*, uint32_t) override {}
};

// Only the first of several presents asks for a signal, because one frame start takes one signal;
// a second would be left over and let a later frame start through too early.
TEST(GfxDeviceClient, ASecondPresentBeforeAFrameStartAsksForNoSignal)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    CommandStreamBuffer& ring = client.GetStream()->GetBuffer();
    // Read from where the start-up left the ring.
    const uint32_t start = fixture.WrittenBytes();
    client.PresentToScreen();
    client.PresentFrame();
    ring.SubmitWrites();
    // Start-up writes nothing into the ring of this form of the client: the presents come first.
    ASSERT_EQ(start, 0u);
    // A second stream object over the same ring plays the reading side that the worker thread
    // would otherwise have.
    GfxCommandStream reader(ring);
    PresentReader presents;
    // A command is read in two steps, its id and then its payload. Skipping the payload would
    // leave the next read in the middle of a command.
    ASSERT_EQ(reader.ReadId(), GfxCmd_PresentFrame);
    ASSERT_TRUE(reader.ReadPayload(GfxCmd_PresentFrame, presents));
    ASSERT_EQ(reader.ReadId(), GfxCmd_PresentFrame);
    ASSERT_TRUE(reader.ReadPayload(GfxCmd_PresentFrame, presents));
    EXPECT_EQ(presents.first, (std::vector<uint8_t>{1, 0}));
    // Both presents count, whether or not they asked for a signal.
    EXPECT_EQ(client.GetPresentCount(), 2);
}

// Follows the signal through a whole run: a present asks for it, the next frame start waits for
// it, and only after that does another present ask again.
TEST(GfxDeviceClient, AFrameStartWaitsForThePresentOnceAndNeverForMoreThanOneFrame)
{
    ClientFixture fixture(kThreaded);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    fixture.Drain();
    fixture.device->ClearCalls();
    // Two presents ask for one signal; the frame start takes it. A frame start that waited twice would hang here.
    client.BeginFrame();
    client.EndFrame();
    client.PresentToScreen();
    client.PresentToScreen();
    client.BeginFrame();
    // The signal belongs to the first of the two presents, so at least frame 1 has been shown. The
    // worker may already have played the second one too, hence a lower bound and not an exact
    // number.
    EXPECT_GE(client.GetWorker()->GetPresentedFrame(), 1);
    client.EndFrame();
    client.PresentToScreen();
    client.BeginFrame();
    // The frame start above took the earlier signal, so the third present asked for a new one, and
    // waiting for it means that frame 3 has been shown.
    EXPECT_GE(client.GetWorker()->GetPresentedFrame(), 3);
    client.EndFrame();
    fixture.Drain();
    EXPECT_EQ(fixture.device->Calls(),
              (std::vector<std::string>{"BeginFrame", "EndFrame", "PresentToScreen", "PresentToScreen", "BeginFrame",
                                        "EndFrame", "PresentToScreen", "BeginFrame", "EndFrame", "FinishRendering"}));
}

TEST(GfxDeviceClient, ColourTargetsBeyondTheCountAreNull)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    RenderSurfaceBase* first = client.CreateRenderColorSurface(GpuTextureId{31}, 16, 8, 1, 2, 0, 0);
    RenderSurfaceBase* second = client.CreateRenderColorSurface(GpuTextureId{32}, 16, 8, 1, 2, 0, 0);
    RenderSurfaceBase* depth = client.CreateRenderDepthSurface(GpuTextureId{}, 16, 8, 1, 2, 2, 0);
    RenderSurfaceBase* four[4] = {first, second, first, second};
    // Fills all four colour slots first, so that the call with two targets has old entries in
    // slots 2 and 3 to clear.
    client.SetRenderTargets(4, four, depth, 0, -1);
    // The order is swapped against the call before: slot 0 goes from first to second, so a slot
    // left unchanged would be noticed.
    RenderSurfaceBase* two[2] = {second, first};
    client.SetRenderTargets(2, two, depth, 0, -1);
    EXPECT_EQ(client.GetActiveColorSurface(0), second);
    EXPECT_EQ(client.GetActiveColorSurface(1), first);
    EXPECT_EQ(client.GetActiveColorSurface(2), nullptr);
    EXPECT_EQ(client.GetActiveColorSurface(3), nullptr);
    EXPECT_EQ(client.GetActiveDepthSurface(), depth);

    // A depth target of another size is reported; the targets are still set.
    LogCapture log;
    // 32 wide against the colour surface's 16, with the height of 8 the same, so the width alone
    // sets off the message.
    RenderSurfaceBase* wide = client.CreateRenderDepthSurface(GpuTextureId{}, 32, 8, 1, 2, 2, 0);
    client.SetRenderTargets(1, &first, wide, 0, -1);
    EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"), 1);
    EXPECT_EQ(client.GetActiveDepthSurface(), wide);
    for (RenderSurfaceBase* surface : {first, second, depth, wide})
        client.DestroyRenderSurface(surface);
}

// An upload of up to half the ring is handed to the device straight from ring memory; a larger one
// is gathered elsewhere in chunks. The test tells the two apart by the address the device was
// given.
TEST(GfxDeviceClient, AnUploadOfHalfTheRingGoesInPlaceAndOneByteMoreInChunks)
{
    // The smallest ring keeps the uploads on both sides of the limit small.
    ClientFixture fixture(kThreaded, kGfxMinimumRingBytes);
    ASSERT_NE(fixture.client, nullptr);
    const CommandStreamBuffer& ring = fixture.client->GetStream()->GetBuffer();
    const uint8_t* ringStart = ring.GetBuffer();
    const uint8_t* ringEnd = ringStart + ring.GetBufferSize();
    // The limit itself and the first size beyond it: in a ring of 65536 bytes these would be 32768
    // and 32769.
    for (const uint32_t size : {ring.GetBufferSize() / 2, ring.GetBufferSize() / 2 + 1})
    {
        SCOPED_TRACE(size);
        std::vector<uint8_t> pixels(size);
        for (uint32_t i = 0; i < size; ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        GfxTextureUpload image;
        image.data = pixels.data();
        image.dataSizeBytes = static_cast<int32_t>(size);
        image.width = 1;
        image.height = 1;
        fixture.client->UploadTexture2D(GpuTextureId{40}, 2, image);
        fixture.Drain();
        // Compared as an address only. By now the upload is over and the memory may have been
        // given back.
        const uint8_t* seen = fixture.device->lastUploadData;
        ASSERT_NE(seen, nullptr);
        const bool inRing = seen >= ringStart && seen < ringEnd;
        EXPECT_EQ(inRing, size == ring.GetBufferSize() / 2);
    }
}

// When the worker gets no device, creation has to undo itself: no client is returned and the
// threading mode is direct again. The same must hold when the device is created through the
// selection code.
TEST(GfxDeviceClient, AWorkerThatCannotMakeTheDeviceLeavesNoClient)
{
    SetGfxDeviceCreator(kGfxRendererGLES20, &CreateNoDevice);
    LogCapture log;
    EXPECT_EQ(CreateGfxDeviceClient(kGfxRendererGLES20, kThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingDirect);
    // The message is written before the outcome is known, so it appears although no client
    // results.
    EXPECT_EQ(log.Count("GfxDevice: creating device client; threaded=1"), 1);
    RequestThreadedGfxDevice(true);
    EXPECT_FALSE(SelectGfxDeviceAndCreate(2));
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingDirect);
    EXPECT_FALSE(IsGfxDevicePresent());
    // Takes back the process-wide request, which would otherwise carry over to the device created
    // by a later test.
    RequestThreadedGfxDevice(false);
    SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
}

// The direct flag wins over the threaded one. Without either flag there is still a client, but one
// that has no worker and forwards its calls.
TEST(GfxDeviceClient, TheFlagsChooseTheClientOrTheDirectDevice)
{
    struct Case
    {
        uint32_t flags;
        bool client;
        int32_t mode;
        // Null where no client is made; the test then checks that no message about a client was
        // logged at all.
        const char* line;
    };
    const Case cases[] = {
        {kThreaded, true, kGfxThreadingThreaded, "GfxDevice: creating device client; threaded=1"},
        {0, true, kGfxThreadingNonThreadedClient, "GfxDevice: creating device client; threaded=0"},
        {kGfxCreateDirect | kThreaded, false, kGfxThreadingDirect, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // A new capture per case, so the expected count of 1 covers that case's creation alone.
        LogCapture log;
        SetGfxDeviceCreator(kGfxRendererGLES20, &CreateClientTestDevice);
        GfxDevice* device = CreateGfxDeviceClient(kGfxRendererGLES20, c.flags);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(dynamic_cast<GfxDeviceClient*>(device) != nullptr, c.client);
        EXPECT_EQ(GetGfxThreadingMode(), c.mode);
        if (c.line != nullptr)
            EXPECT_EQ(log.Count(c.line), 1);
        else
            EXPECT_FALSE(log.Contains("creating device client"));
        if (auto* client = dynamic_cast<GfxDeviceClient*>(device))
        {
            EXPECT_EQ(client->IsThreaded(), (c.flags & kThreaded) != 0);
            // The client does not present itself as a renderer of its own; it reports the one of
            // the device behind it.
            EXPECT_EQ(client->GetRenderer(), client->GetRealDevice()->GetRenderer());
        }
        delete device;
        SetGfxThreadingMode(kGfxThreadingDirect);
        SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
    }
}

// With no worker, calls reach the device as they are made. The list can therefore be cleared and
// read without a drain.
TEST(GfxDeviceClient, ANonThreadedClientForwardsToItsOwnBuffers)
{
    ClientFixture fixture(0);
    ASSERT_NE(fixture.client, nullptr);
    fixture.device->ClearCalls();
    VBO* vbo = fixture.client->CreateVBO();
    auto* threaded = dynamic_cast<ThreadedVBO*>(vbo);
    ASSERT_NE(threaded, nullptr);
    ASSERT_NE(threaded->GetLocalBuffer(), nullptr);
    vbo->UpdateVertexData(FourVertices(kVertexBytes));
    vbo->DrawVBO(Bindings(), 0, 3, kPrimitiveTriangles, 0, 3);
    // Read before the deletion, while the local buffer still exists. The client's buffer passes on
    // the size its local buffer reports.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), threaded->GetLocalBuffer()->GetRuntimeMemorySize());
    fixture.client->DeleteVBO(vbo);
    const std::vector<std::string>& calls = fixture.device->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "CreateVBO");
    // Finding the text at position 0 tests for a prefix, which leaves the remaining arguments
    // open. The space after the 4 keeps a count such as 40 from matching.
    EXPECT_EQ(calls[1].rfind("UpdateVertexData 4 ", 0), 0u) << calls[1];
    EXPECT_EQ(calls[2].rfind("DrawVBO", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3].rfind("DeleteVBO", 0), 0u) << calls[3];
}

// [SECTION] VERTEX BUFFERS IN THE STREAM

// The values of the next command in a ring, by index: their sizes.
struct ValueSizes final : GfxCommandReadSink
{
    // Filled in the order of arrival, small values and large blocks alike, so the list shows the
    // shape of a command without its contents.
    std::vector<uint32_t> sizes;
    void OnValue(int32_t, const void*, uint32_t size) override { sizes.push_back(size); }
    void* GetLargeBlockDestination(int32_t, uint32_t) override { return nullptr; }
    void OnLargeBlock(int32_t, const void*, uint32_t size) override { sizes.push_back(size); }
};

// Reads the commands back out of the ring to see which values were written. An update without data
// must leave the data value out altogether, not send it with a size of 0.
TEST(GfxDeviceClient, AVertexUpdateWithoutDataSendsOnlyTheDescription)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    CommandStreamBuffer& ring = fixture.client->GetStream()->GetBuffer();
    VBO* vbo = fixture.client->CreateVBO();
    vbo->UpdateVertexData(FourVertices(nullptr));
    vbo->UpdateVertexData(FourVertices(kVertexBytes));
    ring.SubmitWrites();
    GfxCommandStream reader(ring);
    ValueSizes create;
    ASSERT_EQ(reader.ReadId(), GfxCmd_VBOCreate);
    ASSERT_TRUE(reader.ReadPayload(GfxCmd_VBOCreate, create));
    ValueSizes without;
    ASSERT_EQ(reader.ReadId(), GfxCmd_VBOUpdateVertexData);
    ASSERT_TRUE(reader.ReadPayload(GfxCmd_VBOUpdateVertexData, without));
    // The handle and the description, and nothing more.
    EXPECT_EQ(without.sizes, (std::vector<uint32_t>{8, 88}));
    ValueSizes with;
    // Finding a proper command id here also shows that the shorter update before it ended where
    // its reader expected.
    ASSERT_EQ(reader.ReadId(), GfxCmd_VBOUpdateVertexData);
    ASSERT_TRUE(reader.ReadPayload(GfxCmd_VBOUpdateVertexData, with));
    // The same two values, followed by the data: 4 vertices x 12 bytes = 48.
    EXPECT_EQ(with.sizes, (std::vector<uint32_t>{8, 88, 48}));
    ring.ReleaseReads();
    // The worker never ran: the cell is still the client's to free.
    auto* threaded = static_cast<ThreadedVBO*>(vbo);
    // The holder is the cell in which the worker puts the real buffer. Nothing has replayed the
    // creation, so it is still null, and the size is 0 for the same reason.
    EXPECT_EQ(*threaded->GetHolder(), nullptr);
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 0);
    fixture.client->DeleteVBO(vbo);
}

// The client normally keeps its own copy of a writable stream. With the copy disabled the vertices
// go to the stream and nothing stays behind on this side.
TEST(GfxDeviceClient, SkipBufferingKeepsNoCopyOfTheVertices)
{
    ClientFixture fixture(kUnstarted);
    ASSERT_NE(fixture.client, nullptr);
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip);
        auto* vbo = static_cast<ThreadedVBO*>(fixture.client->CreateVBO());
        vbo->SetVertexStreamMode(0, kStreamModeWritable);
        // Has to be set before the update, since the update is what makes the copy.
        vbo->SetClientCopyDisabled(skip);
        vbo->UpdateVertexData(FourVertices(kVertexBytes));
        if (skip)
        {
            EXPECT_EQ(vbo->GetCopy(), nullptr);
        }
        else
        {
            ASSERT_NE(vbo->GetCopy(), nullptr);
            EXPECT_EQ(std::memcmp(vbo->GetStreamPointer(0), kVertexBytes, 48), 0);
        }
        fixture.client->DeleteVBO(vbo);
    }
}

// The client maps its own memory and sends the bytes when it unmaps; whether the real buffer can
// take them shows only at replay. The worker has to read the bytes off the stream in any case, or
// the next command would start in the middle of them.
TEST(GfxDeviceClient, StreamUploadsTheWorkerCannotMapAreConsumedAndTheStreamStaysInStep)
{
    struct Case
    {
        const char* name;
        bool deviceValid;
        const uint8_t* uploaded;    // null: the real buffer has no bytes to map onto, so its map fails
        // How many failed-map messages are expected. A lost device is no map failure, so it is not
        // reported.
        int reports;
    };
    const Case cases[] = {
        {"the device is lost", false, kVertexBytes, 0},
        {"the map fails", true, nullptr, 1},
        {"the map works", true, kVertexBytes, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClientFixture fixture(kThreaded);
        ASSERT_NE(fixture.client, nullptr);
        VBO* vbo = fixture.client->CreateVBO();
        vbo->SetVertexStreamMode(0, kStreamModeDynamic);
        vbo->UpdateVertexData(FourVertices(c.uploaded));
        // The worker has to be idle before the test changes the device's capabilities, which both
        // threads would otherwise use at once. It also puts the buffer's creation and first update
        // ahead of the change.
        fixture.Drain();
        fixture.device->Capabilities().validState = c.deviceValid;
        fixture.device->ClearCalls();
        LogCapture log;
        VertexStreamMapping mapping;
        // Expected to succeed in all three cases, because the client does not ask the worker here.
        ASSERT_TRUE(vbo->MapVertexStream(mapping, 0));
        std::memset(mapping.pointer, 0x5e, 48);
        vbo->UnmapVertexStream(0);
        EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
        // A marker sent directly after the upload. It replays correctly only if the upload's bytes
        // were consumed in full.
        fixture.client->SetStereoEye(1);
        fixture.Drain();
        fixture.device->Capabilities().validState = true;
        EXPECT_EQ(log.Count("Failed to map vertex stream!"), c.reports);
        const std::vector<std::string>& calls = fixture.device->Calls();
        ASSERT_GE(calls.size(), 2u);
        // The last call is the drain's FinishRendering, so the marker is the one before it.
        EXPECT_EQ(calls[calls.size() - 2], "SetStereoEye 1");
        if (c.uploaded != nullptr && c.deviceValid)
        {
            // The drain has let the worker make the real buffer and put it in the holder. The cast
            // holds because the capabilities have the recording device make recording buffers.
            auto* real = static_cast<RecordingVBO*>(*static_cast<ThreadedVBO*>(vbo)->GetHolder());
            ASSERT_EQ(real->vertexBytes.size(), 48u);
            // The first and the last of the 48 bytes show that the whole stream arrived.
            EXPECT_EQ(real->vertexBytes[0], 0x5e);
            EXPECT_EQ(real->vertexBytes[47], 0x5e);
        }
        fixture.client->DeleteVBO(vbo);
    }
}

// An update with null data is replayed with a count of 0, whatever count the caller gave, here 5.
// The reader must then not look for index bytes that were not sent.
TEST(GfxDeviceClient, AnIndexUpdateWithoutDataSendsNoCountAndTheNextCommandReplays)
{
    ClientFixture fixture(kThreaded);
    ASSERT_NE(fixture.client, nullptr);
    VBO* vbo = fixture.client->CreateVBO();
    vbo->UpdateIndexData(IndexBufferData{nullptr, 5, 0, 1});
    // A marker between the two updates: it replays properly only if the empty update took exactly
    // its own bytes.
    fixture.client->SetStereoEye(2);
    vbo->UpdateIndexData(IndexBufferData{kIndices, 6, 0, 1});
    fixture.Drain();
    const std::vector<std::string>& calls = fixture.device->Calls();
    std::vector<std::string> indexCalls;
    // Keeps the calls under test and drops the rest, such as the creation and the drain's own
    // call.
    for (const std::string& call : calls)
        if (call.rfind("UpdateIndexData", 0) == 0 || call.rfind("SetStereoEye", 0) == 0)
            indexCalls.push_back(call);
    ASSERT_EQ(indexCalls.size(), 3u);
    EXPECT_EQ(indexCalls[0].rfind("UpdateIndexData 0 ", 0), 0u) << indexCalls[0];
    EXPECT_EQ(indexCalls[1], "SetStereoEye 2");
    EXPECT_EQ(indexCalls[2].rfind("UpdateIndexData 6 ", 0), 0u) << indexCalls[2];
    auto* real = static_cast<RecordingVBO*>(*static_cast<ThreadedVBO*>(vbo)->GetHolder());
    EXPECT_EQ(real->indices, std::vector<uint16_t>(kIndices, kIndices + 6));
    fixture.client->DeleteVBO(vbo);
}

// Values are written into the client's block without any command. BeforeDrawCall is what sends the
// block on, so the device sees them from that point in the stream.
TEST(GfxDeviceClient, BuiltinValuesWrittenOnTheClientReachTheDeviceBeforeTheDraw)
{
    ClientFixture fixture(kThreaded);
    ASSERT_NE(fixture.client, nullptr);
    // Written straight into the block, as the render layers do; two rows apart, so a swap shows.
    fixture.client->GetBuiltinParamValues().SetVector(5, 1.0f, 2.0f, 3.0f, 4.0f);
    fixture.client->GetBuiltinParamValues().SetVector(9, -1.0f, 0.5f, 0.0f, 8.0f);
    fixture.client->BeforeDrawCall();
    fixture.Drain();
    const float* fifth = fixture.device->GetBuiltinParamValues().Vector(5);
    const float* ninth = fixture.device->GetBuiltinParamValues().Vector(9);
    EXPECT_EQ((std::array<float, 4>{fifth[0], fifth[1], fifth[2], fifth[3]}), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ((std::array<float, 4>{ninth[0], ninth[1], ninth[2], ninth[3]}), (std::array<float, 4>{-1, 0.5f, 0, 8}));
}
} // namespace

// The client counts nothing of what its worker draws: its record takes the worker's counts. While the main thread
// holds the context, the real device's record is current and is taken at once; while streaming, SyncStats takes the
// counts the worker copied at the previous SyncStats command (none before the first one is played).
TEST(GfxDeviceClient, SyncStatsTakesTheWorkersCounts)
{
    ClientFixture fixture(kThreaded);
    ASSERT_NE(fixture.client, nullptr);
    GfxDeviceClient& client = *fixture.client;
    fixture.Drain();
    client.ResetFrameStats();
    // Two batches of 4 and 6 triangles, 1 and 3 draws, 8 and 12 vertices.
    client.AddBatchStats(4, 8, 1);
    client.AddBatchStats(6, 12, 3);
    // The batches went into the stream and not into the client's own record, which is still as the
    // reset left it.
    EXPECT_EQ(client.GetFrameStats().batches, 0);

    client.SyncStats();   // asks the worker for a copy; the copy it has is of no batch yet
    EXPECT_EQ(client.GetFrameStats().batches, 0);
    // Lets the worker play both batches and the SyncStats command behind them, so that its copy
    // now holds their counts.
    fixture.Drain();
    client.SyncStats();
    EXPECT_EQ(client.GetFrameStats().batches, 2);
    EXPECT_EQ(client.GetFrameStats().batchedDrawCalls, 1 + 3);
    EXPECT_EQ(client.GetFrameStats().batchedTriangles, 4 + 6);
    EXPECT_EQ(client.GetFrameStats().batchedVertices, 8 + 12);

    // A third batch while streaming. It is still counted by the worker's device, not by the
    // client.
    client.AddBatchStats(2, 3, 5);
    client.AcquireContext();
    // With the context held by this thread the real record is read directly, so the third batch
    // shows after a single call, with no earlier SyncStats needed to ask for it.
    client.SyncStats();
    EXPECT_EQ(client.GetFrameStats().batches, 3);
    EXPECT_EQ(client.GetFrameStats().batchedDrawCalls, 1 + 3 + 5);
    EXPECT_EQ(client.GetFrameStats().batchedTriangles, 4 + 6 + 2);
    EXPECT_EQ(client.GetFrameStats().batchedVertices, 8 + 12 + 3);
    // Hands the context back to the worker before the fixture ends the client.
    client.ReleaseContext();
}

namespace
{
// A command's first value, as a 32-bit integer.
struct FirstValue final : GfxCommandReadSink
{
    // Stays at -1 if the command's first value is missing or is not 4 bytes long, so a wrong
    // layout does not look like a valid value.
    int32_t value = -1;
    void OnValue(int32_t index, const void* data, uint32_t size) override
    {
        if (index == 0 && size == 4)
            std::memcpy(&value, data, 4);
    }
    void* GetLargeBlockDestination(int32_t, uint32_t) override { return nullptr; }
    void OnLargeBlock(int32_t, const void*, uint32_t) override {}
};
} // namespace

// An external-stream client has no worker and no real device: it sets the device value 1, and its capability
// read-back is answered by the party that reads its stream in the caller's block (the values after the leading strings, the strings staying this
// side's), and what it draws afterwards is in that stream for the party to read, in order.
TEST(GfxDeviceClient, AnExternalStreamTakesItsCapabilitiesFromTheReaderAndStreamsToIt)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are one global record that the client overwrites. The copy is put back at
    // the end, or later tests would see the limits made up here.
    const GraphicsCaps saved = caps;
    caps.rendererName = "this side";
    GraphicsCaps answer = caps;
    answer.rendererName = "the other side";
    // 4099, and 1029 below, are deliberately odd limits, hardly what the record already held, so
    // finding them later shows that they came from the reader.
    answer.maxTextureSize = 4096 + 3;
    answer.maxRenderBufferSize = 1024 + 5;
    answer.shaderLevel = 30;
    // The answer starts at the first member behind the strings. A string owns its memory, so
    // copying its raw bytes from another record would leave two owners of one buffer; the strings
    // are therefore left out and rendererName stays as it was.
    constexpr size_t kPlainStart = offsetof(GraphicsCaps, shaderLevel);

    // The client lays its ring out in the caller's block; the party reads that ring from then on, here through the
    // client's own view of it (a reader that looked at the block before would race with that set-up).
    // CreateGfxDeviceClient runs the same two steps without a gap.
    std::vector<uint8_t> block(GfxCommandStream::GetRingBytes(1u << 16));
    auto* external = new GfxDeviceClient(true, static_cast<uint32_t>(block.size()), block.data(), true);
    CommandStreamBuffer& ring = external->GetStream()->GetBuffer();
    EXPECT_EQ(ring.GetBuffer(), block.data() + CommandStreamBuffer::kInBlockHeaderBytes);
    // Written by the other thread, as is deviceValue; both are read here only after the join.
    std::vector<int32_t> ids;
    int32_t deviceValue = 0;
    // Has to be running before StartExternal, which waits for the capabilities this thread serves.
    // Started afterwards, it would leave both sides waiting.
    std::thread party([&] {
        GfxCommandStream commands(ring);
        ids.push_back(commands.ReadId());
        FirstValue value;
        commands.ReadPayload(GfxCmd_SetDeviceValue, value);
        deviceValue = value.value;
        ids.push_back(commands.ReadId());
        // Sends the bytes from kPlainStart to the end of the record, the same part that the client
        // takes over.
        commands.ServeReadback(reinterpret_cast<const uint8_t*>(&answer) + kPlainStart,
                               static_cast<uint32_t>(sizeof(GraphicsCaps) - kPlainStart));
        // Reads the third id and stops. Later commands stay unread in the ring, which has ample
        // room for the few that follow.
        ids.push_back(commands.ReadId());
        ring.ReleaseReads();
    });
    // Returns only once the capabilities have arrived, so the checks below need no further
    // synchronisation with the other thread.
    external->StartExternal();
    GfxDeviceClient& client = *external;
    EXPECT_TRUE(client.IsExternalStream());
    EXPECT_EQ(client.GetWorker(), nullptr);
    EXPECT_EQ(client.GetRealDevice(), nullptr);
    EXPECT_EQ(client.GetRenderer(), kGfxRendererNone);
    EXPECT_EQ(client.GetDeviceValue(), 1);
    EXPECT_TRUE(client.UsesGLCoordinateConvention());
    EXPECT_FALSE(client.HasHalfTexelOffset());
    EXPECT_EQ(caps.maxTextureSize, 4096 + 3);
    EXPECT_EQ(caps.maxRenderBufferSize, 1024 + 5);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.rendererName, "this side");
    // The limit comes from the reader's answer: 1029 is the largest accepted width and 1030 the
    // first refused.
    EXPECT_TRUE(client.IsRenderSurfaceSizeSupported(1024 + 5, 16, 0, 0));
    EXPECT_FALSE(client.IsRenderSurfaceSizeSupported(1024 + 6, 16, 0, 0));

    // No frame signal to wait for: two frames go through without a reader's answer.
    client.BeginFrame();
    client.EndFrame();
    client.PresentToScreen();
    client.BeginFrame();
    // Ends the reader before its results are examined and before the client and its ring are
    // deleted.
    party.join();
    EXPECT_EQ(ids, (std::vector<int32_t>{GfxCmd_SetDeviceValue, GfxCmd_ReadCaps, GfxCmd_BeginFrame}));
    EXPECT_EQ(deviceValue, 1);
    client.EndFrame();
    delete external;
    caps = saved;
}
