// Tests of the engine's own programs on the recording device: built as a program with one variant, bound for the
// active keywords, dropped when the device cannot run them, and handed back to the device on release.
#include "shaders/BuiltinPrograms.h"

#include "gfx/GpuProgram.h"
#include "shaders/IntShader.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/tests/ShaderTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class BuiltinProgramsTest : public ShaderRunTimeFixture
{
protected:
    void TearDown() override
    {
        Shadekiln::ReleaseBuiltinPrograms();
        ShaderRunTimeFixture::TearDown();
    }

    // The recorded calls that start with one of the operation names, in order, without their arguments.
    std::vector<std::string> ProgramCalls() const
    {
        std::vector<std::string> names;
        for (const std::string& call : device.Calls())
        {
            const std::string name = call.substr(0, call.find(' '));
            if (name == "CreateGpuProgram" || name == "SetShadersMainThread" || name == "DestroySubProgram" ||
                name == "DestroyGpuProgram")
                names.push_back(name);
        }
        return names;
    }
};
} // namespace

TEST_F(BuiltinProgramsTest, ASupportedProgramIsBoundForTheActiveKeywordsAndReleasedThroughTheDevice)
{
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    std::vector<std::string> sources;
    device.Capabilities().programOutput = [&sources](const std::string& source, CreateGpuProgramOutput&) {
        sources.push_back(source);
    };
    Shadekiln::CompileBuiltinPrograms();
    // The solid-colour and blit programs; the 2.0 device keeps only the "gles " sub-program of each.
    ASSERT_EQ(sources.size(), 2u);
    for (const std::string& source : sources)
        EXPECT_TRUE(source.starts_with("!!GLES\n"));
    EXPECT_NE(Shadekiln::GetBuiltinBlitProgram(), nullptr);
    GpuProgramVariantSet* colored = Shadekiln::GetBuiltinColoredProgram();
    ASSERT_NE(colored, nullptr);
    EXPECT_NE(colored->programs[GpuProgramVariantSet::kBaseSlot], nullptr);
    // Whatever keywords are on, the one variant fits.
    const ShaderKeywordSet saved = GetActiveShaderKeywords();
    SetActiveShaderKeywords(ShaderKeywordSetFromNames({"POINT", "SHADOWS_CUBE"}));
    EXPECT_EQ(Shadekiln::GetBuiltinColoredProgram(), colored);
    SetActiveShaderKeywords(saved);

    Shadekiln::ReleaseBuiltinPrograms();
    EXPECT_EQ(Shadekiln::GetBuiltinColoredProgram(), nullptr);
    EXPECT_EQ(Shadekiln::GetBuiltinBlitProgram(), nullptr);
    EXPECT_EQ(ProgramCalls(),
              (std::vector<std::string>{"CreateGpuProgram", "CreateGpuProgram", "SetShadersMainThread",
                                        "DestroySubProgram", "DestroyGpuProgram", "DestroySubProgram",
                                        "DestroyGpuProgram"}));
}

TEST_F(BuiltinProgramsTest, AProgramTheDeviceCannotRunIsDroppedAtOnce)
{
    struct DropCase
    {
        const char* name;
        RecordingGfxCapabilities::Programs programs;
        std::vector<std::string> expectedCalls;
    };
    const DropCase cases[] = {
        {"unsupported", RecordingGfxCapabilities::Programs::kUnsupported,
         {"CreateGpuProgram", "DestroySubProgram", "DestroyGpuProgram", "CreateGpuProgram", "DestroySubProgram",
          "DestroyGpuProgram"}},
        {"not built", RecordingGfxCapabilities::Programs::kNone,
         {"CreateGpuProgram", "DestroySubProgram", "CreateGpuProgram", "DestroySubProgram"}},
    };
    for (const DropCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.ClearCalls();
        device.Capabilities().programs = c.programs;
        Shadekiln::CompileBuiltinPrograms();
        EXPECT_EQ(Shadekiln::GetBuiltinColoredProgram(), nullptr);
        EXPECT_EQ(Shadekiln::GetBuiltinBlitProgram(), nullptr);
        Shadekiln::ReleaseBuiltinPrograms();
        EXPECT_EQ(ProgramCalls(), c.expectedCalls);
    }
}

TEST_F(BuiltinProgramsTest, TheProgramsComeFromTheShaderTextsForTheDevicesAPI)
{
    // The 3.0 device keeps both sub-programs of each shader and takes the first it can run.
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = kGfxRendererGLES30;
    capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
    std::vector<std::string> sources;
    capabilities.programOutput = [&sources](const std::string& source, CreateGpuProgramOutput&) {
        sources.push_back(source);
    };
    RecordingGfxDevice gles3(capabilities);
    SetMainGfxDevice(&gles3);
    Shadekiln::CompileBuiltinPrograms();
    EXPECT_NE(Shadekiln::GetBuiltinColoredProgram(), nullptr);
    EXPECT_NE(Shadekiln::GetBuiltinBlitProgram(), nullptr);
    Shadekiln::ReleaseBuiltinPrograms();
    SetMainGfxDevice(&device);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0].starts_with("!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;")) << sources[0];
    EXPECT_NE(sources[0].find("uniform vec4 _Color;"), std::string::npos);
    EXPECT_TRUE(sources[1].starts_with("!!GLES3#version 300 es\n")) << sources[1];
    EXPECT_NE(sources[1].find("uniform sampler2D _MainTex;"), std::string::npos);
}

// The built-in shaders are run-time shaders registered by name: another shader falls back to them, and after
// release the name finds nothing.
TEST_F(BuiltinProgramsTest, BuiltinShadersAreRunTimeShadersFoundByName)
{
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    Shadekiln::CompileBuiltinPrograms();
    const Shadekiln::IntShader* colored = Shadekiln::FindBuiltinRunTimeShader("Hidden/Internal-Colored");
    ASSERT_NE(colored, nullptr);
    ASSERT_NE(Shadekiln::FindBuiltinRunTimeShader("Hidden/BlitCopy"), nullptr);
    ASSERT_EQ(colored->GetSubShaderCount(), 1);
    EXPECT_EQ(colored->renderQueue, 2000);

    // A shader with nothing of its own to draw falls back to the solid-colour shader and shares its pass.
    const std::string text = "Shader \"User\" { SubShader { UsePass \"Nowhere/P\" } Fallback "
                             "\"Hidden/Internal-Colored\" }";
    std::vector<std::string> dependencies;
    ShaderErrorList errors;
    Shadekiln::ParserShader* tree = nullptr;
    Shadekiln::IntShader* user = Shadekiln::ParseAndBuildShader(text.c_str(), text.size(), dependencies, false, tree,
                                                                errors, device.GetRenderer());
    delete tree;
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->GetSubShaderCount(), 1);
    EXPECT_EQ(user->GetSubShader(0).passes[0], colored->GetSubShader(0).passes[0]);
    EXPECT_EQ(dependencies, (std::vector<std::string>{"Nowhere", "Hidden/Internal-Colored"}));

    // Released while the user still holds the pass: the pass lives on until the user goes.
    Shadekiln::ReleaseBuiltinPrograms();
    EXPECT_EQ(Shadekiln::FindBuiltinRunTimeShader("Hidden/Internal-Colored"), nullptr);
    EXPECT_EQ(user->GetSubShader(0).passes[0]->GetRefCount(), 1);
    delete user;
}
