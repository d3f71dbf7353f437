// Tests of RenderCommandEncoder: pass validation, clears of depth and stencil, multisample resolve, and the draw
// checks against the pipeline state.
#include "kits/metal/RenderCommandEncoder.h"

#include "kits/metal/Buffer.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/Library.h"
#include "kits/metal/RenderPipeline.h"
#include "kits/metal/tests/MetalTestSupport.h"

#include <cstring>

namespace mtlkit
{
namespace
{

// Drives render passes from descriptor to result: a pass is requested from the command buffer, its
// encoder takes state and draws, and after endEncoding, commit and waitUntilCompleted the textures
// hold the outcome. The fixture makes the queue and then the buffer on a fresh device, so they
// take the first two object numbers and the expected transcript lines can name commandBuffer#2.
// Tests check both the returned value and the transcript, because the reason for a refusal appears
// only there. Creating objects in another order changes the numbers in those lines.
class RenderEncoderTest : public MetalKitTest
{
protected:
    void SetUp() override
    {
        MetalKitTest::SetUp();
        queue = device->newCommandQueue();
        buffer = queue->commandBuffer();
    }

    std::shared_ptr<MTLCommandQueue> queue;
    std::shared_ptr<MTLCommandBuffer> buffer;
};

TEST_F(RenderEncoderTest, PassesMetalWouldRefuseGiveNoEncoder)
{
    std::shared_ptr<MTLTexture> color = MakeTexture(MTLPixelFormatBGRA8Unorm, 4, 4);
    std::shared_ptr<MTLTexture> smallColor = MakeTexture(MTLPixelFormatBGRA8Unorm, 2, 2);
    std::shared_ptr<MTLTexture> depth = MakeTexture(MTLPixelFormatDepth32Float, 4, 4);
    std::shared_ptr<MTLTexture> stencil = MakeTexture(MTLPixelFormatStencil8, 4, 4);
    // The last argument is the sample count, so this matches color in format and size and differs
    // in samples alone.
    std::shared_ptr<MTLTexture> multisample = MakeTexture(MTLPixelFormatBGRA8Unorm, 4, 4, 4);
    std::shared_ptr<MTLTexture> compressed = MakeTexture(MTLPixelFormatETC2_RGB8, 4, 4);
    std::shared_ptr<MTLTexture> otherFormat = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    struct PassCase
    {
        const char* name;
        MTLRenderPassDescriptor pass;
        const char* reason;
    };
    std::vector<PassCase> cases;
    // Starts each case from a default descriptor and runs change on it at once, so nothing carries
    // over between cases. The stored copy keeps its textures alive until the loop below.
    auto add = [&](const char* name, const char* reason, auto change) {
        MTLRenderPassDescriptor pass;
        change(pass);
        cases.push_back({name, pass, reason});
    };
    add("no texture", "no attachment has a texture", [](MTLRenderPassDescriptor&) {});
    add("compressed colour", "color0 pixel format 180 is not colour-renderable",
        [&](MTLRenderPassDescriptor& p) { p.colorAttachments[0].texture = compressed; });
    // The colour attachment is valid and the same size as the stencil texture, which leaves the
    // depth format as the sole flaw.
    add("stencil as depth", "depth pixel format 253 has no depth", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[0].texture = color;
        p.depthAttachment.texture = stencil;
    });
    add("depth as stencil", "stencil pixel format 252 has no stencil", [&](MTLRenderPassDescriptor& p) { p.stencilAttachment.texture = depth; });
    // MakeTexture gives one level by default, so level 0 exists and level 1 does not.
    add("missing level", "color1 level, slice or depth plane is out of range", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[1].texture = color;
        p.colorAttachments[1].level = 1;
    });
    add("sizes differ", "attachment sizes differ", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[0].texture = color;
        p.colorAttachments[1].texture = smallColor;
    });
    // Both textures are 4x4, so the size check passes and 4 samples against 1 is what gets
    // refused.
    add("sample counts differ", "attachment sample counts differ", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[0].texture = multisample;
        p.depthAttachment.texture = depth;
    });
    add("resolve without texture", "color0 resolves without a resolve texture", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[0].texture = multisample;
        p.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    });
    // The resolve texture is set so that its absence cannot be the reason. It also differs in
    // format, so this case fixes an order: the missing multisampling is reported ahead of the
    // mismatch.
    add("resolve of a single-sample texture", "color0 resolves a texture that is not multisampled", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[0].texture = color;
        p.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
        p.colorAttachments[0].resolveTexture = otherFormat;
    });
    // Same 4x4 size and a proper multisampled source; RGBA8 against BGRA8 is the mismatch.
    add("resolve into another format", "color0 resolve texture does not match", [&](MTLRenderPassDescriptor& p) {
        p.colorAttachments[0].texture = multisample;
        p.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
        p.colorAttachments[0].resolveTexture = otherFormat;
    });
    // The depth texture has one sample and no resolve texture is given, yet the reason names depth
    // itself: the kind of attachment is judged before those details.
    add("depth resolve", "depth cannot be resolved", [&](MTLRenderPassDescriptor& p) {
        p.depthAttachment.texture = depth;
        p.depthAttachment.storeAction = MTLStoreActionMultisampleResolve;
    });
    for (const PassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one command buffer, so a refused pass must not leave it with an open
        // encoder, or the later reasons would differ.
        EXPECT_EQ(buffer->renderCommandEncoderWithDescriptor(c.pass), nullptr);
        EXPECT_EQ(Lines().back(), std::string("commandBuffer#2 renderCommandEncoderWithDescriptor: refused (") + c.reason + ")");
    }
}

TEST_F(RenderEncoderTest, DepthAndStencilClearsAndMultisampleResolve)
{
    // The four textures are numbered 3 to 6 in this order and the encoder 7, as the transcript
    // line below expects. They share size and sample count, which a pass requires of its
    // attachments.
    std::shared_ptr<MTLTexture> multisample = MakeTexture(MTLPixelFormatBGRA8Unorm, 2, 2, 4);
    std::shared_ptr<MTLTexture> resolved = MakeTexture(MTLPixelFormatBGRA8Unorm, 2, 2);
    std::shared_ptr<MTLTexture> depth = MakeTexture(MTLPixelFormatDepth32Float, 2, 2, 4);
    std::shared_ptr<MTLTexture> stencil = MakeTexture(MTLPixelFormatStencil8, 2, 2, 4);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = multisample;
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].clearColor = {0.0, 0.0, 1.0, 0.5};
    pass.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolved;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = MTLLoadActionClear;
    pass.depthAttachment.clearDepth = 0.25;
    pass.stencilAttachment.texture = stencil;
    pass.stencilAttachment.loadAction = MTLLoadActionClear;
    pass.stencilAttachment.clearStencil = 7;
    std::shared_ptr<MTLRenderCommandEncoder> encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    ASSERT_NE(encoder, nullptr);
    // Depth and stencil print store=dontcare because their storeAction is left at its default.
    // Just the colour attachment resolves.
    EXPECT_EQ(Lines().back(),
              "commandBuffer#2 renderCommandEncoderWithDescriptor: -> renderEncoder#7 "
              "color0=texture#3 format=80 2x2 samples=4 load=clear(0,0,1,0.5) store=resolve->texture#4; "
              "depth=texture#5 format=252 2x2 samples=4 load=clear(0.25) store=dontcare; "
              "stencil=texture#6 format=253 2x2 samples=4 load=clear(7) store=dontcare");
    ASSERT_TRUE(encoder->endEncoding());
    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());

    // All four samples of a pixel hold the clear colour, so resolving gives that colour back. {0,
    // 0, 1, 0.5} in BGRA order is FF 00 00 80.
    EXPECT_EQ(ReadLevel(*resolved), Repeat({0xFF, 0x00, 0x00, 0x80}, 4));
    // Depth and stencil cannot be read back once multisampled; a single-sample pass shows their bytes.
    std::shared_ptr<MTLTexture> depth1 = MakeTexture(MTLPixelFormatDepth32Float, 2, 1);
    std::shared_ptr<MTLTexture> stencil1 = MakeTexture(MTLPixelFormatStencil8, 2, 1);
    // The first buffer has been committed and takes no more passes, so the second pass needs a new
    // one from the same queue.
    std::shared_ptr<MTLCommandBuffer> second = queue->commandBuffer();
    MTLRenderPassDescriptor single;
    single.depthAttachment.texture = depth1;
    single.depthAttachment.loadAction = MTLLoadActionClear;
    single.depthAttachment.clearDepth = 0.25;
    single.stencilAttachment.texture = stencil1;
    single.stencilAttachment.loadAction = MTLLoadActionClear;
    single.stencilAttachment.clearStencil = 0x1FF; // only the low 8 bits are stored
    second->renderCommandEncoderWithDescriptor(single)->endEncoding();
    second->commit();
    second->waitUntilCompleted();
    // 0.25 as a 32-bit float is 0x3E800000, stored with the low byte first.
    EXPECT_EQ(ReadLevel(*depth1), Repeat({0x00, 0x00, 0x80, 0x3E}, 2));
    EXPECT_EQ(ReadLevel(*stencil1), Repeat({0xFF}, 2));
}

// Clears one mip level of one cube face and then reads that level, its parent level and a
// neighbouring face, so a clear that spills over in either direction is caught.
TEST_F(RenderEncoderTest, LoadKeepsContentsAndClearsOnlyTheirLevelAndSlice)
{
    MTLTextureDescriptor cubeDescriptor;
    cubeDescriptor.textureType = MTLTextureTypeCube;
    cubeDescriptor.pixelFormat = MTLPixelFormatR8Unorm;
    cubeDescriptor.width = cubeDescriptor.height = 2;
    cubeDescriptor.mipmapLevelCount = 2;
    std::shared_ptr<MTLTexture> cube = device->newTextureWithDescriptor(cubeDescriptor);
    const uint8_t face[4] = {1, 2, 3, 4};
    // Fills level 0 of face 3 with known bytes, at 2 bytes a row and 4 for the face, so that
    // damage from the clear of level 1 would show.
    cube->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, 3, face, 2, 4);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = cube;
    pass.colorAttachments[0].slice = 3;
    pass.colorAttachments[0].level = 1;
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].clearColor = {1.0, 0.0, 0.0, 1.0};
    // Level 1 of the 2x2 cube is 1x1, so the second attachment has to be 1x1 too, or the pass is
    // refused for differing sizes.
    pass.colorAttachments[1].texture = MakeTexture(MTLPixelFormatR8Unorm, 1, 1);
    pass.colorAttachments[1].loadAction = MTLLoadActionLoad;
    buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(ReadLevel(*cube, 1, 3), std::vector<uint8_t>{255});
    EXPECT_EQ(ReadLevel(*cube, 0, 3), (std::vector<uint8_t>{1, 2, 3, 4}));
    // The same level of face 2 was never written and still reads as the zero it was created with.
    EXPECT_EQ(ReadLevel(*cube, 1, 2), std::vector<uint8_t>{0});
    EXPECT_EQ(ReadLevel(*pass.colorAttachments[1].texture), std::vector<uint8_t>{0});
}

// Adds an open encoder over an 8x4 BGRA8 target, plus a library with one vertex and one fragment
// function for building pipelines. The target becomes texture#3 and the encoder renderEncoder#4,
// although the library is made before them: it takes no number from the sequence. The pass has
// colour attachment 0 and no depth, and the draw checks compare pipelines with that.
class DrawTest : public RenderEncoderTest
{
protected:
    void SetUp() override
    {
        RenderEncoderTest::SetUp();
        library = device->newLibraryWithSource(
            "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0); }\n"
            "fragment half4 fragmentMain() { return half4(1); }\n",
            nullptr);
        color = MakeTexture(MTLPixelFormatBGRA8Unorm, 8, 4);
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color;
        encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_NE(encoder, nullptr);
    }

    // The function names must match those in the source compiled by SetUp. Leaving depthFormat out
    // describes a pipeline without depth, which is what the fixture's pass needs.
    std::shared_ptr<MTLRenderPipelineState> Pipeline(MTLPixelFormat colorFormat, MTLPixelFormat depthFormat = MTLPixelFormatInvalid)
    {
        MTLRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library->newFunctionWithName("xlatMtlMain");
        descriptor.fragmentFunction = library->newFunctionWithName("fragmentMain");
        descriptor.colorAttachments[0].pixelFormat = colorFormat;
        descriptor.depthAttachmentPixelFormat = depthFormat;
        return device->newRenderPipelineStateWithDescriptor(descriptor, nullptr);
    }

    std::shared_ptr<MTLLibrary> library;
    std::shared_ptr<MTLTexture> color;
    std::shared_ptr<MTLRenderCommandEncoder> encoder;
};

TEST_F(DrawTest, DrawsNeedAPipelineThatFitsThePass)
{
    EXPECT_FALSE(encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3));
    // The three numbers are the primitive type, where a triangle is 3, the start vertex and the
    // vertex count.
    EXPECT_EQ(Lines().back(), "renderEncoder#4 drawPrimitives:vertexStart:vertexCount: 3 0 3 refused (no render pipeline state)");
    // Setting a pipeline that does not fit succeeds; the formats are compared when a draw is
    // issued, so the refusal arrives on the next line.
    ASSERT_TRUE(encoder->setRenderPipelineState(Pipeline(MTLPixelFormatRGBA8Unorm)));
    EXPECT_FALSE(encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3));
    EXPECT_EQ(Lines().back(), "renderEncoder#4 drawPrimitives:vertexStart:vertexCount: 3 0 3 refused "
                              "(pipeline color0 format 70 differs from the pass's 80)");
    // The colour format fits now, but the pipeline expects a depth attachment that the pass lacks,
    // which is enough to refuse the draw.
    ASSERT_TRUE(encoder->setRenderPipelineState(Pipeline(MTLPixelFormatBGRA8Unorm, MTLPixelFormatDepth32Float)));
    EXPECT_FALSE(encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3));
    ASSERT_TRUE(encoder->setRenderPipelineState(Pipeline(MTLPixelFormatBGRA8Unorm)));
    EXPECT_TRUE(encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4));
    // The three refused draws before this are not counted.
    EXPECT_EQ(encoder->DrawCount(), 1u);
}

TEST_F(DrawTest, IndexedDrawsStayInsideTheirIndexBuffer)
{
    ASSERT_TRUE(encoder->setRenderPipelineState(Pipeline(MTLPixelFormatBGRA8Unorm)));
    std::shared_ptr<MTLBuffer> indices = device->newBufferWithLength(12, 0); // six 16-bit indices
    EXPECT_TRUE(encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indices, 0));
    // Ends exactly at the end of the buffer: offset 6 plus 3 indices of 2 bytes is 12. One more
    // index, as in the next call, needs 14 bytes and is refused.
    EXPECT_TRUE(encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indices, 6));
    EXPECT_FALSE(encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 4, MTLIndexTypeUInt16, indices, 6));
    // The index size counts: 4 indices of 4 bytes need 16 of the 12 bytes, though as 16-bit
    // indices they would fit.
    EXPECT_FALSE(encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 4, MTLIndexTypeUInt32, indices, 0));
    // The offset itself lies past the end, so no count could make this draw fit.
    EXPECT_FALSE(encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 1, MTLIndexTypeUInt16, indices, 14));
    EXPECT_FALSE(encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 1, MTLIndexTypeUInt16, nullptr, 0));
    EXPECT_EQ(encoder->DrawCount(), 2u);
    // The arguments are printed as type 3, count 1, index type 0 for 16-bit, the missing buffer as
    // nil, and offset 0.
    EXPECT_EQ(Lines().back(), "renderEncoder#4 drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset: "
                              "3 1 0 nil 0 refused (no index buffer)");
}

TEST_F(DrawTest, StateCallsAreRecordedAndBoundsChecked)
{
    std::shared_ptr<MTLBuffer> constants = device->newBufferWithLength(256, 0);
    // Drops the lines recorded by SetUp, so the full list can be compared below. Object numbers
    // carry on: the encoder stays 4 and the new buffer is 5.
    device->transcript().Clear();
    EXPECT_TRUE(encoder->setViewport({0.0, 0.0, 8.0, 4.0, 0.0, 1.0}));
    // Touches the far edges of the 8x4 target: 2 + 6 = 8 and 1 + 3 = 4. A width of 7 would reach
    // 9, so the next call is refused.
    EXPECT_TRUE(encoder->setScissorRect({2, 1, 6, 3}));
    EXPECT_FALSE(encoder->setScissorRect({2, 1, 7, 3}));
    EXPECT_TRUE(encoder->setVertexBuffer(constants, 64, 0));
    EXPECT_FALSE(encoder->setFragmentBuffer(constants, 257, 1));
    // Metal has 31 buffer slots, 0 to 30, so index 31 is the first one out of range.
    EXPECT_FALSE(encoder->setVertexBuffer(constants, 0, 31));
    EXPECT_TRUE(encoder->setFragmentTexture(color, 0));
    // A null texture is accepted as a way to clear the slot and is recorded as nil, whereas a null
    // index buffer makes an indexed draw fail.
    EXPECT_TRUE(encoder->setFragmentTexture(nullptr, 1));
    EXPECT_TRUE(encoder->setDepthBias(1.0f, 0.5f, 0.0f));
    EXPECT_TRUE(encoder->setFrontFacingWinding(MTLWindingCounterClockwise));
    EXPECT_TRUE(encoder->setTriangleFillMode(MTLTriangleFillModeLines));
    EXPECT_TRUE(encoder->setStencilReferenceValue(3));
    // Comparing the whole list fixes the order and the number of lines as well. Refused calls are
    // recorded with their arguments, followed by the reason.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "renderEncoder#4 setViewport: 0 0 8 4 0 1",
                           "renderEncoder#4 setScissorRect: 2 1 6 3",
                           "renderEncoder#4 setScissorRect: 2 1 7 3 refused (outside the render target)",
                           "renderEncoder#4 setVertexBuffer:offset:atIndex: buffer#5 64 0",
                           "renderEncoder#4 setFragmentBuffer:offset:atIndex: buffer#5 257 1 refused (offset past the buffer's end)",
                           "renderEncoder#4 setVertexBuffer:offset:atIndex: buffer#5 0 31 refused (index out of range)",
                           "renderEncoder#4 setFragmentTexture:atIndex: texture#3 0",
                           "renderEncoder#4 setFragmentTexture:atIndex: nil 1",
                           "renderEncoder#4 setDepthBias:slopeScale:clamp: 1 0.5 0",
                           "renderEncoder#4 setFrontFacingWinding: 1",
                           "renderEncoder#4 setTriangleFillMode: 1",
                           "renderEncoder#4 setStencilReferenceValue: 3",
                       }));
}

} // namespace
} // namespace mtlkit
