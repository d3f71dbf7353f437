// Tests of GLSL programs on Mesa: cutting and compiling, attribute binding, reflection and the value cache,
// error reports, fog variants, drawing with the uploaded values, uniform buffers and the program-binary cache.
#include "gfx/gles/GlslGpuProgramGLES.h"

#include "core/FileUtilities.h"
#include "core/GLSLFogPatch.h"
#include "core/VertexChannels.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GLSLUniforms.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/ProgramBinaryCache.h"
#include "gfx/gles/UniformBufferSet.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/ContextLoss.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLCapabilityOverride.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Interns as the shader run-time does: built-in names carry their tag, others count up from 0.
std::string s_CachesFolder;
// Handed to SetPlatformFolderSources as a plain function pointer, so it can carry no state of its
// own and reads the file-level string. An empty string is how the tests say that there is no
// caches folder.
std::string CachesFolderForTest()
{
    return s_CachesFolder;
}

// One row per API. CreateDevice uses api and shellAPI to make the context and the device, renderer
// picks the display functions and the API-specific expectations, and the four strings are what
// ProgramText puts into a shader body.
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
    const char* prefix;      // what the program text starts with
    const char* in;          // vertex input keyword
    const char* fragmentOut; // declaration of the fragment output ("" on ES 2.0)
    const char* output;      // the fragment output's name
};
// The order of the rows matters: gtest numbers the instances by position, and the test that starts
// a second process asks for "/0" on ES 2.0 and "/1" otherwise. A new row goes at the end, and that
// choice must then learn about it.
const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2, "!!GLES\n", "attribute", "",
     "gl_FragColor"},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3, "!!GLES3#version 300 es\n", "in",
     "out vec4 _glesFragColor;\n", "_glesFragColor"},
};

// gtest finds this by argument-dependent lookup and prints the row's name for a failing instance
// in place of a dump of the struct's bytes.
void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

// Replaces each occurrence from left to right in its own copy of the text. The pattern must not be
// empty, since an empty one matches at every position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again: "a" to "ba" in "aa" gives "baba" and stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A program text in the API's dialect: $IN, $OUTDECL and $OUT stand for the input keyword, the output's
// declaration and its name.
std::string ProgramText(const APICase& api, const std::string& body)
{
    std::string text = api.prefix + body;
    text = Replace(text, "$IN", api.in);
    // $OUTDECL has to go before $OUT, which is its prefix. The other way round, ES 2.0 would turn
    // "$OUTDECL" into "gl_FragColorDECL". The ES 3.0 declaration brings its own line end, so
    // bodies may write "$OUTDECLvoid main()" without a break.
    text = Replace(text, "$OUTDECL", api.fragmentOut);
    return Replace(text, "$OUT", api.output);
}

// The solid-colour fixture: nested conditionals inside the fragment section stay in it.
const char kColoredBody[] =
    "#ifdef VERTEX\n"
    "$IN vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Color;\n"
    "$OUTDECL"
    "#if 1\n"
    "#ifdef NOT_DEFINED_ANYWHERE\n"
    "uniform vec4 _NeverDeclared;\n"
    "#endif\n"
    "#endif\n"
    "void main() { $OUT = _Color; }\n"
    "#endif\n";

// The back buffer that BeginDrawing makes. The raw GL names are kept beside the surface because
// the context-loss test has to list them as objects to spare. A null colorSurface means that no
// display was made, and DestroyDevice then skips it.
struct ShellDisplay
{
    GLuint framebuffer = 0;
    GLuint color = 0;
    RenderSurfaceBase* colorSurface = nullptr;
};

// Each test gets a context and a device of its own from SetUp. Build makes programs, BeginDrawing
// gives them a target, and ApplyForFog followed by DrawAndRead shows what they draw. A test that
// needs other capabilities or another caches folder calls DestroyDevice, changes the setting and
// calls CreateDevice again, because the device settles these when it is made.
class GlslProgramTest : public ::testing::TestWithParam<APICase>
{
protected:
    void SetUp() override
    {
        // The interner and the folder source are in place before the device is made: the device
        // looks for its caches folder while it starts, and parameter names are compared by their
        // interned index.
        SetPropertyNameInterner(&InternForTest);
        SetPlatformFolderSources(nullptr, &CachesFolderForTest);
        RegisterGLESDevices();
        CreateDevice();
    }
    void TearDown() override
    {
        // A test may already have called DestroyDevice. The second call is harmless to the
        // fixture's members, because the first left the program list empty, the display reset and
        // the pointers null.
        DestroyDevice();
        SetPlatformFolderSources(nullptr, nullptr);
        SetPropertyNameInterner(nullptr);
        s_CachesFolder.clear();
        // The folder name is empty unless UseCachesFolder ran, so tests without a cache remove
        // nothing. With one, the whole temporary tree goes, including the binaries and a child
        // process's log.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // Makes the context, then the device on it. The ASSERT macros return from this helper alone,
    // so a test that calls it again checks a capability afterwards before it relies on the new
    // device.
    void CreateDevice()
    {
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        // The context is made current first, since the device talks to GL while it is being
        // created.
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        LogCapture quiet;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        // The fixture takes over the device that the selection left as the main one. From here the
        // unique_ptr deletes it, and DestroyDevice clears the global pointer as well so that it
        // does not outlive the object.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
    }
    // Takes things down in the reverse order of their making: programs, display surface, device,
    // cache state, and the context last. GL objects can be deleted only while their context is
    // current, so moving the context up would leave the others nothing to delete them with.
    void DestroyDevice()
    {
        programs.clear();
        if (display.colorSurface != nullptr)
        {
            GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(display.colorSurface);
            display = ShellDisplay{};
        }
        device.reset();
        SetMainGfxDevice(nullptr);
        ShutdownProgramBinaryCache();
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
    }
    // A fresh caches folder; the device made next keeps its binaries there.
    void UseCachesFolder()
    {
        // A writable array and not a pointer to a literal, because mkdtemp overwrites the six X
        // characters in place with the name it chose.
        char pattern[] = "/tmp/tavix-glsl-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Two copies are kept: folder is what TearDown removes, s_CachesFolder is what the device
        // is told. The child-process test sets only the second, so it does not delete its parent's
        // folder.
        folder = pattern;
        s_CachesFolder = folder;
    }

    // A program together with what its creation reported, the parameter set and the vertex
    // channels. Tests need both, because ApplyForFog takes the parameter set as an argument.
    struct Built
    {
        std::unique_ptr<GlslGpuProgramGLES> program;
        CreateGpuProgramOutput output;
    };
    // Compiles a text through the device and keeps the result in programs. The returned reference
    // stays good while more programs are built, since the list holds pointers and not the objects;
    // it ends with programs.clear() or DestroyDevice.
    Built& Build(const std::string& text, const char* shaderName = "Test/Colored")
    {
        // The shader name is shared state that error messages pick up, so it is set around the one
        // call and emptied afterwards. A name left behind would show up in the messages of a later
        // program.
        SetLoadingShaderName(shaderName);
        auto built = std::make_unique<Built>();
        GpuProgram* program = device->CreateGpuProgram(text, built->output);
        SetLoadingShaderName(std::string());
        // EXPECT and not ASSERT: the fatal macros return without a value, which a function
        // returning a reference does not allow.
        EXPECT_NE(program, nullptr);
        built->program.reset(static_cast<GlslGpuProgramGLES*>(program));
        programs.push_back(std::move(built));
        return *programs.back();
    }

    // A 16 x 8 back buffer, made current for drawing.
    void BeginDrawing()
    {
        // Builds the target in raw GL and then introduces it to the device: colour storage,
        // framebuffer, surface, registration, back buffer, frame, clear. Call it once per device,
        // because a second call would overwrite the names held in display. There is no depth
        // surface, so null is passed for it.
        eagl::gl2.GenRenderbuffers(1, &display.color);
        eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, display.color);
        eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 8);
        eagl::gl2.GenFramebuffers(1, &display.framebuffer);
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, display.framebuffer);
        eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, display.color);
        const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(GetParam().renderer);
        display.colorSurface = surfaces->createColorSurface(nullptr, display.color, DisplaySurfaceDesc{16, 8, 1, true});
        surfaces->registerFramebuffer(display.colorSurface, nullptr, display.framebuffer);
        surfaces->setBackBuffer(display.colorSurface, nullptr);
        device->BeginFrame();
        // The clear binds the back buffer (the ES 2.0 device binds it only then).
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        device->SetViewport(GfxRectInt{0, 0, 16, 8});
    }

    // One triangle over the whole target at depth 0, through the raw GL entry points.
    std::array<uint8_t, 4> DrawAndRead()
    {
        // The corners (-1,-1), (3,-1) and (-1,3) make a triangle whose long side, x + y = 2, runs
        // through the corner (1,1), so it covers the whole clip square. With two components per
        // vertex GL fills in z = 0 and w = 1, which is where depth 0 comes from.
        static const float kTriangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
        // With no array buffer bound, the pointer given below is read as an address in client
        // memory. With one bound, it would be taken as an offset into that buffer.
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, 0);
        // Attribute 0 is where the programs bind _glesVertex, which the first program test checks
        // through GetAttribLocation.
        eagl::gl2.EnableVertexAttribArray(0);
        eagl::gl2.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kTriangle);
        eagl::gl2.DrawArrays(GL_TRIANGLES, 0, 3);
        eagl::gl2.DisableVertexAttribArray(0);
        std::array<uint8_t, 4> pixel{};
        // The pixel at (5, 3) lies well inside the 16 x 8 target. Since the triangle covers
        // everything in one colour, any other pixel would serve as well.
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{5, 3, 1, 1}, pixel.data()));
        return pixel;
    }

    // Declared before the device and the programs, so that by the language's reverse order of
    // destruction it would also be the last of them to go.
    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<std::unique_ptr<Built>> programs;
    ShellDisplay display;
    std::string folder;
};

// The value buffer as the shader run-time writes it: every vector parameter of the set in its order (values by
// name, zero otherwise), then each matrix as its count and 16 floats.
std::vector<uint8_t> ValuesFor(const GpuProgramParamSet& params, const std::map<std::string, std::array<float, 4>>& values)
{
    // The layout has no names in it: position alone ties bytes to parameters, so the loop must
    // follow the set's own order. A set with just _Color gives 16 bytes; one mat3 adds 4 + 64 =
    // 68. Uniform-block members are not covered, and the block test lays out its bytes by hand.
    std::vector<uint8_t> bytes;
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        // Every one-row parameter takes four floats whatever its type or width, so an int or a
        // bvec2 also fills 16 bytes.
        if (param.rows == 1)
        {
            std::array<float, 4> value{};
            for (const auto& [name, given] : values)
            {
                // Compares interned indices, because a parameter is identified by its index. A
                // given name that the set does not contain is passed over without a failure.
                if (InternForTest(name.c_str()) == param.nameIndex)
                    value = given;
            }
            const auto* raw = reinterpret_cast<const uint8_t*>(value.data());
            bytes.insert(bytes.end(), raw, raw + 16);
            continue;
        }
        // A matrix is written as the identity even when a value was given under its name. The
        // count is 16 for a mat3 too.
        const int32_t count = 16;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(identity),
                     reinterpret_cast<const uint8_t*>(identity) + sizeof(identity));
    }
    return bytes;
}

void ExpectPixelNear(const std::array<uint8_t, 4>& pixel, std::array<int, 4> expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << "channel " << i;
}

std::vector<std::string> FilesIn(const std::string& path)
{
    std::vector<std::string> files;
    // A folder that does not exist gives an empty list, where directory_iterator would throw.
    // Tests can thus ask for the files of a cache that was never created.
    if (!std::filesystem::is_directory(path))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        files.push_back(entry.path().string());
    // The order of directory iteration is unspecified, so the list is sorted to give the same
    // result each time.
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened reads as an empty vector, so callers compare sizes or contents and
// do not test for an error.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncating matters when the new content is shorter than the old, as a leftover tail would
    // make a short file look long. An empty vector leaves a file of length zero. The stream closes
    // on return, so the next build sees the bytes.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Error lines carry the reporting place after their text.
auto StartsWith(std::string prefix)
{
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test. The returned predicate owns its copy of the prefix and may outlive the
    // caller's string.
    return [prefix = std::move(prefix)](const std::string& line) { return line.rfind(prefix, 0) == 0; };
}

// Linear green fog from -1 to 0: it covers a triangle at depth 0 entirely.
GfxFogParams GreenFogOverDepthZero()
{
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.color[1] = 1.0f;
    fog.color[3] = 1.0f;
    // With the usual linear factor (end - depth) / (end - start), depth 0 gives (0 - 0) / (0 + 1)
    // = 0: nothing of the surface colour is left and the pixel takes the fog colour.
    fog.start = -1.0f;
    fog.end = 0.0f;
    return fog;
}

const GpuProgramValueParam* FindParam(GpuProgramParamSet& params, const char* name)
{
    // Null when the set has no such parameter, which several tests expect. The second argument
    // could receive the index of the uniform block that holds the parameter; null says the caller
    // does not need it.
    return params.FindValueParam(InternForTest(name), nullptr);
}
} // namespace

// [SECTION] TEXT

TEST(GlslShaderText, SectionsNestAndLeaveTheCommonText)
{
    struct SectionCase
    {
        const char* what;
        const char* text;
        const char* section;
        const char* remainder;
    };
    // The section text starts directly behind the word VERTEX, so it keeps that line's end, while
    // the line end behind the closing #endif is dropped from both parts. In the nested row the
    // depth goes 1, 2, 1, 0, and the second #endif closes the section. A section that is never
    // closed yields an empty string and leaves the text as it was.
    const SectionCase cases[] = {
        {"plain", "head\n#ifdef VERTEX\nv();\n#endif\ntail", "\nv();\n", "head\ntail"},
        {"nested", "#ifdef VERTEX\n#if A\nx\n#endif\ny\n#endif\nz", "\n#if A\nx\n#endif\ny\n", "z"},
        {"elif counts as an if", "#ifdef VERTEX\n#ifdef B\n#elif C\n#endif\n#endif", "\n#ifdef B\n#elif C\n#endif\n", ""},
        {"no section", "void main() {}", "", "void main() {}"},
        {"unterminated", "#ifdef VERTEX\n#if A\n#endif\n", "", "#ifdef VERTEX\n#if A\n#endif\n"},
        {"ends at #endif", "a#ifdef VERTEX\nb#endif", "\nb", "a"},
    };
    for (const SectionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts as the whole text, because the call cuts the section out of it in place.
        std::string remainder = c.text;
        EXPECT_EQ(ExtractShaderSection("VERTEX", c.text, &remainder), c.section);
        EXPECT_EQ(remainder, c.remainder);
    }
}

// GLSL wants #version ahead of everything else and #extension ahead of ordinary code, so the
// precision line cannot simply go to the top. It goes in front of the first line that is neither
// blank nor a directive, as the row with blank lines around #define shows. An empty text still
// gets the line.
TEST(GlslShaderText, PrecisionGoesAfterTheLeadingDirectives)
{
    const std::pair<const char*, const char*> cases[] = {
        {"void main() {}", "precision mediump float;\nvoid main() {}"},
        {"#version 300 es\n#extension GL_EXT_x : enable\nout vec4 c;",
         "#version 300 es\n#extension GL_EXT_x : enable\nprecision mediump float;\nout vec4 c;"},
        {"  \n#define A 1\n\nuniform vec4 a;", "  \n#define A 1\n\nprecision mediump float;\nuniform vec4 a;"},
        {"", "precision mediump float;\n"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(InsertFragmentPrecision(text, false), expected) << text;
    // The flag chooses highp in place of mediump; the position follows the same rule.
    EXPECT_EQ(InsertFragmentPrecision("void main() {}", true), "precision highp float;\nvoid main() {}");
}

// [SECTION] PROGRAMS

TEST_P(GlslProgramTest, HandWrittenFixtureLinksAndDrawsItsUniformColour)
{
    Built& built = Build(ProgramText(GetParam(), kColoredBody));
    ASSERT_TRUE(built.program->IsSupported());
    EXPECT_EQ(built.program->GetKind(), kGpuProgramKindGLSL);
    EXPECT_TRUE(built.output.separateParamSets);
    // Program 0 is GL's name for no program, so a value other than 0 shows that one was linked.
    // The argument is the fog mode, with 0 for no fog.
    EXPECT_NE(built.program->GetGLProgram(0), 0u);
    ASSERT_NE(built.output.params, nullptr);
    ASSERT_NE(built.output.channels, nullptr);
    // The position input is bound to its channel and nothing else is.
    EXPECT_EQ(built.output.channels->GetChannel(1), 0);
    EXPECT_TRUE(built.output.channels->IsDirectlyWired());
    EXPECT_EQ(eagl::gl2.GetAttribLocation(built.program->GetGLProgram(0), "_glesVertex"), 0);
    // The nested block of the fragment section did not leak into the vertex text.
    EXPECT_EQ(built.program->GetVertexText().find("_NeverDeclared"), std::string::npos);
    // The section cutter only counts conditionals and does not evaluate them, so the inactive
    // declaration stays in the fragment text for the GLSL compiler to discard.
    EXPECT_NE(built.program->GetSourceText().find("_NeverDeclared"), std::string::npos);

    GpuProgramParamSet& params = *built.output.params;
    const GpuProgramValueParam* color = FindParam(params, "_Color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->columns, 4);

    BeginDrawing();
    // The values are chosen to be exact in 8 bits: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
    const std::vector<uint8_t> values = ValuesFor(params, {{"_Color", {0.2f, 0.4f, 0.6f, 1.0f}}});
    EXPECT_EQ(built.program->ApplyForFog(*device, params, values.data()), 0);
    ExpectPixelNear(DrawAndRead(), {51, 102, 153, 255});
    // A second colour on the same program shows that a changed value is sent again and is not held
    // back by the value cache.
    const std::vector<uint8_t> other = ValuesFor(params, {{"_Color", {1.0f, 0.0f, 0.5f, 1.0f}}});
    built.program->ApplyForFog(*device, params, other.data());
    ExpectPixelNear(DrawAndRead(), {255, 0, 128, 255});
}

TEST_P(GlslProgramTest, EmptySourceIsSupportedAndDrawsNothing)
{
    // Passes the bare prefix, without the line end that the table's prefix carries, so nothing at
    // all follows it.
    Built& built = Build(GetParam().prefix == std::string("!!GLES\n") ? "!!GLES" : "!!GLES3");
    EXPECT_TRUE(built.program->IsSupported());
    EXPECT_EQ(built.program->GetGLProgram(0), 0u);
    EXPECT_EQ(built.output.params, nullptr);
    GpuProgramParamSet params;
    // The tracer is created after the build and counts only what ApplyForFog does. With no GL
    // program there is nothing to bind, and the null value pointer is acceptable because the
    // parameter set is empty.
    eagl::GLCallTracer tracer;
    EXPECT_EQ(built.program->ApplyForFog(*device, params, nullptr), 0);
    EXPECT_EQ(tracer.CallCount(), 0u);
}

// GetChannel's index and GL's attribute location are separate numberings: position is 1 in the
// first and 0 in the second, and this tangent is 7 and 5. No texture coordinate is declared in the
// shader, so all their places are free.
TEST_P(GlslProgramTest, TangentTakesTheFirstFreeTexCoordPlace)
{
    Built& built = Build(ProgramText(GetParam(),
                                     "#ifdef VERTEX\n"
                                     "$IN vec4 _glesVertex;\n"
                                     "$IN vec4 _glesTANGENT;\n"
                                     "void main() { gl_Position = _glesVertex + _glesTANGENT; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n$OUTDECL"
                                     "void main() { $OUT = vec4(1.0); }\n"
                                     "#endif\n"));
    ASSERT_TRUE(built.program->IsSupported());
    EXPECT_EQ(built.output.channels->GetChannel(7), kShaderChannelTangent);
    EXPECT_EQ(eagl::gl2.GetAttribLocation(built.program->GetGLProgram(0), "_glesTANGENT"), 5);
}

// [SECTION] REFLECTION AND VALUES

TEST_P(GlslProgramTest, ReflectionNamesArrayElementsAndSkipsUnsupportedTypes)
{
    LogCapture capture;
    // The body reads the first and the last element of both arrays. GL may report an array only up
    // to its highest used element, so without _Small[3] and _Large[149] the sizes under test could
    // shrink.
    Built& built = Build(ProgramText(GetParam(),
                                     "#ifdef VERTEX\n"
                                     "$IN vec4 _glesVertex;\n"
                                     "uniform mat2 _Twist;\n"
                                     "uniform mat3 _Turn;\n"
                                     "uniform mat4 glstate_matrix_mvp;\n"
                                     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + "
                                     "vec4(_Twist[0], _Turn[1].xy); }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "uniform vec4 _Small[4];\n"
                                     "uniform vec4 _Large[150];\n"
                                     "uniform int _Count;\n"
                                     "uniform bvec2 _Flags;\n"
                                     "$OUTDECL"
                                     "void main() { $OUT = _Small[3] + _Small[0] + _Large[149] + _Large[0] + "
                                     "vec4(float(_Count), _Flags.x ? 1.0 : 0.0, 0.0, 0.0); }\n"
                                     "#endif\n"));
    ASSERT_TRUE(built.program->IsSupported());
    // One message for the whole array, although 51 of its 150 elements, 99 to 149, are left out.
    EXPECT_EQ(capture.Count("GLSL: array sizes larger than 99 not supported"), 1);
    GpuProgramParamSet& params = *built.output.params;
    const GLuint program = built.program->GetGLProgram(0);
    for (int element = 0; element < 4; ++element)
    {
        // Each element becomes a parameter of its own with the index joined to the name: _Small[2]
        // is found as "_Small2" and carries the location that GL gives for "_Small[2]".
        const GpuProgramValueParam* param = FindParam(params, ("_Small" + std::to_string(element)).c_str());
        ASSERT_NE(param, nullptr) << element;
        EXPECT_EQ(param->registerIndex,
                  eagl::gl2.GetUniformLocation(program, ("_Small[" + std::to_string(element) + "]").c_str()));
    }
    EXPECT_EQ(FindParam(params, "_Small4"), nullptr);
    EXPECT_NE(FindParam(params, "_Large98"), nullptr);
    EXPECT_EQ(FindParam(params, "_Large99"), nullptr);
    EXPECT_EQ(FindParam(params, "_Twist"), nullptr);   // mat2 has no parameter form
    const GpuProgramValueParam* turn = FindParam(params, "_Turn");
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->rows, 3);
    EXPECT_EQ(FindParam(params, "_Count")->baseType, kParamTypeInt);
    EXPECT_EQ(FindParam(params, "_Flags")->baseType, kParamTypeBool);
    EXPECT_EQ(FindParam(params, "_Flags")->columns, 2);
    // The state matrix goes to its slot only.
    int32_t mvp = -1;
    ASSERT_TRUE(FindBuiltinStateMatrix("glstate_matrix_mvp", mvp));
    EXPECT_EQ(params.GetBuiltinBindings().matrices[mvp].registerIndex,
              eagl::gl2.GetUniformLocation(program, "glstate_matrix_mvp"));
    // The sum is 4 elements of _Small, 99 of _Large, _Count and _Flags at 16 bytes each, plus 68
    // for the mat3: 105 * 16 + 68 = 1748. The mat2 and the state matrix add nothing.
    EXPECT_EQ(params.GetValueBytes(), (4 + 99 + 1 + 1) * 16 + 68);
}

// Exercises the cache directly and not through ApplyForFog, so that each value's effect on GL can
// be counted call by call.
TEST_P(GlslProgramTest, ValueCacheSendsOnlyChangedBitsAndTruncatesIntegers)
{
    Built& built = Build(ProgramText(GetParam(),
                                     "#ifdef VERTEX\n$IN vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
                                     "#ifdef FRAGMENT\nuniform vec4 _Color;\nuniform int _Count;\nuniform ivec2 _Pair;\n$OUTDECL"
                                     "void main() { $OUT = _Color + vec4(float(_Count + _Pair.x + _Pair.y)); }\n#endif\n"));
    ASSERT_TRUE(built.program->IsSupported());
    GpuProgramParamSet& params = *built.output.params;
    const GLuint program = built.program->GetGLProgram(0);
    // glUniform calls act on the current program, so it must be bound before the first value is
    // sent.
    device->UseProgram(program);
    UniformValueCache cache;
    AllocUniformValueCache(cache, params, -1, -1);
    const int32_t color = FindParam(params, "_Color")->registerIndex;
    const int32_t count = FindParam(params, "_Count")->registerIndex;
    const int32_t pair = FindParam(params, "_Pair")->registerIndex;
    // The cache is indexed by uniform location, so its count has to exceed the largest location
    // used below.
    ASSERT_LT(std::max({color, count, pair}), cache.count);

    struct SendCase
    {
        const char* what;
        int32_t components;
        bool integer;
        int32_t location;
        std::array<float, 4> values;
        const char* call;   // the one call expected, or null for none
    };
    // The rows build on each other and cannot be reordered: each one is compared with what earlier
    // rows left at that location. -0 equals +0 as a float but differs in its sign bit, so it is
    // sent, which shows that the comparison is made on bits.
    const SendCase cases[] = {
        {"first vec4", 4, false, color, {0.5f, 0.0f, 0.0f, 1.0f}, "glUniform4fv"},
        {"same vec4", 4, false, color, {0.5f, 0.0f, 0.0f, 1.0f}, nullptr},
        {"+0 in place of 0", 4, false, color, {0.5f, 0.0f, 0.0f, 1.0f}, nullptr},
        {"-0 after +0", 4, false, color, {0.5f, -0.0f, 0.0f, 1.0f}, "glUniform4fv"},
        {"2.9 as int", 1, true, count, {2.9f, 0, 0, 0}, "glUniform1iv"},
        {"same int", 1, true, count, {2.9f, 0, 0, 0}, nullptr},
        {"pair", 2, true, pair, {-2.9f, 7.99f, 0, 0}, "glUniform2iv"},
    };
    for (const SendCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh tracer for each row, so the count belongs to that one value.
        eagl::GLCallTracer tracer;
        SetUniformCached(cache, c.components, c.integer, c.location, c.values.data());
        EXPECT_EQ(tracer.CallCount(), c.call != nullptr ? 1u : 0u);
        if (c.call != nullptr)
        {
            EXPECT_EQ(tracer.CallCount(c.call), 1u);
        }
    }
    // Reads the values back from the driver. Conversion drops the fraction towards zero: 2.9
    // becomes 2, -2.9 becomes -2 and not -3, and 7.99 becomes 7.
    GLint ints[2] = {};
    eagl::gl2.GetUniformiv(program, count, ints);
    EXPECT_EQ(ints[0], 2);
    eagl::gl2.GetUniformiv(program, pair, ints);
    EXPECT_EQ(ints[0], -2);
    EXPECT_EQ(ints[1], 7);
    FreeUniformValueCache(cache);
    EXPECT_EQ(cache.count, 0);
}

// [SECTION] ERRORS

TEST_P(GlslProgramTest, FragmentErrorLogsTheShaderTheStageTheTextAndTheInfoLog)
{
    LogCapture capture;
    // A name with conversions is printed as it is, never used as a format.
    SetLoadingShaderName("Broken/%s%n%d");
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(
        ProgramText(GetParam(), "#ifdef VERTEX\n$IN vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                                "#endif\n#ifdef FRAGMENT\n$OUTDECLvoid main() { $OUT = undeclaredThing; }\n#endif\n"),
        output));
    SetLoadingShaderName(std::string());
    // A text that does not compile still gives a program object. Failure shows in IsSupported, so
    // callers must ask that and not test for null.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    const std::vector<std::string> lines = capture.Texts();
    const auto at = std::find_if(lines.begin(), lines.end(), StartsWith("-------- Broken/%s%n%d\n"));
    ASSERT_NE(at, lines.end()) << capture.All();
    // Makes sure the lines read by position exist, since at[1] would otherwise run past the end of
    // the list.
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_TRUE(StartsWith("-------- failed compiling fragment shader:\n")(at[1])) << at[1];
    EXPECT_TRUE(capture.Contains("undeclaredThing; }"));
    // The source above has no precision statement, so finding one shows that the logged text is
    // the one given to the compiler, after the precision line was inserted.
    EXPECT_TRUE(capture.Contains("precision "));
    // Counts the info-log lines that name the bad identifier; each comparison adds 0 or 1. One
    // such line is expected, so the compiler's message must be neither lost nor repeated.
    int glslErrors = 0;
    for (const std::string& line : lines)
        glslErrors += line.rfind("-------- GLSL error: ", 0) == 0 && line.find("undeclaredThing") != std::string::npos;
    EXPECT_EQ(glslErrors, 1);
    EXPECT_TRUE(capture.Contains("Warning: Creation of shader 'Broken/%s%n%d' failed."));
}

// Capabilities are read while the device is made, so the device from SetUp is dropped and a new
// one is made under the override.
TEST_P(GlslProgramTest, VertexTexturesWithoutVertexUnitsFail)
{
    DestroyDevice();
    // The override lasts as long as this object, to the end of the test. The word is a keyword
    // only behind a member function's declarator and may name a variable.
    eagl::GLCapabilityOverride override;
    override.SetIntegers(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, {0});
    CreateDevice();
    // Confirms that the override reached the capabilities; without this, a failure further down
    // could have another cause.
    ASSERT_EQ(GetGraphicsCaps().maxVertexTextureUnits, 0);
    LogCapture capture;
    SetLoadingShaderName("Test/VertexTexture");
    CreateGpuProgramOutput output;
    // Only a comment mentions the lookup: the text test is all it takes.
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(
        ProgramText(GetParam(), "#ifdef VERTEX\n$IN vec4 _glesVertex;\n// tex2D(_MainTex, uv)\n"
                                "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                "#ifdef FRAGMENT\n$OUTDECLvoid main() { $OUT = vec4(1.0); }\n#endif\n"),
        output));
    SetLoadingShaderName(std::string());
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    const std::vector<std::string> lines = capture.Texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), StartsWith("GLES20: Test/VertexTexture:\n")), 1)
        << capture.All();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), StartsWith("GLES20: vprog textures are used, but not supported.\n")),
        1);
    // This program is not in the fixture's list, so DestroyDevice does not know of it. It has to
    // be released by hand before its device goes.
    program.reset();
    DestroyDevice();
}

// The shader declares just two inputs, well under the limit of 8. What fails is the place that
// texture coordinate 7 asks for, not the number of inputs.
TEST_P(GlslProgramTest, TooManyAttributesFail)
{
    // The attribute limit is fixed when the device is made, hence the same sequence of destroy,
    // override and create as in the vertex-texture test.
    DestroyDevice();
    eagl::GLCapabilityOverride override;
    override.SetIntegers(GL_MAX_VERTEX_ATTRIBS, {8});
    CreateDevice();
    ASSERT_EQ(GetGraphicsCaps().maxVertexAttribs, 8);
    LogCapture capture;
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device->CreateGpuProgram(
        ProgramText(GetParam(), "#ifdef VERTEX\n$IN vec4 _glesVertex;\n$IN vec4 _glesMultiTexCoord7;\n"
                                "void main() { gl_Position = _glesVertex + _glesMultiTexCoord7; }\n#endif\n"
                                "#ifdef FRAGMENT\n$OUTDECLvoid main() { $OUT = vec4(1.0); }\n#endif\n"),
        output));
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(capture.Count("Shader uses too many vertex attributes for this platform"), 1) << capture.All();
    program.reset();
    DestroyDevice();
}

// [SECTION] FOG VARIANTS

TEST_P(GlslProgramTest, FogVariantDrawsTheFogColour)
{
    Built& built = Build(ProgramText(GetParam(), kColoredBody));
    ASSERT_TRUE(built.program->IsSupported());
    // The variant is a separate GL program with uniform locations of its own, so GetFogVariant
    // fills a parameter set of its own. Values for drawing with fog are laid out from this set,
    // not from the one of the plain program.
    GpuProgramParamSet linearParams;
    VertexChannelBindings& channels = *built.output.channels;
    EXPECT_EQ(built.program->GetFogVariant(kFogLinear, linearParams, channels), kFogLinear);
    EXPECT_NE(built.program->GetGLProgram(kFogLinear), 0u);
    EXPECT_NE(built.program->GetGLProgram(kFogLinear), built.program->GetGLProgram(0));
    EXPECT_NE(built.program->GetFogParamsLocation(kFogLinear), -1);
    EXPECT_NE(built.program->GetFogColorLocation(kFogLinear), -1);
    // Asking again for a mode that already has its variant gives the same answer.
    EXPECT_EQ(built.program->GetFogVariant(kFogLinear, linearParams, channels), kFogLinear);
    // The fog uniforms are the program's own, not parameters.
    EXPECT_EQ(FindParam(linearParams, "_tavix_FogColor"), nullptr);
    ASSERT_NE(FindParam(linearParams, "_Color"), nullptr);

    BeginDrawing();
    // ApplyForFog chooses the program from the device's current fog, so fog is switched on before
    // the call. The object is red and the expected pixel green, so only the variant with its fog
    // values in place can pass.
    device->EnableFog(GreenFogOverDepthZero());
    const std::vector<uint8_t> values = ValuesFor(linearParams, {{"_Color", {1.0f, 0.0f, 0.0f, 1.0f}}});
    EXPECT_EQ(built.program->ApplyForFog(*device, linearParams, values.data()), kFogLinear);
    ExpectPixelNear(DrawAndRead(), {0, 255, 0, 255});
    device->DisableFog();
    // With fog off, the plain program is chosen again and needs its own set and value layout.
    const std::vector<uint8_t> plain = ValuesFor(*built.output.params, {{"_Color", {1.0f, 0.0f, 0.0f, 1.0f}}});
    EXPECT_EQ(built.program->ApplyForFog(*device, *built.output.params, plain.data()), 0);
    ExpectPixelNear(DrawAndRead(), {255, 0, 0, 255});
}

// Covers the full cycle: draw, lose the GL objects, rebuild through RecreateResources, and draw
// again with and without fog from the same C++ objects.
TEST_P(GlslProgramTest, ProgramAndItsFogVariantDrawAgainAfterTheContextLostThem)
{
    Built& built = Build(ProgramText(GetParam(), kColoredBody));
    ASSERT_TRUE(built.program->IsSupported());
    GpuProgramParamSet linearParams;
    ASSERT_EQ(built.program->GetFogVariant(kFogLinear, linearParams, *built.output.channels), kFogLinear);
    BeginDrawing();
    const std::vector<uint8_t> values = ValuesFor(*built.output.params, {{"_Color", {0.2f, 0.4f, 0.6f, 1.0f}}});
    built.program->ApplyForFog(*device, *built.output.params, values.data());
    ExpectPixelNear(DrawAndRead(), {51, 102, 153, 255});
    const GLuint oldProgram = built.program->GetGLProgram(0);

    // Everything but the display goes; the device rebuilds the program from its texts.
    eagl::ContextLossKeepList keep;
    // The test made the framebuffer and renderbuffer itself with raw GL calls, so it keeps them
    // and the back buffer survives the loss.
    keep.framebuffers = {display.framebuffer};
    keep.renderbuffers = {display.color};
    // At least two objects have to go, the plain program and its fog variant; fewer would mean
    // that the loss did not reach both.
    ASSERT_GE(eagl::LoseCurrentContextObjects(keep), 2u);
    ASSERT_EQ(eagl::gl2.IsProgram(oldProgram), GL_FALSE);
    device->RecreateResources();
    // Asks for a live program and does not compare with the old name, because GL may hand out a
    // freed name again.
    ASSERT_NE(built.program->GetGLProgram(0), 0u);
    EXPECT_EQ(eagl::gl2.IsProgram(built.program->GetGLProgram(0)), GL_TRUE);
    EXPECT_EQ(eagl::gl2.IsProgram(built.program->GetGLProgram(kFogLinear)), GL_TRUE);
    EXPECT_NE(built.program->GetFogColorLocation(kFogLinear), -1);

    // The same values again: the new program never had them, so they are sent.
    device->BeginFrame();
    // The target is cleared between the draws, so the colour read next must come from the rebuilt
    // program and not from the first draw.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    // These are byte for byte the values from before the loss. A value cache carried over would
    // find them unchanged and send nothing, and the new program would draw with its initial zeros.
    built.program->ApplyForFog(*device, *built.output.params, values.data());
    ExpectPixelNear(DrawAndRead(), {51, 102, 153, 255});
    device->EnableFog(GreenFogOverDepthZero());
    const std::vector<uint8_t> fogValues = ValuesFor(linearParams, {{"_Color", {1.0f, 0.0f, 0.0f, 1.0f}}});
    EXPECT_EQ(built.program->ApplyForFog(*device, linearParams, fogValues.data()), kFogLinear);
    ExpectPixelNear(DrawAndRead(), {0, 255, 0, 255});
    device->DisableFog();
    // A stale program name or location used along the way would have left a GL error behind.
    EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fragment shader only discards and writes no colour, so the fog code has no output to work
// on, while the shader itself is valid and links.
TEST_P(GlslProgramTest, FailingFogPatchIsReportedOnceThenSilent)
{
    Built& built = Build(ProgramText(GetParam(), "#ifdef VERTEX\n$IN vec4 _glesVertex;\n"
                                                 "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                                 "#ifdef FRAGMENT\nvoid main() { discard; }\n#endif\n"));
    ASSERT_TRUE(built.program->IsSupported());
    GpuProgramParamSet params;
    LogCapture capture;
    EXPECT_EQ(built.program->GetFogVariant(kFogExp, params, *built.output.channels), 0);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"failed to patch fog code into shader"});
    // The failure is remembered per program and mode. That is why the second request below makes
    // no GL call and logs nothing, which matters for something asked again at each draw.
    EXPECT_TRUE(built.program->HasFogVariantFailed(kFogExp));
    capture.Clear();
    eagl::GLCallTracer tracer;
    EXPECT_EQ(built.program->GetFogVariant(kFogExp, params, *built.output.channels), 0);
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_EQ(tracer.CallCount(), 0u);
    // Drawing under that fog falls back to the fog-free program rather than to none.
    GfxFogParams fog;
    fog.mode = kFogExp;
    device->EnableFog(fog);
    // Null is enough for the values, since the shaders declare no uniforms and there is nothing to
    // read.
    EXPECT_EQ(built.program->ApplyForFog(*device, *built.output.params, nullptr), 0);
    GLint current = 0;
    eagl::gl2.GetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), built.program->GetGLProgram(0));

    // A sub-program's own set for that mode gives way to the base set the fog-free program reads.
    GpuProgramVariantSet set;
    set.programs[GpuProgramVariantSet::kBaseSlot] = built.program.get();
    set.params[GpuProgramVariantSet::kBaseSlot] = std::make_unique<GpuProgramParamSet>();
    // A separate set is put in the fog slot on purpose. If it were still chosen after the patch
    // failed, the last comparison would see a pointer other than the base slot's.
    set.params[kFogExp] = std::make_unique<GpuProgramParamSet>();
    EXPECT_EQ(device->PatchProgramForFog(set, kFogExp), built.program.get());
    EXPECT_EQ(set.ParamsForFogMode(kFogExp), set.params[GpuProgramVariantSet::kBaseSlot].get());
}

// [SECTION] UNIFORM BUFFERS

TEST_P(GlslProgramTest, UniformBuffersAreKeyedOnNameAndSizeTogether)
{
    // The ES 2.0 device has no uniform-buffer set. That is a result checked here, so the test
    // passes with a plain return and is not reported as skipped.
    if (GetParam().renderer != kGfxRendererGLES30)
    {
        EXPECT_EQ(device->GetUniformBuffers(), nullptr);
        return;
    }
    UniformBufferSet& set = *device->GetUniformBuffers();
    set.Create(3, 64);
    set.Create(3, 64);
    EXPECT_EQ(set.Count(), 1);
    set.Create(3, 128);
    EXPECT_EQ(set.Count(), 2);
    // Sizes of 64 KB and above, and names above 16 bits, stay apart from every other pair.
    set.Create(1, 65536);
    // 65536 and 131072 both have zero in their low 16 bits, and the name 65537 has 1 there. A key
    // cut to 16 bits per part would merge these with other pairs. Six different pairs must give
    // six buffers.
    set.Create(1, 131072);
    set.Create(65536 + 1, 0x10);
    set.Create(1, 0x10);
    EXPECT_EQ(set.Count(), 6);
    // The result is the buffer's index in the order of creation: (3,64), (3,128), (1,65536),
    // (1,131072) are 0 to 3. The second argument is the binding point, read back below as 2. A
    // name with a size that was never created gives -1.
    EXPECT_EQ(set.FindAndBind(1, 2, 131072), 3);
    EXPECT_EQ(set.FindAndBind(1, -1, 65536), 2);
    EXPECT_EQ(set.FindAndBind(1, -1, 32), -1);
    EXPECT_EQ(set.GetBuffer(3).binding, 2);

    const float value[4] = {1, 2, 3, 4};
    // Writes 16 bytes at offset 16 of the 64-byte buffer, changing it and marking it for upload.
    // Commit clears the mark, and writing equal bytes again does not set it.
    set.SetBytes(0, 16, value, 16);
    EXPECT_TRUE(set.GetBuffer(0).dirty);
    set.Commit();
    EXPECT_FALSE(set.GetBuffer(0).dirty);
    set.SetBytes(0, 16, value, 16);
    EXPECT_FALSE(set.GetBuffer(0).dirty);
    // 60 + 16 = 76 exceeds 64, so no part of the write is taken, not even the 4 bytes that would
    // fit.
    set.SetBytes(0, 60, value, 16);   // past the end: refused
    EXPECT_FALSE(set.GetBuffer(0).dirty);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
}

// Checks a block member from reflection to pixel. Under std140 two vec4 members lie at offsets 0
// and 16 and the block has 32 bytes; for such a member registerIndex holds the byte offset and not
// a uniform location.
TEST_P(GlslProgramTest, UniformBlockValuesReachTheirBuffer)
{
    if (GetParam().renderer != kGfxRendererGLES30)
        GTEST_SKIP() << "uniform blocks are an OpenGL ES 3.0 feature";
    Built& built = Build(ProgramText(GetParam(),
                                     "#ifdef VERTEX\n$IN vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
                                     "#ifdef FRAGMENT\nlayout(std140) uniform PerDraw { vec4 _Pad; vec4 _Tint; };\n$OUTDECL"
                                     "void main() { $OUT = _Tint + _Pad * 0.0; }\n#endif\n"));
    ASSERT_TRUE(built.program->IsSupported());
    GpuProgramParamSet& params = *built.output.params;
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(params.GetConstantBuffers()[0].sizeBytes, 32);
    int32_t block = -1;
    const GpuProgramValueParam* tint = params.FindValueParam(InternForTest("_Tint"), &block);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(block, 0);
    EXPECT_EQ(tint->registerIndex, 16);   // the byte offset in the block

    BeginDrawing();
    std::vector<uint8_t> values;
    const float pad[4] = {};
    const float color[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Block values follow the set's own (none) in the block's name order: _Pad, then _Tint.
    const bool padFirst = InternForTest("_Pad") < InternForTest("_Tint");
    // Name order follows the interned indices, which depend on what was interned earlier in the
    // process, so the order is worked out at run time. With the two swapped, _Tint would receive
    // the zeros and the pixel would be black.
    for (const float* v : padFirst ? std::array<const float*, 2>{pad, color} : std::array<const float*, 2>{color, pad})
        values.insert(values.end(), reinterpret_cast<const uint8_t*>(v), reinterpret_cast<const uint8_t*>(v) + 16);
    built.program->ApplyForFog(*device, params, values.data());
    ExpectPixelNear(DrawAndRead(), {0, 0, 255, 255});
}

// [SECTION] PROGRAM-BINARY CACHE

TEST_P(GlslProgramTest, CacheIsOffWithoutACachesFolderOrWhereTheDriverBreaksIt)
{
    // Null and -1 mean that nothing is overridden. Zero cannot serve for the second, because zero
    // formats is one of the cases.
    struct CacheSwitchCase
    {
        const char* what;
        bool folder;
        const char* renderer;    // GL_RENDERER override, or null
        int32_t formats;         // GL_NUM_PROGRAM_BINARY_FORMATS override, or -1
    };
    const CacheSwitchCase cases[] = {
        {"no caches folder", false, nullptr, -1},
        {"Immersion renderer", true, "Immersion 3D", -1},
        {"no binary formats", true, nullptr, 0},
    };
    for (const CacheSwitchCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The device decides on the cache when it is made, so each row starts from a new one.
        DestroyDevice();
        if (c.folder)
            UseCachesFolder();
        else
            s_CachesFolder.clear();
        {
            // The override ends with this block, before anything is built. The cache must still be
            // off afterwards, so the decision has to be held by the device's capabilities.
            eagl::GLCapabilityOverride override;
            if (c.renderer != nullptr)
                override.SetString(GL_RENDERER, c.renderer);
            if (c.formats >= 0)
                override.SetIntegers(GL_NUM_PROGRAM_BINARY_FORMATS_OES, {c.formats});
            CreateDevice();
        }
        EXPECT_FALSE(GetGraphicsCaps().hasProgramBinaryCache);
        EXPECT_EQ(GetProgramBinaryCacheFolder(), "");
        // An empty caches folder joined with the cache's own name would give this path at the root
        // of the file system; the cache must not fall back to it.
        EXPECT_FALSE(IsDirectory("/TavixShaderCache"));
        Build(ProgramText(GetParam(), kColoredBody));
        if (c.folder)
        {
            EXPECT_TRUE(FilesIn(folder).empty());
        }
        // Each row with a folder makes a new one and overwrites the name, so it is removed within
        // the loop. Clearing the name leaves TearDown nothing to do.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
        folder.clear();
    }
}

// "ab" + "c" and "a" + "bc" join to the same "abc", so hashing the joined text would give two
// programs one file. The digest must take in where the first text ends and which of the two comes
// first.
TEST(GlslProgramCacheNames, DigestCoversBothTextsAndTheirBoundary)
{
    EXPECT_EQ(ProgramBinaryCacheFilePath("ab", "c"), ProgramBinaryCacheFilePath("ab", "c"));
    EXPECT_NE(ProgramBinaryCacheFilePath("ab", "c"), ProgramBinaryCacheFilePath("a", "bc"));
    EXPECT_NE(ProgramBinaryCacheFilePath("ab", "c"), ProgramBinaryCacheFilePath("c", "ab"));
    EXPECT_NE(ProgramBinaryCacheFilePath("", "x"), ProgramBinaryCacheFilePath("x", ""));
}

// The same fixture with a caches folder from the start. SetUp repeats the base's steps and does
// not call it, because the folder has to be chosen between registering the devices and creating
// one.
class GlslProgramCacheTest : public GlslProgramTest
{
protected:
    void SetUp() override
    {
        SetPropertyNameInterner(&InternForTest);
        SetPlatformFolderSources(nullptr, &CachesFolderForTest);
        RegisterGLESDevices();
        UseCachesFolder();
        CreateDevice();
        // A skip in SetUp keeps the test body from running, while TearDown still runs and removes
        // the device and the folder.
        if (!GetGraphicsCaps().hasProgramBinaryCache)
            GTEST_SKIP() << "this driver offers no program binaries";
        cacheFolder = folder + "/TavixShaderCache/";
    }
    std::string cacheFolder;
};

// Describes the file format that a reader of the cache depends on: 4 bytes with the binary's
// format in the machine's byte order, then the binary as the driver gives it, with nothing behind
// it.
TEST_P(GlslProgramCacheTest, OneFilePerTextPairHoldsTheFormatAndTheBinary)
{
    EXPECT_EQ(GetProgramBinaryCacheFolder(), cacheFolder);
    Built& built = Build(ProgramText(GetParam(), kColoredBody));
    ASSERT_TRUE(built.program->IsSupported());
    const std::vector<std::string> files = FilesIn(cacheFolder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], ProgramBinaryCacheFilePath(built.program->GetVertexText(), built.program->GetSourceText()));

    const GLuint program = built.program->GetGLProgram(0);
    GLint length = 0;
    eagl::gl2.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    const std::vector<uint8_t> bytes = FileBytes(files[0]);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(length) + 4);
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    ActiveGLESExtensions().GetProgramBinary(program, length, &written, &format, binary.data());
    uint32_t storedFormat = 0;
    // Copied and not read through a cast pointer, as a byte buffer promises neither the alignment
    // nor the type of a uint32_t.
    memcpy(&storedFormat, bytes.data(), 4);
    EXPECT_EQ(storedFormat, format);
    EXPECT_TRUE(std::equal(binary.begin(), binary.end(), bytes.begin() + 4));

    // A fog variant has texts of its own, so a file of its own; the fog-free file stays as it was.
    GpuProgramParamSet fogParams;
    // Building the variant adds a second file and must leave the first byte for byte as it was.
    ASSERT_EQ(built.program->GetFogVariant(kFogExp2, fogParams, *built.output.channels), kFogExp2);
    EXPECT_EQ(FilesIn(cacheFolder).size(), 2u);
    EXPECT_EQ(FileBytes(files[0]), bytes);
}

// Builds the program and a fog variant twice on one device. The first pass fills the cache; the
// second may not compile or link, yet must give the same channels and parameters and draw.
TEST_P(GlslProgramCacheTest, StoredBinaryLinksWithoutCompilingAndDraws)
{
    const std::string text = ProgramText(GetParam(), kColoredBody);
    {
        Built& first = Build(text);
        ASSERT_TRUE(first.program->IsSupported());
        GpuProgramParamSet fogParams;
        ASSERT_EQ(first.program->GetFogVariant(kFogLinear, fogParams, *first.output.channels), kFogLinear);
    }
    ASSERT_EQ(FilesIn(cacheFolder).size(), 2u);
    // Drops the first program so that the second build has just the files to draw on, not a live
    // GL program.
    programs.clear();
    // Created after the first pass, whose compile calls would otherwise be counted.
    eagl::GLCallTracer tracer;
    Built& second = Build(text);
    ASSERT_TRUE(second.program->IsSupported());
    GpuProgramParamSet fogParams;
    ASSERT_EQ(second.program->GetFogVariant(kFogLinear, fogParams, *second.output.channels), kFogLinear);
    EXPECT_EQ(tracer.CallCount("glCompileShader"), 0u);
    EXPECT_EQ(tracer.CallCount("glLinkProgram"), 0u);
    EXPECT_EQ(second.output.channels->GetChannel(1), 0);
    ASSERT_NE(FindParam(*second.output.params, "_Color"), nullptr);
    BeginDrawing();
    const std::vector<uint8_t> values = ValuesFor(*second.output.params, {{"_Color", {0.0f, 1.0f, 1.0f, 1.0f}}});
    second.program->ApplyForFog(*device, *second.output.params, values.data());
    ExpectPixelNear(DrawAndRead(), {0, 255, 255, 255});
}

TEST_P(GlslProgramCacheTest, FolderInPlaceOfTheFileIsReportedOnceAndTheProgramStillDraws)
{
    const std::string text = ProgramText(GetParam(), kColoredBody);
    std::string path;
    {
        Built& first = Build(text);
        path = ProgramBinaryCacheFilePath(first.program->GetVertexText(), first.program->GetSourceText());
    }
    programs.clear();
    // A directory under the file's exact name can be neither read nor written as a file, which
    // breaks both loading and storing.
    ASSERT_TRUE(std::filesystem::remove(path));
    ASSERT_TRUE(std::filesystem::create_directory(path));
    // Placed outside the loop so that it spans both builds: each compiles its two shaders again,
    // but the message may appear only once.
    LogCapture capture;
    BeginDrawing();
    for (int build = 0; build < 2; ++build)
    {
        SCOPED_TRACE(build);
        eagl::GLCallTracer tracer;
        Built& built = Build(text);
        ASSERT_TRUE(built.program->IsSupported());
        EXPECT_EQ(tracer.CallCount("glCompileShader"), 2u);
        const std::vector<uint8_t> values = ValuesFor(*built.output.params, {{"_Color", {1.0f, 0.0f, 1.0f, 1.0f}}});
        built.program->ApplyForFog(*device, *built.output.params, values.data());
        ExpectPixelNear(DrawAndRead(), {255, 0, 255, 255});
        programs.clear();
    }
    EXPECT_EQ(capture.Count("Program binary cache: \"" + path + "\" is a folder, not a program binary; the program "
                            "is compiled and not kept."),
              1)
        << capture.All();
    // The cache leaves the folder alone and does not delete it to make room for its file.
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(GlslProgramCacheTest, CorruptOrForeignFilesAreReportedCompiledOverAndRewritten)
{
    const std::string text = ProgramText(GetParam(), kColoredBody);
    std::string path;
    std::vector<uint8_t> good;
    {
        Built& first = Build(text);
        path = ProgramBinaryCacheFilePath(first.program->GetVertexText(), first.program->GetSourceText());
        good = FileBytes(path);
        // There must be bytes behind the 4-byte format, or the altered copy made below would equal
        // the good file.
        ASSERT_GT(good.size(), 4u);
    }
    programs.clear();
    // Keeps the true format and changes every byte behind it, since XOR with a value other than
    // zero alters each one. The file thus passes the length and format checks, and the driver
    // itself has to refuse it.
    std::vector<uint8_t> foreign = good;
    for (size_t i = 4; i < foreign.size(); ++i)
        foreign[i] = static_cast<uint8_t>(foreign[i] ^ 0x5A);
    struct BadFileCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Four bytes count as too short because a format with no binary behind it is useless. The
    // fourth row has a plausible length but a made-up format, and the last has the right format
    // with wrong content.
    const BadFileCase cases[] = {
        {"empty", {}, "shorter than a binary"},
        {"two bytes", {1, 2}, "shorter than a binary"},
        {"format only", {good[0], good[1], good[2], good[3]}, "shorter than a binary"},
        {"unknown format", {0x78, 0x56, 0x34, 0x12, 1, 2, 3, 4, 5, 6, 7, 8}, "the driver does not load it"},
        {"foreign bytes", foreign, "the driver does not load it"},
    };
    for (const BadFileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        LogCapture capture;
        eagl::GLCallTracer tracer;
        Built& built = Build(text);
        EXPECT_TRUE(built.program->IsSupported());
        // A refused binary's GL error is the load's: none is left for the next call to find.
        EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Two compilations, one per stage, show that the refused file was replaced by a full
        // build.
        EXPECT_EQ(tracer.CallCount("glCompileShader"), 2u);
        EXPECT_EQ(capture.Count(c.reason), 1) << capture.All();
        EXPECT_EQ(capture.Count(path), 1);
        // Rewritten whole, as the driver hands the binary out.
        const std::vector<uint8_t> rewritten = FileBytes(path);
        EXPECT_EQ(rewritten.size(), good.size());
        // The altered file has the same length as the good one, so in that row the size check
        // alone would also pass if nothing had been rewritten.
        EXPECT_NE(rewritten, c.bytes);
        programs.clear();
    }
    // The rewritten file serves the next build again.
    eagl::GLCallTracer tracer;
    Build(text);
    EXPECT_EQ(tracer.CallCount("glCompileShader"), 0u);
}

// Shows that the cache works across processes and not through state kept in memory. This process
// writes the files for the plain program and its exponential-fog variant, and the child asks for
// the same two.
TEST_P(GlslProgramCacheTest, SecondProcessLinksEveryProgramWithoutCompiling)
{
    const std::string text = ProgramText(GetParam(), kColoredBody);
    Built& first = Build(text);
    GpuProgramParamSet fogParams;
    ASSERT_EQ(first.program->GetFogVariant(kFogExp, fogParams, *first.output.channels), kFogExp);
    ASSERT_EQ(FilesIn(cacheFolder).size(), 2u);

    // The same test program, run again as another process on the same caches folder.
    const std::string command = "TAVIX_TEST_CACHES_FOLDER='" + folder + "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests "
                                "--gtest_filter='*GlslProgramCacheChild*" +
                                std::string(GetParam().renderer == kGfxRendererGLES20 ? "/0" : "/1") +
                                "' > '" + folder + "/child.log' 2>&1";
    // Waits for the child to end. The path names this process by its number, because /proc/self
    // would be resolved by the shell and mean another program. The log lies beside the cache and
    // not in it, and TearDown removes both.
    const int status = std::system(command.c_str());
    std::ifstream log(folder + "/child.log");
    const std::string childOutput((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << childOutput;
    // A filter that matches no test also ends with status 0, so the output must say that exactly
    // one test passed.
    EXPECT_NE(childOutput.find("[  PASSED  ] 1 test"), std::string::npos) << childOutput;
}

// Run only by the test above, in a process of its own.
using GlslProgramCacheChild = GlslProgramTest;
// The DISABLED_ prefix keeps it out of ordinary runs, where no parent has filled a cache; the
// parent passes the flag that runs it all the same.
TEST_P(GlslProgramCacheChild, DISABLED_LinksFromTheCacheWithoutCompiling)
{
    const char* caches = std::getenv("TAVIX_TEST_CACHES_FOLDER");
    ASSERT_NE(caches, nullptr);
    // SetUp made this device without a caches folder, so it is replaced after the parent's folder
    // has been set. The fixture's own folder name stays empty, which leaves the files for the
    // parent to remove.
    DestroyDevice();
    s_CachesFolder = caches;
    CreateDevice();
    ASSERT_TRUE(GetGraphicsCaps().hasProgramBinaryCache);
    eagl::GLCallTracer tracer;
    Built& built = Build(ProgramText(GetParam(), kColoredBody));
    ASSERT_TRUE(built.program->IsSupported());
    GpuProgramParamSet fogParams;
    ASSERT_EQ(built.program->GetFogVariant(kFogExp, fogParams, *built.output.channels), kFogExp);
    EXPECT_EQ(tracer.CallCount("glCompileShader"), 0u);
    // Not even a shader object is created, so both programs came whole from their stored binaries.
    EXPECT_EQ(tracer.CallCount("glCreateShader"), 0u);
    BeginDrawing();
    const std::vector<uint8_t> values = ValuesFor(*built.output.params, {{"_Color", {1.0f, 1.0f, 0.0f, 1.0f}}});
    built.program->ApplyForFog(*device, *built.output.params, values.data());
    ExpectPixelNear(DrawAndRead(), {255, 255, 0, 255});
}

INSTANTIATE_TEST_SUITE_P(APIs, GlslProgramTest, ::testing::ValuesIn(kAPICases));
INSTANTIATE_TEST_SUITE_P(APIs, GlslProgramCacheTest, ::testing::ValuesIn(kAPICases));
// A separate instantiation under the alias gives the child a suite name of its own for the
// parent's filter to match, with the same numbering as the other two.
INSTANTIATE_TEST_SUITE_P(APIs, GlslProgramCacheChild, ::testing::ValuesIn(kAPICases));
