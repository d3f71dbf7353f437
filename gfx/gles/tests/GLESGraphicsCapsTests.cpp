// Tests of the OpenGL ES capability fills on Mesa, with capability overrides reaching the branches llvmpipe hides:
// extension checks, entry-point tables, multisampling detection, vendor detection and its console lines.
#include "gfx/gles/GLESGraphicsCaps.h"

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GLESVendorDetection.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCapabilityOverride.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Stand-ins for entry points llvmpipe does not have; the tests compare addresses only.
void GL_APIENTRY FakeAlphaFuncQCOM(GLenum, GLclampf) {}
void GL_APIENTRY FakeStorageMultisampleIMG(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void GL_APIENTRY FakeTextureMultisampleIMG(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei) {}
void GL_APIENTRY FakeStorageMultisampleEXT(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void GL_APIENTRY FakeTextureMultisampleEXT(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei) {}
void GL_APIENTRY FakeStorageMultisampleAPPLE(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void* GL_APIENTRY FakeMapBufferRangeEXT(GLenum, GLintptr, GLsizeiptr, GLbitfield)
{
    return nullptr;
}
void GL_APIENTRY FakeDrawBuffersNV(GLsizei, const GLenum*) {}

// Turns a function pointer of any signature into a plain address, so that the differently typed
// fields of the extension table can be compared with the functions given to the driver override. A
// null field stays null.
void* AsEntry(auto function)
{
    return reinterpret_cast<void*>(function);
}

// Lives at namespace scope because the memory query is a lambda without captures. The device test
// sets it before each creation and the lambda reads the current value.
int32_t s_MemoryMB = 0;

// A current context of one API and a fresh record per test; the fills print, so each runs under a capture.
class GLESCapsTest : public ::testing::Test
{
protected:
    // Replaces the fixture's context and makes the new one current, so an ES 3.0 test can call it
    // again after SetUp has made an ES 2.0 one. A failed assertion returns from this helper only,
    // not from its caller.
    void MakeContext(eagl::EAGLRenderingAPI api)
    {
        context = eagl::EAGLContext::Create(api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
    }
    void SetUp() override
    {
        InitGraphicsCapsDefaults(caps);
        MakeContext(eagl::kEAGLRenderingAPIOpenGLES2);
    }
    void TearDown() override
    {
        // The memory query, the active extension table and the kept extension list are not fixture
        // members and outlive a test. They are put back here, or the next test would start with
        // this one's settings.
        SetPhysicalMemoryQuery(nullptr);
        SetActiveGLESExtensions(nullptr);
        ForgetGLExtensionList();
        eagl::EAGLContext::SetCurrentContext(nullptr);
    }
    void FillES2()
    {
        // The texts are copied out while the capture still exists. Each fill replaces them, so
        // after two fills in one test they are those of the second.
        LogCapture quiet;
        InitGLES20Caps(caps);
        printed = quiet.Texts();
    }
    void FillES3()
    {
        LogCapture quiet;
        InitGLES30Caps(caps);
        printed = quiet.Texts();
    }

    std::shared_ptr<eagl::EAGLContext> context;
    GraphicsCaps caps;
    // Console texts of the last fill in the order of printing: the renderer, vendor and version
    // lines, then the pieces of the extension list.
    std::vector<std::string> printed;
};

// Copies the driver's answer into a string, for comparison with what a fill stored or printed. It
// needs a current context and a name the context knows, because glGetString returns null on an
// error and a string cannot be built from null.
std::string GLText(GLenum name)
{
    return reinterpret_cast<const char*>(eagl::gl2.GetString(name));
}
} // namespace

TEST(GLESDriverVersion, IsTheTextAfterTheAPIAndVersionWords)
{
    // The answer "n/a" means that the text does not have the expected shape, while an empty answer
    // means that it does and nothing follows. So "OpenGL ES 3.2" gives "n/a" and the same text
    // with a trailing space gives "". The second word may carry a suffix, as in "ES-CM".
    const struct
    {
        const char* version;
        const char* driver;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 2.0 build 1.8@905891  extra", "build 1.8@905891  extra"}, // the rest unchanged
        {"OpenGL ES-CM 1.1 driver", "driver"},
        {"OpenGL ES 3.2", "n/a"},                // exactly three words
        {"OpenGL ES 3.2 ", ""},                  // a space follows the third word
        {"OpenGL ES v3.2 Mesa", "n/a"},          // the third word does not begin with a digit
        {"OpenGL 4.6 ES Mesa", "n/a"},
        {"WebGL ES 3.0 x", "n/a"},
        {"OpenGL  ES 3.0 x", "n/a"},             // words are separated by single spaces
        {"<unknown>", "n/a"},
        {"", "n/a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(ParseGLESDriverVersion(c.version), c.driver);
    }
}

TEST_F(GLESCapsTest, LlvmpipePrintsItsIdentificationAndExtensions)
{
    FillES2();
    const std::string extensions = GLText(GL_EXTENSIONS);
    // Three identification lines and at least one piece of the extension list; the indexing below
    // relies on them.
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed[0], "Renderer: " + GLText(GL_RENDERER) + "\n");
    EXPECT_EQ(printed[1], "Vendor:   " + GLText(GL_VENDOR) + "\n");
    EXPECT_EQ(printed[2], "Version:  " + GLText(GL_VERSION) + "\n");
    EXPECT_NE(printed[0].find("llvmpipe"), std::string::npos);
    // The extension list follows in pieces of at most 1023 characters, one per line.
    std::string joined;
    // Strips the newline of each piece and joins the rest. The result must equal the driver's list
    // exactly, so a cut may fall inside a name but may not lose or repeat a character.
    for (size_t i = 3; i < printed.size(); ++i)
    {
        ASSERT_FALSE(printed[i].empty());
        EXPECT_EQ(printed[i].back(), '\n');
        // 1023 characters of the list plus the newline.
        EXPECT_LE(printed[i].size(), 1024u);
        joined += printed[i].substr(0, printed[i].size() - 1);
    }
    EXPECT_EQ(joined, extensions);
    EXPECT_GT(extensions.size(), 1023u); // Mesa's list is long enough to be cut
    EXPECT_GT(printed.size(), 4u);

    EXPECT_EQ(caps.rendererName, GLText(GL_RENDERER));
    EXPECT_EQ(caps.reportedVersion, caps.versionString);
    EXPECT_EQ(caps.driverVersion, ParseGLESDriverVersion(caps.versionString));
    // Rules out the fallback answer, since the comparison above would also hold if both sides were
    // "n/a".
    EXPECT_NE(caps.driverVersion, "n/a");
}

TEST_F(GLESCapsTest, DriverStringsArePrintedAsTheyAreNeverAsFormats)
{
    eagl::GLCapabilityOverride driver;
    // The names hold printf conversions. Used as a format, %s and %n would take arguments that
    // were never passed, and %n would even write through one; the expected lines show the
    // characters unchanged.
    driver.SetString(GL_RENDERER, "Renderer %s %n %x 100%");
    driver.SetString(GL_VENDOR, "%p vendor");
    FillES2();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[0], "Renderer: Renderer %s %n %x 100%\n");
    EXPECT_EQ(printed[1], "Vendor:   %p vendor\n");
}

TEST_F(GLESCapsTest, VendorFlagsComeFromTheRendererButPowerVRIsAlwaysSet)
{
    const struct
    {
        const char* renderer;
        bool mali, adreno, tegra, intel, vivante;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false, false, false},
        {"Mali-T880", true, false, false, false, false},
        {"Adreno (TM) 530", false, true, false, false, false},
        {"NVIDIA Tegra 3", false, false, true, false, false},
        {"Intel(R) HD Graphics", false, false, false, true, false},
        {"Vivante GC1000", false, false, false, false, true},
        {"mali lower case", false, false, false, false, false}, // the search is case-sensitive
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        eagl::GLCapabilityOverride driver;
        driver.SetString(GL_RENDERER, c.renderer);
        // Without a fresh record a flag set by an earlier case could remain, for example isMali in
        // the Adreno case that follows the Mali one.
        InitGraphicsCapsDefaults(caps);
        FillES2();
        EXPECT_TRUE(caps.isPowerVR);
        EXPECT_EQ(caps.isMali, c.mali);
        EXPECT_EQ(caps.isAdreno, c.adreno);
        EXPECT_EQ(caps.isTegra, c.tegra);
        EXPECT_EQ(caps.isIntel, c.intel);
        EXPECT_EQ(caps.isVivante, c.vivante);
        EXPECT_TRUE(caps.clearsDiscardedSurfaces);
        // Forced PowerVR takes the client-memory branches.
        EXPECT_TRUE(caps.keepsSmallDynamicDataInClientMemory);
        EXPECT_TRUE(caps.keepsAllDynamicDataInClientMemory);
        EXPECT_TRUE(caps.dropsTinyAlphaTest);
        // PowerVR is set in every case, so high precision in fragment shaders comes back only
        // where the renderer also names Tegra or Adreno.
        EXPECT_EQ(caps.hasHighpFragment, c.tegra || c.adreno);
    }
}

TEST_F(GLESCapsTest, ExtensionChecksMatchWholeNamesOfTheList)
{
    eagl::GLCapabilityOverride driver;
    driver.AddExtension("GL_TAVIX_first_test_name");
    driver.AddExtension("GL_TAVIX_last_test_name");
    // The list may already have been read and kept before the two names were added, so it is
    // dropped to be read again.
    ForgetGLExtensionList();
    EXPECT_TRUE(QueryGLESExtension("GL_TAVIX_last_test_name")); // the very last name of the list
    EXPECT_TRUE(QueryGLESExtension("GL_TAVIX_first_test_name"));
    // A prefix of a listed name. A plain substring search would find it, as it could find the two
    // names joined by a space in the next check.
    EXPECT_FALSE(QueryGLESExtension("GL_TAVIX_last_test"));
    EXPECT_FALSE(QueryGLESExtension("GL_TAVIX_first_test_name GL_TAVIX_last_test_name"));

    // The list is kept: a change of the driver's answer shows only once it is forgotten.
    driver.RemoveExtension("GL_TAVIX_last_test_name");
    EXPECT_TRUE(QueryGLESExtension("GL_TAVIX_last_test_name"));
    ForgetGLExtensionList();
    EXPECT_FALSE(QueryGLESExtension("GL_TAVIX_last_test_name"));
}

// The estimate is not proportional to the memory: 1000 MB gives 256 here, while the device test
// below gets 128 for both 450 and 449. The second fill uses the same record, so it also shows that
// an earlier estimate is overwritten by 0.
TEST_F(GLESCapsTest, VideoMemoryEstimateUsesTheSystemMemory)
{
    SetPhysicalMemoryQuery([] { return 1000; });
    FillES2();
    EXPECT_EQ(caps.videoMemoryMB, 256.0f);
    SetPhysicalMemoryQuery([] { return 0; });
    FillES2();
    EXPECT_EQ(caps.videoMemoryMB, 0.0f);
}

TEST_F(GLESCapsTest, AlphaTestNeedsTheExtensionAndItsEntryPoint)
{
    const struct
    {
        const char* name;
        bool listed;
        void* entry;
        bool expected;
    } cases[] = {
        {"listed without entry", true, nullptr, false},
        {"listed with entry", true, AsEntry(&FakeAlphaFuncQCOM), true},
        {"entry without listing", false, AsEntry(&FakeAlphaFuncQCOM), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        eagl::GLCapabilityOverride driver;
        if (c.listed)
            driver.AddExtension("GL_QCOM_alpha_test");
        // Set in every case, null included, so the outcome does not depend on whether the real
        // driver has the function.
        driver.SetEntryPoint("glAlphaFuncQCOM", c.entry);
        FillES2();
        EXPECT_EQ(caps.hasAlphaTestQCOM, c.expected);
        // The table keeps the entry point even when the extension is not listed, as in the third
        // case. Code that wants to call it must therefore look at the capability, not at the
        // pointer.
        EXPECT_EQ(AsEntry(ActiveGLESExtensions().AlphaFuncQCOM), c.entry);
    }
}

TEST_F(GLESCapsTest, NVDrawBuffersGiveOneToFourTargets)
{
    // The driver's answer is held between 1 and 4: 8 becomes 4, 0 becomes 1 and 3 stays. Without
    // the entry point the answer is not used and one target remains.
    const struct
    {
        GLint reported;
        bool entry;
        bool hasNV;
        int32_t targets;
    } cases[] = {{8, true, true, 4}, {0, true, true, 1}, {3, true, true, 3}, {8, false, false, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reported);
        eagl::GLCapabilityOverride driver;
        driver.AddExtension("GL_NV_draw_buffers");
        driver.AddExtension("GL_NV_fbo_color_attachments");
        driver.SetEntryPoint("glDrawBuffersNV", c.entry ? AsEntry(&FakeDrawBuffersNV) : nullptr);
        // The lookup also tries names with a suffix, as the range mapping test below shows. These
        // are cleared as well, so that the case without an entry finds none.
        for (const char* suffix : {"KHR", "OES", "EXT", "NV"})
            driver.SetEntryPoint(std::string("glDrawBuffersNV") + suffix, nullptr);
        driver.SetIntegers(GL_MAX_DRAW_BUFFERS_NV, {c.reported});
        // Returns the target count to its default, so a 4 from the first case cannot reach the
        // last one, which expects 1.
        InitGraphicsCapsDefaults(caps);
        FillES2();
        EXPECT_EQ(caps.hasNVDrawBuffers, c.hasNV);
        EXPECT_EQ(caps.maxRenderTargets, c.targets);
    }
}

TEST_F(GLESCapsTest, RangeMappingFallsBackToTheSuffixedEntry)
{
    eagl::GLCapabilityOverride driver;
    // With the plain name and the other suffixes gone, the EXT function is the one left to find.
    for (const char* name : {"glMapBufferRange", "glMapBufferRangeKHR", "glMapBufferRangeOES"})
        driver.SetEntryPoint(name, nullptr);
    driver.SetEntryPoint("glMapBufferRangeEXT", AsEntry(&FakeMapBufferRangeEXT));
    driver.AddExtension("GL_EXT_map_buffer_range");
    FillES2();
    EXPECT_EQ(AsEntry(ActiveGLESExtensions().MapBufferRange), AsEntry(&FakeMapBufferRangeEXT));
    // Mapping is of use only together with unmapping, so the capability needs both functions. The
    // expected value is taken from the table because the unmap entry here is the driver's own.
    EXPECT_EQ(caps.hasMapBufferRange, ActiveGLESExtensions().UnmapBuffer != nullptr);
}

TEST_F(GLESCapsTest, MultisampledRenderToTexturePrefersIMGOverEXT)
{
    eagl::GLCapabilityOverride driver;
    driver.AddExtension("GL_EXT_multisampled_render_to_texture");
    driver.AddExtension("GL_IMG_multisampled_render_to_texture");
    // Both extensions are listed and both have a complete pair of functions, each with its own
    // address. The addresses in the table therefore tell which pair was chosen.
    driver.SetEntryPoint("glRenderbufferStorageMultisampleIMG", AsEntry(&FakeStorageMultisampleIMG));
    driver.SetEntryPoint("glFramebufferTexture2DMultisampleIMG", AsEntry(&FakeTextureMultisampleIMG));
    driver.SetEntryPoint("glRenderbufferStorageMultisampleEXT", AsEntry(&FakeStorageMultisampleEXT));
    driver.SetEntryPoint("glFramebufferTexture2DMultisampleEXT", AsEntry(&FakeTextureMultisampleEXT));
    // The sample limit is overridden under the IMG name, the one that maxSamplesQuery must then
    // hold.
    driver.SetIntegers(GL_MAX_SAMPLES_IMG, {4});
    FillES2();
    const GLESExtensionFunctions& table = ActiveGLESExtensions();
    EXPECT_EQ(AsEntry(table.RenderbufferStorageMultisample), AsEntry(&FakeStorageMultisampleIMG));
    EXPECT_EQ(AsEntry(table.FramebufferTexture2DMultisample), AsEntry(&FakeTextureMultisampleIMG));
    EXPECT_TRUE(caps.hasMultisampleRenderToTextureExt);
    EXPECT_TRUE(caps.hasMultisampleRenderToTexture);
    EXPECT_TRUE(caps.hasMultisampleBuffers);
    EXPECT_EQ(caps.maxSamplesQuery, GL_MAX_SAMPLES_IMG);
    EXPECT_EQ(caps.maxSamples, 4);
}

TEST_F(GLESCapsTest, AppleMultisamplingNeedsBothEntryPoints)
{
    eagl::GLCapabilityOverride driver;
    driver.AddExtension("GL_APPLE_framebuffer_multisample");
    driver.SetEntryPoint("glRenderbufferStorageMultisampleAPPLE", AsEntry(&FakeStorageMultisampleAPPLE));
    // One function of the pair is present and the other is not. The table must then hold neither,
    // and the record must report no multisampling and zero samples, so no caller can start a
    // multisampled pass that it cannot resolve.
    driver.SetEntryPoint("glResolveMultisampleFramebufferAPPLE", nullptr);
    FillES2();
    const GLESExtensionFunctions& table = ActiveGLESExtensions();
    EXPECT_EQ(table.RenderbufferStorageMultisample, nullptr);
    EXPECT_EQ(table.ResolveMultisampleFramebuffer, nullptr);
    EXPECT_FALSE(caps.hasAppleMultisample);
    EXPECT_FALSE(caps.hasMultisampleBuffers);
    EXPECT_EQ(caps.maxSamples, 0);
}

TEST_F(GLESCapsTest, ES2RecordOnLlvmpipe)
{
    FillES2();
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_EQ(caps.halfFloatType, GL_HALF_FLOAT_OES);
    EXPECT_GE(caps.maxTextureUnits, 1);
    EXPECT_LE(caps.maxTextureUnits, 32);
    EXPECT_EQ(caps.maxTexCoords, caps.maxTextureUnits);
    EXPECT_EQ(caps.maxCombinerUnits, caps.maxTextureUnits);
    // The limit depends on the driver, so it is asked for again and compared instead of being
    // written down as a number.
    GLint renderbufferSize = 0;
    eagl::gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    EXPECT_EQ(caps.maxRenderBufferSize, renderbufferSize);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_FALSE(caps.textureFormatSupported[2]);
    EXPECT_FALSE(caps.textureFormatSupported[41]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[0]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[7]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[8]);
    // 5-6-5 colour renders on every ES driver.
    EXPECT_TRUE(caps.renderTextureFormatSupported[4]);
    EXPECT_EQ(caps.hasPackedDepthStencil, QueryGLESExtension("GL_OES_packed_depth_stencil"));
    EXPECT_EQ(caps.hasTwoSidedStencil, caps.hasPackedDepthStencil);
    EXPECT_EQ(caps.maxSamplesQuery, GL_MAX_SAMPLES_EXT);
    // The render tests leave the bindings as they found them.
    GLint framebuffer = -1;
    eagl::gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
}

TEST_F(GLESCapsTest, FloatRenderTargetsNeedTheTextureExtensionBeforeAnyTest)
{
    eagl::GLCapabilityOverride driver;
    // The driver claims that it can render to float colour, but float textures are gone. These
    // formats must be refused on the missing texture extension alone.
    driver.AddExtension("GL_EXT_color_buffer_float");
    driver.RemoveExtension("GL_OES_texture_float");
    FillES2();
    EXPECT_FALSE(caps.renderTextureFormatSupported[11]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[12]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[14]);
}

TEST_F(GLESCapsTest, ES3RecordAndItsUnclampedColorAttachments)
{
    MakeContext(eagl::kEAGLRenderingAPIOpenGLES3);
    FillES3();
    EXPECT_EQ(caps.halfFloatType, GL_HALF_FLOAT);
    EXPECT_EQ(caps.maxSamplesQuery, GL_MAX_SAMPLES);
    EXPECT_TRUE(caps.hasMultisampleBuffers);
    EXPECT_GT(caps.maxSamples, 0);
    EXPECT_LE(caps.maxVertexAttribs, 11);
    EXPECT_TRUE(caps.has3DTextures);
    EXPECT_TRUE(caps.hasGPUSkinning);
    EXPECT_TRUE(caps.textureFormatSupported[34]);
    EXPECT_TRUE(caps.textureFormatSupported[47]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[19]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[20]);
    EXPECT_EQ(caps.maxRenderTargets, 4);

    eagl::GLCapabilityOverride driver;
    // An answer of 0 comes through as 0 here, unlike the NV path of ES 2.0, which raises it to 1.
    // The upper limit of 4 was seen in the first fill.
    driver.SetIntegers(GL_MAX_COLOR_ATTACHMENTS, {0});
    FillES3();
    EXPECT_EQ(caps.maxRenderTargets, 0);
}

TEST_F(GLESCapsTest, DeviceCreationFillsTheRecordAndDerivesTheFullFeatureSet)
{
    MakeContext(eagl::kEAGLRenderingAPIOpenGLES3);
    RegisterGLESDevices();
    // 450 MB is the smallest amount that gives the full feature set; 449 is just below it.
    const struct
    {
        int32_t memoryMB;
        bool full;
    } cases[] = {{450, true}, {449, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.memoryMB);
        s_MemoryMB = c.memoryMB;
        SetPhysicalMemoryQuery([] { return s_MemoryMB; });
        LogCapture quiet;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(3));
        // The getter returns a plain pointer and this test takes ownership. The device is deleted
        // first and the main device pointer cleared after it, so that the next case creates a new
        // one.
        std::unique_ptr<GfxDeviceGLES> device(GetMainGLESDevice());
        // Device creation fills the global record, so that one is checked here and not the
        // fixture's.
        EXPECT_EQ(GetGraphicsCaps().shaderLevel, 30);
        EXPECT_EQ(GetGraphicsCaps().fullFeatureSet, c.full);
        EXPECT_EQ(GetGraphicsCaps().videoMemoryMB, 128.0f);
        device.reset();
        SetMainGfxDevice(nullptr);
    }
}
