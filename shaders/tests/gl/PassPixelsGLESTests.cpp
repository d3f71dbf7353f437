// Pixels of shader passes on Mesa through both OpenGL ES devices: the built-in texts' programs link, the error
// shader draws magenta, an alpha-blended pass mixes with the target and a depth write named by a property turns
// with the material's value.
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Matrix4x4.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"
#include "shaders/FastPropertyName.h"
#include "shaders/IntShader.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderProgram.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>

using namespace Shadekiln;

namespace
{
// The renderer code serves twice: it picks the kind of back buffer, and Build passes it on so that
// shaders are built for the device in use.
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
};

const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3},
};

void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kTargetSize = 32;
using Pixel = std::array<uint8_t, 4>;

// Compares red, green and blue and leaves alpha out. The tolerance of 2 allows for rounding, as
// when 0.5 * 255 = 127.5 is stored as 127 or 128.
void ExpectPixelNear(const Pixel& pixel, std::array<int, 3> expected, const char* where)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << where << ", channel " << i;
}

// Binary mode keeps the line ends as they are in the file. The directory comes from a macro that
// must be a string literal. A file that cannot be opened gives an empty text.
std::string ReadBuiltinText(const std::string& file)
{
    std::ifstream stream(std::string(TAVIX_BUILTIN_SHADER_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The solid-colour pass of the error shader's programs, with the state of the test in front of them.
std::string SolidShader(const std::string& name, const std::string& properties, const std::string& state,
                        const char* colour)
{
    // The colour is pasted in as a GLSL expression, so it must be a complete one such as vec4(1.0,
    // 0.0, 0.0, 0.5). Version 3.00 needs a declared output, while the ES 2 text below writes
    // gl_FragColor.
    const std::string es3 = std::string("\"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
                                        "uniform mat4 glstate_matrix_mvp;\n"
                                        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                        "#ifdef FRAGMENT\nout vec4 fragColor;\nvoid main() { fragColor = ") +
                            colour + "; }\n#endif\n\"";
    const std::string es2 = std::string("\"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                        "uniform mat4 glstate_matrix_mvp;\n"
                                        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = ") +
                            colour + "; }\n#endif\n\"";
    // The text always carries both programs, so the same shader can be built for either device.
    // The state stands inside the pass and ahead of its program.
    return "Shader \"" + name + "\" { " + properties + " SubShader { Pass { " + state +
           " Program \"vp\" { SubProgram \"gles3 \" { " + es3 + " } SubProgram \"gles \" { " + es2 + " } } } } }";
}

class PassPixelsTest : public ::testing::TestWithParam<APICase>
{
protected:
    // Each step leans on the one before: a current context for the device, the device for the
    // run-time and the back buffer, and an open frame for the state set after it.
    void SetUp() override
    {
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        InitializeRunTime();
        MakeBackBuffer();
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        // Nothing moves the vertices, so z = 0 stays in the middle of the clip range, which is a
        // stored depth of 0.5 under the default depth range.
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        // Two triangles over the whole target at depth 0, wound to face the camera so the default back-face
        // culling keeps them.
        vbo = device->CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        // Three floats of 4 bytes for each vertex, with nothing between them.
        data.streams[0].stride = 12;
        data.data = reinterpret_cast<const uint8_t*>(kPositions);
        data.dataSize = sizeof(kPositions);
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData(IndexBufferData{kIndices, 6});
    }
    void TearDown() override
    {
        // Shaders and trees go first, while the run-time and the device they were built with still
        // exist. The lists hold plain pointers, so this is where their memory is given back.
        for (IntShader* shader : built)
            delete shader;
        for (ParserShader* tree : trees)
            delete tree;
        // SetUp can stop before either is made, and TearDown runs even then.
        if (device != nullptr && vbo != nullptr)
            device->DeleteVBO(vbo);
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        CleanupRunTime();
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
    }

    void MakeBackBuffer()
    {
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
    }

    // Parses the text and builds it for the renderer under test. The shader and its tree are put
    // into the fixture's lists, so a test that stops at an ASSERT leaks neither. The answer can be
    // null, so callers check it before use.
    IntShader* Build(const std::string& text)
    {
        std::vector<std::string> dependencies;
        ParserShader* tree = nullptr;
        ShaderErrorList errors;
        IntShader* shader =
            ParseAndBuildShader(text.c_str(), text.size(), dependencies, false, tree, errors, GetParam().renderer);
        // The tree is kept on its own condition, because parsing can leave one even when no shader
        // was built.
        if (tree != nullptr)
            trees.push_back(tree);
        // Not fatal, so a shader built in spite of an error still reaches the list and is deleted.
        EXPECT_FALSE(errors.HasErrors());
        if (shader != nullptr)
        {
            shader->PostLoadSetup();
            built.push_back(shader);
        }
        return shader;
    }

    void Clear(std::array<float, 4> color, float depth)
    {
        device->Clear(kGfxClearAll, color.data(), depth, 0);
    }

    // Sets the pass up and draws the whole-target quad with the bindings it answers.
    void DrawPass(Pass& pass, int32_t key, const PropertySheet* sheet)
    {
        const VertexChannelBindings* channels = pass.ApplyPass(key, sheet, nullptr);
        // The ASSERT leaves this helper alone, not the test, so the pixel check after a failed
        // pass still runs and fails with its own message.
        ASSERT_NE(channels, nullptr);
        vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }

    Pixel Read(int x, int y)
    {
        // Zero to begin with, so a failed readback is compared as black.
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    static constexpr float kPositions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // The triangles share the diagonal from corner 0 to corner 2, which passes through the centre
    // of the target.
    static constexpr uint16_t kIndices[6] = {0, 2, 1, 0, 3, 2};

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    VBO* vbo = nullptr;
    std::vector<IntShader*> built;
    std::vector<ParserShader*> trees;
};

TEST_P(PassPixelsTest, EveryBuiltinProgramLinks)
{
    // The fixed-function text has no programs and needs the devices' texture combiners, not here yet.
    for (const char* file : {"Internal-ErrorShader.shader", "Internal-Clear.shader", "Diffuse.shader",
                             "Transparent-Diffuse.shader", "Configurable-State.shader"})
    {
        IntShader* shader = Build(ReadBuiltinText(file));
        ASSERT_NE(shader, nullptr) << file;
        int32_t programs = 0;
        // Walks down from subshaders to passes, programs and subprograms. A pass may have no
        // program in some entries of its array, and those are skipped.
        for (const SubShader* subShader : shader->subShaders)
            for (const Pass* pass : subShader->passes)
                for (const Program* program : pass->state.programs)
                    if (program != nullptr)
                        for (int32_t i = 0; i < program->GetSubProgramCount(); ++i)
                        {
                            // Looks at the base variant alone; other variants of a subprogram are
                            // not checked here.
                            const GpuProgram* gpu =
                                program->GetSubProgramAt(i)->programs[GpuProgramVariantSet::kBaseSlot];
                            ASSERT_NE(gpu, nullptr) << file;
                            // Not fatal, so one run reports each program that is not supported.
                            EXPECT_TRUE(gpu->IsSupported()) << file;
                            ++programs;
                        }
        // A shader that kept no programs would make the loops above check nothing and pass, so the
        // count must be above zero.
        EXPECT_GT(programs, 0) << file;
    }
}

TEST_P(PassPixelsTest, ErrorShaderDrawsMagenta)
{
    IntShader* shader = Build(ReadBuiltinText("Internal-ErrorShader.shader"));
    ASSERT_NE(shader, nullptr);
    // Blue and magenta differ in red alone, so the red channel is what proves that the pass drew.
    Clear({0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
    DrawPass(*shader->GetActiveSubShader().passes[0], 0, nullptr);
    ExpectPixelNear(Read(16, 16), {255, 0, 255}, "centre");
}

TEST_P(PassPixelsTest, AlphaBlendedPassMixesWithABlueClear)
{
    IntShader* shader = Build(SolidShader("Test/Blend", "", "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off",
                                          "vec4(1.0, 0.0, 0.0, 0.5)"));
    ASSERT_NE(shader, nullptr);
    Clear({0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
    // The pass names no property in its state, so key 0 and no sheet are enough and no state
    // objects are prepared for it.
    DrawPass(*shader->GetActiveSubShader().passes[0], 0, nullptr);
    // With a source alpha of 0.5, red is 1 * 0.5 + 0 * 0.5 and blue is 0 * 0.5 + 1 * 0.5, both
    // about 128. This pixel's centre lies on the diagonal the triangles share, where the fill rule
    // gives it to one of them, so it is mixed once and not twice.
    ExpectPixelNear(Read(16, 16), {128, 0, 128}, "centre");
}

TEST_P(PassPixelsTest, DepthWriteFollowsTheSheetsProperty)
{
    // A red pass writes depth or not by the sheet; a green probe at the same depth with "Less" then passes only
    // against the cleared 1.0, that is when the red pass wrote no depth.
    IntShader* writer = Build(SolidShader("Test/ZWrite", "Properties { _ZW (\"zw\", Float) = 1 }",
                                          "ZWrite [_ZW] ZTest Always", "vec4(1.0, 0.0, 0.0, 1.0)"));
    IntShader* probe =
        Build(SolidShader("Test/Probe", "", "ZWrite Off ZTest Less", "vec4(0.0, 1.0, 0.0, 1.0)"));
    ASSERT_TRUE(writer && probe);
    // References into the shaders, which stay valid through both rounds because the fixture
    // deletes them in TearDown.
    Pass& write = *writer->GetActiveSubShader().passes[0];
    Pass& test = *probe->GetActiveSubShader().passes[0];
    for (float value : {0.0f, 1.0f})
    {
        // A new sheet for each round, so no value is left from the round before; the reference
        // made here is the one released at the end.
        PropertySheet* sheet = new PropertySheet();
        sheet->SetFloat(FastPropertyName("_ZW"), value);
        // The key is computed from the sheet's values for the properties the state names, so the
        // float must be set first. The state objects for that key are prepared before the pass is
        // applied with it.
        const int32_t key = IntShader::ComputeStateKey(writer->statePropertyNames, sheet);
        writer->PrepareStateObjects(key, sheet);
        // Resets colour and depth, so the second round does not meet what the first one stored.
        Clear({0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
        // The writer must draw first: its "Always" test puts red on the target in both rounds, and
        // only the stored depth differs.
        DrawPass(write, key, sheet);
        DrawPass(test, 0, nullptr);
        // With 0 the stored depth stays 1.0, so the probe's 0.5 is less and green covers the red.
        // With 1 the red pass stores 0.5, 0.5 is not less than 0.5, and red stays.
        ExpectPixelNear(Read(16, 16), value == 0.0f ? std::array<int, 3>{0, 255, 0} : std::array<int, 3>{255, 0, 0},
                        value == 0.0f ? "depth write off" : "depth write on");
        // Released after both draws, since the first one reads it. A failed ASSERT inside DrawPass
        // returns to this loop, so the release is reached then too.
        sheet->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, PassPixelsTest, ::testing::ValuesIn(kAPICases),
                         [](const ::testing::TestParamInfo<APICase>& info) {
                             // The name becomes part of the test's own name, so the two must
                             // differ and hold no spaces or dots.
                             return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3")
                                                                              : std::string("ES2");
                         });
} // namespace
