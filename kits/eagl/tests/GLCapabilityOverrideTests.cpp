// Tests of GLCapabilityOverride: capability queries answer as set, consistently, and only while it lives.
#include "kits/eagl/GLCapabilityOverride.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/eagl/GLExtensions.h"

#include "kits/eagl/tests/EAGLTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eagl
{
namespace
{

// The list as glGetStringi gives it (Mesa sorts it; GL_EXTENSIONS keeps another order).
std::vector<std::string> IndexedExtensions()
{
    std::vector<std::string> names;
    GLint count = 0;
    gl2.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        names.emplace_back(reinterpret_cast<const char*>(gl3.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))));
    return names;
}

std::vector<std::string> ListedExtensions()
{
    std::vector<std::string> names;
    std::string name;
    for (const char* c = reinterpret_cast<const char*>(gl2.GetString(GL_EXTENSIONS)); *c != '\0'; ++c)
    {
        if (*c != ' ')
        {
            name += *c;
        }
        else if (!name.empty())
        {
            names.push_back(std::move(name));
            name.clear();
        }
    }
    if (!name.empty())
        names.push_back(name);
    return names;
}

std::string AsText(const GLubyte* text)
{
    return text != nullptr ? reinterpret_cast<const char*>(text) : "(null)";
}

void FakeDiscardFramebuffer(GLenum, GLsizei, const GLenum*) {}

using GLCapabilityOverrideTest = test::CurrentContextTest;

TEST_F(GLCapabilityOverrideTest, ExtensionListAnswersTheSameThroughEveryQuery)
{
    const std::vector<std::string> driver = ListedExtensions();
    const std::vector<std::string> driverIndexed = IndexedExtensions();
    ASSERT_GE(driver.size(), 2u);
    const std::string hidden = driver[0];
    const std::string added = "GL_APPLE_framebuffer_multisample";
    ASSERT_FALSE(HasGLExtension(added));
    ASSERT_TRUE(HasGLExtension(hidden));
    {
        GLCapabilityOverride capabilities;
        capabilities.RemoveExtension(hidden);
        capabilities.AddExtension(added);
        capabilities.AddExtension(driver[1]); // already there: not listed twice

        EXPECT_FALSE(HasGLExtension(hidden));
        EXPECT_TRUE(HasGLExtension(added));
        EXPECT_TRUE(HasGLExtension(driver[1]));
        std::vector<std::string> expected(driver.begin() + 1, driver.end());
        expected.push_back(added);
        EXPECT_EQ(ListedExtensions(), expected);
        EXPECT_EQ(IndexedExtensions(), expected);

        std::string joined;
        for (const std::string& name : expected)
            joined += (joined.empty() ? "" : " ") + name;
        const GLubyte* first = gl2.GetString(GL_EXTENSIONS);
        EXPECT_EQ(AsText(first), joined);
        EXPECT_EQ(gl2.GetString(GL_EXTENSIONS), first) << "the answer's pointer stays valid";

        EXPECT_EQ(gl3.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(expected.size())), nullptr);
        EXPECT_EQ(gl2.GetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    }
    EXPECT_TRUE(HasGLExtension(hidden));
    EXPECT_FALSE(HasGLExtension(added));
    EXPECT_EQ(ListedExtensions(), driver);
    EXPECT_EQ(IndexedExtensions(), driverIndexed);
}

TEST_F(GLCapabilityOverrideTest, RemovedNameStaysHiddenEvenWhenAdded)
{
    GLCapabilityOverride capabilities;
    capabilities.AddExtension("GL_EXT_discard_framebuffer");
    capabilities.RemoveExtension("GL_EXT_discard_framebuffer");
    EXPECT_FALSE(HasGLExtension("GL_EXT_discard_framebuffer"));
}

TEST_F(GLCapabilityOverrideTest, IntegersAndStringsAnswerAsSet)
{
    GLint driverRenderbufferSize = 0;
    gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &driverRenderbufferSize);
    const std::string driverVendor = AsText(gl2.GetString(GL_VENDOR));
    {
        GLCapabilityOverride capabilities;
        capabilities.SetIntegers(GL_MAX_TEXTURE_SIZE, {64});
        capabilities.SetIntegers(GL_MAX_VIEWPORT_DIMS, {128, 256});
        capabilities.SetString(GL_RENDERER, "Test Renderer 1");
        capabilities.SetString(GL_VERSION, "OpenGL ES 2.0 Test");

        GLint maxTextureSize = 0;
        gl2.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        EXPECT_EQ(maxTextureSize, 64);
        GLint viewportDims[2] = {};
        gl2.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims);
        EXPECT_EQ(viewportDims[0], 128);
        EXPECT_EQ(viewportDims[1], 256);
        EXPECT_EQ(AsText(gl2.GetString(GL_RENDERER)), "Test Renderer 1");
        EXPECT_EQ(AsText(gl2.GetString(GL_VERSION)), "OpenGL ES 2.0 Test");

        // What is not set comes from the driver.
        GLint renderbufferSize = 0;
        gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
        EXPECT_EQ(renderbufferSize, driverRenderbufferSize);
        EXPECT_EQ(AsText(gl2.GetString(GL_VENDOR)), driverVendor);
    }
    GLint maxTextureSize = 0;
    gl2.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_GT(maxTextureSize, 64);
    EXPECT_NE(AsText(gl2.GetString(GL_RENDERER)), "Test Renderer 1");
}

TEST_F(GLCapabilityOverrideTest, EntryPointsComeFromTheOverrideThenTheProgram)
{
    void* fake = reinterpret_cast<void*>(&FakeDiscardFramebuffer);
    {
        GLCapabilityOverride capabilities;
        capabilities.SetEntryPoint("glDiscardFramebufferEXT", fake);
        EXPECT_EQ(GetGLProcAddress("glDiscardFramebufferEXT"), fake);
        EXPECT_EQ(GetGLProcAddress("glClear"), reinterpret_cast<void*>(&::glClear));
    }
    EXPECT_NE(GetGLProcAddress("glDiscardFramebufferEXT"), fake);
    EXPECT_EQ(GetGLProcAddress("glClear"), reinterpret_cast<void*>(&::glClear));
}

TEST_F(GLCapabilityOverrideTest, ACapabilityCheckCostsOneTracedQuery)
{
    GLCapabilityOverride capabilities;
    capabilities.AddExtension("GL_OES_packed_depth_stencil_test_only");
    GLCallTracer tracer;
    EXPECT_TRUE(HasGLExtension("GL_OES_packed_depth_stencil_test_only"));
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glGetString(7939)"});
}

TEST_F(GLCapabilityOverrideTest, NoContextNoExtensions)
{
    GLCapabilityOverride capabilities;
    capabilities.AddExtension("GL_APPLE_framebuffer_multisample");
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    EXPECT_FALSE(HasGLExtension("GL_APPLE_framebuffer_multisample"));
}

} // namespace
} // namespace eagl
