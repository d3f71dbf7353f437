// The Metal device's draws: pipeline and depth-stencil states, vertex descriptors, vertex buffers, the dynamic
// buffer and its rings, immediate mode and the constant writer, against the recording Metal kit.
#include "gfx/metal/tests/MetalTestFixture.h"

#include <cstring>

#include "core/DynamicVBO.h"
#include "gfx/GpuProgram.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/metal/MetalDraw.h"
#include "kits/metal/Buffer.h"
#include "kits/metal/DepthStencilState.h"
#include "kits/metal/RenderPipeline.h"

namespace
{
// Declares just attribute 0, which the fixture's position-only bindings supply, so pairing it with
// kFragmentText gives a pipeline that can be built. Tests that expect draws to go through start
// from this text.
const char kVertexText[] = "metal_vs\nstruct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]]; };\n"
                           "vertex float4 xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]]) { return _mtl_i._glesVertex; }\n";
// Reads attribute 1, which a position-only layout does not give.
const char kTwoInputVertexText[] = "metal_vs\nstruct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]];\n"
                                   "float4 extra [[attribute(1)]]; };\n"
                                   "vertex float4 xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]]) { return _mtl_i._glesVertex; }\n";
const char kFragmentText[] = "metal_fs\nfragment half4 xlatMtlMain() { return half4(1.0); }\n";

// Counts lines, not occurrences: a line that holds the part twice still adds one.
size_t CountContaining(const std::vector<std::string>& lines, const std::string& part)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace

// Gives each test a device with a frame already begun, position-only bindings and a store for its
// programs. A test sets a target, creates and binds programs, draws, and then reads the kit's
// transcript, the recorded draws or the frame statistics.
class MetalDrawTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because BeginFrame below already uses the device.
        MetalDeviceTest::SetUp();
        positionOnly.Bind(kShaderChannelVertex, 1);
        device->BeginFrame();
    }

    void TearDown() override
    {
        // The programs are destroyed while the base fixture is still up, and the version query is
        // reset because a test may have installed its own; left in place, it would carry over into
        // the tests that run afterwards.
        programs.clear();
        SetMetalOSVersionQuery(nullptr);
        MetalDeviceTest::TearDown();
    }

    // Compiles a program and hands it to the fixture; the returned pointer is borrowed and lives
    // until TearDown. Programs are stored in call order, which KeyFor depends on. A failed
    // creation is reported but does not stop the test, so a null entry can be stored and returned.
    GpuProgram* Program(const char* text)
    {
        CreateGpuProgramOutput output;
        GpuProgram* program = CreateMetalGpuProgram(text, output);
        EXPECT_NE(program, nullptr) << text;
        programs.emplace_back(program);
        return program;
    }

    // Binds through the same entry point for all stages at once: index 1 is the vertex stage and
    // the only one given channel bindings, while parameter sets and parameter buffers stay null
    // for every stage. Either program may come from Program() in any order, since the roles are
    // set by the arguments here.
    void Bind(GpuProgram* vertex, GpuProgram* fragment)
    {
        const void* channels[kShaderStageCount] = {};
        channels[1] = &positionOnly;
        GpuProgram* bound[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        bound[1] = vertex;
        bound[kShaderStageFragment] = fragment;
        device->SetShadersThreadable(channels, bound, params, buffers);
    }

    // programs[0] is the vertex program, programs[1] the fragment program.
    void BindSimplePrograms()
    {
        // Two statements rather than nested calls, because C++ does not fix the order in which
        // arguments are evaluated. Nested, the fragment program could land in programs[0] and
        // KeyFor would swap the two.
        GpuProgram* vertex = Program(kVertexText);
        GpuProgram* fragment = Program(kFragmentText);
        Bind(vertex, fragment);
    }

    // One triangle of positions through the dynamic buffer.
    void DrawTriangle() { DrawPositionTriangle(positionOnly); }

    // A VBO of vertexCount positions and the indices.
    VBO* PositionVBO(int32_t vertexCount, const std::vector<uint16_t>& indices)
    {
        // The caller owns the result and releases it with DeleteVBO. Every position is (0.5, 0.5,
        // 0.5), as the tests look at the draws and not at the geometry. For 8 vertices this makes
        // 24 floats, so 96 bytes at a stride of 12.
        VBO* vbo = device->CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kVertexFormatFloat, 3};
        data.streams[0].channelMask = 1;
        data.streams[0].stride = 12;
        std::vector<float> positions(static_cast<size_t>(vertexCount) * 3, 0.5f);
        data.data = reinterpret_cast<const uint8_t*>(positions.data());
        data.dataSize = static_cast<int32_t>(positions.size() * sizeof(float));
        data.vertexCount = vertexCount;
        vbo->UpdateVertexData(data);
        IndexBufferData indexData;
        indexData.indices = indices.data();
        indexData.count = static_cast<int32_t>(indices.size());
        vbo->UpdateIndexData(indexData);
        return vbo;
    }

    // Builds a pipeline key by hand, so that a test can ask for a pipeline without drawing. It
    // needs the vertex program created first and the fragment program second; at() throws if
    // either is absent.
    MetalPipelineKey KeyFor(const DeviceBlendState* blend)
    {
        MetalPipelineKey key;
        // Clears padding and unused fields, such as the formats of the other colour attachments,
        // so that keys built from the same inputs do not differ in leftover stack bytes.
        std::memset(&key, 0, sizeof(key));
        key.vertexProgram = programs.at(0).get();
        key.fragmentProgram = programs.at(1).get();
        key.vertexDescriptor = MetalGetDynamicVertexDescriptor(*device, positionOnly, 1);
        key.blendState = blend;
        key.colorFormats[0] = mtlkit::MTLPixelFormatRGBA8Unorm;
        key.sampleCount = 1;
        return key;
    }

    // A member and not a local of Bind, because Bind passes its address to the device and the
    // draws come later.
    VertexChannelBindings positionOnly;
    // Owns every program made by Program(). The index matters: 0 is taken as the vertex program
    // and 1 as the fragment program.
    std::vector<std::unique_ptr<GpuProgram>> programs;
};

// Creates a blend state from each description, asks for a pipeline with it and reads the settings
// back from the pipeline's first colour attachment.
TEST_F(MetalDrawTest, BlendDescriptionsGiveTheAttachmentsBlendingAndWriteMask)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    Program(kVertexText);
    Program(kFragmentText);
    struct Case
    {
        GfxBlendStateDesc desc;
        bool enabled;
        uint64_t writeMask;
        uint64_t sourceRGB, destinationRGB, sourceAlpha, destinationAlpha, rgbOperation;
    };
    GfxBlendStateDesc opaque; // one, zero, one, zero, add, add
    GfxBlendStateDesc masked = opaque;
    // The factors stay one and zero, yet blending is expected to be enabled: a partial write mask
    // is enough for that, even where the blend itself changes nothing.
    masked.renderTargetWriteMask = 7;
    GfxBlendStateDesc alpha = opaque;
    alpha.sourceBlend = 5;       // source alpha
    alpha.destinationBlend = 10; // one minus source alpha
    alpha.sourceBlendAlpha = 2;  // destination colour
    // One minus destination alpha, which is 9 in Metal's numbering. The four factors differ from
    // each other so that a mix-up between colour and alpha, or source and destination, shows up.
    alpha.destinationBlendAlpha = 8;
    alpha.blendOperation = 2;    // reverse subtract
    alpha.blendOperationAlpha = 7; // beyond max: add
    const Case cases[] = {
        {opaque, false, 15, 1, 0, 1, 0, 0},
        {masked, true, 7, 1, 0, 1, 0, 0},
        {alpha, true, 15, 4, 5, 6, 9, 2},
    };
    for (const Case& c : cases)
    {
        const DeviceBlendState* blend = device->CreateBlendState(c.desc);
        // Pipeline keys hold the blend state as a pointer, so equal descriptions have to share one
        // record; otherwise the same blending would lead to separate keys.
        EXPECT_EQ(device->CreateBlendState(c.desc), blend) << "an equal description gives the same record";
        std::shared_ptr<mtlkit::MTLRenderPipelineState> pipeline = MetalGetPipelineState(*device, KeyFor(blend));
        ASSERT_NE(pipeline, nullptr);
        const mtlkit::MTLRenderPipelineColorAttachmentDescriptor& a = pipeline->Descriptor().colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.enabled);
        // With blending off just the flag is checked, so the remaining numbers in the opaque row
        // are not compared.
        if (!c.enabled)
            continue;
        EXPECT_EQ(a.writeMask, c.writeMask);
        EXPECT_EQ(a.sourceRGBBlendFactor, c.sourceRGB);
        EXPECT_EQ(a.destinationRGBBlendFactor, c.destinationRGB);
        EXPECT_EQ(a.sourceAlphaBlendFactor, c.sourceAlpha);
        EXPECT_EQ(a.destinationAlphaBlendFactor, c.destinationAlpha);
        EXPECT_EQ(a.rgbBlendOperation, c.rgbOperation);
        // Add for both rows that get here: the masked one asks for it, and the alpha one asks for
        // operation 7, which falls back to it.
        EXPECT_EQ(a.alphaBlendOperation, 0u);
    }
    Destroy(color);
}

TEST_F(MetalDrawTest, ATargetSwitchMakesAnotherPipelineOnlyForAnotherFormatOrSampleCount)
{
    RenderSurfaceMetal* first = ColorSurface(16, 8);
    RenderSurfaceMetal* same = ColorSurface(32, 4);
    RenderSurfaceMetal* multisampled = ColorSurface(16, 8, 2);
    BindSimplePrograms();
    // Each step pairs a surface with the total of pipelines created so far. The second surface
    // differs in size alone and adds none, the one with 2 samples adds one, and going back to the
    // first finds its pipeline again, so the total stays at 2.
    const std::pair<RenderSurfaceMetal*, size_t> steps[] = {{first, 1}, {same, 1}, {multisampled, 2}, {first, 2}};
    for (const auto& [surface, pipelines] : steps)
    {
        Target(surface, nullptr);
        Bind(programs[0].get(), programs[1].get()); // a target switch forgets the bound programs
        DrawTriangle();
        EXPECT_EQ(Lines("newRenderPipelineStateWithDescriptor:").size(), pipelines);
    }
    EXPECT_EQ(Lines("drawIndexedPrimitives:").size(), 4u);
    EXPECT_TRUE(Lines("refused").empty());
    Destroy(first);
    Destroy(same);
    Destroy(multisampled);
}

// A failed pipeline is remembered like a good one. Two draws with the same state lead to one
// creation request and one log message, and neither draw reaches the encoder or the draw call
// count.
TEST_F(MetalDrawTest, AFailingPipelineIsReportedOnceAndItsDrawsAreSkipped)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    // The program itself compiles; the failure comes when the pipeline is made, since the
    // position-only layout leaves attribute 1 undefined.
    GpuProgram* vertex = Program(kTwoInputVertexText);
    Bind(vertex, Program(kFragmentText));
    LogCapture log;
    DrawTriangle();
    DrawTriangle();
    EXPECT_EQ(log.Count("Metal: Error creating pipeline state: "), 1);
    EXPECT_EQ(Lines("newRenderPipelineStateWithDescriptor:").size(), 1u);
    EXPECT_TRUE(Lines("drawIndexedPrimitives:").empty());
    EXPECT_EQ(device->GetFrameStats().drawCalls, 0);
    Destroy(color);
}

TEST_F(MetalDrawTest, DepthStencilStatesAreLabelledInOrderAndSwapFacesBeforeOS81WhenFlipped)
{
    GfxDepthStateDesc lessWrite;
    lessWrite.write = 1;
    // The compare functions used here are one above Metal's: 2 (less) becomes 1, 3 becomes 2, 5
    // becomes 4 and 8 (always) becomes 7.
    lessWrite.compareFunction = 2;
    GfxDepthStateDesc always;
    always.compareFunction = 8;
    GfxStencilStateDesc sides;
    sides.stencilFuncFront = 3;   // equal: Metal 2
    sides.stencilPassOpFront = 2; // replace
    sides.stencilFuncBack = 5;    // greater: Metal 4
    sides.stencilPassOpBack = 6;  // increment-wrap
    sides.readMask = 0x0f;
    const DeviceStencilState* stencil = device->CreateStencilState(sides);
    // Builds a key with the shared stencil state; depth state and flip are what varies. The memset
    // leaves no stray bytes in the padding.
    auto key = [&](const DeviceDepthState* depth, bool flipped) {
        MetalDepthStencilKey k;
        std::memset(&k, 0, sizeof(k));
        k.depthState = depth;
        k.stencilState = stencil;
        k.projectionFlipped = flipped ? 1 : 0;
        return k;
    };
    const DeviceDepthState* first = device->CreateDepthState(lessWrite);
    const DeviceDepthState* second = device->CreateDepthState(always);
    std::shared_ptr<mtlkit::MTLDepthStencilState> a = MetalGetDepthStencilState(*device, key(first, false));
    std::shared_ptr<mtlkit::MTLDepthStencilState> b = MetalGetDepthStencilState(*device, key(second, false));
    // An equal key returns the same object. The labels below count created states from 0.
    EXPECT_EQ(MetalGetDepthStencilState(*device, key(first, false)), a);
    EXPECT_EQ(a->label(), "DepthState_#0");
    EXPECT_EQ(b->label(), "DepthState_#1");
    EXPECT_EQ(a->Descriptor().depthCompareFunction, 1u);
    EXPECT_TRUE(a->Descriptor().depthWriteEnabled);
    EXPECT_EQ(b->Descriptor().depthCompareFunction, 7u);

    // The faces trade places in the last row alone: a flipped projection on a system older than
    // 8.1. From 8.1 on, a flipped projection keeps front at 2 and back at 4.
    struct Case { bool atLeast81; bool flipped; uint64_t front; uint64_t back; };
    const Case cases[] = {{true, true, 2, 4}, {false, false, 2, 4}, {false, true, 4, 2}};
    // Static so that the lambda can read it without a capture, while the loop changes the answer
    // between cases.
    static bool s_AtLeast81 = true;
    SetMetalOSVersionQuery([] { return s_AtLeast81; });
    for (const Case& c : cases)
    {
        s_AtLeast81 = c.atLeast81;
        // The system version is not part of the key. The first and last cases have equal keys, so
        // without this the last one would get the state cached by the first and show no swap.
        device->GetDrawState().depthStencilStates.clear();
        std::shared_ptr<mtlkit::MTLDepthStencilState> state = MetalGetDepthStencilState(*device, key(first, c.flipped));
        ASSERT_TRUE(state->Descriptor().frontFaceStencil.has_value());
        ASSERT_TRUE(state->Descriptor().backFaceStencil.has_value());
        EXPECT_EQ(state->Descriptor().frontFaceStencil->stencilCompareFunction, c.front);
        EXPECT_EQ(state->Descriptor().backFaceStencil->stencilCompareFunction, c.back);
        EXPECT_EQ(state->Descriptor().frontFaceStencil->readMask, 0x0fu);
    }
}

// Asks for descriptors from one mesh layout under three set-ups: generic targets, fixed targets
// with generated coordinates, and fixed targets with a channel the mesh does not have.
TEST_F(MetalDrawTest, VertexLayoutsNumberAttributesByModeAndFillMissingChannels)
{
    VertexChannelDesc channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = {0, 0, kVertexFormatFloat, 3};
    channels[kShaderChannelNormal] = {0, 12, kVertexFormatFloat, 3};
    channels[kShaderChannelColor] = {1, 0, kVertexFormatColor, 4};
    // One byte per stream, lowest first: stream 0 is 24 bytes for position and normal, stream 1 is
    // 4 bytes for the colour.
    const uint32_t strides = 24u | (4u << 8);

    // Generic targets: attribute = target - 13, with the gap left open.
    VertexChannelBindings generic;
    // Target 13 becomes attribute 0 and target 15 attribute 2, so attribute 1 stays invalid.
    // Streams are bound one slot up, stream 0 at buffer 1 and stream 1 at buffer 2, since buffer 0
    // holds the constants.
    generic.Bind(kShaderChannelVertex, 13);
    generic.Bind(kShaderChannelColor, 15);
    const MetalVertexDescriptorRecord* g = MetalGetVertexDescriptor(*device, generic, channels, strides);
    EXPECT_EQ(g->descriptor.attributes[0].format, mtlkit::MTLVertexFormatFloat3);
    EXPECT_EQ(g->descriptor.attributes[0].bufferIndex, 1u);
    EXPECT_EQ(g->descriptor.attributes[1].format, mtlkit::MTLVertexFormatInvalid);
    EXPECT_EQ(g->descriptor.attributes[2].format, mtlkit::MTLVertexFormatUChar4Normalized);
    EXPECT_EQ(g->descriptor.attributes[2].bufferIndex, 2u);
    EXPECT_EQ(g->descriptor.layouts[1].stride, 24u);
    EXPECT_EQ(g->descriptor.layouts[2].stride, 4u);
    EXPECT_FALSE(g->usesConstantStream);

    // Fixed targets in target order; unit 0's coordinates generated from the normal read the normal channel.
    VertexChannelBindings fixed;
    // Unlike the generic case the numbers close up: targets 1 and 5 become attributes 0 and 1.
    // Attribute 1 then reads offset 12, which is where the normal lies in stream 0.
    fixed.Bind(kShaderChannelVertex, 1);
    fixed.Bind(kShaderChannelTexCoord0, 5);
    device->SetTextureTransform(0, 2, 1, true, nullptr);
    const MetalVertexDescriptorRecord* f = MetalGetVertexDescriptor(*device, fixed, channels, strides);
    EXPECT_EQ(f->descriptor.attributes[1].offset, 12u);
    EXPECT_EQ(f->descriptor.attributes[1].format, mtlkit::MTLVertexFormatFloat3);
    EXPECT_FALSE(f->usesConstantStream);

    // Without the generation the mesh lacks the channel: the constant stream's (1, 1, 1, 1) at buffer 5.
    device->SetTextureTransform(0, 2, 0, true, nullptr);
    const MetalVertexDescriptorRecord* c = MetalGetVertexDescriptor(*device, fixed, channels, strides);
    // Bindings, channels and strides are the same as for the previous record; the texture
    // generation alone has changed. It therefore has to count in the cache lookup, or the draw
    // would go on reading normals.
    EXPECT_NE(c, f);
    EXPECT_EQ(c->descriptor.attributes[1].format, mtlkit::MTLVertexFormatFloat4);
    EXPECT_EQ(c->descriptor.attributes[1].bufferIndex, 5u);
    EXPECT_EQ(c->descriptor.layouts[5].stride, 16u);
    // The constant step function makes every vertex read the same 16 bytes, so one float4 serves a
    // mesh of any size.
    EXPECT_EQ(c->descriptor.layouts[5].stepFunction, mtlkit::MTLVertexStepFunctionConstant);
    EXPECT_TRUE(c->usesConstantStream);
    EXPECT_EQ(MetalGetVertexDescriptor(*device, fixed, channels, strides), c) << "the layout is cached";
}

// Checks that mapping walks through the copies in turn, and that an update of the same size
// rewrites the contents without replacing the buffers.
TEST_F(MetalDrawTest, DynamicStreamsRotateThreeCopiesAndSameSizeUpdatesReuseTheBuffers)
{
    VBO* vbo = device->CreateVBO();
    auto* metal = static_cast<MetalVBO*>(vbo);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kVertexFormatFloat, 3};
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    float first[6] = {1, 2, 3, 4, 5, 6};
    data.data = reinterpret_cast<const uint8_t*>(first);
    data.dataSize = sizeof(first);
    data.vertexCount = 2;
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(data);
    EXPECT_EQ(metal->GetCopyCount(), 3);
    std::vector<void*> mapped;
    // Four maps over three copies: the first three pointers all differ and the fourth is the first
    // again.
    for (int i = 0; i < 4; ++i)
    {
        VertexStreamMapping mapping;
        ASSERT_TRUE(vbo->MapVertexStream(mapping, 0));
        EXPECT_EQ(mapping.stride, 12u);
        EXPECT_EQ(mapping.vertexCount, 2u);
        mapped.push_back(mapping.pointer);
        vbo->UnmapVertexStream(0);
    }
    EXPECT_NE(mapped[0], mapped[1]);
    EXPECT_NE(mapped[1], mapped[2]);
    EXPECT_NE(mapped[0], mapped[2]);
    EXPECT_EQ(mapped[3], mapped[0]);

    // Raw pointers are enough here, as they are compared for identity and not read through.
    std::vector<const mtlkit::MTLBuffer*> before;
    for (int copy = 0; copy < 3; ++copy)
        before.push_back(metal->GetVertexBuffer(copy, 0).get());
    float second[6] = {-1, -2, -3, -4, -5, -6};
    data.data = reinterpret_cast<const uint8_t*>(second);
    vbo->UpdateVertexData(data);
    for (int copy = 0; copy < 3; ++copy)
    {
        EXPECT_EQ(metal->GetVertexBuffer(copy, 0).get(), before[copy]);
        // The update has to reach all three copies. Were one left out, the old positions would
        // come back when the rotation got to it.
        EXPECT_EQ(std::memcmp(metal->GetVertexBuffer(copy, 0)->contents(), second, sizeof(second)), 0);
    }
    // The size counts one copy: two vertices of 12 bytes give 24, not 72.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 2 * 12);
    device->DeleteVBO(vbo);
}

// The ring takes the frame number and the last completed frame. With three slots the frames 4, 7
// and 10 all fall on slot 1, so each selection meets what the one before it left there.
TEST(MetalRing, ASlotIsReusedOnlyAfterItsFrameCompleted)
{
    std::shared_ptr<mtlkit::MTLDevice> kit = mtlkit::MTLDevice::Create("ring");
    MetalRing ring;
    MetalRingSelectFrame(ring, 4, 3); // slot 1
    MetalRingReserve(*kit, ring.Current(), 100);
    const mtlkit::MTLBuffer* frame4 = ring.Current().buffer.get();
    ASSERT_NE(frame4, nullptr);
    EXPECT_EQ(ring.Current().buffer->length(), 112u); // padded to 16
    // The user of the ring advances the used count itself after a reserve. Here it marks the whole
    // buffer as taken by frame 4.
    ring.Current().used += 112;

    // Frame 7 takes slot 1 again while frame 4 is still on the GPU: a new buffer.
    MetalRingSelectFrame(ring, 7, 3);
    EXPECT_EQ(ring.current, 1);
    MetalRingReserve(*kit, ring.Current(), 100);
    const mtlkit::MTLBuffer* frame7 = ring.Current().buffer.get();
    EXPECT_NE(frame7, frame4);

    // Frame 10 after frame 7 completed keeps the slot's buffer and starts it from 0.
    ring.Current().used += 112;
    // Frame 7 was the last to use this slot and is now complete, so the GPU no longer reads the
    // buffer and it can be filled again from the start.
    MetalRingSelectFrame(ring, 10, 7);
    EXPECT_EQ(ring.Current().used, 0u);
    MetalRingReserve(*kit, ring.Current(), 100);
    EXPECT_EQ(ring.Current().buffer.get(), frame7);
}

TEST_F(MetalDrawTest, ChunksReserveEightVerticesForNoneAndDrawNothingWithoutIndices)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    BindSimplePrograms();
    auto* dynamic = static_cast<DynamicMetalVBO*>(device->GetDynamicVBO());
    void* vertices = nullptr;
    void* indices = nullptr;
    // Makes sure the slot has a buffer, so that the subtraction from its capacity below starts
    // from a real size. A chunk of no vertices and no indices is released to show that nothing of
    // it was used.
    ASSERT_TRUE(dynamic->GetChunk(1, 1, 0, kDynamicTriangleStrip, &vertices, &indices));
    dynamic->ReleaseChunk(0, 0);
    // Leave 90 bytes in the slot: eight 12-byte vertices (96) do not fit, so the slot gets a buffer of exactly
    // the used bytes plus 96.
    MetalRingEntry& entry = dynamic->GetVertexRing().Current();
    entry.used = entry.capacity - 90;
    const uint32_t used = entry.used;
    // Asks for zero vertices, which is reserved as eight.
    ASSERT_TRUE(dynamic->GetChunk(1, 0, 0, kDynamicTriangleStrip, &vertices, &indices));
    EXPECT_EQ(dynamic->GetVertexRing().Current().buffer->length(), used + 96u);
    dynamic->ReleaseChunk(0, 0);

    ASSERT_TRUE(dynamic->GetChunk(1, 3, 3, kDynamicTriangles, &vertices, &indices));
    // Three indices were reserved but none were written. The release counts decide what is drawn,
    // so the draw that follows is dropped and not counted.
    dynamic->ReleaseChunk(3, 0);
    dynamic->DrawChunk(positionOnly);
    EXPECT_TRUE(Lines("draw").empty());
    EXPECT_EQ(device->GetFrameStats().drawCalls, 0);
    Destroy(color);
}

// Sends exactly as many vertices as the mode can hold and expects no draw, then one more and
// expects the full batch. The limit is a whole number of primitives, so no triangle or quad is cut
// by the flush: 2046 vertices are 682 triangles.
TEST_F(MetalDrawTest, ImmediateModeFlushesBeforeTheVertexPastItsLimit)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    BindSimplePrograms();
    struct Case { int32_t mode; int vertices; const char* firstDraw; };
    const Case cases[] = {
        {kGfxImmediateTriangles, 2047, "drawPrimitives:vertexStart:vertexCount: 3 0 2046"},
        // 2044 quad vertices: 511 quads, 3066 indices from the quad index buffer.
        {kGfxImmediateQuads, 2045, "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset: 3 3066 0"},
    };
    for (const Case& c : cases)
    {
        // Drops the lines of the case before, so the counts below start from nothing.
        s_Kit->transcript().Clear();
        device->ImmediateBegin(c.mode);
        // Stops one short of c.vertices, which is right at the limit.
        for (int v = 0; v < c.vertices - 1; ++v)
            device->ImmediateVertex(static_cast<float>(v), 0, 0);
        EXPECT_TRUE(Lines("draw").empty()) << c.mode;
        device->ImmediateVertex(1, 1, 1);
        // Taken before ImmediateEnd, so whatever that does with the one vertex left over is not
        // part of the count.
        const std::vector<std::string> draws = Lines("draw");
        ASSERT_EQ(draws.size(), 1u) << c.mode;
        EXPECT_NE(draws[0].find(c.firstDraw), std::string::npos) << draws[0];
        device->ImmediateEnd();
    }
    LogCapture log;
    // Units 0 to 3 are valid; -1 and 4 are the nearest values outside on either side.
    device->ImmediateTexCoord(-1, 0, 0, 0);
    device->ImmediateTexCoord(4, 0, 0, 0);
    EXPECT_EQ(log.Count("Invalid unit for GL texcoord (got -1 but only 0..3 valid)"), 1);
    EXPECT_EQ(log.Count("Invalid unit for GL texcoord (got 4 but only 0..3 valid)"), 1);
    Destroy(color);
}

// Takes two blocks in a row from the writer. The order per block is StartBlock, a Reserve per
// stage, Align, writing the stage areas, then FinishBlock.
TEST(MetalConstantWriter, ConsecutiveBlocksAreAlignedAndStartAsACopyOfThePreviousOne)
{
    std::shared_ptr<mtlkit::MTLDevice> kit = mtlkit::MTLDevice::Create("constants");
    MetalConstantWriter writer;
    writer.StartFrame(*kit, 1, 0);
    EXPECT_EQ(writer.GetBuffer(writer.GetCurrent())->label(), "ConstBuffer_1");
    writer.StartBlock();
    writer.Reserve(1, 40);
    writer.Reserve(2, 8);
    writer.Align(*kit);
    // 40 and 8 bytes make 48, rounded up to 64.
    EXPECT_EQ(writer.GetBlockSize(), 64u);
    uint8_t* vertexArea = writer.StageArea(1);
    uint8_t* fragmentArea = writer.StageArea(2);
    EXPECT_EQ(fragmentArea - vertexArea, 40);
    // Runs past the 40 bytes of stage 1 into the 8 of stage 2, filling both areas. The values go
    // from 1 to 48, so a byte that was not copied cannot pass for a zero.
    for (int i = 0; i < 48; ++i)
        vertexArea[i] = static_cast<uint8_t>(i + 1);
    writer.FinishBlock(*kit);
    EXPECT_EQ(writer.GetBlockBase(), 64u);
    const auto* bytes = static_cast<const uint8_t*>(writer.GetBuffer(writer.GetCurrent())->contents());
    // Finishing a block already copies it to the next position, padding included, before anyone
    // starts the next block.
    EXPECT_EQ(std::memcmp(bytes + 64, bytes, 64), 0);
    writer.StartBlock();
    writer.Reserve(1, 40);
    writer.Reserve(2, 8);
    writer.Align(*kit);
    EXPECT_EQ(writer.StageArea(1), bytes + 64);
    // Byte 47 is the last of stage 2's area, seen from stage 1's start. Nothing has been written
    // to this second block, so the 48 can only come from the copy; constants that a later draw
    // does not rewrite keep their values.
    EXPECT_EQ(writer.StageArea(1)[47], 48);
}

TEST_F(MetalDrawTest, QuadIndicesBecomeTrianglesAndLargeDrawsAreSplit)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    BindSimplePrograms();
    const std::vector<uint16_t> quads = {0, 1, 2, 3, 4, 5, 6, 7};
    VBO* vbo = PositionVBO(8, quads);
    vbo->DrawVBO(positionOnly, 0, 8, kPrimitiveQuads, 0, 8);
    std::vector<std::string> draws = Lines("drawIndexedPrimitives:");
    ASSERT_EQ(draws.size(), 1u);
    // The numbers are Metal's triangle type, 12 indices and the 16-bit index type: two quads of 4
    // indices become two times 6.
    EXPECT_NE(draws[0].find("indexBufferOffset: 3 12 0"), std::string::npos) << draws[0];
    MetalRingEntry& scratch = device->GetDrawState().indexScratch.Current();
    // Each quad a, b, c, d becomes a, b, c and a, c, d, which keeps the winding. The test reads
    // from the start of the scratch buffer because this is its first draw.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::memcmp(scratch.buffer->contents(), expected, sizeof(expected)), 0);
    EXPECT_EQ(device->GetFrameStats().triangles, 4);

    // 64,002 caller indices (21,334 triangles) go as 63,999 and 3, never past the 128,000-byte scratch.
    s_Kit->transcript().Clear();
    // The scratch holds 64,000 indices of 2 bytes, but that is not a multiple of three. The first
    // part therefore ends at 63,999, after 21,333 whole triangles.
    std::vector<uint16_t> many(64002);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<uint16_t>(i % 8);
    vbo->DrawCustomIndexed(positionOnly, many.data(), static_cast<uint32_t>(many.size()), kPrimitiveTriangles, 0, 8, 8);
    draws = Lines("drawIndexedPrimitives:");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NE(draws[0].find("indexBufferOffset: 3 63999 0"), std::string::npos) << draws[0];
    EXPECT_NE(draws[1].find("indexBufferOffset: 3 3 0"), std::string::npos) << draws[1];
    EXPECT_EQ(CountContaining(Lines("refused"), "refused"), 0u);
    // Clearing the transcript does not reset the frame statistics, so the 4 triangles of the quad
    // draw are still included.
    EXPECT_EQ(device->GetFrameStats().triangles, 4 + 21334);
    device->DeleteVBO(vbo);
    Destroy(color);
}

TEST_F(MetalDrawTest, QuadDrawsBeyondTheScratchAndTheQuadBufferAreSplitIntoDrawsThatFit)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    BindSimplePrograms();

    // 10,667 quads of a VBO's indices: 10,666 fit the 128,000-byte scratch (63,996 indices), one more follows.
    std::vector<uint16_t> quads(10667 * 4);
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = static_cast<uint16_t>(i % 4);
    VBO* vbo = PositionVBO(4, quads);
    vbo->DrawVBO(positionOnly, 0, static_cast<uint32_t>(quads.size()), kPrimitiveQuads, 0, 4);
    std::vector<std::string> draws = Lines("drawIndexedPrimitives:");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NE(draws[0].find("indexBufferOffset: 3 63996 0"), std::string::npos) << draws[0];
    EXPECT_NE(draws[1].find("indexBufferOffset: 3 6 0"), std::string::npos) << draws[1];
    EXPECT_EQ(device->GetFrameStats().triangles, 10667 * 2);
    device->DeleteVBO(vbo);

    // 16,381 dynamic quads: 16,380 from the quad index buffer, then one more with the stream moved past them.
    s_Kit->transcript().Clear();
    auto* dynamic = static_cast<DynamicMetalVBO*>(device->GetDynamicVBO());
    void* vertices = nullptr;
    const uint32_t vertexCount = 16381 * 4;
    // No index pointer is asked for, since the quad index buffer supplies the indices for this
    // mode.
    ASSERT_TRUE(dynamic->GetChunk(1, vertexCount, 0, kDynamicQuads, &vertices, nullptr));
    dynamic->ReleaseChunk(vertexCount, 0);
    dynamic->DrawChunk(positionOnly);
    draws = Lines("drawIndexedPrimitives:");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NE(draws[0].find("indexBufferOffset: 3 98280 0"), std::string::npos) << draws[0];
    EXPECT_NE(draws[1].find("indexBufferOffset: 3 6 0"), std::string::npos) << draws[1];
    const std::vector<std::string> streams = Lines("setVertexBuffer:offset:atIndex:");
    ASSERT_FALSE(streams.empty());
    // The second draw starts over at the first quad's indices, so the vertex stream is moved
    // instead: 65,520 vertices of 12 bytes put it at byte 786,240, at buffer index 1. The last
    // recorded binding is the one made for that draw.
    EXPECT_NE(streams.back().find(" " + std::to_string(16380u * 4u * 12u) + " 1"), std::string::npos) << streams.back();
    EXPECT_TRUE(Lines("refused").empty());
    Destroy(color);
}

// Checks the size worked out from the uniform struct in the shader text, which decides how much of
// a constant block the stage needs.
TEST(MetalUniformArea, MembersAreLaidOutByTheirSizeAndAlignment)
{
    struct Case { const char* members; uint32_t bytes; };
    const Case cases[] = {
        {"float4x4 glstate_matrix_mvp; float4x4 _Object2World; float4x4 _World2Object; float4 _MainTex_ST;", 208},
        {"float4 a; float b; float3 c;", 48},           // c starts at 32
        {"float2 a; float4 b[2]; half h;", 64},         // b at 16, h at 48, the whole rounded to 16
        {"half2 a; half b;", 8},                        // 6 rounded to the 4-byte alignment
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetalUniformAreaSize(std::string("struct xlatMtlShaderUniform {\n") + c.members + "\n};\n"), c.bytes)
            << c.members;
    // A shader without the uniform struct needs no constant area.
    EXPECT_EQ(MetalUniformAreaSize("vertex float4 xlatMtlMain() { return float4(0); }"), 0u);
}

TEST_F(MetalDrawTest, EachDrawBindsItsOwnAlignedConstantBlockForBothStages)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    // Vertex area 80 bytes, fragment area 16: blocks of 128 bytes.
    GpuProgram* vertex = Program("metal_vs\nstruct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]]; };\n"
                                 "struct xlatMtlShaderUniform { float4x4 m; float4 c; };\n"
                                 "vertex float4 xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]]) { return _mtl_i._glesVertex; }\n");
    GpuProgram* fragment = Program("metal_fs\nstruct xlatMtlShaderUniform { float4 tint; };\n"
                                   "fragment half4 xlatMtlMain() { return half4(1.0); }\n");
    Bind(vertex, fragment);
    // Leaves just the two draws below in the record, so they can be indexed from 0.
    s_Kit->ClearRecordedDraws();
    DrawTriangle();
    DrawTriangle();
    const std::vector<mtlkit::MTLRecordedDraw> draws = s_Kit->RecordedDraws();
    ASSERT_EQ(draws.size(), 2u);
    // Vertex and fragment offset for each draw. The fragment area follows the 80 vertex bytes, and
    // the 96 bytes in total are rounded up to 128, which is where the second draw's block begins:
    // 128 and 128 + 80 = 208.
    const uint64_t expected[2][2] = {{0, 80}, {128, 208}};
    for (size_t d = 0; d < 2; ++d)
    {
        ASSERT_FALSE(draws[d].vertexBuffers.empty());
        ASSERT_FALSE(draws[d].fragmentBuffers.empty());
        EXPECT_EQ(draws[d].vertexBuffers[0].index, 0u);
        EXPECT_EQ(draws[d].vertexBuffers[0].offset, expected[d][0]);
        EXPECT_EQ(draws[d].fragmentBuffers[0].index, 0u);
        EXPECT_EQ(draws[d].fragmentBuffers[0].offset, expected[d][1]);
        // Both stages read from one buffer and differ in the offset alone.
        EXPECT_EQ(draws[d].vertexBuffers[0].bufferId, draws[d].fragmentBuffers[0].bufferId);
        // The record does not keep the buffer alive, so the lock also shows that the constants
        // still exist after the draws.
        const std::shared_ptr<mtlkit::MTLBuffer> constants = draws[d].vertexBuffers[0].buffer.lock();
        ASSERT_NE(constants, nullptr);
        EXPECT_EQ(constants->ObjectId(), draws[d].vertexBuffers[0].bufferId);
        EXPECT_EQ(constants->label(), "ConstBuffer_0");
    }
    Destroy(color);
}
