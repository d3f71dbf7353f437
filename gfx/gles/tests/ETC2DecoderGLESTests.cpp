// The software ETC2 decoder against the OpenGL ES 3.0 driver on Mesa: the same blocks uploaded as compressed
// textures, drawn texel for texel into an RGBA8 target and read back, must give the decoder's pixels.
#include "core/TextureDecompression.h"
#include "core/TextureFormat.h"
#include "core/tests/ETC2TestBlocks.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using eagl::gl2;

// The three vertex indices alone make one triangle that covers the whole target: index 0 gives
// (-1, -1), index 1 gives (3, -1) and index 2 gives (-1, 3). The draw therefore needs no vertex
// buffer.
const char kVertexShader[] = "#version 300 es\n"
                             "void main() {\n"
                             "    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));\n"
                             "    gl_Position = vec4(corner, 0.0, 1.0);\n"
                             "}\n";
// One texel per pixel, no filtering.
const char kFragmentShader[] = "#version 300 es\n"
                               "precision highp float;\n"
                               "uniform highp sampler2D image;\n"
                               "out vec4 colour;\n"
                               "void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n";

// Everything but the two named formats falls through to the RGBA8 EAC enum, so a further format
// needs its own case here before it is tested.
GLenum CompressedFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatETC2_RGB4: return GL_COMPRESSED_RGB8_ETC2;
    case kTexFormatETC2_RGBA1: return GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
    default: return GL_COMPRESSED_RGBA8_ETC2_EAC;
    }
}

// A failed compile is recorded without stopping, and the shader name is still returned. The link
// check in SetUp is what ends the test then.
GLuint CompileShader(GLenum kind, const char* text)
{
    const GLuint shader = gl2.CreateShader(kind);
    gl2.ShaderSource(shader, 1, &text, nullptr);
    gl2.CompileShader(shader);
    GLint compiled = 0;
    gl2.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE);
    return shader;
}

class ETC2DecoderGLES : public ::testing::Test
{
protected:
    // The context has to be current before the first gl2 call. A failed ASSERT leaves SetUp early;
    // googletest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        program = gl2.CreateProgram();
        const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        gl2.AttachShader(program, vertex);
        gl2.AttachShader(program, fragment);
        gl2.LinkProgram(program);
        GLint linked = 0;
        gl2.GetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        // Deleting an attached shader only marks it. The driver frees both together with the
        // program in TearDown.
        gl2.DeleteShader(vertex);
        gl2.DeleteShader(fragment);
    }
    void TearDown() override
    {
        // The name is still 0 when SetUp stopped before creating the program.
        if (program != 0)
            gl2.DeleteProgram(program);
        eagl::EAGLContext::SetCurrentContext(nullptr);
    }

    // The driver's RGBA8 pixels of a compressed image, row 0 first.
    std::vector<uint8_t> DriverDecode(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& data)
    {
        // Index 0 is the compressed source that the shader reads, index 1 the RGBA8 target that it
        // draws into.
        GLuint textures[2] = {};
        gl2.GenTextures(2, textures);
        gl2.BindTexture(GL_TEXTURE_2D, textures[0]);
        gl2.CompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedFormat(format), width, height, 0,
                                 static_cast<GLsizei>(data.size()), data.data());
        // Checked right after the upload, so a refused format or a byte count that does not fit
        // the image size is reported here and not as wrong pixels later.
        EXPECT_EQ(gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and could not be fetched from.
        gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        gl2.BindTexture(GL_TEXTURE_2D, textures[1]);
        gl2.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint framebuffer = 0;
        gl2.GenFramebuffers(1, &framebuffer);
        gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl2.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        EXPECT_EQ(gl2.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        gl2.Viewport(0, 0, width, height);
        gl2.Disable(GL_BLEND);
        gl2.UseProgram(program);
        gl2.ActiveTexture(GL_TEXTURE0);
        // The target texture is still bound from its allocation above. Without this bind the
        // shader would read the texture it is drawing into.
        gl2.BindTexture(GL_TEXTURE_2D, textures[0]);
        gl2.Uniform1i(gl2.GetUniformLocation(program, "image"), 0);
        gl2.DrawArrays(GL_TRIANGLES, 0, 3);

        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl2.PixelStorei(GL_PACK_ALIGNMENT, 1);
        // The shader fetches the texel at the fragment's own coordinates, so framebuffer row 0 is
        // image row 0 and the result needs no flip.
        gl2.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        gl2.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl2.DeleteFramebuffers(1, &framebuffer);
        gl2.DeleteTextures(2, textures);
        return pixels;
    }

    std::shared_ptr<eagl::EAGLContext> context;
    GLuint program = 0;
};

std::vector<uint8_t> SoftwareDecode(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& data)
{
    // The 0xEE fill makes a pixel the decoder never wrote stand out as 238 in the failure text,
    // where zeros could pass for decoded black.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
    EXPECT_TRUE(
        DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), width, height, pixels.data()));
    return pixels;
}

// Compares whole RGBA pixels and stops after eight mismatches, so a broken mode does not flood the
// log. The size check comes first because the loop indexes both vectors by the driver's size.
void ExpectSamePixels(const std::vector<uint8_t>& driver, const std::vector<uint8_t>& software, int32_t width)
{
    ASSERT_EQ(driver.size(), software.size());
    int mismatches = 0;
    for (size_t i = 0; i < driver.size() && mismatches < 8; i += 4)
        if (std::vector<uint8_t>(driver.begin() + i, driver.begin() + i + 4) !=
            std::vector<uint8_t>(software.begin() + i, software.begin() + i + 4))
        {
            ++mismatches;
            // Turns the byte offset into x,y: with a width of 4, offset 20 is pixel 5, printed as
            // 1,1.
            ADD_FAILURE() << "pixel " << (i / 4) % width << "," << (i / 4) / width << ": driver "
                          << testing::PrintToString(std::vector<int>(driver.begin() + i, driver.begin() + i + 4))
                          << ", decoder "
                          << testing::PrintToString(std::vector<int>(software.begin() + i, software.begin() + i + 4));
        }
}
} // namespace

TEST_F(ETC2DecoderGLES, HandBuiltBlocksDecodeAsTheDriverDecodesThem)
{
    for (const etc2test::Block& block : etc2test::HandBuiltBlocks())
    {
        SCOPED_TRACE(block.name);
        // Each entry is tested as a 4 x 4 image, which is exactly one ETC2 block, so a mismatch
        // points to the block named in the trace.
        ExpectSamePixels(DriverDecode(block.format, 4, 4, block.bytes), SoftwareDecode(block.format, 4, 4, block.bytes),
                         4);
    }
}

TEST_F(ETC2DecoderGLES, RandomBlocksOfEveryFormatDecodeAsTheDriverDecodesThem)
{
    // 32x32 images of random blocks reach every mode many times, punch-through and EAC tables included.
    std::mt19937 random(2024);
    // One generator with a fixed seed runs on through the formats: each gets different bytes, yet
    // a failure repeats on the next run.
    for (int32_t format : {kTexFormatETC2_RGB4, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8})
    {
        SCOPED_TRACE(format);
        // 32 x 32 texels are 64 blocks. ETC2 stores 8 bytes per block for RGB and punch-through
        // and 16 with EAC alpha, which makes 512 or 1024 bytes.
        std::vector<uint8_t> data(GetDecompressionSourceBytes(format, 32, 32));
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(random());
        ExpectSamePixels(DriverDecode(format, 32, 32, data), SoftwareDecode(format, 32, 32, data), 32);
    }
}
