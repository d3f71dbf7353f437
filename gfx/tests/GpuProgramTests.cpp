// Tests of program kinds by prefix, program creation's reports, parameter sets and vertex channel bindings.
#include "gfx/GpuProgram.h"

#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/VertexChannelBindings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{
// Stands in for a back end's program: remembers the text it was built from.
class TextProgram : public GpuProgram
{
public:
    // The inner text in the initializer is the parameter, which is moved into the member of the
    // same name. The kind is assigned in the body because it is an inherited member and can't
    // appear in this class's initializer list.
    explicit TextProgram(std::string text, int32_t programKind) : text(std::move(text)) { kind = programKind; }
    void ApplyParameters(const GpuProgramParamSet&, const uint8_t*) override {}
    std::string text;
};

// The text arrives with its prefix already removed: the table below expects "xyz" from both
// "!!GLES3xyz" and "!!GLESxyz". The program is allocated with new and passes through creation to
// the caller, which deletes it.
GpuProgram* MakeGLSLTextProgram(const std::string& text, CreateGpuProgramOutput&)
{
    return new TextProgram(text, kGpuProgramKindGLSL);
}

// Unlike the GLSL maker, this one receives the whole text: "metal_fs abc" keeps its first word in
// the table.
GpuProgram* MakeMetalTextProgram(const std::string& text, CreateGpuProgramOutput&)
{
    // No test here reads this kind back; only the GLSL kind is compared.
    return new TextProgram(text, 100);
}

// Interns as the shader run-time does: built-in names carry their tag, others count up from 0.
int32_t InternForTest(const char* name)
{
    // The map lives as long as the process, so a name keeps its number from one test to the next,
    // and that number depends on which tests ran before. Expectations therefore intern the name
    // again and don't rely on a fixed number.
    static std::map<std::string, int32_t> names;
    const auto found = names.find(name);
    if (found != names.end())
        return found->second;
    uint32_t tagged = 0;
    // The size counts built-in names too, so plain numbers can have gaps but never repeat: after
    // one plain and one built-in name, the next plain name gets 2. It must be read before the
    // insertion below, or the first name would get 1.
    const int32_t index = FindBuiltinParamTag(name, tagged) ? static_cast<int32_t>(tagged)
                                                            : static_cast<int32_t>(names.size());
    names.emplace(name, index);
    return index;
}

// The makers are set process-wide, so they are installed before each test of this fixture and
// cleared afterwards, leaving none behind for tests that expect no maker.
class GpuProgramKindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGLSLProgramMaker(&MakeGLSLTextProgram);
        SetMetalProgramMaker(&MakeMetalTextProgram);
    }
    void TearDown() override
    {
        SetGLSLProgramMaker(nullptr);
        SetMetalProgramMaker(nullptr);
    }
};

// Parameter sets turn names into numbers through the installed interner. Clearing it afterwards
// keeps these tests from affecting any that run without one.
class GpuProgramParamSetTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPropertyNameInterner(&InternForTest); }
    void TearDown() override { SetPropertyNameInterner(nullptr); }
};

struct KindCase
{
    const char* source;
    int32_t renderer;
    // The kind test's expected answer, which is separate from whether a program is built: "abc" on
    // renderer 8 counts as supported, yet creation returns null and reports an error.
    bool supported;
    const char* builtFrom;   // the text the program was made from; null when none is made
    const char* error;       // the error list's one entry, or null
    const char* consoleLine; // printed by creation (and by the kind test), or null
};

// Each row gives a text and a renderer, and both the support answer and the creation result are
// checked against it. An unrecognized text is quoted in the error up to its first ten characters:
// "abcdefghijklmnop" becomes "abcdefghij", while "abc" appears whole.
const KindCase kKindCases[] = {
    // The "!!GLES3" prefix is tested before "!!GLES", so an ES 3.0 text is never an ES 2.0 text with a "3".
    {"!!GLES3xyz", 11, true, "xyz", nullptr, nullptr},
    {"!!GLES3xyz", 8, false, nullptr, nullptr, nullptr},
    {"!!GLES3xyz", 16, false, nullptr, nullptr, nullptr},
    {"!!GLES3xyz", 4, true, nullptr, nullptr, nullptr},
    {"!!GLESxyz", 8, true, "xyz", nullptr, nullptr},
    {"!!GLESxyz", 11, false, nullptr, nullptr, nullptr},
    {"!!GLESxyz", 16, false, nullptr, nullptr, nullptr},
    {"!!GLESxyz", 4, true, nullptr, nullptr, nullptr},
    {"metal_fs abc", 16, true, "metal_fs abc", nullptr, nullptr},
    {"metal_vs abc", 8, false, nullptr, nullptr, nullptr},
    {"metal_fs abc", 11, false, nullptr, nullptr, nullptr},
    {"!!ARBvp1.0 x", 8, false, nullptr, nullptr, nullptr},
    {"3.0-!!ARBfp1.0 x", 11, false, nullptr, nullptr, nullptr},
    {"!!GLSL x", 16, false, nullptr, nullptr, nullptr},
    {"vs_2_0 x", 8, false, nullptr, nullptr, nullptr},
    {"sce_gs x", 11, false, nullptr, nullptr, nullptr},
    {"!!ATIfs1.0", 8, false, nullptr, nullptr, "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
    {"abc", 8, true, nullptr, "Unrecognized program string: abc ...", nullptr},
    {"abc", 11, true, nullptr, "Unrecognized program string: abc ...", nullptr},
    {"abcdefghijklmnop", 16, true, nullptr, "Unrecognized program string: abcdefghij ...", nullptr},
    {"", 8, true, nullptr, "Empty program string", nullptr},
    {"", 4, true, nullptr, "Empty program string", nullptr},
    {"!!error", 8, true, nullptr, nullptr, "Shader had programs with errors, disabling subshader\n"},
    {"!!error", 11, true, nullptr, nullptr, "Shader had programs with errors, disabling subshader\n"},
};
} // namespace

TEST_F(GpuProgramKindTest, PrefixAndRendererDecideSupportCreationAndReports)
{
    for (const KindCase& c : kKindCases)
    {
        SCOPED_TRACE(std::string(c.source) + " on renderer " + std::to_string(c.renderer));
        {
            // The inner block ends this capture before creation starts its own, so a line printed
            // by the kind test isn't counted as one printed by creation.
            LogCapture capture;
            EXPECT_EQ(IsGpuProgramSupported(c.source, c.renderer), c.supported);
            // Of the kind test's answers only the ATIfs1.0 refusal prints.
            EXPECT_EQ(capture.Count("ATIfs1.0"), std::string(c.source) == "!!ATIfs1.0" ? 1 : 0);
        }
        LogCapture capture;
        CreateGpuProgramOutput output;
        GpuProgram* program = CreateGpuProgramFromSource(c.source, output, c.renderer);
        if (c.builtFrom != nullptr)
        {
            // A failed ASSERT leaves the whole test, not just this row, because the next line
            // dereferences the pointer.
            ASSERT_NE(program, nullptr);
            // The downcast holds because both makers installed by the fixture return a
            // TextProgram.
            EXPECT_EQ(static_cast<TextProgram*>(program)->text, c.builtFrom);
        }
        else
        {
            EXPECT_EQ(program, nullptr);
        }
        // Deleting null does nothing, so rows that build no program can share this line.
        delete program;
        // The whole list is compared, so an extra error fails the row as surely as a missing one.
        if (c.error != nullptr)
            EXPECT_EQ(output.errors, std::vector<std::string>{c.error});
        else
            EXPECT_TRUE(output.errors.empty());
        if (c.consoleLine != nullptr)
            EXPECT_EQ(capture.Texts(), std::vector<std::string>{c.consoleLine});
        else
            EXPECT_TRUE(capture.Texts().empty()) << capture.All();
    }
}

TEST_F(GpuProgramKindTest, AProgramKnowsItsKindAndSupport)
{
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgramFromSource("!!GLESvoid main(){}", output, kGfxRendererGLES20);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetKind(), kGpuProgramKindGLSL);
    EXPECT_TRUE(program->IsSupported());
    delete program;
}

TEST(GpuProgramRecordingDevice, RecordsTheRequestAndBuildsNothing)
{
    // No maker is set: the recording device must not reach for one.
    SetGLSLProgramMaker(nullptr);
    RecordingGfxDevice device;
    LogCapture capture;
    CreateGpuProgramOutput output;
    // The "!!GLES" prefix does yield a program in the kind tests, so the null here comes from the
    // recording device and not from the text. The call is still recorded, and no error is added.
    EXPECT_EQ(device.CreateGpuProgram("!!GLES\nvoid main() {}", output), nullptr);
    EXPECT_EQ(device.Calls(), std::vector<std::string>{"CreateGpuProgram"});
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_TRUE(output.errors.empty());
}

TEST(GpuProgramRecordingDevice, BuildsStandInProgramsOnlyWhenAsked)
{
    RecordingGfxDevice device;
    std::vector<std::string> sources;
    // The filler keeps a reference to sources, so that vector has to outlive every creation call
    // made on this device.
    device.Capabilities().programOutput = [&sources](const std::string& source, CreateGpuProgramOutput& output) {
        sources.push_back(source);
        output.separateParamSets = true;
    };
    struct ProgramsCase
    {
        RecordingGfxCapabilities::Programs programs;
        bool built;
        bool supported;
    };
    const ProgramsCase cases[] = {
        {RecordingGfxCapabilities::Programs::kNone, false, false},
        {RecordingGfxCapabilities::Programs::kSupported, true, true},
        {RecordingGfxCapabilities::Programs::kUnsupported, true, false},
    };
    for (const ProgramsCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.programs));
        // The setting is changed on the same device between calls, so each creation has to read it
        // afresh.
        device.Capabilities().programs = c.programs;
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram("!!GLES3 text", output);
        EXPECT_EQ(program != nullptr, c.built);
        if (program != nullptr)
        {
            EXPECT_EQ(program->IsSupported(), c.supported);
        }
        // The owner's filler runs whatever is built.
        EXPECT_TRUE(output.separateParamSets);
        // The kNone row passes null here, so the device has to accept a null program.
        device.DestroyGpuProgram(program);
    }
    // Parentheses select the count-and-value constructor: three copies, one per row, including the
    // row that built nothing.
    EXPECT_EQ(sources, std::vector<std::string>(3, "!!GLES3 text"));
}

TEST(GpuProgramRecordingDevice, DestroyingASubProgramDestroysEachProgramOnce)
{
    RecordingGfxDevice device;
    device.Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
    CreateGpuProgramOutput output;
    // The device takes over this object in DestroySubProgram, so the test doesn't delete it.
    auto* subProgram = new GpuProgramVariantSet();
    GpuProgram* base = device.CreateGpuProgram("!!GLES", output);
    GpuProgram* other = device.CreateGpuProgram("!!GLES", output);
    // One program is stored under several slots and the other only in slot 3. Destroying slot by
    // slot without checking for repeats would free the shared one more than once.
    subProgram->programs[GpuProgramVariantSet::kBaseSlot] = base;
    subProgram->programs[0] = base;
    subProgram->programs[2] = base;
    subProgram->programs[3] = other;
    subProgram->params[GpuProgramVariantSet::kBaseSlot] = std::make_unique<GpuProgramParamSet>();
    subProgram->params[3] = std::make_unique<GpuProgramParamSet>();
    // Only the base slot and slot 3 were given parameters, so fog mode 0 is answered with the base
    // slot's set and fog mode 3 with its own.
    EXPECT_EQ(subProgram->ParamsForFogMode(0), subProgram->params[GpuProgramVariantSet::kBaseSlot].get());
    EXPECT_EQ(subProgram->ParamsForFogMode(3), subProgram->params[3].get());
    // Drops the two creation calls, so that the list below holds only what destruction records.
    device.ClearCalls();
    device.DestroySubProgram(subProgram);
    device.DestroySubProgram(nullptr);
    const std::vector<std::string>& calls = device.Calls();
    // One line for the sub-program, two for its distinct programs and one for the null call make
    // four. The ASSERT also guards the indexing that follows.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].starts_with("DestroySubProgram "));
    EXPECT_TRUE(calls[1].starts_with("DestroyGpuProgram "));
    EXPECT_TRUE(calls[2].starts_with("DestroyGpuProgram "));
    // Two different lines show that two different programs were destroyed, not one of them twice.
    EXPECT_NE(calls[1], calls[2]);
    EXPECT_EQ(calls[3], "DestroySubProgram null");
}

TEST_F(GpuProgramParamSetTest, EachParameterKindAddsItsValueBytes)
{
    struct BytesCase
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*add)(GpuProgramParamSet&);
        int32_t bytes;
    };
    // The size goes by the kind of parameter and not by its component count: the one-component
    // float takes 16 bytes, just like the four-component vector.
    const BytesCase cases[] = {
        {"vector", [](GpuProgramParamSet& s) { s.AddVectorParam(3, kParamTypeFloat, 4, "_Color", -1, nullptr); }, 16},
        {"float", [](GpuProgramParamSet& s) { s.AddVectorParam(1, kParamTypeFloat, 1, "_Cutoff", -1, nullptr); }, 16},
        {"matrix", [](GpuProgramParamSet& s) { s.AddMatrixParam(2, kParamTypeFloat, "_Object2Light", 4, 4, -1, nullptr); },
         68},
        {"texture", [](GpuProgramParamSet& s) { s.AddTextureParam(0, -1, "_MainTex", 2, nullptr); }, 88},
        {"buffer", [](GpuProgramParamSet& s) { s.AddBufferParam(0, "_Bones", nullptr); }, 8},
        // Built-in state matrices and the scale vector only fill their slots.
        {"state matrix", [](GpuProgramParamSet& s) { s.AddMatrixParam(5, kParamTypeFloat, "glstate_matrix_mvp", 4, 4, -1, nullptr); },
         0},
        {"scale", [](GpuProgramParamSet& s) { s.AddVectorParam(6, kParamTypeFloat, 4, "tavix_Scale", -1, nullptr); }, 0},
    };
    for (const BytesCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh set for each case keeps the byte counts from adding up across rows.
        GpuProgramParamSet set;
        c.add(set);
        EXPECT_EQ(set.GetValueBytes(), c.bytes);
        // Filling a built-in slot adds no value bytes and leaves the state at kStateNew, even
        // though the set now holds a binding.
        EXPECT_EQ(set.GetState(), c.bytes != 0 ? GpuProgramParamSet::kStateChanged : GpuProgramParamSet::kStateNew);
    }
}

TEST_F(GpuProgramParamSetTest, StateMatrixFillsOnlyItsSlot)
{
    GpuProgramParamSet set;
    set.AddMatrixParam(7, kParamTypeFloat, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    EXPECT_EQ(set.GetValueBytes(), 0);
    EXPECT_EQ(set.GetValueParams().Size(), 0u);
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinStateMatrix("glstate_matrix_mvp", index));
    // Every slot is visited, so a matrix written to a second slot would fail too. A register index
    // of -1 marks a slot that was never filled.
    for (int32_t slot = 0; slot < kBuiltinStateMatrixCount; ++slot)
    {
        const BuiltinMatrixSlot& matrix = set.GetBuiltinBindings().matrices[slot];
        EXPECT_EQ(matrix.registerIndex, slot == index ? 7 : -1) << slot;
        if (slot == index)
        {
            EXPECT_EQ(matrix.rows, 4);
            EXPECT_EQ(matrix.columns, 4);
            EXPECT_EQ(matrix.constantBuffer, -1);
        }
    }
    set.AddVectorParam(2, kParamTypeFloat, 4, "tavix_Scale", -1, nullptr);
    EXPECT_EQ(set.GetBuiltinBindings().scale.registerIndex, 2);
    EXPECT_EQ(set.GetBuiltinBindings().scale.dimension, 4);
}

TEST_F(GpuProgramParamSetTest, NameSetCountsEachOwnNameOnce)
{
    // Both sets share this one name set, so a name repeated in the second set is recognized from
    // the first.
    GpuProgramNameSet names;
    GpuProgramParamSet first;
    GpuProgramParamSet second;
    first.AddVectorParam(0, kParamTypeFloat, 4, "_Color", -1, &names);
    first.AddTextureParam(0, -1, "_MainTex", 2, &names);
    second.AddVectorParam(3, kParamTypeFloat, 4, "_Color", -1, &names);   // already counted
    second.AddMatrixParam(4, kParamTypeFloat, "_Warp", 4, 4, -1, &names);
    second.AddBufferParam(1, "_Bones", &names);
    // A built-in device vector is the device's, not the shader's.
    second.AddVectorParam(5, kParamTypeFloat, 4, "_ProjectionParams", -1, &names);
    EXPECT_EQ(names.names.size(), 4u);
    // _Color, _MainTex, _Warp and _Bones give 16 + 88 + 68 + 8 = 180. Counting the second _Color
    // as well would give 196.
    EXPECT_EQ(names.byteCount, 16 + 88 + 68 + 8);
}

TEST_F(GpuProgramParamSetTest, FinalizeSortsByNameAndLookupsReachConstantBuffers)
{
    GpuProgramParamSet set;
    // The returned index is what later places a parameter inside this buffer; passing -1 instead
    // puts it in the set's own list.
    const int32_t block = set.AddConstantBuffer(InternForTest("PerDraw"), 64, 0);
    set.AddVectorParam(9, kParamTypeFloat, 4, "zeta", -1, nullptr);
    set.AddVectorParam(4, kParamTypeInt, 2, "alpha", -1, nullptr);
    set.AddVectorParam(16, kParamTypeFloat, 4, "inBlock", block, nullptr);
    set.AddTextureParam(0, -1, "tex", 2, nullptr);
    set.AddTextureParam(1, -1, "tex", 4, nullptr);

    // Starts at a value that no lookup here should return, so a call that left the output
    // untouched would be noticed.
    int32_t buffer = 99;
    const GpuProgramValueParam* found = set.FindValueParam(InternForTest("inBlock"), &buffer);
    // The test never finalizes the set itself: the lookup above did so before searching.
    EXPECT_EQ(set.GetState(), GpuProgramParamSet::kStateFinalized);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->registerIndex, 16);
    EXPECT_EQ(buffer, block);
    found = set.FindValueParam(InternForTest("alpha"), &buffer);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->registerIndex, 4);
    EXPECT_EQ(found->baseType, kParamTypeInt);
    // A parameter from the set's own list reports -1 as its buffer, replacing the block index left
    // by the previous lookup.
    EXPECT_EQ(buffer, -1);
    EXPECT_EQ(set.FindValueParam(InternForTest("missing"), &buffer), nullptr);

    // The own list is in name order, and so are the keys.
    ASSERT_EQ(set.GetValueParams().Size(), 2u);
    // The order is that of the interned numbers, not of the alphabet.
    EXPECT_LT(set.GetValueParams()[0].nameIndex, set.GetValueParams()[1].nameIndex);
    ASSERT_EQ(set.GetNameKeys().Size(), 3u);
    for (uint64_t i = 1; i < set.GetNameKeys().Size(); ++i)
        EXPECT_LE(static_cast<int32_t>(set.GetNameKeys()[i - 1]), static_cast<int32_t>(set.GetNameKeys()[i]));

    // Two textures share the name "tex", so the second argument decides between them: 4 finds the
    // one on unit 1, and 3 finds nothing because it was never added under that name.
    ASSERT_NE(set.FindTextureParam(InternForTest("tex"), 4), nullptr);
    EXPECT_EQ(set.FindTextureParam(InternForTest("tex"), 4)->textureUnit, 1);
    EXPECT_EQ(set.FindTextureParam(InternForTest("tex"), 3), nullptr);
}

TEST(GpuProgramParamNames, WithoutTheRunTimeNamesAreInvalid)
{
    // This test has no fixture, so it clears the interner itself and doesn't depend on what ran
    // before.
    SetPropertyNameInterner(nullptr);
    EXPECT_EQ(InternPropertyName("_Color"), -1);
}

// Bind takes the channel first and the target second, whereas Unbind and GetChannel take a target.
// One channel may feed several targets.
TEST(VertexChannelBindings, DirectWiringFollowsTheDefaultPairs)
{
    VertexChannelBindings bindings;
    EXPECT_TRUE(bindings.IsDirectlyWired());
    EXPECT_EQ(bindings.GetChannel(3), kUnboundChannel);

    bindings.Bind(0, 1);   // position to its own target
    EXPECT_TRUE(bindings.IsDirectlyWired());
    bindings.Bind(0, 3);   // position to the normal's target
    EXPECT_FALSE(bindings.IsDirectlyWired());
    EXPECT_EQ(bindings.GetChannel(3), 0);
    // Channel 0 now feeds targets 1 and 3, so the channel mask still has the single bit 0, while
    // the target mask is 2 + 8 = 10.
    EXPECT_EQ(bindings.GetChannelMask(), 1u);
    EXPECT_EQ(bindings.GetTargetMask(), (1u << 1) | (1u << 3));

    bindings.Unbind(3);
    EXPECT_TRUE(bindings.IsDirectlyWired());
    EXPECT_EQ(bindings.GetChannel(3), kUnboundChannel);
    // Unbinding target 3 leaves channel 0 bound to target 1, so the target mask falls from 10 to
    // 2.
    EXPECT_EQ(bindings.GetTargetMask(), 1u << 1);

    // A target without a default channel is never direct.
    bindings.Bind(5, 9);
    EXPECT_FALSE(bindings.IsDirectlyWired());
    bindings.Unbind(9);
    EXPECT_TRUE(bindings.IsDirectlyWired());
    // Target 0 records only the channel.
    bindings.Bind(2, 0);
    EXPECT_EQ(bindings.GetChannel(0), kUnboundChannel);
    // The channel's bit, 1 << 2 = 4, is set although target 0 itself still reads as unbound.
    EXPECT_NE(bindings.GetChannelMask() & (1u << 2), 0u);
}

TEST(VertexChannelBindings, ChannelNamesAreMatchedUpperCased)
{
    // Upper-casing makes the match ignore case but not spelling: "Vertex" gives 0 while "POSITION"
    // gives -1, and the texture coordinate names stop at "texcoord1".
    const std::pair<const char*, int32_t> cases[] = {
        {"Vertex", 0}, {"normal", 1}, {"COLOR", 2}, {"TexCoord", 3}, {"texcoord1", 4}, {"Tangent", 5},
        {"POSITION", -1}, {"TexCoord2", -1}, {"", -1},
    };
    for (const auto& [name, channel] : cases)
        EXPECT_EQ(ShaderChannelFromName(name), channel) << name;
    // Only the letters a to z change; the digit, the underscore and the two bytes above 0x7f pass
    // through. A hex escape takes in every hex digit that follows it, so the letter after \xa9
    // must not be one of a to f.
    EXPECT_EQ(ToUpperCopy("aZ_9\xc3\xa9z"), "AZ_9\xc3\xa9Z");
}
