// The Metal fixed-function texts, their parameter sets and the device's fixed-function program caches.
#include "gfx/metal/tests/MetalTestFixture.h"

#include <cstring>
#include <map>

#include "core/DynamicVBO.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/FixedFunctionStateKey.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/metal/FixedFunctionMetal.h"
#include "gfx/metal/MetalDraw.h"

namespace
{
// Combiner words: operation in bits 8-15, argument 0 source in 16-17, argument 1 source in 0-1, scale in 24-31.
constexpr uint32_t kTextureTimesPrimary = (1u << 24) | (1u << 16) | (1u << 8) | 3u;
// Read against the generated statements the tests expect, source 0 is prev, 1 the unit's texture,
// 2 its textureEnvColor and 3 the vertex colour. This word has sources 0 and 2, so it never
// samples.
constexpr uint32_t kPreviousTimesConstant = (1u << 24) | (0u << 16) | (1u << 8) | 2u;
// Bit 15 is set and bits 13-14 hold 2, giving an operation byte of 0xC0. The generator reports
// this as operation 10.
constexpr uint32_t kExtendedCode2 = (1u << 24) | 0x8000u | (2u << 13);

// The memset clears padding as well as fields, so whatever a test leaves alone is 0: no lighting,
// no lights, no alpha test. Both words of unit 0 are equal, which yields one rgba statement
// instead of separate rgb and a statements.
FixedFunctionStateKey OneTexturedUnit()
{
    FixedFunctionStateKey key;
    std::memset(&key, 0, sizeof(key));
    key.unitCount = 1;
    key.colorCombiners[0] = key.alphaCombiners[0] = kTextureTimesPrimary;
    return key;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one character after the last hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Rebuilds the uniform structure row by row in the order the byte offsets depend on: 12 matrices
// of 64 bytes end at 768, nine float4 rows end at 912, and 32 light rows end at 1424. Reordering a
// name here must go together with the offsets in the parameter set test.
std::string VertexUniformStruct()
{
    std::string text = "struct ffpMtlVProgUniform\n{\n";
    for (const char* m : {"mvp", "mv", "mv_invt", "normalMatrix"})
        text += std::string("\tfloat4x4\t") + m + ";\n";
    for (int i = 0; i < 8; ++i)
        text += "\tfloat4x4\tmatrix_texture" + std::to_string(i) + ";\n";
    for (const char* m : {"fogColor", "fogParams", "lightmodel_ambient", "ff_color", "mat_ambient", "mat_diffuse",
                          "mat_specular", "mat_shininess", "mat_emission"})
        text += std::string("\tfloat4\t") + m + ";\n";
    // The kind is the outer loop, so rows are grouped by kind and not by light: light0Diffuse is
    // at 912, and light0Position follows eight rows of 16 bytes later, at 1040.
    for (const char* kind : {"Diffuse", "Position", "SpotDirection", "Atten"})
        for (int i = 0; i < 8; ++i)
            text += "\tfloat4\tlight" + std::to_string(i) + kind + ";\n";
    return text + "};\n";
}

// Five float4 rows make 80 bytes. alphaTestReference starts at 64, and its a component, the one
// the shader compares, is at 76.
const char kFragmentUniformStruct[] = "struct ffpMtlFShaderUniform\n{\n\tfloat4\ttextureEnvColor0;\n\tfloat4\ttextureEnvColor1;\n"
                                      "\tfloat4\ttextureEnvColor2;\n\tfloat4\ttextureEnvColor3;\n\tfloat4\talphaTestReference;\n};\n";
} // namespace

// Compares whole texts, tabs and blank lines included, so any change to the generator's output
// shows here. The other tests search only for fragments of the text.
TEST(FixedFunctionMetal, OneTexturedUnitGivesTheseTextsForBothStagesOrEachAlone)
{
    const FixedFunctionStateKey key = OneTexturedUnit();
    // The combined text has this header once, in front of both stages; each single-stage text has
    // its own copy, so that it compiles alone.
    const std::string header = "#include <metal_stdlib>\nusing namespace metal;\n";
    // With lighting off the vertex colour goes through unchanged, and the texture coordinate comes
    // in as float3 but leaves as float2.
    const std::string vertex =
        "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat4 color [[attribute(1)]];\n"
        "\tfloat3 texcoord0 [[attribute(2)]];\n};\n"
        "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n\tfloat2 texcoord0;\n"
        "\tfloat\tpoint_sz [[point_size]];\n};\n\n"
        "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n\tfloat3\tspotDirection;\n};\n"
        "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n" +
        VertexUniformStruct() +
        "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n"
        "{\n\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n"
        "\tmtl_o.texcoord0 = mtl_i.texcoord0.xy;\n"
        "\tfloat4 vertexColor = mtl_i.color;\n"
        "    mtl_o.v_color = vertexColor;\n"
        "\treturn mtl_o;\n};\n";
    // The fragment input repeats v_color and texcoord0 from the vertex output. Metal pairs such
    // members by name when they have no attribute of their own, so the two stages must agree on
    // the spelling.
    const std::string fragment =
        "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n};\n"
        "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n" +
        std::string(kFragmentUniformStruct) +
        "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
        "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
        "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
        "    float4 color = mtl_i.v_color;\n"
        "    {\n        /* Combiner 0 */\n\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
        "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n"
        "        color = (texture).rgba * (mtl_i.v_color).rgba;\n    }\n"
        "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
    EXPECT_EQ(GenerateFixedFunctionMetalSource(key),
              header + "\n\n/* Vertex Program */\n\n" + vertex + "\n\n/* Fragment Shader */\n\n" + fragment);
    EXPECT_EQ(GenerateFixedFunctionMetalVertexSource(key), header + vertex);
    EXPECT_EQ(GenerateFixedFunctionMetalFragmentSource(key), header + fragment);
}

// Builds the vertex text from the same five lights twice, first with normals fed and then without,
// to separate the per-light code from the constant terms.
TEST(FixedFunctionMetal, LightingWritesOneBlockPerLightByTypeAndOnlyTheConstantTermsWithoutNormals)
{
    FixedFunctionStateKey key;
    std::memset(&key, 0, sizeof(key));
    key.flags = kFFLighting | kFFFeedsNormals | kFFSeparateSpecular;
    key.lightCount = 5;
    const uint32_t types[5] = {1, 2, 0, 1, 2}; // directional, point, spot, directional, point
    // Each light takes four bits, light 0 lowest: types 1, 2, 0, 1, 2 pack to 0x21021.
    for (int i = 0; i < 5; ++i)
        key.lightTypes |= types[i] << (i * 4);
    const std::string lit = GenerateFixedFunctionMetalVertexSource(key);
    // The leading tab keeps the match to the local light variables; the structure's declaration
    // has a space before its name.
    EXPECT_EQ(Count(lit, "\tLightSourceParameters light"), 5u);
    const char* const calls[5] = {"\tcolor += computeDirLight(light0, eyeNormal, mat);\n",
                                  "\tcolor += computePointLight(light1, eyePosition, eyeNormal, mat);\n",
                                  "\tcolor += computeSpotLight(light2, eyePosition, eyeNormal, mat);\n",
                                  "\tcolor += computeDirLight(light3, eyeNormal, mat);\n",
                                  "\tcolor += computePointLight(light4, eyePosition, eyeNormal, mat);\n"};
    // Each call must start strictly after the one before it, which proves light order as well as
    // presence. Starting from 0 works because the header precedes the first call.
    size_t last = 0;
    for (const char* call : calls)
    {
        const size_t at = lit.find(call);
        ASSERT_NE(at, std::string::npos) << call;
        EXPECT_GT(at, last) << call;
        last = at;
    }
    // Light 4 is a point light, yet its spot direction is still copied: the block is filled alike
    // for every type, and only the compute call differs.
    EXPECT_NE(lit.find("\tlight4.spotDirection = mtl_u.light4SpotDirection.xyz;\n"), std::string::npos);
    EXPECT_NE(lit.find("    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n"), std::string::npos);
    // The normal takes attribute 1, the index the colour has in the unlit text, so attribute
    // numbers depend on which inputs the key asks for.
    EXPECT_NE(lit.find("\tfloat3 normal [[attribute(1)]];\n"), std::string::npos) << "no colour input when lit without colour material";
    EXPECT_NE(lit.find("\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"), std::string::npos);
    EXPECT_EQ(lit.find("vertexColor"), std::string::npos);

    // A plain assignment, so kFFFeedsNormals and kFFSeparateSpecular are dropped while lightCount
    // stays 5. The absent light blocks below therefore come from the missing normals, not from a
    // lack of lights.
    key.flags = kFFLighting | kFFColorMaterialAmbientDiffuse; // no normals fed
    const std::string ambientOnly = GenerateFixedFunctionMetalVertexSource(key);
    EXPECT_EQ(Count(ambientOnly, "\tLightSourceParameters light"), 0u);
    // Ambient-and-diffuse colour material puts the vertex colour in place of mat_ambient and also
    // takes alpha from it.
    EXPECT_NE(ambientOnly.find("\tfloat3 color = mtl_u.mat_emission.rgb + vertexColor.rgb * mtl_u.lightmodel_ambient.rgb;\n"
                               "    float alpha = vertexColor.a;\n    mtl_o.v_color = float4(color, alpha);\n"),
              std::string::npos)
        << ambientOnly;
    EXPECT_EQ(ambientOnly.find("pow(HdotN"), std::string::npos);
}

// Unit 1 first reads only the previous result and its constant, then gets an alpha word that reads
// the texture. Sampling is decided per unit from both words together.
TEST(FixedFunctionMetal, UnitsWithoutTextureReadsGetNoCoordinatesButKeepTheirTextureArguments)
{
    FixedFunctionStateKey key = OneTexturedUnit();
    key.unitCount = 2;
    key.colorCombiners[1] = key.alphaCombiners[1] = kPreviousTimesConstant;
    EXPECT_TRUE(IsTextureUnitSampled(key, 0));
    // Neither source in the word is 1, so the unit counts as unsampled although it lies within
    // unitCount.
    EXPECT_FALSE(IsTextureUnitSampled(key, 1));
    EXPECT_FALSE(IsTextureUnitSampled(key, 2)) << "beyond the unit count";
    const std::string text = GenerateFixedFunctionMetalSource(key);
    EXPECT_EQ(text.find("texcoord1"), std::string::npos);
    EXPECT_EQ(text.find("tex1.sample"), std::string::npos);
    // The texture and sampler arguments follow unitCount, not sampling, so tex1 is declared even
    // though no statement reads it.
    EXPECT_NE(text.find("\ttexture2d<float> tex1 [[texture(1)]], sampler smp1 [[sampler(1)]],\n"), std::string::npos);
    EXPECT_NE(text.find("        color = (prev).rgba * (mtl_u.textureEnvColor1).rgba;\n"), std::string::npos);
    // From the second combiner on, prev is the running colour; only combiner 0 starts from
    // mtl_i.v_color.
    EXPECT_NE(text.find("\t\tfloat4 prev = color;\n"), std::string::npos);

    // Different colour and alpha words: a colour then an alpha statement.
    key.alphaCombiners[1] = kTextureTimesPrimary;
    // One word with source 1 is enough; the colour word still reads only prev and the constant.
    EXPECT_TRUE(IsTextureUnitSampled(key, 1)) << "the alpha word reads the texture";
    const std::string split = GenerateFixedFunctionMetalFragmentSource(key);
    // Unequal words give two statements with .rgb and .a swizzles in place of the single .rgba
    // one.
    const size_t colour = split.find("        color.rgb = (prev).rgb * (mtl_u.textureEnvColor1).rgb;\n");
    const size_t alpha = split.find("        color.a = (texture).a * (mtl_i.v_color).a;\n");
    ASSERT_NE(colour, std::string::npos) << split;
    ASSERT_NE(alpha, std::string::npos) << split;
    EXPECT_LT(colour, alpha);
}

// Covers the discard statement for several alpha functions, then the fallback for an operation the
// generator does not know.
TEST(FixedFunctionMetal, AlphaTestsAndTheExtendedCombinerCode)
{
    struct Case { uint8_t function; const char* expected; bool discards; };
    // The generated condition is the inverse of the pass condition. With a reference of 0.5,
    // function 4 keeps an alpha of 0.5 and discards 0.6, while function 2 already discards 0.5.
    // Functions 0 and 8 write no test. The expected text for 1 begins with the combiner's closing
    // brace, to show that no condition precedes the discard.
    const Case cases[] = {
        {0, nullptr, false},
        {8, nullptr, false},
        {1, "    }\n        discard_fragment();\n", true},
        {4, "    if(color.a > mtl_u.alphaTestReference.a)\n        discard_fragment();\n", true},
        {7, "    if(color.a < mtl_u.alphaTestReference.a)\n        discard_fragment();\n", true},
        {2, "    if(color.a >= mtl_u.alphaTestReference.a)\n        discard_fragment();\n", true},
    };
    for (const Case& c : cases)
    {
        FixedFunctionStateKey key = OneTexturedUnit();
        key.alphaFunction = c.function;
        const std::string text = GenerateFixedFunctionMetalFragmentSource(key);
        EXPECT_EQ(text.find("discard_fragment") != std::string::npos, c.discards) << int(c.function);
        // Appending the output line pins the test directly before the colour is written, after the
        // last combiner. The null check matters because a std::string must not be built from a
        // null pointer.
        if (c.expected != nullptr)
            EXPECT_NE(text.find(std::string(c.expected) + "\tmtl_o.fragData0 = color;\n"), std::string::npos)
                << int(c.function) << "\n" << text;
    }

    FixedFunctionStateKey key = OneTexturedUnit();
    key.colorCombiners[0] = key.alphaCombiners[0] = kExtendedCode2;
    // Must exist before the generator runs, or the message is logged with nothing to capture it.
    LogCapture log;
    const std::string text = GenerateFixedFunctionMetalFragmentSource(key);
    // An unknown operation does not fail the generation; the unit yields opaque white instead.
    EXPECT_NE(text.find("        color = float4(1.0);\n"), std::string::npos) << text;
    EXPECT_TRUE(log.Contains("Error: Unknown combiner operation 10\n")) << log.All();
    EXPECT_FALSE(IsTextureUnitSampled(key, 0)) << "operation 10 reads nothing";
}

TEST(FixedFunctionMetal, TheParameterSetsPlaceEveryRowOfTheUniformStructures)
{
    // The interner has to be in place before the sets are built, so that their name indices equal
    // those InternMetalTestName returns in the checks below.
    SetPropertyNameInterner(&InternMetalTestName);
    GpuProgramParamSet vertex;
    GpuProgramParamSet fragment;
    BuildFixedFunctionMetalParamSets(vertex, fragment);
    ASSERT_EQ(vertex.GetConstantBuffers().size(), 1u);
    // 12 matrices of 64 bytes, 9 rows of 16 and 32 light rows of 16: 768 + 144 + 512 = 1424.
    EXPECT_EQ(vertex.GetConstantBuffers()[0].sizeBytes, 1424);
    EXPECT_EQ(vertex.GetConstantBuffers()[0].nameIndex, InternMetalTestName("ffpMtlVProgUniform"));
    // The state matrices go to the built-in slots: mvp, modelview, inverse-transposed modelview, normal, textures.
    const BuiltinMatrixSlot* slots = vertex.GetBuiltinBindings().matrices;
    EXPECT_EQ(slots[0].registerIndex, 0);
    EXPECT_EQ(slots[1].registerIndex, 64);
    EXPECT_EQ(slots[5].registerIndex, 128);
    EXPECT_EQ(slots[14].registerIndex, 192);
    // Slots 6 to 13 hold the eight texture matrices, 64 bytes apart from 256 to 704, ending where
    // the fog colour begins.
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(slots[6 + unit].registerIndex, 256 + 64 * unit) << unit;
    // A slot the program does not use keeps -1, since 0 is a real offset, that of mvp.
    EXPECT_EQ(slots[2].registerIndex, -1);
    std::map<int32_t, int32_t> offsets;
    for (const GpuProgramValueParam& p : vertex.GetConstantBuffers()[0].params)
        offsets[p.nameIndex] = p.registerIndex;
    // Nine state rows plus 32 light rows; the matrices are not among them. As the map merges equal
    // names, 41 also proves the names distinct. It is checked before the lookups below, because
    // operator[] can add entries.
    EXPECT_EQ(offsets.size(), 41u);
    struct Row { const char* name; int32_t offset; };
    const Row rows[] = {{"_glesFogColor", 768}, {"_glesFogParams", 784}, {"glstate_lightmodel_ambient", 800},
                        {"_glesFFColor", 816}, {"_glesFrontMaterial.ambient", 832}, {"_glesFrontMaterial.emission", 896},
                        {"tavix_LightColor0", 912}, {"tavix_LightPosition0", 1040}, {"tavix_SpotDirection7", 1280},
                        {"tavix_LightAtten7", 1408}};
    // A missing name would read as 0 through operator[], and no row expects 0, so it still fails.
    for (const Row& row : rows)
        EXPECT_EQ(offsets[InternMetalTestName(row.name)], row.offset) << row.name;
    ASSERT_EQ(fragment.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(fragment.GetConstantBuffers()[0].sizeBytes, 1424);
    const std::vector<GpuProgramValueParam>& f = fragment.GetConstantBuffers()[0].params;
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[3].nameIndex, InternMetalTestName("_glesTextureEnvColor3"));
    EXPECT_EQ(f[3].registerIndex, 48);
    EXPECT_EQ(f[4].nameIndex, InternMetalTestName("_glesAlphaTestReference"));
    EXPECT_EQ(f[4].registerIndex, 64);
    SetPropertyNameInterner(nullptr);
}

// Adds a view of the kit's transcript: one line for each library made since the last Clear, which
// lets a test tell a cache hit from a new compilation.
class FixedFunctionMetalDeviceTest : public MetalConstantAreaTest
{
protected:
    std::vector<std::string> Libraries() const
    {
        return s_Kit->transcript().LinesContaining("device newLibraryWithSource:options:error:");
    }
};

// Draws with state A, then B, then A again, and counts the libraries made. The return to A must
// find both of its programs in the cache.
TEST_F(FixedFunctionMetalDeviceTest, StatesDifferingInTheAlphaTestShareTheVertexProgramAndGetTwoFragmentPrograms)
{
    GfxBlendStateDesc greater;
    greater.alphaTest = 4;
    GfxBlendStateDesc equal = greater;
    equal.alphaTest = 6;
    const DeviceBlendState* first = device->CreateBlendState(greater);
    const DeviceBlendState* second = device->CreateBlendState(equal);
    device->InvalidateState();
    device->SetBlendState(first, 0.5f);
    // Cleared after the blend state is set and before the first draw, so the libraries counted
    // below were made by the draws themselves.
    s_Kit->transcript().Clear();
    s_Kit->ClearRecordedDraws();
    DrawTriangle();
    device->SetBlendState(second, 0.25f);
    DrawTriangle();
    device->SetBlendState(first, 0.5f);
    DrawTriangle();
    const std::vector<std::string> libraries = Libraries();
    ASSERT_EQ(libraries.size(), 2u);
    // The first draw needs both stages and gets them from one combined library. The second finds
    // its vertex program cached, so its library holds the fragment function alone.
    EXPECT_NE(libraries[0].find("-> library [ffpMtlVProgMain,ffpMtlFShaderMain]"), std::string::npos) << libraries[0];
    EXPECT_NE(libraries[1].find("-> library [ffpMtlFShaderMain]"), std::string::npos) << libraries[1];
    const std::vector<mtlkit::MTLRecordedDraw> draws = s_Kit->RecordedDraws();
    ASSERT_EQ(draws.size(), 3u);
    // The fragment area holds the alpha reference at 64 as its blend state set it; the vertex area the mvp.
    const float references[3] = {0.5f, 0.25f, 0.5f};
    for (size_t d = 0; d < 3; ++d)
    {
        ASSERT_GE(draws[d].fragmentConstants.size(), 80u);
        float reference = 0.0f;
        // 64 is the row of alphaTestReference and 12 the offset of its a component within it.
        std::memcpy(&reference, draws[d].fragmentConstants.data() + 64 + 12, 4);
        EXPECT_FLOAT_EQ(reference, references[d]) << d;
        ASSERT_GE(draws[d].vertexConstants.size(), 1424u);
        float m00 = 0.0f;
        std::memcpy(&m00, draws[d].vertexConstants.data(), 4);
        EXPECT_FLOAT_EQ(m00, 1.0f) << "identity matrices: mvp[0] is 1";
    }
}

// Runs the key builder over device states that differ in lighting, colour material, alpha test and
// bound normals. No case binds a colour channel, hence kFFNoVertexColor in each.
TEST_F(FixedFunctionMetalDeviceTest, TheMetalKeyStartsFromZerosAndTakesTheDeviceStateAndTheDrawsNormals)
{
    struct Case
    {
        const char* name;
        bool lighting;
        int32_t colorMaterial;
        int32_t alphaTest;
        bool normals;
        uint16_t flags;
        uint8_t alphaFunction;
        uint32_t lightTypes;
        uint8_t lightCount;
    };
    // Lights 0 point and 1 directional: nibbles 2 then 1.
    const Case cases[] = {
        {"unlit", false, 0, 0, false, kFFNoVertexColor, 0, 0, 0},
        {"lit with normals", true, 0, 4, true, kFFLighting | kFFNoVertexColor | kFFFeedsNormals, 4, 0x12, 2},
        {"colour material 2", true, 2, 8, false, kFFLighting | kFFNoVertexColor | kFFColorMaterialAmbientDiffuse, 0, 0x12, 2},
        {"colour material 1", true, 1, -1, false, kFFLighting | kFFNoVertexColor | kFFColorMaterialEmission, 0, 0x12, 2},
    };
    // In the unlit case both lights are set as well, yet type word and count are expected to be 0:
    // lights enter the key only with lighting on. Alpha tests 0, 8 and -1 all become 0, so states
    // that discard nothing share a key; 4 is kept.
    for (const Case& c : cases)
    {
        device->InvalidateState();
        device->SetFixedLighting(c.lighting, false, c.colorMaterial);
        device->DisableLights(0);
        GfxLight point;
        point.type = 2;
        GfxLight sun;
        sun.type = 1;
        device->SetLight(0, point);
        device->SetLight(1, sun);
        // Disables the lights from index 2 up, leaving the two just set, which gives the expected
        // count of 2.
        device->DisableLights(2);
        GfxBlendStateDesc blend;
        blend.alphaTest = c.alphaTest;
        device->SetBlendState(device->CreateBlendState(blend), 0.5f);
        VertexChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 1);
        if (c.normals)
            bindings.Bind(kShaderChannelNormal, 3);
        FixedFunctionStateKey key;
        // Filled with a non-zero pattern so that a field the builder forgets to write shows up as
        // 0xAB bytes instead of passing as 0.
        std::memset(&key, 0xAB, sizeof(key));
        MetalBuildFixedFunctionKey(*device, bindings, key);
        EXPECT_EQ(key.flags, c.flags) << c.name;
        EXPECT_EQ(key.alphaFunction, c.alphaFunction) << c.name;
        EXPECT_EQ(key.lightTypes, c.lightTypes) << c.name;
        EXPECT_EQ(key.lightCount, c.lightCount) << c.name;
        EXPECT_EQ(key.unitCount, 0) << c.name;
        EXPECT_EQ(key.colorCombiners[7], 0u) << c.name << ": unused words stay 0";
        EXPECT_EQ(key.fogMode, 0) << c.name;
    }
    // The colour-material mode 3 is refused and sets no mode bit.
    LogCapture log;
    device->SetFixedLighting(true, false, 3);
    VertexChannelBindings bindings;
    FixedFunctionStateKey key;
    MetalBuildFixedFunctionKey(*device, bindings, key);
    EXPECT_TRUE(log.Contains("Unsupported color material mode"));
    EXPECT_EQ(key.flags & (kFFColorMaterialAmbientDiffuse | kFFColorMaterialEmission), 0);
}

// Draws once with the programs bound so that a pipeline exists for them, destroys both, and then
// checks that a further draw uses neither.
TEST_F(FixedFunctionMetalDeviceTest, ADestroyedProgramLeavesNoBindingAndNoPipelineBehind)
{
    CreateGpuProgramOutput vertexOutput;
    CreateGpuProgramOutput fragmentOutput;
    GpuProgram* vertex = CreateMetalGpuProgram(
        "metal_vs\nstruct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]]; };\n"
        "vertex float4 xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]]) { return _mtl_i._glesVertex; }\n",
        vertexOutput);
    GpuProgram* fragment =
        CreateMetalGpuProgram("metal_fs\nfragment half4 xlatMtlMain() { return half4(1.0); }\n", fragmentOutput);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    const void* channels[kShaderStageCount] = {};
    // These arrays are indexed by stage: 1 is the vertex stage, and stages left null have no
    // program.
    channels[1] = &positionOnly;
    GpuProgram* bound[kShaderStageCount] = {};
    const GpuProgramParamSet* params[kShaderStageCount] = {};
    const uint8_t* buffers[kShaderStageCount] = {};
    bound[1] = vertex;
    bound[kShaderStageFragment] = fragment;
    device->SetShadersThreadable(channels, bound, params, buffers);
    DrawTriangle();
    EXPECT_TRUE(device->IsShaderActive(1));
    device->DestroyGpuProgram(vertex);
    // Destroying a bound program also unbinds it, so the device keeps no pointer to the freed
    // object.
    EXPECT_FALSE(device->IsShaderActive(1));
    device->DestroyGpuProgram(fragment);
    // The next draw takes the generated programs and makes its pipeline anew.
    s_Kit->transcript().Clear();
    s_Kit->ClearRecordedDraws();
    DrawTriangle();
    EXPECT_EQ(s_Kit->RecordedDraws().size(), 1u);
    const std::vector<std::string> made = s_Kit->transcript().LinesContaining("newRenderPipelineStateWithDescriptor");
    // Exactly one pipeline since the transcript was cleared, and its function names show that it
    // was built from the generated programs and not taken over from the first draw.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0].find("vertex=ffpMtlVProgMain fragment=ffpMtlFShaderMain"), std::string::npos) << made[0];
}
