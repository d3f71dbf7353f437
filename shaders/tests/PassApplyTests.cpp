// Tests of setting a pass up for drawing on the recording device: the order of the device calls, fog modes, the
// state entry chosen per key, state that follows an undeclared property per draw, the stencil flag, the screen
// grab through its host, and the property-value fingerprint.
#include <memory>
#include <string>
#include <vector>

#include "core/Vector4.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "shaders/IntShader.h"
#include "shaders/PassApply.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParser.h"
#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"

using namespace Shadekiln;

namespace
{
// Remembers the state objects a draw set, besides recording the calls.
class StateDevice : public RecordingGfxDevice
{
public:
    // Keeps the pointer the pass handed over and then forwards, so the call still lands in the
    // recorded list. Tests can compare the pointer itself with an entry of the pass's state sets,
    // which shows that this very object was drawn with and not merely an equal one.
    void SetDepthState(const DeviceDepthState* state) override
    {
        lastDepth = state;
        RecordingGfxDevice::SetDepthState(state);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        lastRaster = state;
        RecordingGfxDevice::SetRasterState(state);
    }
    void EnableFog(const GfxFogParams& fog) override
    {
        lastFogMode = fog.mode;
        RecordingGfxDevice::EnableFog(fog);
    }

    // Both pointers are borrowed from the pass that was drawn last and hold until the next set
    // call, so they may be read only while that shader lives. Null means that no draw has set a
    // state yet.
    const DeviceDepthState* lastDepth = nullptr;
    const DeviceRasterState* lastRaster = nullptr;
    // No case here uses -1 as a mode, so a test that resets the field can tell a fresh EnableFog
    // from a value left by an earlier draw.
    int32_t lastFogMode = -1;
};

// The names of the calls, without arguments.
std::vector<std::string> CallNames(const RecordingGfxDevice& device)
{
    std::vector<std::string> names;
    // A call recorded without arguments has no space; find then returns npos and substr keeps the
    // whole string.
    for (const std::string& call : device.Calls())
        names.push_back(call.substr(0, call.find(' ')));
    return names;
}

// One vertex program the recording device builds as a supported GLES program.
const std::string kProgram = " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } } ";

// The fog query is a plain function pointer and can carry no state, so a test passes the wanted
// mode to it through this global. SetUp puts it back to 0.
int32_t g_FogMode = 0;
int32_t TestFogMode()
{
    return g_FogMode;
}

// Owns every shader and parse tree that Build makes and frees them in TearDown. The device is a
// member, so each test starts with a fresh one, while the graphics caps, the fog query, the
// stencil flag and the grab host outlive a test and have to be put back by hand.
class PassApplyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device and the default-texture provider are installed before the run time is
        // initialised, and TearDown removes them in the reverse order, so both setup and cleanup
        // run with a device in place.
        SetMainGfxDevice(&device);
        SetDefaultTextureIdProvider(&TestDefaultTextureId);
        InitializeRunTime();
        g_FogMode = 0;
        // The caps are global. The copy is taken before the first change below and written back
        // whole, which also undoes switches that a single test sets, such as passSupportSwitchA.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npotRenderTextureSupport = 1;
        GetGraphicsCaps().passSupportSwitchB = true;
        device.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    }
    void TearDown() override
    {
        SetRenderSettingsFogModeQuery(nullptr);
        // One test leaves the flag off; without this line later tests would miss their
        // SetStencilState call.
        SetApplyStencilState(true);
        // The grab host is a local of the test body and is already destroyed here. Forgetting
        // makes no call on it, whereas releasing the textures would.
        ForgetGrabTextures();
        SetGrabPassHost(nullptr);
        // Shaders are deleted before the trees they were built from, and both before
        // CleanupRunTime and while the device is still installed.
        for (IntShader* shader : built)
            delete shader;
        for (ParserShader* tree : trees)
            delete tree;
        CleanupRunTime();
        GetGraphicsCaps() = savedCaps;
        SetDefaultTextureIdProvider(nullptr);
        SetMainGfxDevice(nullptr);
    }

    // Every normal pass of the text gets the vertex program.
    IntShader* Build(std::string text)
    {
        // Inserts the program right after the seven characters of "Pass { ". "GrabPass { "
        // contains the same text, so a match preceded by 'b' is skipped: in "GrabPass { } Pass {
        // }" just the second one gets a program. The test for position 0 keeps text[at - 1] inside
        // the string. The inserted program does not contain the pattern, so searching on from at +
        // 1 comes to an end.
        for (size_t at = text.find("Pass { "); at != std::string::npos; at = text.find("Pass { ", at + 1))
            if (at == 0 || text[at - 1] != 'b')
                text.insert(at + 7, kProgram);
        std::vector<std::string> dependencies;
        ParserShader* tree = nullptr;
        ShaderErrorList errors;
        IntShader* shader = ParseAndBuildShader(text.c_str(), text.size(), dependencies, false, tree, errors,
                                                device.GetRenderer());
        // The tree is kept even if no shader came out, so a failed build does not leak it.
        if (tree != nullptr)
            trees.push_back(tree);
        // ASSERT macros need a function returning void, so this one only records the failure.
        // Callers get the null back and must stop themselves, which is why each test asserts on
        // the result again.
        EXPECT_NE(shader, nullptr) << text;
        if (shader != nullptr)
        {
            shader->PostLoadSetup();
            built.push_back(shader);
        }
        return shader;
    }
    // Passes are numbered in source order, grab passes included, so for a shader that begins with
    // a GrabPass this returns the grab pass. The sub-shader must have at least one pass.
    Pass& FirstPass(IntShader& shader) { return *shader.GetActiveSubShader().passes[0]; }

    StateDevice device;
    GraphicsCaps savedCaps;
    std::vector<IntShader*> built;
    std::vector<ParserShader*> trees;
};

TEST_F(PassApplyTest, NormalPassMakesEveryCallInOrder)
{
    IntShader* shader = Build("Shader \"A\" { SubShader { Pass { Lighting On Color (1,0,0,1) } } }");
    ASSERT_NE(shader, nullptr);
    // Building the shader may record calls too. Clearing right before the apply leaves just the
    // calls of the pass in the list.
    device.ClearCalls();
    // A normal pass returns something non-null to draw with; a grab pass returns null, as the grab
    // tests check.
    EXPECT_NE(FirstPass(*shader).ApplyPass(0, nullptr, nullptr), nullptr);
    const std::vector<std::string> expected = {"DisableFog",    "SetShadersMainThread", "SetFixedLighting",
                                               "SetMaterial",   "SetColor",             "SetBlendState",
                                               "SetDepthState", "SetRasterState",       "SetStencilState",
                                               "SetTextureCombiners"};
    EXPECT_EQ(CallNames(device), expected);

    // Unlit, but a vertex program reads the material too; the stencil flag off leaves the stencil state alone.
    IntShader* unlit = Build("Shader \"B\" { SubShader { Pass { Color (1,0,0,1) } } }");
    ASSERT_NE(unlit, nullptr);
    SetApplyStencilState(false);
    device.ClearCalls();
    FirstPass(*unlit).ApplyPass(0, nullptr, nullptr);
    // The same list as above without SetStencilState: nine calls in place of ten. The depth state
    // is still set, so the flag affects the stencil call alone.
    const std::vector<std::string> unlitExpected = {"DisableFog",    "SetShadersMainThread", "SetFixedLighting",
                                                    "SetMaterial",   "SetColor",             "SetBlendState",
                                                    "SetDepthState", "SetRasterState",       "SetTextureCombiners"};
    EXPECT_EQ(CallNames(device), unlitExpected);
}

TEST_F(PassApplyTest, FogModeFollowsRenderSettingsOnlyWhenUnset)
{
    IntShader* inherit = Build("Shader \"A\" { SubShader { Pass { } } }");
    IntShader* off = Build("Shader \"B\" { SubShader { Pass { Fog { Mode Off } } } }");
    IntShader* linear = Build("Shader \"C\" { SubShader { Pass { Fog { Mode Linear } } } }");
    ASSERT_TRUE(inherit && off && linear);
    // Installed after the three builds; the mode is asked for when a pass is applied, so changing
    // g_FogMode between cases is enough and no shader has to be rebuilt.
    SetRenderSettingsFogModeQuery(&TestFogMode);
    struct Case
    {
        IntShader* shader;
        int32_t renderSettingsMode;
        int32_t expectedMode; // 0: disabled
    } cases[] = {{inherit, 0, 0}, {inherit, 2, 2}, {inherit, 3, 3}, {off, 2, 0}, {linear, 0, 1}, {linear, 3, 1}};
    // The pass without a Fog block takes the queried mode, so 2 gives 2. A mode written in the
    // pass wins over the query: Off with 2 queried disables fog, and Linear with 3 queried still
    // enables mode 1.
    for (const Case& c : cases)
    {
        g_FogMode = c.renderSettingsMode;
        // Without the reset the last case could pass on a stale value, since the case before it
        // also leaves mode 1 behind.
        device.lastFogMode = -1;
        device.ClearCalls();
        FirstPass(*c.shader).ApplyPass(0, nullptr, nullptr);
        const std::vector<std::string> names = CallNames(device);
        ASSERT_FALSE(names.empty());
        if (c.expectedMode == 0)
            EXPECT_EQ(names[0], "DisableFog");
        else
        {
            EXPECT_EQ(names[0], "EnableFog");
            EXPECT_EQ(device.lastFogMode, c.expectedMode);
        }
    }
}

TEST_F(PassApplyTest, ShaderWithoutPropertyStateDrawsEntryZero)
{
    IntShader* shader = Build("Shader \"A\" { Properties { _V (\"v\", Float) = 1 } "
                              "SubShader { Pass { ZWrite Off Cull Front } } }");
    ASSERT_NE(shader, nullptr);
    Pass& pass = FirstPass(*shader);
    // _V is declared, but no state command reads it, so it is not a state property. With no names
    // to go through, the key is 0 whatever the sheet holds, here a value that differs from the
    // default.
    EXPECT_TRUE(shader->statePropertyNames.empty());
    SheetHolder sheet;
    sheet->SetFloat(FastPropertyName("_V"), 0.0f);
    EXPECT_EQ(IntShader::ComputeStateKey(shader->statePropertyNames, sheet.get()), 0);
    pass.ApplyPass(0, sheet.get(), nullptr);
    ASSERT_EQ(pass.state.stateSets.size(), 1u);
    EXPECT_EQ(device.lastDepth, pass.state.stateSets[0].depth);
    EXPECT_EQ(device.lastDepth->desc.write, 0);
    // Cull Front is mode 1, the same number that selects it when the mode comes from a property.
    EXPECT_EQ(device.lastRaster->desc.cullMode, 1);
}

TEST_F(PassApplyTest, DeclaredDepthWritePropertySelectsEntryPerSheet)
{
    IntShader* shader = Build("Shader \"A\" { Properties { _ZW (\"zw\", Float) = 1 } "
                              "SubShader { Pass { ZWrite [_ZW] } } }");
    ASSERT_NE(shader, nullptr);
    Pass& pass = FirstPass(*shader);
    // Here the declared property is read by ZWrite, so its value goes into the key: sheets holding
    // 0 and 1 must give different keys.
    ASSERT_EQ(shader->statePropertyNames.size(), 1u);
    EXPECT_FALSE(pass.state.usesUndeclaredProperty);

    SheetHolder off;
    off->SetFloat(FastPropertyName("_ZW"), 0.0f);
    SheetHolder on;
    on->SetFloat(FastPropertyName("_ZW"), 1.0f);
    const int32_t offKey = IntShader::ComputeStateKey(shader->statePropertyNames, off.get());
    const int32_t onKey = IntShader::ComputeStateKey(shader->statePropertyNames, on.get());
    ASSERT_NE(offKey, onKey);
    // Entries for declared properties are made ahead of drawing, one for each key. ApplyPass
    // merely looks the key up and falls back to entry 0 if it is missing, so both preparations
    // must come before the draws below.
    shader->PrepareStateObjects(offKey, off.get());
    shader->PrepareStateObjects(onKey, on.get());

    pass.ApplyPass(offKey, off.get(), nullptr);
    ASSERT_NE(device.lastDepth, nullptr);
    EXPECT_EQ(device.lastDepth->desc.write, 0);
    pass.ApplyPass(onKey, on.get(), nullptr);
    EXPECT_EQ(device.lastDepth->desc.write, 1);
    // Going back to the first key shows that the entry is chosen anew on each draw and does not
    // stick to the last one used.
    pass.ApplyPass(offKey, off.get(), nullptr);
    EXPECT_EQ(device.lastDepth->desc.write, 0);

    // A key nobody prepared draws with entry 0, whatever the sheet holds.
    pass.ApplyPass(offKey ^ 0x5a5a, off.get(), nullptr);
    EXPECT_EQ(device.lastDepth, pass.state.stateSets[0].depth);
    // Entry 0 plus the two prepared ones. The draw with the unknown key added none.
    EXPECT_EQ(pass.state.stateSets.size(), 3u);
}

TEST_F(PassApplyTest, UndeclaredCullFollowsGlobalSheetPerDraw)
{
    IntShader* shader = Build("Shader \"A\" { SubShader { Pass { Cull [_GlobalCull] } } }");
    ASSERT_NE(shader, nullptr);
    Pass& pass = FirstPass(*shader);
    // _GlobalCull has no Properties entry, so it cannot be part of the key. The flag marks that
    // the state has to be worked out again at each draw, although the key below stays 0.
    ASSERT_TRUE(pass.state.usesUndeclaredProperty);
    // Left empty so that the cull value can come from nowhere but the global sheet.
    SheetHolder material; // never updated below
    PropertySheet& global = *GetGlobalProperties();
    // The last value repeats the first. Three distinct values plus entry 0 allow at most four
    // entries, so a fifth would mean that the repeat was not found again.
    for (float cull : {1.0f, 0.0f, 2.0f, 1.0f})
    {
        global.SetFloat(FastPropertyName("_GlobalCull"), cull);
        pass.ApplyPass(0, material.get(), nullptr);
        ASSERT_NE(device.lastRaster, nullptr);
        EXPECT_EQ(device.lastRaster->desc.cullMode, static_cast<int32_t>(cull));
    }
    // One entry per distinct value besides entry 0; a repeated value finds its entry again.
    EXPECT_LE(pass.state.stateSets.size(), 4u);
}

// A grab host that records what the pass asked of it.
class TestGrabHost : public GrabPassHost
{
public:
    bool HasCurrentCamera() override { return hasCamera; }
    // False leaves w and h untouched, and the pass then takes its size from the camera's pixel
    // rectangle.
    bool GetActiveRenderTextureSize(int32_t& w, int32_t& h) override
    {
        if (!renderTextureActive)
            return false;
        w = 64;
        h = 32;
        return true;
    }
    void GetCameraPixelRect(float rect[4]) override
    {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = 99.6f;
        rect[3] = 50.2f;
    }
    bool IsCameraHDR() override { return hdr; }
    void GetCameraRenderRect(int32_t rect[4]) override
    {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = 100;
        rect[3] = 50;
    }
    void GetCameraProjectionMatrix(float m[16]) override
    {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix. A factor of 2 instead of
        // plain identity makes it visible in the slot's matrix whether the projection was
        // multiplied in.
        for (int32_t i = 0; i < 16; ++i)
            m[i] = i % 5 == 0 ? 2.0f : 0.0f; // 2 x identity
    }
    int32_t GetRenderTargetOrientation() override { return 0; }
    int32_t GetTemporaryRenderTexture(int32_t w, int32_t h, int32_t depth, int32_t format, int32_t flags,
                                      int32_t colorSpace, int32_t aa) override
    {
        // Recorded before the failure check, so the list counts attempts and not textures created.
        requests.push_back({w, h, depth, format, flags, colorSpace, aa});
        if (failCreation)
            return 0;
        return nextTexture++;
    }
    void ReleaseTemporaryRenderTexture(int32_t texture) override { released.push_back(texture); }
    void GrabPixels(int32_t texture, const int32_t rect[4]) override
    {
        grabbed.push_back(texture);
        lastRect[0] = rect[2];
        lastRect[1] = rect[3];
    }
    void SetTexelSizeYSign(int32_t texture, int32_t positive) override { ySigns.push_back({texture, positive}); }
    void SetFilterMode(int32_t texture, int32_t mode) override { filters.push_back({texture, mode}); }
    // Every property gets the same slot, so its matrix and texture generation are those of the
    // latest bind; the property and texture of each bind are in the list.
    TextureSlot* SetGlobalTextureWithIdentityMatrix(int32_t property, int32_t texture) override
    {
        bound.push_back({property, texture});
        return &slot;
    }

    bool hasCamera = true;
    bool renderTextureActive = false;
    bool hdr = false;
    bool failCreation = false;
    // Starts well above 0, because 0 stands for a failed creation and for having no unnamed
    // texture.
    int32_t nextTexture = 100;
    std::vector<std::vector<int32_t>> requests;
    std::vector<int32_t> released, grabbed;
    std::vector<std::pair<int32_t, int32_t>> ySigns, filters, bound;
    int32_t lastRect[2] = {};
    TextureSlot slot{2};
};

TEST_F(PassApplyTest, UnnamedGrabFillsOnEveryApply)
{
    IntShader* shader = Build("Shader \"A\" { SubShader { GrabPass { } Pass { } } }");
    ASSERT_NE(shader, nullptr);
    Pass& grab = FirstPass(*shader);
    ASSERT_EQ(grab.type, Pass::kGrab);
    TestGrabHost host;
    SetGrabPassHost(&host);

    // A grab pass fills and binds its texture but leaves nothing to draw, hence null. The second
    // apply must request a new texture instead of reusing the first.
    EXPECT_EQ(grab.ApplyPass(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(grab.ApplyPass(0, nullptr, nullptr), nullptr);
    ASSERT_EQ(host.requests.size(), 2u);
    // Pixel rectangle 99.6 x 50.2 rounds to 100 x 50; depth 2, default format 7, no flags, colour space 0, AA 1.
    EXPECT_EQ(host.requests[0], (std::vector<int32_t>{100, 50, 2, 7, 0, 0, 1}));
    EXPECT_EQ(host.grabbed, (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(host.released, std::vector<int32_t>{100}); // the previous unnamed texture
    EXPECT_EQ(host.ySigns.size(), 2u);
    EXPECT_EQ(host.ySigns[1], std::make_pair(101, 0));
    EXPECT_EQ(host.filters.back(), std::make_pair(101, 1));
    ASSERT_EQ(host.bound.size(), 2u);
    EXPECT_EQ(host.bound[0].first, FastPropertyName("_GrabTexture").index);
    EXPECT_EQ(GetUnnamedGrabTexture(), 101);

    // The slot: texture generation 3 and M x P with P = 2 x identity, y scale -0.5 (not flipped, orientation 0).
    EXPECT_EQ(host.slot.GetTexGen(), 3);
    // The x and y offsets of M sit in elements 12 and 13: 0.5 times the 2 in P's last diagonal
    // element gives 1. The scales give 0.5 x 2 = 1 for x and z and -0.5 x 2 = -1 for y, and
    // element 15 is 1 x 2 = 2.
    const float* m = host.slot.GetMatrix();
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[5], -1.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 2.0f);

    // A flipped projection gives +0.5.
    device.SetProjectionFlipped(true);
    // A third fill: it creates texture 102 and gives back 101, which is why the released list
    // further down has three entries. The sign is worked out at each apply, so the flip takes
    // effect without a rebuild.
    grab.ApplyPass(0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(host.slot.GetMatrix()[5], 1.0f);
    device.SetProjectionFlipped(false);

    // Gives back the one texture still held, 102, and clears the record, so the unnamed texture
    // reads 0 again.
    ReleaseGrabTextures();
    EXPECT_EQ(host.released, (std::vector<int32_t>{100, 101, 102}));
    EXPECT_EQ(GetUnnamedGrabTexture(), 0);
}

TEST_F(PassApplyTest, NamedGrabFillsOncePerRender)
{
    IntShader* shader = Build("Shader \"A\" { SubShader { GrabPass { \"_Shot\" } GrabPass { \"_Shot\" } "
                              "GrabPass { \"_Other\" } Pass { } } }");
    ASSERT_NE(shader, nullptr);
    SubShader& sub = shader->GetActiveSubShader();
    TestGrabHost host;
    // With a render texture active its 64 x 32 must win over the 100 x 50 camera rectangle.
    host.renderTextureActive = true;
    host.hdr = true;
    SetGrabPassHost(&host);
    // Applies just the three grab passes and leaves out the normal pass behind them.
    for (int32_t i = 0; i < 3; ++i)
        sub.passes[static_cast<size_t>(i)]->ApplyPass(0, nullptr, nullptr);
    // Two textures: the active render texture's size, HDR format 9.
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0], (std::vector<int32_t>{64, 32, 2, 9, 0, 0, 1}));
    EXPECT_EQ(host.grabbed, (std::vector<int32_t>{100, 101}));
    ASSERT_EQ(host.bound.size(), 3u);
    // Binding happens on each apply even when filling does not: the second _Shot pass finds
    // texture 100 under its name and binds it again without a new request or grab.
    EXPECT_EQ(host.bound[0], std::make_pair(FastPropertyName("_Shot").index, 100));
    EXPECT_EQ(host.bound[1], std::make_pair(FastPropertyName("_Shot").index, 100));
    EXPECT_EQ(host.bound[2], std::make_pair(FastPropertyName("_Other").index, 101));
    EXPECT_EQ(GetNamedGrabTextureCount(), 2);

    // Forgetting releases nothing; the next render fills afresh.
    ForgetGrabTextures();
    EXPECT_TRUE(host.released.empty());
    EXPECT_EQ(GetNamedGrabTextureCount(), 0);
    // The name is no longer known, so the pass creates and fills 102 instead of binding 100 again.
    sub.passes[0]->ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(host.grabbed.size(), 3u);
    ReleaseGrabTextures();
    // 100 and 101 were forgotten earlier and are no longer tracked, so the release covers 102
    // alone.
    EXPECT_EQ(host.released, std::vector<int32_t>{102});
}

TEST_F(PassApplyTest, GrabWithoutCameraOrTextureBindsNothing)
{
    IntShader* shader = Build("Shader \"A\" { SubShader { GrabPass { } Pass { } } }");
    ASSERT_NE(shader, nullptr);
    Pass& grab = FirstPass(*shader);
    grab.ApplyPass(0, nullptr, nullptr); // no host at all
    TestGrabHost host;
    host.hasCamera = false;
    SetGrabPassHost(&host);
    // Without a current camera the pass stops before it asks for a texture, so the request list
    // stays empty.
    grab.ApplyPass(0, nullptr, nullptr);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_TRUE(host.bound.empty());
    host.hasCamera = true;
    host.failCreation = true;
    grab.ApplyPass(0, nullptr, nullptr);
    // The attempt is made once and yields 0. The pass must then neither grab nor bind, since that
    // would put texture 0 under the property.
    EXPECT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(host.grabbed.empty());
    EXPECT_TRUE(host.bound.empty());
    // Compared with a fresh slot of the same kind, so the test does not depend on which texture
    // generation a new slot starts with.
    EXPECT_EQ(host.slot.GetTexGen(), TextureSlot(2).GetTexGen());
}

TEST_F(PassApplyTest, PropertyHashFollowsPassAndKeywords)
{
    IntShader* shader = Build("Shader \"A\" { SubShader { Pass { } Pass { } } }");
    ASSERT_NE(shader, nullptr);
    Pass& a = *shader->GetActiveSubShader().passes[0];
    Pass& b = *shader->GetActiveSubShader().passes[1];
    SheetHolder sheet;
    const int32_t hash = a.ComputePropertyHash(1, sheet.get(), nullptr);
    EXPECT_EQ(a.ComputePropertyHash(1, sheet.get(), nullptr), hash);
    EXPECT_NE(a.ComputePropertyHash(2, sheet.get(), nullptr), hash);
    // Both passes have the same text and the other arguments are equal, so the difference must
    // come from the pass itself.
    EXPECT_NE(b.ComputePropertyHash(1, sheet.get(), nullptr), hash);
    // A property no program reads does not change it.
    sheet->SetFloat(FastPropertyName("_Unread"), 3.0f);
    EXPECT_EQ(a.ComputePropertyHash(1, sheet.get(), nullptr), hash);
}

TEST_F(PassApplyTest, PropertyHashFollowsTheValuesTheProgramsRead)
{
    // Has to be set before Build, as the programs and their parameter lists are created there. The
    // hook adds two parameters to each program, a four-component _Tint and a one-component
    // _Cutoff, and makes the parameter set first if the output has none.
    device.Capabilities().programOutput = [](const std::string&, CreateGpuProgramOutput& output) {
        if (output.params == nullptr)
            output.params = std::make_unique<GpuProgramParamSet>();
        output.params->AddVectorParam(0, kParamTypeFloat, 4, "_Tint", -1, output.nameSet);
        output.params->AddVectorParam(1, kParamTypeFloat, 1, "_Cutoff", -1, output.nameSet);
    };
    IntShader* shader = Build("Shader \"A\" { SubShader { Pass { } } }");
    ASSERT_NE(shader, nullptr);
    Pass& pass = FirstPass(*shader);
    SheetHolder sheet;
    sheet->SetVector(FastPropertyName("_Tint"), Vector4f(1, 0, 0, 1));
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.5f);
    const int32_t hash = pass.ComputePropertyHash(0, sheet.get(), nullptr);
    EXPECT_EQ(pass.ComputePropertyHash(0, sheet.get(), nullptr), hash);

    sheet->SetFloat(FastPropertyName("_Unread"), 7.0f);
    EXPECT_EQ(pass.ComputePropertyHash(0, sheet.get(), nullptr), hash);

    // Just the fourth component changes, so this also shows that the hash covers the whole vector
    // and not only its first value.
    sheet->SetVector(FastPropertyName("_Tint"), Vector4f(1, 0, 0, 0.5f));
    const int32_t tinted = pass.ComputePropertyHash(0, sheet.get(), nullptr);
    EXPECT_NE(tinted, hash);
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    // Compared with the tinted hash and not the first one, because the tint is still changed; this
    // isolates the effect of _Cutoff.
    EXPECT_NE(pass.ComputePropertyHash(0, sheet.get(), nullptr), tinted);
    // Back to the first values, back to the first hash.
    sheet->SetVector(FastPropertyName("_Tint"), Vector4f(1, 0, 0, 1));
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.5f);
    // The hash depends on the current values alone, not on how often or in what order the sheet
    // was written.
    EXPECT_EQ(pass.ComputePropertyHash(0, sheet.get(), nullptr), hash);
}

// A device that keeps real combiner records and resolves every stage through the view it is handed.
class CombinerDevice : public RecordingGfxDevice
{
public:
    TextureCombiners* CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                             const ShaderPropertySheet* sheet) override
    {
        RecordingGfxDevice::CreateTextureCombiners(count, combiners, sheet);
        // The record borrows the descriptor array it is given, so it must not be used after the
        // owner of that array is gone. DeleteTextureCombiners frees the record but not the array.
        return new TextureCombiners{count, combiners};
    }
    void DeleteTextureCombiners(TextureCombiners*& combiners) override
    {
        delete combiners;
        combiners = nullptr;
    }
    void SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet) override
    {
        // Stages are resolved during the call and the results copied, so they stay readable after
        // the shader and its record are deleted. A null record or a null sheet leaves the list
        // empty.
        resolved.clear();
        for (int32_t stage = 0; combiners != nullptr && sheet != nullptr && stage < combiners->count; ++stage)
        {
            Resolved out;
            sheet->ResolveStage(combiners->combiners[stage], out.binding, out.color);
            resolved.push_back(out);
        }
    }
    struct Resolved
    {
        TextureBinding binding;
        float color[4] = {};
    };
    std::vector<Resolved> resolved;
};

TEST_F(PassApplyTest, FixedFunctionStagesTakeTheirTexturesAndColoursFromTheSheet)
{
    // A local, so it is destroyed before TearDown runs. The shader therefore has to be deleted
    // inside this test, and SetUp's program setting has to be repeated for this device.
    CombinerDevice combinerDevice;
    combinerDevice.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    SetMainGfxDevice(&combinerDevice);
    GetGraphicsCaps().passSupportSwitchA = true; // fixed-function passes are drawable
    // "Pass {" without the space keeps the builder's vertex program out: the stages draw through combiners.
    IntShader* shader = Build("Shader \"A\" { SubShader { Pass {"
                              "SetTexture [_MainTex] { ConstantColor [_Tint] Combine texture * constant } "
                              "SetTexture [_Detail] { ConstantColor (0.25, 0.5, 0.75, 1) Combine previous } } } }");
    ASSERT_NE(shader, nullptr);
    SheetHolder sheet;
    sheet->SetTextureFromID(FastPropertyName("_MainTex"), GpuTextureId{77}, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    sheet->SetVector(FastPropertyName("_Tint"), Vector4f(0.5f, 0.25f, 1.0f, 0.75f));
    FirstPass(*shader).ApplyPass(0, sheet.get(), nullptr);
    // The pass gives its combiner record back to the device that made it.
    built.pop_back();
    delete shader;
    // Switched back after the delete, so that the combiner record is freed through the device that
    // allocated it and TearDown finds the fixture's device in place.
    SetMainGfxDevice(&device);

    ASSERT_EQ(combinerDevice.resolved.size(), 2u);
    const auto& main = combinerDevice.resolved[0];
    // The texture comes from the sheet entry for _MainTex, and the colour checked below is read
    // through the _Tint property, not from a literal in the shader text.
    EXPECT_EQ(main.binding.texture.value, 77u);
    EXPECT_EQ(main.binding.flags & kBindRecordDimensionMask, 2u);
    EXPECT_EQ(std::vector<float>(main.color, main.color + 4), (std::vector<float>{0.5f, 0.25f, 1.0f, 0.75f}));
    // A stage whose texture the sheet lacks gets its dimension's default; its literal colour is kept.
    const auto& detail = combinerDevice.resolved[1];
    // The sheet has no _Detail, so the binding falls back to the provider installed in SetUp,
    // asked for dimension 2, the same dimension the first stage reports in its flags.
    EXPECT_EQ(detail.binding.texture.value, TestDefaultTextureId(2).value);
    EXPECT_EQ(std::vector<float>(detail.color, detail.color + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}
} // namespace
