// Tests of resolving a pass's fixed-function references and of handing them over unresolved while recording.
#include "shaders/FixedFunctionApply.h"

#include <string>
#include <vector>

#include "shaders/tests/ShaderTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
using namespace Shadekiln;

// A recording device that can be put into display-list recording.
class RecordingListDevice : public RecordingGfxDevice
{
public:
    // Sets the inherited flag alone; no display list is opened. Record calls made in this state
    // therefore log that recording is not supported, and the tests that reach them absorb this
    // with a LogCapture.
    void SetRecording(bool on) { isRecording = on; }
};

// Gives each test a started run time on a device of its own. The main device and the texture
// provider are process-wide settings, so TearDown has to put them back.
class FixedFunctionApplyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device is installed before the run time starts and removed after it is cleaned up,
        // so the run time has a main device for its whole life.
        SetMainGfxDevice(&device);
        SetDefaultTextureIdProvider(&TestDefaultTextureId);
        InitializeRunTime();
    }
    void TearDown() override
    {
        CleanupRunTime();
        SetDefaultTextureIdProvider(nullptr);
        SetMainGfxDevice(nullptr);
    }
    // A reference is a ParserValue holding the index of an interned name, without the name itself;
    // index -1 marks a literal.
    static ParserValue Ref(const char* name) { return ParserValue{0.0f, FastPropertyName(name).index}; }
    static ParserValue Literal(float v) { return ParserValue{v, -1}; }
    // Matches at the start of the recorded text, so "SetColor" does not pick up "RecordSetColor",
    // while "Record" picks up the record forms together.
    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : device.Calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    RecordingListDevice device;
};
} // namespace

TEST_F(FixedFunctionApplyTest, ReferencesResolveThroughTheSheetAndLiteralsStayLiterals)
{
    SheetHolder sheet;
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.75f);
    sheet->SetVector(FastPropertyName("_Tint"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    sheet->SetFloat(FastPropertyName("_Red"), 0.5f);

    struct FloatCase
    {
        ParserValue value;
        float expected;
    };
    // Index -1 takes the literal, even though the sheet has a value of that name's property.
    const FloatCase floats[] = {{Ref("_Cutoff"), 0.75f}, {ParserValue{0.25f, -1}, 0.25f}, {Ref("_Missing"), 0.0f}};
    // A name the sheet lacks resolves to 0. The numbers used have exact float forms, so plain
    // equality is enough.
    for (const FloatCase& c : floats)
        EXPECT_EQ(ResolveFloatReference(c.value, sheet.get()), c.expected);

    // The colour index wins over the components: with "_Tint" named, the literal 9 in the first
    // component must not show, and red comes out as 0.1.
    ParserColorValue whole;
    whole.colorPropertyIndex = FastPropertyName("_Tint").index;
    whole.components[0] = Literal(9.0f);
    // Without a whole-colour name each component resolves on its own: 0.5 from "_Red", the literal
    // 0.25, 0.75 from "_Cutoff" and the literal 1.
    ParserColorValue parts;
    parts.components[0] = Ref("_Red");
    parts.components[1] = Literal(0.25f);
    parts.components[2] = Ref("_Cutoff");
    parts.components[3] = Literal(1.0f);
    const ColorRGBAf w = ResolveColorReference(whole, sheet.get());
    const ColorRGBAf p = ResolveColorReference(parts, sheet.get());
    EXPECT_EQ(std::vector<float>({w.r, w.g, w.b, w.a}), std::vector<float>({0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>({p.r, p.g, p.b, p.a}), std::vector<float>({0.5f, 0.25f, 0.75f, 1.0f}));

    // Drops anything recorded earlier, so that at(0) below is a call made by this test.
    device.ClearCalls();
    ApplyBlendState(device, nullptr, ParserValue{0.3f, -1}, sheet.get());
    ApplyColor(device, parts, sheet.get());
    ApplyFog(device, 1, Literal(2.0f), Ref("_Cutoff"), Literal(0.5f), whole, sheet.get());
    ApplyMaterial(device, parts, whole, parts, whole, Ref("_Red"), sheet.get());
    // at(0) throws when the call is missing, which fails the test instead of reading from an empty
    // vector.
    EXPECT_EQ(Calls("SetBlendState").at(0), "SetBlendState null 0.3");
    EXPECT_EQ(Calls("SetColor").at(0), "SetColor (0.5 0.25 0.75 1)");
    // The colours keep their argument order, parts and whole in turn, and the shininess reference
    // to "_Red" arrives as 0.5.
    EXPECT_EQ(Calls("SetMaterial").at(0),
              "SetMaterial (0.5 0.25 0.75 1) (0.1 0.2 0.3 0.4) (0.5 0.25 0.75 1) (0.1 0.2 0.3 0.4) 0.5");
    // Fog is checked by count alone; its resolved numbers are not compared.
    ASSERT_EQ(Calls("EnableFog").size(), 1u);
    EXPECT_TRUE(Calls("Record").empty());
}

TEST_F(FixedFunctionApplyTest, WhileRecordingTheRecordFormsGetTheUnresolvedReferences)
{
    // "_Tint", "_FogStart" and "_FogDensity" have no value in this sheet. That does not matter,
    // because the expected texts hold property indices and not values.
    SheetHolder sheet;
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.75f);
    ParserColorValue color;
    color.colorPropertyIndex = FastPropertyName("_Tint").index;
    const ParserValue cutoff = Ref("_Cutoff");
    const ParserValue start = Ref("_FogStart");
    // One literal among the fog values: the other two are names, so the call still goes to the
    // record form, and this one shows there as index -1.
    const ParserValue end = Literal(20.0f);
    const ParserValue density = Ref("_FogDensity");

    device.SetRecording(true);
    device.ClearCalls();
    LogCapture log; // the recording device has no display list of its own to record into
    ApplyBlendState(device, nullptr, cutoff, sheet.get());
    ApplyColor(device, color, sheet.get());
    ApplyFog(device, 1, start, end, density, color, sheet.get());
    ApplyMaterial(device, color, color, color, color, cutoff, sheet.get());
    // Recording ends before the checks, so the fixture's clean-up runs with the device back in its
    // normal state.
    device.SetRecording(false);

    for (const char* direct : {"SetBlendState", "SetColor", "EnableFog", "SetMaterial"})
        EXPECT_TRUE(Calls(direct).empty()) << direct;
    EXPECT_EQ(Calls("RecordSetBlendState").at(0), "RecordSetBlendState null " + std::to_string(cutoff.propertyIndex));
    EXPECT_EQ(Calls("RecordSetColor").at(0), "RecordSetColor " + std::to_string(color.colorPropertyIndex));
    EXPECT_EQ(Calls("RecordEnableFog").at(0), "RecordEnableFog 1 " + std::to_string(start.propertyIndex) + " -1 " +
                                                  std::to_string(density.propertyIndex));
    ASSERT_EQ(Calls("RecordSetMaterial").size(), 1u);
    // The shininess is the last word of the text, so cutting after the last space isolates its
    // property index.
    const std::string material = Calls("RecordSetMaterial")[0];
    EXPECT_EQ(material.substr(material.rfind(' ') + 1), std::to_string(cutoff.propertyIndex));
}

// A literal has nothing to refresh: while recording it goes through the plain setter, where the recording keeps it.
TEST_F(FixedFunctionApplyTest, WhileRecordingLiteralsGoThroughThePlainSetters)
{
    SheetHolder sheet;
    ParserColorValue color;
    const float components[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // All four components are literals and the whole-colour index keeps its default, so nothing in
    // this colour names a property.
    for (int i = 0; i < 4; ++i)
        color.components[i] = Literal(components[i]);
    device.SetRecording(true);
    device.ClearCalls();
    ApplyBlendState(device, nullptr, Literal(0.125f), sheet.get());
    ApplyColor(device, color, sheet.get());
    ApplyMaterial(device, color, color, color, color, Literal(8.0f), sheet.get());
    device.SetRecording(false);

    EXPECT_TRUE(Calls("Record").empty());
    ASSERT_EQ(Calls("SetBlendState").size(), 1u);
    EXPECT_EQ(Calls("SetBlendState")[0], "SetBlendState null 0.125");
    ASSERT_EQ(Calls("SetColor").size(), 1u);
    EXPECT_EQ(Calls("SetColor")[0], "SetColor (0.25 0.5 0.75 1)");
    ASSERT_EQ(Calls("SetMaterial").size(), 1u);
    const std::string material = Calls("SetMaterial")[0];
    EXPECT_EQ(material.substr(material.rfind(' ') + 1), "8");
}

// A colour named component by component is handed over unresolved too, so a recording keeps each named component
// live: its names in place, its literals as they are. A material whose shininess is a literal but whose colours
// name properties goes to the record form as well.
TEST_F(FixedFunctionApplyTest, WhileRecordingColoursNamedByComponentGetTheRecordForms)
{
    // Stays empty: the names are handed over as indices, so they need no value here.
    SheetHolder sheet;
    ParserColorValue parts;
    parts.components[0] = Ref("_Red");
    parts.components[1] = Literal(0.25f);
    parts.components[2] = Ref("_Cutoff");
    parts.components[3] = Literal(1.0f);
    ParserColorValue literal;
    for (int i = 0; i < 4; ++i)
        literal.components[i] = Literal(0.5f);
    // Asking for a name again gives the index that Ref stored, so the expected text can be put
    // together from fresh lookups.
    const std::string red = std::to_string(FastPropertyName("_Red").index);
    const std::string cutoff = std::to_string(FastPropertyName("_Cutoff").index);

    device.SetRecording(true);
    device.ClearCalls();
    LogCapture log; // the recording device has no display list of its own to record into
    ApplyColor(device, parts, sheet.get());
    // A single colour with named components is enough to send the whole material to the record
    // form, although the other three colours and the shininess 8 are literals.
    ApplyMaterial(device, literal, parts, literal, literal, Literal(8.0f), sheet.get());
    device.SetRecording(false);

    EXPECT_TRUE(Calls("SetColor").empty());
    EXPECT_TRUE(Calls("SetMaterial").empty());
    // A named component prints as # and its index. With indices 12 and 7 the text would be "(#12
    // 0.25 #7 1)".
    const std::string partsText = "(#" + red + " 0.25 #" + cutoff + " 1)";
    ASSERT_EQ(Calls("RecordSetColor").size(), 1u);
    EXPECT_EQ(Calls("RecordSetColor")[0], "RecordSetColor " + partsText);
    ASSERT_EQ(Calls("RecordSetMaterial").size(), 1u);
    EXPECT_EQ(Calls("RecordSetMaterial")[0],
              "RecordSetMaterial (0.5 0.5 0.5 0.5) " + partsText + " (0.5 0.5 0.5 0.5) (0.5 0.5 0.5 0.5) 8");
    // One message for each record call: ApplyColor gives the first and ApplyMaterial the second.
    EXPECT_EQ(log.Count("GfxDevice does not support recording"), 2) << log.All();
}
