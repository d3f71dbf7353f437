// Tests of Device: what it makes and refuses, shader libraries and pipeline states, and the transcript of it all.
#include "kits/metal/Device.h"

#include "kits/metal/Buffer.h"
#include "kits/metal/DepthStencilState.h"
#include "kits/metal/Library.h"
#include "kits/metal/RenderPipeline.h"
#include "kits/metal/SamplerState.h"
#include "kits/metal/tests/MetalTestSupport.h"

#include <cstring>

namespace mtlkit
{
namespace
{

using DeviceTest = MetalKitTest;

// Checks the device mostly through its transcript: each creation call leaves a line that ends in
// the new object's name or in nil with a reason, and the tests compare these texts exactly. The
// tables start from a valid descriptor and break one rule per row, so a row fails for the reason
// it names. Shader libraries are made from source text, and the pipeline tests build on a library
// to get their functions. Changing the wording or order of a transcript line, or the order in
// which a test creates numbered objects, changes the expected strings.
constexpr const char* kVertexAndFragment = R"(#include <metal_stdlib>
using namespace metal;
struct ffpMtlVProgInput
{
	float4	pos [[attribute(0)]];
	float4 color [[attribute(1)]];
	float3 texcoord0 [[attribute(2)]];
};
struct ffpMtlVProgOutput { float4 screen_pos [[position]]; float4 v_color; };
struct ffpMtlVProgUniform { float4x4 mvp; };
// vertex notAFunction(void) in a comment is ignored
vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])
{
	ffpMtlVProgOutput mtl_o;
	mtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;
	mtl_o.v_color = mtl_i.color;
	return mtl_o;
}
fragment half4 ffpMtlFShaderMain(ffpMtlVProgOutput mtl_i [[stage_in]])
{
	return half4(mtl_i.v_color);
}
)";

TEST_F(DeviceTest, RefusedTexturesAreNilWithTheReason)
{
    struct TextureCase
    {
        const char* name;
        MTLTextureDescriptor descriptor;
        const char* line;
    };
    // The format is taken as a plain number so that a row can pass a value such as 0, which the
    // cast turns into the enum type unchecked.
    auto make = [](MTLTextureType type, NSUInteger format, NSUInteger width, NSUInteger height, NSUInteger depth,
                   NSUInteger levels, NSUInteger samples, NSUInteger arrayLength) {
        MTLTextureDescriptor d;
        d.textureType = type;
        d.pixelFormat = static_cast<MTLPixelFormat>(format);
        d.width = width;
        d.height = height;
        d.depth = depth;
        d.mipmapLevelCount = levels;
        d.sampleCount = samples;
        d.arrayLength = arrayLength;
        return d;
    };
    // Numbers worth knowing when editing rows: a 4x4 texture has 1 + log2(4) = 3 levels, so 4 is
    // one too many. A width of 8192 passes the size check in the array row, while 8193 fails in
    // its own. Format 125 takes 16 bytes per pixel, so 8192 x 8192 x 2048 x 16 = 2^41 bytes, and
    // the 3D row needs 2048^3 x 16 = 2^37, both above the budget of 2^31.
    const TextureCase cases[] = {
        {"unknown format", make(MTLTextureType2D, 0, 4, 4, 1, 1, 1, 1),
         "device newTextureWithDescriptor: type=2 4x4x1 format=0 levels=1 samples=1 array=1 -> nil (pixel format 0 is not supported)"},
        {"zero width", make(MTLTextureType2D, 80, 0, 4, 1, 1, 1, 1),
         "device newTextureWithDescriptor: type=2 0x4x1 format=80 levels=1 samples=1 array=1 -> nil (a size, array length or level count is 0)"},
        {"too wide", make(MTLTextureType2D, 80, 8193, 4, 1, 1, 1, 1),
         "device newTextureWithDescriptor: type=2 8193x4x1 format=80 levels=1 samples=1 array=1 -> nil (the size exceeds the device's limits)"},
        {"too many levels", make(MTLTextureType2D, 80, 4, 4, 1, 4, 1, 1),
         "device newTextureWithDescriptor: type=2 4x4x1 format=80 levels=4 samples=1 array=1 -> nil (more levels than the size has)"},
        {"samples on 2D", make(MTLTextureType2D, 80, 4, 4, 1, 1, 4, 1),
         "device newTextureWithDescriptor: type=2 4x4x1 format=80 levels=1 samples=4 array=1 -> nil (only 2D multisample textures have more than one sample)"},
        {"three samples", make(MTLTextureType2DMultisample, 80, 4, 4, 1, 1, 3, 1),
         "device newTextureWithDescriptor: type=4 4x4x1 format=80 levels=1 samples=3 array=1 -> nil (a multisample texture has 2 or 4 samples)"},
        {"non-square cube", make(MTLTextureTypeCube, 80, 4, 8, 1, 1, 1, 1),
         "device newTextureWithDescriptor: type=5 4x8x1 format=80 levels=1 samples=1 array=1 -> nil (a cube texture is square with depth 1)"},
        {"array length on 2D", make(MTLTextureType2D, 80, 4, 4, 1, 1, 1, 2),
         "device newTextureWithDescriptor: type=2 4x4x1 format=80 levels=1 samples=1 array=2 -> nil (only array textures have an array length above 1)"},
        // Every size within the limits, yet 2 TiB of bytes: refused before anything is allocated.
        {"2 TiB array", make(MTLTextureType2DArray, 125, 8192, 8192, 1, 1, 1, 2048),
         "device newTextureWithDescriptor: type=3 8192x8192x1 format=125 levels=1 samples=1 array=2048 -> nil (the texture "
         "needs 2199023255552 bytes, above the device's budget of 2147483648)"},
        {"3D past the budget", make(MTLTextureType3D, 125, 2048, 2048, 2048, 1, 1, 1),
         "device newTextureWithDescriptor: type=7 2048x2048x2048 format=125 levels=1 samples=1 array=1 -> nil (the texture "
         "needs 137438953472 bytes, above the device's budget of 2147483648)"},
    };
    for (const TextureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing first leaves exactly one line for this row, so the whole transcript can be
        // compared below.
        device->transcript().Clear();
        EXPECT_EQ(device->newTextureWithDescriptor(c.descriptor), nullptr);
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(DeviceTest, MadeObjectsAreNamedInTheTranscript)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatBGRA8Unorm, 640, 360);
    // The label is set after creation, so it shows up in Describe but not in the creation line;
    // setting it adds no line either.
    texture->setLabel("targetColorRT");
    std::shared_ptr<MTLBuffer> buffer = device->newBufferWithLength(32768, 0);
    buffer->setLabel("FogConstantBuffer");
    // Textures and buffers draw their numbers from one counter, which is why the buffer made
    // second is number 2.
    EXPECT_EQ(texture->Describe(), "texture#1 \"targetColorRT\"");
    EXPECT_EQ(buffer->Describe(), "buffer#2 \"FogConstantBuffer\"");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "device newTextureWithDescriptor: type=2 640x360x1 format=80 levels=1 samples=1 array=1 -> texture#1",
                           "device newBufferWithLength: 32768 -> buffer#2",
                       }));
}

TEST_F(DeviceTest, BuffersHoldZeroedAlignedBytes)
{
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<MTLBuffer> constant = device->newBufferWithBytes(ones, sizeof(ones), 0);
    ASSERT_NE(constant, nullptr);
    // Four floats of 4 bytes each give a length of 16.
    EXPECT_EQ(constant->length(), 16u);
    EXPECT_EQ(std::memcmp(constant->contents(), ones, 16), 0);

    std::shared_ptr<MTLBuffer> ring = device->newBufferWithLength(512 * 1024, 0);
    ASSERT_NE(ring, nullptr);
    // The address itself has to be a multiple of 256, not just the length.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring->contents()) % 256, 0u);
    const auto* bytes = static_cast<const uint8_t*>(ring->contents());
    // Contents are zero from the start, so a caller may read parts it has not written yet.
    EXPECT_TRUE(std::all_of(bytes, bytes + ring->length(), [](uint8_t b) { return b == 0; }));

    EXPECT_EQ(device->newBufferWithLength(0, 0), nullptr);
    // The largest length is 268435456 bytes, or 2^28; one byte more is refused, just like a length
    // of 0.
    EXPECT_EQ(device->newBufferWithLength(kMTLMaxBufferLength + 1, 0), nullptr);
    EXPECT_EQ(Lines().back(), "device newBufferWithLength: 268435457 -> nil (length out of range)");
}

TEST_F(DeviceTest, SamplerAnisotropyIsBounded)
{
    MTLSamplerDescriptor descriptor;
    descriptor.minFilter = descriptor.magFilter = MTLSamplerMinMagFilterLinear;
    descriptor.mipFilter = MTLSamplerMipFilterNearest;
    descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode = MTLSamplerAddressModeRepeat;
    // Samplers carry their label in the descriptor, so unlike a texture's it appears in the
    // creation line.
    descriptor.label = "Sampler_flt1_wrap0";
    std::shared_ptr<MTLSamplerState> sampler = device->newSamplerStateWithDescriptor(descriptor);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->label(), "Sampler_flt1_wrap0");
    // The anisotropy was left at its default, which this line shows to be 1.
    EXPECT_EQ(Lines().back(),
              "device newSamplerStateWithDescriptor: min=1 mag=1 mip=1 anisotropy=1 address=2,2,2 \"Sampler_flt1_wrap0\" -> sampler#1");
    // Metal allows 1 to 16, so 17 and 0 are the nearest values outside the range on either side.
    descriptor.maxAnisotropy = 17;
    EXPECT_EQ(device->newSamplerStateWithDescriptor(descriptor), nullptr);
    descriptor.maxAnisotropy = 0;
    EXPECT_EQ(device->newSamplerStateWithDescriptor(descriptor), nullptr);
}

TEST_F(DeviceTest, DepthStencilStatesKeepTheirDescriptor)
{
    MTLDepthStencilDescriptor descriptor;
    descriptor.depthCompareFunction = MTLCompareFunctionLessEqual;
    descriptor.depthWriteEnabled = true;
    // Only the front face gets a stencil descriptor. The two faces are optional separately, and
    // the back one has to stay unset rather than turn into a default or a copy of the front.
    MTLStencilDescriptor front;
    front.stencilCompareFunction = MTLCompareFunctionEqual;
    front.depthStencilPassOperation = MTLStencilOperationReplace;
    front.readMask = 0x0F;
    descriptor.frontFaceStencil = front;
    descriptor.label = "DepthState_#0";
    std::shared_ptr<MTLDepthStencilState> state = device->newDepthStencilStateWithDescriptor(descriptor);
    ASSERT_NE(state, nullptr);
    // The mask is read back from the state because the transcript line says only that a front
    // stencil exists, not what is in it.
    EXPECT_EQ(state->Descriptor().frontFaceStencil->readMask, 0x0Fu);
    EXPECT_FALSE(state->Descriptor().backFaceStencil.has_value());
    EXPECT_EQ(Lines().back(),
              "device newDepthStencilStateWithDescriptor: compare=3 write=1 front=stencil back=none \"DepthState_#0\" -> depthStencil#1");
}

TEST_F(DeviceTest, LibrariesFindTheirEntryPointsAndStageInputs)
{
    MTLError error;
    std::shared_ptr<MTLLibrary> library = device->newLibraryWithSource(kVertexAndFragment, &error);
    ASSERT_NE(library, nullptr);
    // Names come in source order, and the function inside the comment is not among them.
    EXPECT_EQ(library->functionNames(), (std::vector<std::string>{"ffpMtlVProgMain", "ffpMtlFShaderMain"}));
    std::shared_ptr<MTLFunction> vertex = library->newFunctionWithName("ffpMtlVProgMain");
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->functionType(), MTLFunctionTypeVertex);
    // These indices are what a pipeline later checks against its vertex descriptor.
    EXPECT_EQ(vertex->StageInputAttributes(), (std::vector<NSUInteger>{0, 1, 2}));
    EXPECT_EQ(library->newFunctionWithName("ffpMtlFShaderMain")->functionType(), MTLFunctionTypeFragment);
    EXPECT_EQ(library->newFunctionWithName("xlatMtlMain"), nullptr);
    EXPECT_EQ(library->newFunctionWithName("notAFunction"), nullptr);
    // The last line is still the one for the library, so looking up functions, found or not,
    // writes nothing to the transcript.
    EXPECT_EQ(Lines().back(), "device newLibraryWithSource:options:error: -> library [ffpMtlVProgMain,ffpMtlFShaderMain]");
}

TEST_F(DeviceTest, UnbalancedSourceDoesNotCompile)
{
    struct SourceCase
    {
        const char* source;
        const char* reason;
    };
    const SourceCase cases[] = {
        {"fragment half4 xlatMtlMain()\n{\n  return half4(0);\n", "program_source:4: error: expected '}' at end of input"},
        {"vertex float4 xlatMtlMain(uint id [[vertex_id]]))\n{}\n", "program_source:1: error: unexpected ')'"},
    };
    for (const SourceCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        MTLError error;
        EXPECT_EQ(device->newLibraryWithSource(c.source, &error), nullptr);
        EXPECT_EQ(error.localizedDescription, "Compilation failed");
        EXPECT_EQ(error.localizedFailureReason, c.reason);
    }
}

// Prepares a descriptor that passes every check, so that each test below can use it as it is or
// spoil one part of a copy.
class PipelineTest : public MetalKitTest
{
protected:
    void SetUp() override
    {
        MetalKitTest::SetUp();
        // Passing a null error pointer is allowed when the caller does not want the reason.
        library = device->newLibraryWithSource(kVertexAndFragment, nullptr);
        descriptor.vertexFunction = library->newFunctionWithName("ffpMtlVProgMain");
        descriptor.fragmentFunction = library->newFunctionWithName("ffpMtlFShaderMain");
        descriptor.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
        descriptor.depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
        descriptor.stencilAttachmentPixelFormat = MTLPixelFormatStencil8;
        MTLVertexDescriptor vertices;
        // Attributes 0 and 1 share buffer 1: three floats fill bytes 0 to 11 and the four colour
        // bytes follow at 12, which makes the stride of 16 set below.
        vertices.attributes[0] = {MTLVertexFormatFloat3, 0, 1};
        vertices.attributes[1] = {MTLVertexFormatUChar4Normalized, 12, 1};
        // Attribute 2 is read from buffer 5, whose constant step function gives every vertex the
        // same value. The formats need not match the shader's widths: here four floats feed a
        // float3, and three feed the float4 position.
        vertices.attributes[2] = {MTLVertexFormatFloat4, 0, 5};
        vertices.layouts[1] = {16, MTLVertexStepFunctionPerVertex, 1};
        vertices.layouts[5] = {16, MTLVertexStepFunctionConstant, 0};
        descriptor.vertexDescriptor = vertices;
    }

    std::shared_ptr<MTLLibrary> library;
    MTLRenderPipelineDescriptor descriptor;
};

TEST_F(PipelineTest, ValidDescriptorMakesAState)
{
    MTLError error;
    std::shared_ptr<MTLRenderPipelineState> state = device->newRenderPipelineStateWithDescriptor(descriptor, &error);
    ASSERT_NE(state, nullptr);
    // The state is number 1 although a library and two functions were made before it, because
    // those take no object number.
    EXPECT_EQ(Lines().back(), "device newRenderPipelineStateWithDescriptor:error: vertex=ffpMtlVProgMain "
                              "fragment=ffpMtlFShaderMain color0=80 depth=252 stencil=253 samples=1 -> pipeline#1");
}

TEST_F(PipelineTest, InvalidDescriptorsFailWithTheReason)
{
    struct PipelineCase
    {
        const char* name;
        // A plain function pointer is enough here, since none of the lambdas in the table captures
        // anything.
        void (*change)(MTLRenderPipelineDescriptor& d);
        const char* reason;
    };
    // The descriptor rows depend on the shader: removing the vertex descriptor or a format only
    // matters because the vertex function has stage inputs. The colour row changes attachment 1,
    // which shows that attachments after the first are checked too. Stencil8 is refused for depth
    // as it holds no depth.
    const PipelineCase cases[] = {
        {"no vertex function", [](MTLRenderPipelineDescriptor& d) { d.vertexFunction = nullptr; }, "No vertex function was set."},
        {"fragment as vertex", [](MTLRenderPipelineDescriptor& d) { d.vertexFunction = d.fragmentFunction; },
         "Function ffpMtlFShaderMain is not a vertex function."},
        {"stage input without format", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor->attributes[2].format = MTLVertexFormatInvalid; },
         "Vertex attribute 2 of function ffpMtlVProgMain has an invalid format."},
        {"no vertex descriptor", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor.reset(); },
         "Function ffpMtlVProgMain has stage inputs but no vertex descriptor was set."},
        {"per-vertex stride 0", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor->layouts[1].stride = 0; },
         "Vertex buffer layout 1 has stride 0."},
        {"depth format on colour", [](MTLRenderPipelineDescriptor& d) { d.colorAttachments[1].pixelFormat = MTLPixelFormatDepth32Float; },
         "Color attachment 1 has pixel format 252, which is not color-renderable."},
        {"stencil as depth", [](MTLRenderPipelineDescriptor& d) { d.depthAttachmentPixelFormat = MTLPixelFormatStencil8; },
         "Depth attachment pixel format 253 has no depth."},
        {"three samples", [](MTLRenderPipelineDescriptor& d) { d.sampleCount = 3; }, "Sample count 3 is not supported."},
    };
    for (const PipelineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row changes its own copy, so a spoiled field cannot leak into the next row and hide
        // its reason.
        MTLRenderPipelineDescriptor changed = descriptor;
        c.change(changed);
        MTLError error;
        EXPECT_EQ(device->newRenderPipelineStateWithDescriptor(changed, &error), nullptr);
        EXPECT_EQ(error.localizedDescription, "Render pipeline state creation failed");
        EXPECT_EQ(error.localizedFailureReason, c.reason);
        // The same reason has to reach both the error object and the transcript, where it stands
        // in parentheses after nil.
        EXPECT_NE(Lines().back().find(std::string("-> nil (") + c.reason + ")"), std::string::npos);
    }
}

} // namespace
} // namespace mtlkit
