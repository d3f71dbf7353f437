// Tests of program variants: the best-fit pick and its cache, keeping and dropping variants by support,
// sub-program creation on the recording device, texture-coordinate channel binding and destruction.
#include "shaders/ShaderProgram.h"

#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using Shadekiln::CreateSubProgram;
using Shadekiln::Program;
using Shadekiln::SubProgram;

namespace
{
// Each sub-program in these tests is built from this same text. Whether the device makes a
// program, makes an unsupported one or makes none is set through its capabilities, not through the
// text.
const char kProgramText[] = "!!GLES\nvoid main() {}";

// Holds a program's one reference and releases it when the test ends.
class ProgramHolder
{
public:
    // The holder adds no reference of its own: it relies on a new Program starting with one, which
    // the destructor gives back. Copying is deleted because two holders would release that single
    // reference twice.
    ProgramHolder(int32_t expected, int32_t kind) : program(new Program(expected, kind)) {}
    ~ProgramHolder() { program->Release(); }
    ProgramHolder(const ProgramHolder&) = delete;
    ProgramHolder& operator=(const ProgramHolder&) = delete;
    // There is no operator*, so tests that need a Program& write *program.operator->().
    Program* operator->() const { return program; }

private:
    Program* program;
};

// Gives each test a device that supports programs and a freshly cleaned keyword registry. A
// sub-program made here belongs to whoever receives it: a Program through AddSubProgram, or the
// test itself, which then has to call DestroySubProgram on the device.
class ShaderProgramTest : public ShaderRunTimeFixture
{
protected:
    void SetUp() override
    {
        ShaderRunTimeFixture::SetUp();
        // Names such as EXTRA_A are registered on use, so the registry is cleaned on both sides of
        // a test. Otherwise one test's names would still be there for the next.
        CleanupShaderKeywordRegistry();
        // This is only the starting value. Tests that need an unsupported or absent program change
        // it before they make the sub-program.
        device.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    }
    void TearDown() override
    {
        CleanupShaderKeywordRegistry();
        ShaderRunTimeFixture::TearDown();
    }

    SubProgram* MakeSubProgram()
    {
        // The null last argument means that no used-name set is passed. The test of the device's
        // output calls CreateSubProgram itself so that it can pass one.
        return CreateSubProgram(device, kProgramText, errors, nullptr);
    }
    // Adds one supported variant per keyword list, in order.
    void AddVariants(Program& program, const std::vector<std::vector<std::string>>& variants)
    {
        // The order matters: GetSubProgramAt(i) is later expected to be the i-th list, and ties go
        // to the earlier one. This holds only while the device supports each variant, since a
        // refused one is not kept.
        for (const std::vector<std::string>& keywords : variants)
            program.AddSubProgram(MakeSubProgram(), ShaderKeywordSetFromNames(keywords));
    }
    // Matches only the start of each recorded call, so text after the function name makes no
    // difference. Call ClearCalls just before the step under test to keep earlier calls out of the
    // count.
    int32_t CountCalls(const std::string& prefix) const
    {
        const std::vector<std::string>& calls = device.Calls();
        return static_cast<int32_t>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.starts_with(prefix); }));
    }

    ShaderErrorList errors;
};
} // namespace

// A variant gains from each requested keyword it has and loses 16 for each one it has that was not
// requested. In the "one extra" case the first variant matches two keywords but also carries
// SHADOWS_SOFT, so plain SPOT wins with a single match. Where every variant misses, two extras
// cost 32 against 16 for one, so index 1 is the least bad.
TEST_F(ShaderProgramTest, PicksTheVariantThatFitsTheRequestBest)
{
    struct PickCase
    {
        const char* name;
        std::vector<std::vector<std::string>> variants;
        std::vector<std::string> request;
        int32_t expectedVariant;
    };
    const PickCase cases[] = {
        {"a requested keyword scores over the empty variant", {{}, {"SPOT"}}, {"SPOT", "SHADOWS_OFF"}, 1},
        {"an unrequested keyword costs 16", {{}, {"SPOT"}}, {}, 0},
        {"equal scores keep the earlier variant", {{"SPOT"}, {"POINT"}}, {}, 0},
        {"every variant misses: the least bad one", {{"POINT", "SHADOWS_DEPTH"}, {"SPOT"}}, {"LIGHTMAP_ON"}, 1},
        {"more matching keywords win", {{"SPOT"}, {"SPOT", "SHADOWS_SCREEN"}}, {"SPOT", "SHADOWS_SCREEN"}, 1},
        {"one extra needed keyword outweighs matches",
         {{"SPOT", "SHADOWS_SCREEN", "SHADOWS_SOFT"}, {"SPOT"}},
         {"SPOT", "SHADOWS_SCREEN", "LIGHTMAP_ON"},
         1},
        {"a registered name counts like a built-in one", {{"SPOT"}, {"EXTRA_A"}}, {"EXTRA_A"}, 1},
    };
    for (const PickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProgramHolder program(static_cast<int32_t>(c.variants.size()), Shadekiln::kShaderProgramVertex);
        AddVariants(*program.operator->(), c.variants);
        // Asserted before the picks are compared, because a dropped variant would shift the
        // indexes used below.
        ASSERT_EQ(program->GetSubProgramCount(), static_cast<int32_t>(c.variants.size()));
        const ShaderKeywordSet request = ShaderKeywordSetFromNames(c.request);
        EXPECT_EQ(program->FindBestSubProgram(request), program->GetSubProgramAt(c.expectedVariant));
        // FindBestSubProgram scores directly while GetSubProgram goes through the cache, and both
        // have to give the same variant.
        EXPECT_EQ(program->GetSubProgram(request), program->GetSubProgramAt(c.expectedVariant));
    }
}

TEST_F(ShaderProgramTest, EachDistinctRequestIsScoredOnce)
{
    ProgramHolder program(2, Shadekiln::kShaderProgramFragment);
    AddVariants(*program.operator->(), {{}, {"SPOT"}});
    const ShaderKeywordSet spot = ShaderKeywordSetFromNames({"SPOT"});
    const ShaderKeywordSet none = 0;
    EXPECT_EQ(program->GetSubProgram(spot), program->GetSubProgramAt(1));
    EXPECT_EQ(program->GetSubProgram(spot), program->GetSubProgramAt(1));
    EXPECT_EQ(program->GetSubProgram(none), program->GetSubProgramAt(0));
    EXPECT_EQ(program->GetSubProgram(spot), program->GetSubProgramAt(1));
    // Four asks, but only two distinct requests: SPOT and the empty set. The empty set is cached
    // like SPOT, so a request of 0 must work as a key.
    EXPECT_EQ(program->GetScoringCount(), 2u);
    EXPECT_EQ(program->GetCachedPickCount(), 2u);

    // Enough distinct requests to grow the cache several times; every answer survives the growth.
    for (int pass = 0; pass < 2; ++pass)
        for (uint64_t bits = 1; bits <= 300; ++bits)
        {
            // The shift gives 300 distinct sets from 32 to 9600, none of them empty. The total of
            // 302 below also needs SPOT's own set not to be among them. The first pass fills the
            // cache and the second must be answered from it.
            const ShaderKeywordSet request = bits << 5;
            ASSERT_EQ(program->GetSubProgram(request), program->FindBestSubProgram(request)) << bits;
        }
    // The 2 earlier scorings plus 300 new ones. The 600 direct FindBestSubProgram calls in the
    // loop leave this counter alone; it counts only scorings made through GetSubProgram.
    EXPECT_EQ(program->GetScoringCount(), 302u);
    EXPECT_EQ(program->GetCachedPickCount(), 302u);
}

TEST_F(ShaderProgramTest, AllKeywordsOnIsAnsweredWithoutCaching)
{
    ProgramHolder program(2, Shadekiln::kShaderProgramVertex);
    AddVariants(*program.operator->(), {{"SPOT"}, {"SPOT", "POINT"}});
    // With every bit set no variant can carry an unrequested keyword, so two matches beat one.
    const ShaderKeywordSet everything = ~ShaderKeywordSet{0};
    EXPECT_EQ(program->GetSubProgram(everything), program->GetSubProgramAt(1));
    EXPECT_EQ(program->GetSubProgram(everything), program->GetSubProgramAt(1));
    // The same request asked twice is scored twice and leaves no entry behind.
    EXPECT_EQ(program->GetScoringCount(), 2u);
    EXPECT_EQ(program->GetCachedPickCount(), 0u);
    // The cache still works for everything else.
    EXPECT_EQ(program->GetSubProgram(0), program->GetSubProgramAt(0));
    // This second ask comes from the cache, hence three scorings and not four. Nothing was
    // requested, so the variant with one extra keyword (16) beats the one with two (32).
    EXPECT_EQ(program->GetSubProgram(0), program->GetSubProgramAt(0));
    EXPECT_EQ(program->GetScoringCount(), 3u);
}

TEST_F(ShaderProgramTest, AProgramWithAnIdButNoVariantsIsSupportedAndCachesNone)
{
    ProgramHolder program(0, Shadekiln::kShaderProgramVertex);
    EXPECT_FALSE(program->IsSupported());
    // While the program is unsupported, GetSubProgram gives null without scoring, so the counter
    // stays at 0.
    EXPECT_EQ(program->GetSubProgram(0), nullptr);
    EXPECT_EQ(program->GetScoringCount(), 0u);

    program->SetGpuProgramID(7);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetSubProgram(0x5), nullptr);
    EXPECT_EQ(program->GetSubProgram(0x5), nullptr);
    // Null is stored as a real answer, and the second ask finds it. A cache that took a null entry
    // for a missing one would show 2 here.
    EXPECT_EQ(program->GetScoringCount(), 1u);
    EXPECT_EQ(program->GetCachedPickCount(), 1u);
    EXPECT_EQ(program->GetChannelMask(), 0u);
}

TEST_F(ShaderProgramTest, AnUnsupportedVariantIsDestroyedAndFailsTheProgram)
{
    ProgramHolder program(2, Shadekiln::kShaderProgramVertex);
    program->AddSubProgram(MakeSubProgram(), ShaderKeywordSetFromNames({"SPOT"}));
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kUnsupported;
    // Drops the calls made for the SPOT variant, so the counts of 1 below belong to the POINT
    // variant alone.
    device.ClearCalls();
    program->AddSubProgram(MakeSubProgram(), ShaderKeywordSetFromNames({"POINT"}));
    EXPECT_EQ(program->GetSubProgramCount(), 1);
    EXPECT_EQ(program->GetKeywordsAt(0), ShaderKeywordSetFromNames({"SPOT"}));
    // One refused variant fails the whole program, even though the good SPOT variant is still
    // stored.
    EXPECT_FALSE(program->IsSupported());
    // Made, then handed back to the device with its GPU program.
    EXPECT_EQ(CountCalls("CreateGpuProgram"), 1);
    EXPECT_EQ(CountCalls("DestroySubProgram"), 1);
    EXPECT_EQ(CountCalls("DestroyGpuProgram"), 1);

    // A sub-program the device built nothing for fails the same way.
    ProgramHolder nothingBuilt(1, Shadekiln::kShaderProgramVertex);
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kNone;
    // AddSubProgram takes ownership even when it refuses the variant, so the test must not destroy
    // it again.
    nothingBuilt->AddSubProgram(MakeSubProgram(), 0);
    EXPECT_EQ(nothingBuilt->GetSubProgramCount(), 0);
    EXPECT_FALSE(nothingBuilt->IsSupported());

    // None offered is nothing at all.
    ProgramHolder untouched(1, Shadekiln::kShaderProgramVertex);
    untouched->AddSubProgram(nullptr, 0);
    // A program with neither variants nor an ID is unsupported anyway. Setting the ID shows that
    // the null left no mark of failure.
    untouched->SetGpuProgramID(3);
    EXPECT_TRUE(untouched->IsSupported());
}

// A variant without a GPU program fails its program in the test above; with this renderer the same
// variant is kept and can be picked.
TEST_F(ShaderProgramTest, RendererCodeFourKeepsVariantsWithoutPrograms)
{
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kNone;
    device.Capabilities().renderer = kGfxRendererNone;
    RecordingGfxDevice noDevice(device.Capabilities());
    // Program is not told which device to use, so noDevice has to be the main one from before the
    // program is made until after it is released.
    SetMainGfxDevice(&noDevice);
    {
        // The inner scope makes the holder release the program while noDevice is still the main
        // device and before its calls are counted.
        ProgramHolder program(1, Shadekiln::kShaderProgramVertex);
        SubProgram* subProgram = CreateSubProgram(noDevice, kProgramText, errors, nullptr);
        ASSERT_EQ(subProgram->programs[SubProgram::kBaseSlot], nullptr);
        program->AddSubProgram(subProgram, 0);
        EXPECT_EQ(program->GetSubProgramCount(), 1);
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(program->GetSubProgram(0), subProgram);
    }
    // Released through the device in charge; there was no GPU program to destroy.
    EXPECT_EQ(std::count_if(noDevice.Calls().begin(), noDevice.Calls().end(),
                            [](const std::string& call) { return call.starts_with("DestroySubProgram"); }),
              1);
    EXPECT_EQ(std::count_if(noDevice.Calls().begin(), noDevice.Calls().end(),
                            [](const std::string& call) { return call.starts_with("DestroyGpuProgram"); }),
              0);
    // noDevice is a local, so the fixture's device has to be put back before it goes out of scope.
    SetMainGfxDevice(&device);
}

TEST_F(ShaderProgramTest, ParameterSetsAreFourDistinctOnlyWhenTheDeviceAsks)
{
    for (const bool separate : {false, true})
    {
        SCOPED_TRACE(separate ? "separate sets" : "one set");
        device.Capabilities().programOutput = [separate](const std::string&, CreateGpuProgramOutput& output) {
            output.separateParamSets = separate;
        };
        SubProgram* subProgram = MakeSubProgram();
        std::vector<const GpuProgramParamSet*> sets;
        for (int32_t fogMode = 0; fogMode < kGpuProgramFogVariantCount; ++fogMode)
            sets.push_back(subProgram->ParamsForFogMode(fogMode));
        for (const GpuProgramParamSet* set : sets)
            EXPECT_NE(set, nullptr);
        std::vector<const GpuProgramParamSet*> distinct = sets;
        // std::unique only removes neighbours, so equal pointers must be sorted together first.
        // One shared set seen four times shrinks to 1, and four separate sets stay 4.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct.size(), separate ? 4u : 1u);
        EXPECT_EQ(subProgram->separateParamSets, separate);
        // No Program took this sub-program over, so the test hands it back itself.
        device.DestroySubProgram(subProgram);
    }
}

TEST_F(ShaderProgramTest, TheDeviceOutputFillsTheSubProgram)
{
    GpuProgramNameSet usedNames;
    usedNames.names.insert(Name("_AlreadyUsed").index);
    device.Capabilities().programOutput = [&usedNames](const std::string& source, CreateGpuProgramOutput& output) {
        EXPECT_EQ(source, kProgramText);
        EXPECT_EQ(output.nameSet, &usedNames);
        output.CreateParams().AddVectorParam(0, kParamTypeFloat, 4, "_Color", -1, output.nameSet);
        output.CreateChannels().Bind(0, 1);
        // Bind takes the source channel first and the target second. The sources 0 and 3 give the
        // mask 1 + 8 = 9 checked below, while the targets 1 and 5 do not appear in it. The second
        // CreateChannels call has to return the same bindings, or source 0 would be lost.
        output.CreateChannels().Bind(3, 5);
    };
    errors.Add("left from the parse", 4, false);
    ProgramHolder program(1, Shadekiln::kShaderProgramVertex);
    SubProgram* subProgram = CreateSubProgram(device, kProgramText, errors, &usedNames);
    program->AddSubProgram(subProgram, ShaderKeywordSetFromNames({"SHADOWS_CUBE"}));

    int32_t constantBuffer = 0;
    EXPECT_NE(subProgram->ParamsForFogMode(0)->FindValueParam(Name("_Color").index, &constantBuffer), nullptr);
    // _Color reaches the caller's set through output.nameSet, and the name that was already there
    // must stay.
    EXPECT_EQ(usedNames.names.count(Name("_Color").index), 1u);
    EXPECT_EQ(usedNames.names.count(Name("_AlreadyUsed").index), 1u);
    EXPECT_EQ(program->GetChannelMask(), (1u << 0) | (1u << 3));
    EXPECT_TRUE(program->UsesShadowKeywords());
    // Without device errors the builder's list is left alone.
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetEntries().begin()->message, "left from the parse");
}

TEST_F(ShaderProgramTest, DeviceErrorsReplaceTheBuildersErrors)
{
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kNone;
    device.Capabilities().programOutput = [](const std::string&, CreateGpuProgramOutput& output) {
        output.errors.emplace_back("Unrecognized program string: !!GLES ...");
        output.errors.emplace_back("Empty program string");
    };
    errors.Add("left from the parse", 4, false);
    errors.Add("a warning too", 2, true);
    // Both the old error and the old warning have to go. The device gives no line, so the new
    // entries carry -1 and count as errors. They come back in the list's own order, "Empty" before
    // "Unrecognized", not in the order the device reported them.
    SubProgram* subProgram = MakeSubProgram();
    std::vector<std::string> messages;
    for (const ShaderError& error : errors.GetEntries())
    {
        messages.push_back(error.message);
        EXPECT_EQ(error.line, -1);
        EXPECT_FALSE(error.warning);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"Empty program string", "Unrecognized program string: !!GLES ..."}));
    // Even a failed build returns a sub-program, which somebody has to destroy.
    device.DestroySubProgram(subProgram);
}

TEST_F(ShaderProgramTest, ShadowKeywordsAreThreeOfTheBuiltins)
{
    struct ShadowCase
    {
        std::vector<std::string> keywords;
        bool usesShadows;
    };
    const ShadowCase cases[] = {
        {{"SHADOWS_DEPTH"}, true}, {{"SHADOWS_SCREEN"}, true}, {{"SPOT", "SHADOWS_CUBE"}, true},
        {{"SHADOWS_SOFT"}, false}, {{"SHADOWS_OFF", "SHADOWS_NATIVE"}, false}, {{}, false},
    };
    for (const ShadowCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.keywords));
        ProgramHolder program(2, Shadekiln::kShaderProgramVertex);
        // The variant under test comes second, behind a plain POINT one, so looking at the first
        // variant alone would not be enough.
        AddVariants(*program.operator->(), {{"POINT"}, c.keywords});
        // The result is not used. The flag is read only after the mask has been asked for, the
        // same order as in the test of the device's output.
        program->GetChannelMask();
        EXPECT_EQ(program->UsesShadowKeywords(), c.usesShadows);
    }
}

TEST_F(ShaderProgramTest, TexGenModesBindTheirChannels)
{
    // One texture parameter per case, in this order; parameter i is texture input 5 + i.
    struct TexGenCase
    {
        const char* name;
        int32_t texGen;    // -1: no slot anywhere
        bool inGlobalSheet;
    };
    const TexGenCase textures[] = {
        {"_SphereMap", 1, false}, {"_ObjectLinear", 2, false}, {"_NoTexGen", 0, false}, {"_EyeLinear", 3, false},
        {"_Missing", -1, false},  {"_CubeReflect", 4, false},  {"_CubeNormal", 5, true},
    };
    SheetHolder sheet;
    for (const TexGenCase& texture : textures)
    {
        // The texture gets no slot in either sheet but still gets a parameter below, so the
        // textures after it keep their input numbers.
        if (texture.texGen < 0)
            continue;
        Shadekiln::TextureSlotDeclaration declaration;
        declaration.texGenMode = texture.texGen;
        // Only _CubeNormal lives in the global sheet. If the lookup stopped at the local sheet it
        // would count as not found, and input 11 would get channel 3.
        Shadekiln::PropertySheet* owner = texture.inGlobalSheet ? Shadekiln::GetGlobalProperties() : sheet.get();
        owner->AddDeclaredTexture(Name(texture.name), declaration);
    }
    // A texture's place in the table becomes its unit, so reordering the table moves the inputs
    // checked below: _EyeLinear at place 3 is input 8.
    device.Capabilities().programOutput = [&textures](const std::string&, CreateGpuProgramOutput& output) {
        int32_t unit = 0;
        for (const TexGenCase& texture : textures)
            output.CreateParams().AddTextureParam(unit++, -1, texture.name, 2, nullptr);
    };
    ProgramHolder program(1, Shadekiln::kShaderProgramFragment);
    program->AddSubProgram(MakeSubProgram(), 0);
    VertexChannelBindings channels;
    program->BindTexGenChannels(channels, sheet.get());

    EXPECT_EQ(channels.GetChannel(3), 1);     // normal: sphere map and both cube modes
    EXPECT_EQ(channels.GetChannel(5 + 0), kUnboundChannel);
    EXPECT_EQ(channels.GetChannel(5 + 1), kUnboundChannel);   // object-linear binds nothing
    EXPECT_EQ(channels.GetChannel(5 + 2), 3); // none
    EXPECT_EQ(channels.GetChannel(5 + 3), 3); // eye-linear
    EXPECT_EQ(channels.GetChannel(5 + 4), 3); // a property found nowhere
    EXPECT_EQ(channels.GetChannel(5 + 5), kUnboundChannel);
    EXPECT_EQ(channels.GetChannel(5 + 6), kUnboundChannel);
    EXPECT_EQ(channels.GetTargetMask(), (1u << 3) | (1u << 7) | (1u << 8) | (1u << 9));
    // This mask holds sources, the one above targets. Inputs 7, 8 and 9 all read channel 3 and so
    // share one bit; channel 1 feeds the normal.
    EXPECT_EQ(channels.GetChannelMask(), (1u << 1) | (1u << 3));
}

TEST_F(ShaderProgramTest, ReleasingTheProgramHandsEveryVariantToTheDevice)
{
    // No holder here: the release has to happen inside the test, before the calls are counted.
    auto* program = new Program(3, Shadekiln::kShaderProgramVertex);
    AddVariants(*program, {{}, {"SPOT"}, {"POINT"}});
    // The device's fog variants share the base program; it is destroyed once.
    SubProgram* withFog = program->GetSubProgramAt(1);
    withFog->programs[1] = withFog->programs[SubProgram::kBaseSlot];
    withFog->programs[3] = withFog->programs[SubProgram::kBaseSlot];
    device.ClearCalls();
    program->Release();
    EXPECT_EQ(CountCalls("DestroySubProgram"), 3);
    // The three variants now hold five program pointers, but three of them are the same program.
    // Destroying one per filled slot would give 5.
    EXPECT_EQ(CountCalls("DestroyGpuProgram"), 3);
}
