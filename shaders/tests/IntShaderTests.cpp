// The run-time shader built from shader texts on a recording device: queues, LODs, light modes, fallbacks,
// UsePass, the support check, the device state entries and the sharing of passes.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MurmurHash.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/IntShader.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParser.h"
#include "shaders/TextureSlot.h"
#include "shaders/ShaderProgram.h"
#include "shaders/tests/ShaderTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace Shadekiln;

namespace
{
// One vertex program the recording device builds as a supported GLES program.
const std::string kProgram = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } }";

// Puts the given state and tags ahead of the program, so the result is a complete pass for any
// text, the empty one included.
std::string ProgPass(const std::string& inside)
{
    return "Pass { " + inside + " " + kProgram + " }";
}

std::string Text(const std::string& name, const std::string& body)
{
    return "Shader \"" + name + "\" { " + body + " }";
}

// Named shaders a test builds, answered by the lookup while the test runs.
std::map<std::string, const IntShader*>& Table()
{
    // Holds borrowed pointers. The fixture clears them at both ends of a test, since the shaders
    // are deleted in TearDown.
    static std::map<std::string, const IntShader*> table;
    return table;
}

// Answers null both for an unknown name and for one registered with a null shader; callers cannot
// tell the two apart.
const IntShader* LookupInTable(const std::string& name)
{
    auto found = Table().find(name);
    return found != Table().end() ? found->second : nullptr;
}

std::string ErrorsText(const ShaderErrorList& errors)
{
    std::string out;
    for (const ShaderError& e : errors.GetEntries())
        out += (e.warning ? "warning " : "error ") + std::to_string(e.line) + ": " + e.message + "\n";
    return out;
}

// Builds shaders from text and owns them with their parse trees. Capabilities, the LOD limit and
// the dependency lookup are process-wide, so whatever a test changes in them is put back in
// TearDown.
class IntShaderTest : public ShaderRunTimeFixture
{
protected:
    void SetUp() override
    {
        ShaderRunTimeFixture::SetUp();
        // A full copy, because tests write to the capabilities in place.
        savedCaps = GetGraphicsCaps();
        device.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
        SetShaderDependencyLookup(&LookupInTable);
        Table().clear();
    }
    void TearDown() override
    {
        // Shaders may share passes through Fallback and UsePass. Passes are reference counted, so
        // deleting the shaders in the order they were built is fine.
        for (IntShader* shader : built)
            delete shader;
        for (ParserShader* tree : trees)
            delete tree;
        Table().clear();
        SetShaderDependencyLookup(nullptr);
        // The largest 32-bit integer, which in effect means no limit.
        SetGlobalMaximumShaderLOD(2147483647);
        GetGraphicsCaps() = savedCaps;
        ShaderRunTimeFixture::TearDown();
    }

    // Builds and sets up; the shader and its tree live until the test ends.
    IntShader* Build(const std::string& text, ShaderErrorList& errors)
    {
        std::vector<std::string> dependencies;
        ParserShader* tree = nullptr;
        IntShader* shader = ParseAndBuildShader(text.c_str(), text.size(), dependencies, false, tree, errors,
                                                device.GetRenderer());
        // The tree is kept apart from the shader because a parsed text can still yield no shader,
        // for example when no subshader is supported.
        if (tree != nullptr)
            trees.push_back(tree);
        if (shader != nullptr)
        {
            // Setup has to run before a test looks at the active subshader, which is chosen there
            // from the LOD limits.
            shader->PostLoadSetup();
            built.push_back(shader);
        }
        return shader;
    }
    // For texts that should give no errors. The result can still be null: a shader dropped for
    // lack of support leaves a warning, and warnings do not count as errors.
    IntShader* Build(const std::string& text)
    {
        ShaderErrorList errors;
        IntShader* shader = Build(text, errors);
        EXPECT_FALSE(errors.HasErrors()) << ErrorsText(errors);
        return shader;
    }

    GraphicsCaps savedCaps;
    std::vector<IntShader*> built;
    std::vector<ParserShader*> trees;
};

// Needs no fixture, since the parsing works on text alone.
TEST(RenderQueueText, NamesAndOffsets)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t queue;
    } cases[] = {
        {"Background", true, 1000}, {"AlphaTest", true, 2450},     {"Geometry+1", true, 2001},
        {"Transparent-1", true, 2999}, {"overlay", true, 4000},    {"transparent-10", true, 2990},
        {"Overlay1", true, 4001},   {"Geometry + 5", false, 0},    {"GeometryX", false, 0},
        {"Foo", false, 0},          {"", false, 0},
    };
    // Names ignore case and an offset is added to the base, so "Geometry+1" is 2000 + 1. A bare
    // number is an offset too, "Overlay1" being 4001, but spaces, other trailing letters and empty
    // text are refused.
    for (const Case& c : cases)
    {
        int32_t queue = 0;
        EXPECT_EQ(ParseRenderQueue(c.text, queue), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

TEST_F(IntShaderTest, QueueTagOfTheActiveSubShader)
{
    // The last case has an unknown name: the queue becomes 2000, and the message is expected in
    // that case alone.
    struct Case
    {
        const char* tag;
        int32_t queue;
        bool logged;
    } cases[] = {{"Background", 1000, false}, {"AlphaTest", 2450, false}, {"Geometry+1", 2001, false},
                 {"Transparent-1", 2999, false}, {"overlay", 4000, false}, {"Foo", 2000, true}};
    for (const Case& c : cases)
    {
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        IntShader* shader = Build(Text("Q", std::string("SubShader { Tags { \"Queue\" = \"") + c.tag + "\" } " +
                                                ProgPass("") + " }"));
        ASSERT_NE(shader, nullptr) << c.tag;
        EXPECT_EQ(shader->renderQueue, c.queue) << c.tag;
        EXPECT_EQ(log.Contains(std::string("Undefined Queue: '") + c.tag + "'"), c.logged) << c.tag;
        EXPECT_EQ(shader->GetSubShaderQueue(0), c.logged ? 2000 : c.queue) << c.tag;
    }
}

TEST_F(IntShaderTest, LodLimitChoosesTheActiveSubShader)
{
    // The subshaders are listed from the highest LOD down, and the first one within the limit is
    // taken: limit 250 skips 300 and takes 200, index 1. Limit 99 fits none of them, and index 0
    // is used.
    const std::string text = Text("L", "SubShader { LOD 300 " + ProgPass("") + " } SubShader { LOD 200 " +
                                           ProgPass("") + " } SubShader { LOD 100 " + ProgPass("") + " }");
    struct Case
    {
        int32_t limit;
        int32_t active;
    } cases[] = {{250, 1}, {99, 0}, {100, 2}, {300, 0}};
    for (const Case& c : cases)
    {
        // Set before the build, because Build runs the setup that makes the choice.
        SetGlobalMaximumShaderLOD(c.limit);
        IntShader* shader = Build(text);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->activeSubShader, c.active) << c.limit;
        // A shader's own maximum wins over the process-wide one.
        shader->maximumLOD = 250;
        // Setup is run again so that the choice is made with the shader's own limit. With 250 it
        // is index 1 whatever the process-wide limit of the case.
        shader->PostLoadSetup();
        EXPECT_EQ(shader->activeSubShader, 1);
    }
}

TEST_F(IntShaderTest, LightModesOfPasses)
{
    // The tag ignores case. Without a tag, "Lighting On" gives 1 and a bare pass 0. An invalid tag
    // gives 0 even with "Lighting On", so lighting does not step in for a bad name.
    struct Case
    {
        const char* inside;
        int32_t mode;
        const char* logged;
    } cases[] = {
        {"Tags { \"LightMode\" = \"ForwardBase\" }", 4, nullptr},
        {"Tags { \"LightMode\" = \"FORWARDbase\" }", 4, nullptr},
        {"Tags { \"LightMode\" = \"shadowcaster\" }", 8, nullptr},
        {"Lighting On", 1, nullptr},
        {"", 0, nullptr},
        {"Tags { \"LightMode\" = \"Foo\" } Lighting On", 0, "Invalid lightMode: Foo"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        IntShader* shader = Build(Text("M", "SubShader { " + ProgPass(c.inside) + " }"));
        ASSERT_NE(shader, nullptr) << c.inside;
        Pass& pass = *shader->GetSubShader(0).passes[0];
        EXPECT_EQ(pass.GetLightMode(), c.mode) << c.inside;
        // The mode sits above the low 16 bits of the word, so the shift must give the same number
        // as GetLightMode.
        EXPECT_EQ(pass.GetLightModeWord() >> 16, c.mode) << c.inside;
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        }
        // Asked again, the pass answers the same, and an invalid mode is reported again.
        const int32_t reports = log.Count("Invalid lightMode");
        EXPECT_EQ(pass.GetLightMode(), c.mode) << c.inside;
        // The repeated question on the line before adds exactly one report for an invalid mode. A
        // valid mode has none at all, hence the plain 0.
        EXPECT_EQ(log.Count("Invalid lightMode"), c.logged != nullptr ? reports + 1 : 0) << c.inside;
    }
}

TEST_F(IntShaderTest, RenderPathsAndShadowPasses)
{
    // The first subshader serves the Vertex light mode; the second serves ForwardBase and adds a
    // shadow caster.
    IntShader* shader = Build(Text("R", "SubShader { " + ProgPass("Tags { \"LightMode\" = \"Vertex\" }") +
                                            " } SubShader { " + ProgPass("Tags { \"LightMode\" = \"ForwardBase\" }") +
                                            ProgPass("Tags { \"LightMode\" = \"ShadowCaster\" }") + " }"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->renderPathSubShader[0], 0);
    EXPECT_EQ(shader->renderPathSubShader[2], -1);
    // ForwardBase gives the flag 4, and the shadow caster beside it adds no flag.
    EXPECT_EQ(shader->GetSubShader(1).renderPathFlags, 4u);
    // Shadow passes are kept as an index within the subshader, here the second pass, and -1 stands
    // for none.
    EXPECT_EQ(shader->GetSubShader(1).shadowCasterPass, 1);
    EXPECT_EQ(shader->GetSubShader(1).shadowCollectorPass, -1);

    IntShader* always = Build(Text("A", "SubShader { " + ProgPass("") + " }"));
    ASSERT_NE(always, nullptr);
    // A pass without a light mode serves two paths at once: 5 is 1 + 4.
    EXPECT_EQ(always->GetSubShader(0).renderPathFlags, 5u);
}

TEST_F(IntShaderTest, FallbackToItselfAndNoRunnableSubShader)
{
    ShaderErrorList errors;
    IntShader* shader = Build(Text("X", "SubShader { " + ProgPass("") + " } Fallback \"X\""), errors);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->fallback, "");
    ASSERT_EQ(errors.GetCount(), 1u);
    const ShaderError& entry = *errors.GetEntries().begin();
    EXPECT_EQ(entry.message, "can't fallback to the same shader name 'X'");
    EXPECT_EQ(entry.line, 0);
    EXPECT_TRUE(entry.warning);

    // Every subshader unsupported: a separate alpha blend the device cannot do.
    const std::string unsupported = "SubShader { " + ProgPass("Blend SrcAlpha OneMinusSrcAlpha, One One") + " }";
    // Without this capability the subshader above has no pass the device can draw, so each build
    // below must return null.
    GetGraphicsCaps().hasSeparateAlphaBlend = false;
    struct Case
    {
        std::string tail;
        bool warned;
    } cases[] = {{"", true}, {"Fallback Off", false}, {"Fallback \"Missing\"", true}};
    // "Fallback Off" silences the warning, while a fallback that cannot be found counts like
    // having none and still warns.
    for (const Case& c : cases)
    {
        ShaderErrorList list;
        EXPECT_EQ(Build(Text("U", unsupported + " " + c.tail), list), nullptr) << c.tail;
        bool found = false;
        // Text, line -1 and the warning flag must all belong to one entry; a mere text match would
        // also accept a real error.
        for (const ShaderError& e : list.GetEntries())
            if (e.message == "No subshaders can run on this graphics card" && e.line == -1 && e.warning)
                found = true;
        EXPECT_EQ(found, c.warned) << c.tail << "\n" << ErrorsText(list);
    }
    // The device that can blend separately draws it.
    GetGraphicsCaps().hasSeparateAlphaBlend = true;
    // The same text builds once the capability is back, so it was the blend state that ruled it
    // out.
    EXPECT_NE(Build(Text("U", unsupported)), nullptr);
}

TEST_F(IntShaderTest, FallbackTakesTheOtherShadersSubShaders)
{
    IntShader* base = Build(Text("S", "SubShader { LOD 50 " + ProgPass("Name \"BASE\"") + " }"));
    ASSERT_NE(base, nullptr);
    // Registered after it is built, which is enough for the lookup made while the next shader
    // builds.
    Table()["S"] = base;
    IntShader* user = Build(Text("T", "SubShader { " + ProgPass("") + " } Fallback \"S\""));
    ASSERT_NE(user, nullptr);
    // The shader's own subshader comes first and the fallback's is appended, keeping its LOD of
    // 50.
    ASSERT_EQ(user->GetSubShaderCount(), 2);
    // The pass is shared and not copied: both shaders hold the same object, which is why its count
    // is 2.
    EXPECT_EQ(user->GetSubShader(1).passes[0], base->GetSubShader(0).passes[0]);
    EXPECT_EQ(user->GetSubShader(1).lod, 50);
    EXPECT_EQ(base->GetSubShader(0).passes[0]->GetRefCount(), 2);

    LogCapture log;
    // A fallback that is not found is logged, and the shader goes on with its own subshader alone.
    IntShader* lost = Build(Text("V", "SubShader { " + ProgPass("") + " } Fallback \"Nowhere\""));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetSubShaderCount(), 1);
    EXPECT_TRUE(log.Contains("Shader 'V': fallback shader 'Nowhere' not found")) << log.All();
}

TEST_F(IntShaderTest, UsePassReferences)
{
    // Two of the three passes are called "BASE": a reference takes every pass of that name, so
    // "S/BASE" brings 2 and "S/OTHER" 1.
    IntShader* source = Build(Text("S", "SubShader { " + ProgPass("Name \"BASE\"") + ProgPass("Name \"OTHER\"") +
                                            ProgPass("Name \"BASE\"") + " }"));
    ASSERT_NE(source, nullptr);
    Table()["S"] = source;
    // A second name with a slash in it. "Dir/S/BASE" is split at the last slash, into the shader
    // "Dir/S" and the pass "BASE".
    Table()["Dir/S"] = source;

    // Pass names respect case, so "S/base" finds nothing and drops its subshader without the
    // separation error. "P" has no slash and "/P" no shader name, so these two cannot be split and
    // do give the error.
    struct Case
    {
        const char* reference;
        int32_t passes; // -1: the subshader is dropped
        bool separationError;
    } cases[] = {
        {"S/BASE", 2, false},    {"S/OTHER", 1, false},  {"S/base", -1, false}, {"Missing/BASE", -1, false},
        {"P", -1, true},         {"/P", -1, true},       {"Dir/S/BASE", 2, false},
    };
    for (const Case& c : cases)
    {
        ShaderErrorList errors;
        // The second subshader keeps the shader alive when the first is dropped, and its pass name
        // "OWN" shows which one is left.
        const std::string text = Text("User", std::string("SubShader { UsePass \"") + c.reference + "\" } SubShader { " +
                                                  ProgPass("Name \"OWN\"") + " }");
        IntShader* shader = Build(text, errors);
        ASSERT_NE(shader, nullptr) << c.reference;
        if (c.passes >= 0)
        {
            ASSERT_EQ(shader->GetSubShaderCount(), 2) << c.reference;
            EXPECT_EQ(shader->GetSubShader(0).drawnPassCount, c.passes) << c.reference;
            // Each pass taken over must bear the part of the reference after the last slash.
            for (Pass* pass : shader->GetSubShader(0).passes)
                EXPECT_EQ(pass->name, std::string(c.reference).substr(std::string(c.reference).rfind('/') + 1));
        }
        else
        {
            ASSERT_EQ(shader->GetSubShaderCount(), 1) << c.reference;
            EXPECT_EQ(shader->GetSubShader(0).passes[0]->name, "OWN");
        }
        const std::string message = std::string("UsePass: unable to separate shader/passname part in '") +
                                    c.reference + "'";
        bool found = false;
        for (const ShaderError& e : errors.GetEntries())
            if (e.message == message && e.line == -1 && !e.warning)
                found = true;
        EXPECT_EQ(found, c.separationError) << c.reference << "\n" << ErrorsText(errors);
    }
}

TEST_F(IntShaderTest, LongUsePassNameAndCyclesAreNotFound)
{
    // A shader name far beyond any fixed buffer is looked up whole.
    const std::string longName(600, 'n');
    IntShader* source = Build(Text(longName, "SubShader { " + ProgPass("Name \"BASE\"") + " }"));
    ASSERT_NE(source, nullptr);
    Table()[longName] = source;
    IntShader* user = Build(Text("User", "SubShader { UsePass \"" + longName + "/BASE\" }"));
    ASSERT_NE(user, nullptr);
    // The same pass object proves that the whole 600-character name was matched.
    EXPECT_EQ(user->GetSubShader(0).passes[0], source->GetSubShader(0).passes[0]);

    // A shader still being built: its own name answers nothing, in UsePass and in Fallback.
    Table()["Self"] = source; // what a stale registration would answer
    LogCapture log;
    // One subshader is left: the UsePass one is dropped and the fallback adds nothing. If the
    // table's entry for "Self" were used, there would be three.
    IntShader* cycle = Build(Text("Self", "SubShader { UsePass \"Self/BASE\" } SubShader { " + ProgPass("") +
                                              " } Fallback \"Self\""));
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->GetSubShaderCount(), 1);

    // Through another shader: A's fallback B is being built and falls back to A, which is still building.
    Table().erase("Self");
    // The lookup answers null for "A", as it does for a name never registered, so B keeps its own
    // subshader and logs that the fallback is not found.
    Table()["A"] = nullptr; // registered, no run-time shader yet
    IntShader* b = Build(Text("B", "SubShader { " + ProgPass("") + " } Fallback \"A\""));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetSubShaderCount(), 1);
    EXPECT_TRUE(log.Contains("Shader 'B': fallback shader 'A' not found")) << log.All();
}

TEST_F(IntShaderTest, SupportCheckWithPassSupportSwitchA)
{
    // Makes the separate alpha blend in the text below unsupported, so each case can spoil one
    // chosen pass.
    GetGraphicsCaps().hasSeparateAlphaBlend = false;
    GetGraphicsCaps().passSupportSwitchA = true;
    const std::string bad = "Blend SrcAlpha OneMinusSrcAlpha, One One";
    // The array size and drawn count describe the first subshader, and are compared when it
    // survives, that is when two subshaders are left. The zeros in the middle case are
    // placeholders.
    struct Case
    {
        const char* name;
        std::string passes;
        int32_t subShaders;
        int32_t arraySize;
        int32_t drawn;
    } cases[] = {
        {"VertexLMRGBM goes silently",
         ProgPass("") + ProgPass("Tags { \"LightMode\" = \"VertexLMRGBM\" } " + bad), 2, 1, 1},
        {"another unsupported pass drops the subshader",
         ProgPass("") + ProgPass("Tags { \"LightMode\" = \"Vertex\" } " + bad), 1, 0, 0},
        {"an unsupported shadow pass stays",
         ProgPass("") + ProgPass("Tags { \"LightMode\" = \"ShadowCaster\" } " + bad), 2, 2, 1},
    };
    // An unsupported VertexLMRGBM pass leaves the array, 2 passes becoming 1. An unsupported
    // shadow caster stays in it but is not among the drawn ones: size 2, drawn 1. Another
    // unsupported pass takes the whole subshader with it.
    for (const Case& c : cases)
    {
        LogCapture log;
        // The plain second subshader is supported, so a shader comes out even when the first is
        // dropped.
        IntShader* shader = Build(Text("W", "SubShader { " + c.passes + " } SubShader { " + ProgPass("") + " }"));
        ASSERT_NE(shader, nullptr) << c.name;
        EXPECT_EQ(shader->GetSubShaderCount(), c.subShaders) << c.name;
        if (c.subShaders == 2)
        {
            EXPECT_EQ(static_cast<int32_t>(shader->GetSubShader(0).passes.size()), c.arraySize) << c.name;
            EXPECT_EQ(shader->GetSubShader(0).drawnPassCount, c.drawn) << c.name;
        }
        // With the switch on, no message speaks of removed passes, not even when one has gone.
        EXPECT_FALSE(log.Contains("removed")) << c.name << log.All();
    }
}

TEST_F(IntShaderTest, SupportCheckWithoutPassSupportSwitchARemovesPasses)
{
    GetGraphicsCaps().hasSeparateAlphaBlend = false;
    // With the switch off, the check removes single passes and logs each step.
    GetGraphicsCaps().passSupportSwitchA = false;
    LogCapture log;
    // Vertex-only programs count as no programs here.
    EXPECT_EQ(Build(Text("F", "SubShader { " + ProgPass("Name \"P\"") + " }")), nullptr);
    EXPECT_TRUE(log.Contains("WARNING: Shader Unsupported: 'F' - Pass 'P' has no shader programs "
                             "(Fixed-Function not supported)"))
        << log.All();
    // Removing the one pass empties the subshader, which gives the third message below and in the
    // end no shader.
    EXPECT_TRUE(log.Contains("Unsupported: 'F' - Pass 'P' removed.")) << log.All();
    EXPECT_TRUE(log.Contains("Unsupported: 'F' - All passes removed")) << log.All();
}

TEST_F(IntShaderTest, VariantWithMoreTexturesThanUnitsIsDropped)
{
    // The variant names three textures for two units. Once it is dropped the pass has no usable
    // program, so no shader results.
    GetGraphicsCaps().maxTextureUnits = 2;
    const std::string textures = "SetTexture 0 [_A] 2D 0\nSetTexture 1 [_B] 2D 1\nSetTexture 2 [_C] 2D 2\n";
    const std::string pass = "Pass { Program \"vp\" { SubProgram \"gles \" { " + textures +
                             " \"!!GLES\nvoid main() {}\n\" } } }";
    LogCapture log;
    EXPECT_EQ(Build(Text("T", "SubShader { " + pass + " }")), nullptr);
    EXPECT_TRUE(log.Contains("Pass '' shader state not supported")) << log.All();
    // The capabilities are read during the build, so building the same text again is enough to see
    // the new limit.
    GetGraphicsCaps().maxTextureUnits = 3;
    EXPECT_NE(Build(Text("T", "SubShader { " + pass + " }")), nullptr);
}

TEST_F(IntShaderTest, StateEntriesResolveAndClamp)
{
    // Three states are read from properties, and the offset and depth write are fixed. This gives
    // one part of the state that varies with the sheet and one that does not.
    IntShader* shader =
        Build(Text("E", "Properties { _Src (\"s\", Float) = 1 _Dst (\"d\", Float) = 0 _Cull (\"c\", Float) = 2 } "
                        "SubShader { " +
                            ProgPass("Blend [_Src] [_Dst] Cull [_Cull] Offset -1, -1 ZWrite Off") + " }"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->statePropertyNames.size(), 3u);
    Pass& pass = *shader->GetSubShader(0).passes[0];
    EXPECT_FALSE(pass.state.usesUndeclaredProperty);
    // The entry with key 0 exists right after the build, before any state is prepared for a sheet.
    const DeviceStateSet* entry0 = pass.state.FindStateSet(0);
    ASSERT_NE(entry0, nullptr);
    EXPECT_EQ(entry0->raster->desc.depthBias, -1);
    EXPECT_EQ(entry0->raster->desc.slopeScaledDepthBias, -1.0f);
    EXPECT_EQ(entry0->depth->desc.write, 0);

    // Values are cut to whole numbers and held in range: source 5.9 becomes 5, 12 becomes 10 and
    // -0.5 becomes 0. Blend factors stay within 0 to 10 and the cull mode within 0 to 2, so 7
    // gives 2.
    struct Case
    {
        float src;
        float dst;
        float cull;
        int32_t wantSrc;
        int32_t wantDst;
        int32_t wantCull;
    } cases[] = {{12.0f, -3.0f, 1.0f, 10, 0, 1}, {5.9f, 2.0f, 7.0f, 5, 2, 2}, {-0.5f, 10.0f, -4.0f, 0, 10, 0}};
    for (const Case& c : cases)
    {
        SheetHolder sheet;
        sheet->SetFloat(Name("_Src"), c.src);
        sheet->SetFloat(Name("_Dst"), c.dst);
        sheet->SetFloat(Name("_Cull"), c.cull);
        const int32_t key = IntShader::ComputeStateKey(shader->statePropertyNames, sheet.get());
        // The hash covers the raw floats, 12 bytes, before any rounding or clamping. The order
        // must be that of statePropertyNames, or the key differs.
        const float values[3] = {c.src, c.dst, c.cull};
        EXPECT_EQ(key, static_cast<int32_t>(MurmurHash2A(values, sizeof(values), 0x9747B28Cu)));
        // Builds the entry for this key; FindStateSet is asked for it afterwards.
        shader->PrepareStateObjects(key, sheet.get());
        const DeviceStateSet* entry = pass.state.FindStateSet(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, key);
        EXPECT_EQ(entry->blend->desc.sourceBlend, c.wantSrc);
        EXPECT_EQ(entry->blend->desc.destinationBlend, c.wantDst);
        EXPECT_EQ(entry->raster->desc.cullMode, c.wantCull);
    }
    // The entry with key 0 and one for each of the three cases.
    EXPECT_EQ(pass.state.stateSets.size(), 4u);
    // With no state properties the key is 0, which is also the key of the entry made at build
    // time, so the sheet may be null.
    EXPECT_EQ(IntShader::ComputeStateKey({}, nullptr), 0);
}

TEST_F(IntShaderTest, StencilFacesFollowTheCullMode)
{
    struct Case
    {
        const char* cull;
        bool frontFilled;
        bool backFilled;
    } cases[] = {{"Front", false, true}, {"Back", true, false}, {"Off", true, true}};
    // A culled face is never drawn, so its stencil part is left at 8 and 0. A face that can be
    // drawn gets the text's Equal as 3 and Replace as 2. "Cull Front" therefore fills the back
    // alone.
    for (const Case& c : cases)
    {
        IntShader* shader = Build(Text("St", std::string("SubShader { ") +
                                                 ProgPass(std::string("Cull ") + c.cull +
                                                          " Stencil { Ref 1 Comp Equal Pass Replace }") +
                                                 " }"));
        ASSERT_NE(shader, nullptr) << c.cull;
        const GfxStencilStateDesc& s = shader->GetSubShader(0).passes[0]->state.FindStateSet(0)->stencil->desc;
        EXPECT_EQ(s.stencilEnable, 1) << c.cull;
        EXPECT_EQ(s.stencilFuncFront, c.frontFilled ? 3 : 8) << c.cull;
        EXPECT_EQ(s.stencilPassOpFront, c.frontFilled ? 2 : 0) << c.cull;
        EXPECT_EQ(s.stencilFuncBack, c.backFilled ? 3 : 8) << c.cull;
        EXPECT_EQ(s.stencilPassOpBack, c.backFilled ? 2 : 0) << c.cull;
    }
    IntShader* plain = Build(Text("Plain", "SubShader { " + ProgPass("") + " }"));
    ASSERT_NE(plain, nullptr);
    // Without a Stencil block the state object still exists, with the test switched off.
    EXPECT_EQ(plain->GetSubShader(0).passes[0]->state.FindStateSet(0)->stencil->desc.stencilEnable, 0);
}

TEST_F(IntShaderTest, SharedPassesAreFreedOnceInAnyOrder)
{
    // Each round deletes the three sharers from another starting point: source first, then
    // fallback user first, then UsePass user first.
    for (int32_t order = 0; order < 3; ++order)
    {
        std::vector<std::string> dependencies;
        ShaderErrorList errors;
        // Not the fixture's Build, which would keep the shaders and delete them a second time in
        // TearDown. The tree is deleted at once, so a finished shader must not depend on it.
        auto build = [&](const std::string& text) {
            ParserShader* tree = nullptr;
            IntShader* shader =
                ParseAndBuildShader(text.c_str(), text.size(), dependencies, false, tree, errors, device.GetRenderer());
            delete tree;
            return shader;
        };
        IntShader* source = build(Text("S", "SubShader { " + ProgPass("Name \"BASE\"") + " }"));
        ASSERT_NE(source, nullptr);
        Table()["S"] = source;
        IntShader* fallbackUser = build(Text("F", "SubShader { " + ProgPass("") + " } Fallback \"S\""));
        IntShader* passUser = build(Text("U", "SubShader { UsePass \"S/BASE\" }"));
        ASSERT_NE(fallbackUser, nullptr);
        ASSERT_NE(passUser, nullptr);
        // One reference from the source itself, one through the fallback and one through UsePass.
        EXPECT_EQ(source->GetSubShader(0).passes[0]->GetRefCount(), 3);
        // Taken out of the table before the deletes, so the lookup cannot answer with a freed
        // shader.
        Table().erase("S");
        IntShader* all[3] = {source, fallbackUser, passUser};
        for (int32_t i = 0; i < 3; ++i)
            delete all[(i + order) % 3];
    }
}

TEST_F(IntShaderTest, DescriptionListsWhatTheRenderLoopsRead)
{
    GetGraphicsCaps().npotRenderTextureSupport = 1;
    IntShader* shader = Build(Text("D", "Properties { _Color (\"c\", Color) = (1,1,1,1) } "
                                        "SubShader { Tags { \"Queue\" = \"Transparent\" } LOD 150 " +
                                            ProgPass("Name \"BASE\" Tags { \"LightMode\" = \"ForwardBase\" } "
                                                     "Color [_Color]") +
                                            " GrabPass { \"_Grab\" } }"));
    ASSERT_NE(shader, nullptr);
    const std::string text = DescribeIntShader(*shader);
    EXPECT_NE(text.find("queue 3000"), std::string::npos) << text;
    // The grab pass counts as drawn but adds no render path: 0x4 comes from ForwardBase alone.
    EXPECT_NE(text.find("subshader 0: lod 150 queue 3000 render paths 0x4 passes 2 drawn 2"), std::string::npos)
        << text;
    // The bytes are the value size of the referenced properties, here one colour of four floats.
    EXPECT_NE(text.find("pass 0 'BASE': normal light mode FORWARDBASE properties _Color (16 bytes)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("pass 1 '': grab"), std::string::npos) << text;
}
} // namespace

namespace
{
TEST_F(IntShaderTest, ShadowSamplerVariantsNeedTheCapability)
{
    // Two variants of one program that differ in the SHADOWS_NATIVE keyword alone.
    const std::string pass = "Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" }\n"
                             "SubProgram \"gles \" { Keywords { \"SHADOWS_NATIVE\" } \"!!GLES\nvoid main() {}\n\" } "
                             "} }";
    struct Case
    {
        bool shadowSamplers;
        int32_t variants;
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases)
    {
        // Without shadow samplers the keyword variant is left out and the plain one stays, so the
        // pass is still supported.
        GetGraphicsCaps().hasShadowSamplers = c.shadowSamplers;
        IntShader* shader = Build(Text("Sh", "SubShader { " + pass + " }"));
        ASSERT_NE(shader, nullptr);
        const Program* program = shader->GetSubShader(0).passes[0]->state.programs[kShaderProgramVertex];
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->GetSubProgramCount(), c.variants) << c.shadowSamplers;
    }
}
} // namespace

namespace
{
// Fixed-function passes read what their lighting, colour material and stages need; bindings from BindChannels
// move the generic texture coordinate to each stage that samples a sheet texture without coordinate generation.
TEST_F(IntShaderTest, ChannelMasksOfFixedFunctionPasses)
{
    // The cube generates its coordinates and "_MainTex" does not, which decides whether a stage
    // reads the mesh's texture coordinate.
    const std::string properties = "Properties { _Cube (\"c\", Cube) = \"\" { TexGen CubeReflect } "
                                   "_MainTex (\"m\", 2D) = \"white\" { } } ";
    struct Case
    {
        const char* inside;
        uint32_t mask;        // sources: 0 vertex, 1 normal, 2 colour, 3 texture coordinate
        uint32_t targetMask;  // targets: 1 vertex, 2 colour, 3 normal, 4 generic coordinate, 5 stage 0
    } cases[] = {
        {"", 0x1, 0x2},
        {"Lighting On SetTexture [_Cube]", 0x3, 0xA},
        {"SetTexture [_MainTex]", 0x9, 0x22},
        {"ColorMaterial AmbientAndDiffuse", 0x5, 0x6},
        {"BindChannels { Bind \"texcoord\", texcoord } SetTexture [_MainTex]", 0x9, 0x22},
    };
    // Bit numbers are those noted at the two mask fields. The lit cube reads vertex and normal:
    // sources 1 + 2 = 0x3, targets 2 + 8 = 0xA. The plain texture reads vertex and coordinate:
    // sources 1 + 8 = 0x9, targets 2 + 32 = 0x22, with the generic target, bit 4, left clear even
    // when BindChannels names it.
    for (const Case& c : cases)
    {
        const std::string text = Text("C", properties + "SubShader { Pass { " + std::string(c.inside) + " } }");
        ShaderErrorList errors;
        const std::unique_ptr<ParserShader> tree = ParseShaderText(text.c_str(), text.size(), device.GetRenderer(),
                                                                   errors);
        ASSERT_NE(tree, nullptr) << c.inside << ErrorsText(errors);
        // Fixed function does not run on the recording device, so the pass is built from the tree directly, with
        // the defaults sheet the shader would build.
        SheetHolder defaults;
        // Written by hand to stand beside the Properties text. "_MainTex" keeps the default
        // declaration, without coordinate generation.
        TextureSlotDeclaration cube;
        cube.dimension = 4;
        cube.texGenMode = 4;
        defaults->AddDeclaredTexture(Name("_Cube"), cube);
        defaults->AddDeclaredTexture(Name("_MainTex"), TextureSlotDeclaration{});
        std::vector<int32_t> used;
        // The cast relies on the first entry being an ordinary pass, which holds for the texts of
        // this test.
        Pass* pass = Pass::BuildNormal(*static_cast<const ParserPass*>(tree->subShaders[0]->passes[0]), errors, used,
                                       "C");
        EXPECT_EQ(pass->ComputeChannelMask(defaults.get()), c.mask) << c.inside;
        EXPECT_EQ(pass->channels.targetMask, c.targetMask) << c.inside;
        // Passes are reference counted, so this gives up the reference the build returned instead
        // of deleting the pass.
        pass->Release();
    }
}
} // namespace

TEST_F(IntShaderTest, SubProgramParametersComeFromTheParsedLists)
{
    const std::string pass = "Pass { Program \"vp\" { SubProgram \"gles \" { "
                             "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 "
                             "Vector 0 [_Tint] Matrix 4 [_Warp] Matrix 8 [glstate_matrix_mvp] "
                             "ConstBuffer \"PerDraw\" 20 Vector 0 [_Inside] BindCB \"PerDraw\" 1 BindCB \"PerDraw\" 3 "
                             "SetTexture 0 [_MainTex] 2D 0 SetBuffer 2 [_Points] "
                             "\"!!GLES\nvoid main() {}\n\" } } }";
    // Cleared before the build, so the register calls counted further down come from this shader
    // alone.
    device.ClearCalls();
    IntShader* shader = Build(Text("P", "SubShader { " + pass + " }"));
    ASSERT_NE(shader, nullptr);
    const Pass& built = *shader->GetSubShader(0).passes[0];
    const Program* program = built.state.programs[kShaderProgramVertex];
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetSubProgramCount(), 1);
    const SubProgram& subProgram = *program->GetSubProgramAt(0);
    const GpuProgramParamSet& params = *subProgram.params[SubProgram::kBaseSlot];

    // Own values (the state matrix goes to its built-in slot), one constant buffer, a texture and a buffer.
    std::vector<std::string> ownValues;
    for (const GpuProgramValueParam& value : params.GetValueParams())
        ownValues.push_back(FastPropertyName(value.nameIndex).GetName());
    // Sorted because the set has its own order, which need not be that of the text.
    std::sort(ownValues.begin(), ownValues.end());
    EXPECT_EQ(ownValues, (std::vector<std::string>{"_Tint", "_Warp"}));
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    const GpuProgramConstantBuffer& buffer = params.GetConstantBuffers()[0];
    EXPECT_STREQ(FastPropertyName(buffer.nameIndex).GetName(), "PerDraw");
    // The text asks for 20 bytes, which are rounded up to the next multiple of 16.
    EXPECT_EQ(buffer.sizeBytes, 32);
    // "PerDraw" is bound twice in the text, to 1 and then to 3, and the later binding holds.
    EXPECT_EQ(buffer.binding, 3);
    ASSERT_EQ(buffer.params.size(), 1u);
    // A value declared after ConstBuffer belongs to that buffer, which is why "_Inside" is not
    // among the program's own values.
    EXPECT_STREQ(FastPropertyName(buffer.params[0].nameIndex).GetName(), "_Inside");
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_STREQ(FastPropertyName(params.GetTextureParams()[0].nameIndex).GetName(), "_MainTex");
    ASSERT_EQ(params.GetBufferParams().Size(), 1u);
    EXPECT_EQ(params.GetBufferParams()[0].registerIndex, 2);
    // The set is not finalized yet, since no values have been written from it.
    EXPECT_EQ(params.GetState(), GpuProgramParamSet::kStateChanged);
    // The device makes sure of the uniform buffer at its rounded size.
    const std::string bufferCall = "RegisterConstantBuffer " + std::to_string(Name("PerDraw").index) + " 32";
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), bufferCall), 1) << bufferCall;

    // The device gave no channel bindings: the text's own are taken.
    const VertexChannelBindings& channels = *subProgram.channels;
    EXPECT_EQ(channels.GetChannel(1), 0);
    EXPECT_EQ(channels.GetChannel(5), 3);
    // Target 1 reads the position and target 5 the first texture coordinate, as the two Bind lines
    // say; no other target is set.
    EXPECT_EQ(channels.GetTargetMask(), (1u << 1) | (1u << 5));

    // Every user property the parameters read is referenced with its value size.
    std::vector<std::string> referenced;
    for (int32_t index : built.referencedProperties)
        referenced.push_back(FastPropertyName(index).GetName());
    std::sort(referenced.begin(), referenced.end());
    // The state matrix is missing because it is a built-in value and not a user property.
    EXPECT_EQ(referenced, (std::vector<std::string>{"_Inside", "_MainTex", "_Points", "_Tint", "_Warp"}));
    // In the order of the sum: "_Tint", "_Warp", "_Inside", "_MainTex" and "_Points", 196 bytes in
    // all. The value in the constant buffer counts like any other vector.
    EXPECT_EQ(built.referencedSize, 16u + 68u + 16u + 88u + 8u);
}

TEST_F(IntShaderTest, SubProgramWithoutBindingsReadsThePosition)
{
    IntShader* shader = Build(Text("P", "SubShader { " + ProgPass("") + " }"));
    ASSERT_NE(shader, nullptr);
    const SubProgram& subProgram =
        *shader->GetSubShader(0).passes[0]->state.programs[kShaderProgramVertex]->GetSubProgramAt(0);
    // With no Bind lines in the text and none from the device, the position alone is bound: target
    // 1 from source 0.
    EXPECT_EQ(subProgram.channels->GetTargetMask(), 1u << 1);
    EXPECT_EQ(subProgram.channels->GetChannel(1), 0);
    // This mask counts sources, not targets, so the position is bit 0 here and bit 1 in the target
    // mask above.
    EXPECT_EQ(shader->GetSubShader(0).channelMask, 1u);
}

TEST_F(IntShaderTest, FragmentOnlyPassReadsTheChannelsOfItsTexturesCoordinateGeneration)
{
    const std::string properties = "Properties { _Cube (\"c\", Cube) = \"\" { TexGen CubeReflect } "
                                   "_Main (\"m\", 2D) = \"white\" {} _Plane (\"p\", 2D) = \"white\" { TexGen ObjectLinear } } ";
    // The three textures sit in units 0, 1 and 2, which are targets 5, 6 and 7.
    const std::string fragment = "Program \"fp\" { SubProgram \"gles \" { SetTexture 0 [_Cube] CUBE 0 "
                                 "SetTexture 1 [_Main] 2D 1 SetTexture 2 [_Plane] 2D 2 \"!!GLES\nvoid main() {}\n\" } }";
    IntShader* shader = Build(Text("F", properties + "SubShader { Pass { " + fragment + " } }"));
    ASSERT_NE(shader, nullptr);
    const Pass& pass = *shader->GetSubShader(0).passes[0];
    // The pass has no vertex program, and this is what makes the textures' coordinate generation
    // decide the channels.
    EXPECT_EQ(pass.state.programs[kShaderProgramVertex], nullptr);
    // Position, the normal for the reflected cube, texture coordinates for the plain texture's unit; the
    // object-linear one reads nothing.
    EXPECT_EQ(pass.channels.sourceForTarget[1], 0);
    EXPECT_EQ(pass.channels.sourceForTarget[3], 1);
    EXPECT_EQ(pass.channels.sourceForTarget[6], 3);
    EXPECT_EQ(pass.channels.sourceForTarget[5], -1);
    EXPECT_EQ(pass.channels.sourceForTarget[7], -1);
    // Sources 0, 1 and 3 give 1 + 2 + 8 = 0xB.
    EXPECT_EQ(shader->GetSubShader(0).channelMask, 0xBu);

    // With a vertex program too, the fragment program's generation is not consulted.
    const std::string both = "Pass { " + fragment + " " + kProgram + " }";
    IntShader* withVertex = Build(Text("G", properties + "SubShader { " + both + " }"));
    ASSERT_NE(withVertex, nullptr);
    // The cube would need the normal, so an unset normal target shows that its generation was
    // ignored.
    EXPECT_EQ(withVertex->GetSubShader(0).passes[0]->channels.sourceForTarget[3], -1);
}
