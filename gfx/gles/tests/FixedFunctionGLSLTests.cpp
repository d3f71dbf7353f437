// Tests of the fixed-function GLSL generator and the state key: golden texts, the generator's choices, and the
// key's fields and cache orders. (Compiling the texts on Mesa and drawing with them is in
// FixedFunctionGLESTests.cpp.)
#include "gfx/gles/FixedFunctionGLSL.h"

#include "gfx/gles/FixedFunctionGLES.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{
// Texture x previous, the same word for colour and alpha.
constexpr uint32_t kModulateTexture = (1u << 24) | (1u << 16) | (1u << 8);

// Baseline key for the helpers and golden texts: vertex colour read from the channel, and zero for
// the alpha function and fog arguments. The units are left as constructed, which is enough because
// no unit is in use here and the key then has a unit count of 0.
FixedFunctionStateKey EmptyKey()
{
    GLESFixedFunctionState state;
    // Without this the key carries kFFNoVertexColor, and the vertex text takes its colour from the
    // _glesFFColor uniform instead of the _glesColor attribute.
    state.colorFromChannel = true;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    return key;
}

// The unlit golden pair needs nothing beyond the baseline, so a change to EmptyKey also changes
// what those two golden texts are compared with.
FixedFunctionStateKey UnlitVertexColorKey()
{
    return EmptyKey();
}

// Lit key with fog mode 1, used both for the 3.00 golden texts and, at 200, to show that
// directional lights need no eye position. Light types read 0 for spot, 1 for directional and 2
// for point, as the emitted compute calls show.
FixedFunctionStateKey TwoDirectionalLightsKey()
{
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    state.lighting = true;
    // Brings the "if (NdotL > 0.0)" specular block into computeLighting; LightingChoices checks
    // that the block is absent when this stays false.
    state.separateSpecular = true;
    state.lightCount = 2;
    state.lightTypes[0] = state.lightTypes[1] = 1;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 0, false, 1, key);
    return key;
}

// Differs from the baseline only in alpha function 2, so its fragment text is the unlit one plus
// the reference uniform and the discard lines.
FixedFunctionStateKey AlphaLessKey()
{
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 2, false, 0, key);
    return key;
}

// Unit 0 maps a sphere, unit 1 samples a cube with an identity matrix (so without the transform bit).
FixedFunctionStateKey SphereAndCubeKey()
{
    // Initialise the units before setting anything on them: InitTextureUnitRecord resets
    // generation mode, dimension and combiner words, so calling it later would wipe the setup
    // below.
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    state.unitsInUse = 2;
    for (GLESTextureUnitState& unit : state.units)
        InitTextureUnitRecord(unit);
    // Mode 1 makes the vertex text read a normal from the unit's texture coordinate attribute and
    // compute sphere coordinates from it. Dimension 2 below yields sampler2D, and dimension 4
    // yields samplerCube.
    SetTexGenMode(state.units[0], 1);
    state.units[0].dimension = 2;
    state.units[1].dimension = 4;
    SetTexGenMode(state.units[1], 0);
    // Equal colour and alpha words let the generator write one statement for the whole colour.
    // Words that differ go through the separate colour and alpha path, which
    // UnitsWithSeparateWords covers.
    for (int unit = 0; unit < 2; ++unit)
        state.units[unit].colorCombiner = state.units[unit].alphaCombiner = kModulateTexture;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    return key;
}

// Golden texts are compared byte for byte, so the odd indentation and the normal attribute that
// main never reads belong to the expected output. Change a text here only together with the
// generator.
const char* const kUnlitVertex200 =
    "    uniform highp mat4 glstate_matrix_mvp;\n"
    "attribute highp vec4 _glesVertex;\n"
    "attribute mediump vec3 _glesNormal;\n"
    "attribute lowp vec4 _glesColor;\n"
    "varying lowp vec4 v_color;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    vec4 vertexColor = _glesColor;\n"
    "    v_color = vertexColor;\n"
    "}\n";

// The smallest fragment text: with no units the interpolated colour passes straight to the output.
// The other fragment texts keep this frame and insert their combiners, fog or discard around it.
const char* const kUnlitFragment200 =
    "varying lowp vec4 v_color;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = v_color;\n"
    "    gl_FragColor = color;\n"
    "}\n";

// Expected text for two directional lights with fog and the uniform block. All three light
// functions and the uniforms of four lights are written whatever the key uses; only the calls in
// main depend on the count and types. Fog is prepared per vertex: with a factor of 0.25,
// _glesFogVar is (0.25, 0.25, 0.25, 1) and the premultiplied fog colour is 0.75 of the fog's rgb
// with alpha 0. The tab before HdotN is part of the text.
const char* const kTwoLightsVertex300 =
    "#version 300 es\n"
    "uniform _ffTransform {\n"
    "     highp mat4 glstate_matrix_mvp;\n"
    "};\n"
    "in highp vec4 _glesVertex;\n"
    "in mediump vec3 _glesNormal;\n"
    "in lowp vec4 _glesColor;\n"
    "out lowp vec4 v_color;\n"
    "uniform highp vec4 _glesFogParams;\n"
    "uniform lowp vec4 _glesFogColor;\n"
    "out lowp vec4 _glesFogColorPreMul;\n"
    "out lowp vec4 _glesFogVar;\n"
    "struct LightModelParameters {\n"
    "    vec4 ambient;\n"
    "};\n"
    "struct MaterialParameters {\n"
    "    vec4 emission;\n"
    "    vec4 ambient;\n"
    "    vec4 diffuse;\n"
    "    vec4 specular;\n"
    "    float shininess;\n"
    "};\n"
    "uniform LightModelParameters _glesLightModel;\n"
    "uniform MaterialParameters _glesFrontMaterial;\n"
    "struct LightSourceParameters {\n"
    "    vec4 diffuse;\n"
    "    vec4 position;\n"
    "    vec3 spotDirection;\n"
    "    vec4 atten;\n"
    "};\n"
    "uniform vec4 glstate_lightmodel_ambient;\n"
    "uniform vec4 tavix_LightColor0;\n"
    "uniform vec4 tavix_LightPosition0;\n"
    "uniform vec4 tavix_SpotDirection0;\n"
    "uniform vec4 tavix_LightAtten0;\n"
    "uniform vec4 tavix_LightColor1;\n"
    "uniform vec4 tavix_LightPosition1;\n"
    "uniform vec4 tavix_SpotDirection1;\n"
    "uniform vec4 tavix_LightAtten1;\n"
    "uniform vec4 tavix_LightColor2;\n"
    "uniform vec4 tavix_LightPosition2;\n"
    "uniform vec4 tavix_SpotDirection2;\n"
    "uniform vec4 tavix_LightAtten2;\n"
    "uniform vec4 tavix_LightColor3;\n"
    "uniform vec4 tavix_LightPosition3;\n"
    "uniform vec4 tavix_SpotDirection3;\n"
    "uniform vec4 tavix_LightAtten3;\n"
    "uniform mat3 _glesNormalMatrix;\n"
    "\n"
    "vec3 direction(vec4 from, vec4 to)\n"
    "{\n"
    "    return (to.xyz * from.w - from.xyz * to.w);\n"
    "}\n"
    "\n"
    "vec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
    "{\n"
    "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
    "    vec3 color = NdotL * _glesFrontMaterial.diffuse.rgb * light.diffuse.rgb;\n"
    "    if (NdotL > 0.0)\n"
    "    {\n"
    "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
    "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
    "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
    "light.diffuse.rgb;\n"
    "    }\n"
    "    return color;\n"
    "}\n"
    "\n"
    "vec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
    "{\n"
    "    vec3 dirToLight = light.position.xyz;\n"
    "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
    "}\n"
    "\n"
    "vec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
    "{\n"
    "    vec3 dirToLight = direction(eyePosition, light.position);\n"
    "    float distSqr = dot(dirToLight, dirToLight);\n"
    "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
    "    dirToLight *= inversesqrt(distSqr);\n"
    "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
    "}\n"
    "\n"
    "vec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
    "{\n"
    "    vec3 dirToLight = direction(eyePosition, light.position);\n"
    "    float distSqr = dot(dirToLight, dirToLight);\n"
    "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
    "    dirToLight *= inversesqrt(distSqr);\n"
    "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
    "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
    "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
    "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
    "}\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    vec4 vertexColor = _glesColor;\n"
    "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
    "_glesFogVar.a = 1.0;\n"
    "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"
    "    vec3 color        = _glesFrontMaterial.emission.rgb + _glesFrontMaterial.ambient.rgb * "
    "_glesLightModel.ambient.rgb;\n"
    "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n"
    "    LightSourceParameters light0;\n"
    "    light0.diffuse = tavix_LightColor0;\n"
    "    light0.position = tavix_LightPosition0;\n"
    "    light0.spotDirection = tavix_SpotDirection0.xyz;\n"
    "    light0.atten = tavix_LightAtten0;\n"
    "    color += computeDirLight(light0, eyeNormal, vertexColor);\n"
    "    LightSourceParameters light1;\n"
    "    light1.diffuse = tavix_LightColor1;\n"
    "    light1.position = tavix_LightPosition1;\n"
    "    light1.spotDirection = tavix_SpotDirection1.xyz;\n"
    "    light1.atten = tavix_LightAtten1;\n"
    "    color += computeDirLight(light1, eyeNormal, vertexColor);\n"
    "    float alpha = _glesFrontMaterial.diffuse.a;\n"
    "    v_color = vec4(color, alpha);\n"
    "}\n";

// Finishes the fog begun in the vertex text. With a factor of 0.25 the result is 0.25 of the
// colour plus 0.75 of the fog colour, while alpha is multiplied by 1 and gains 0, so fog leaves it
// unchanged. Lighting leaves no trace here, since it is done per vertex.
const char* const kFogFragment300 =
    "#version 300 es\n"
    "in lowp vec4 v_color;\n"
    "in lowp vec4 _glesFogColorPreMul;\n"
    "in lowp vec4 _glesFogVar;\n"
    "out lowp vec4 _glesFragColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = v_color;\n"
    "    _glesFragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
    "}\n";

// The shader states when to drop a fragment, so the comparison is the reverse of the function's
// name. For "less" with a reference of 0.5, an alpha of 0.5 is discarded and 0.4 is kept. The test
// follows the output write, because it works on the final colour.
const char* const kAlphaLessFragment200 =
    "varying lowp vec4 v_color;\n"
    "uniform lowp float _glesAlphaTestReference;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = v_color;\n"
    "    gl_FragColor = color;\n"
    "    if (color.a >=_glesAlphaTestReference)\n"
    "        discard;\n"
    "}\n";

// Unit 0's texture coordinate attribute carries a normal, not a coordinate. For an eye direction
// of (0,0,-1) and a normal of (0,0,1), refl is (0,0,1) + (0,0,1) = (0,0,2), m is 1 / (2 * 2) =
// 0.25, and the coordinate lands at the centre, (0.5, 0.5). Unit 1 has no generation and passes
// three components through its matrix, as a cube lookup needs a direction.
const char* const kSphereCubeVertex200 =
    "    uniform highp mat4 glstate_matrix_mvp;\n"
    "    uniform highp mat4 glstate_matrix_modelview0;\n"
    "    uniform highp mat4 glstate_matrix_invtrans_modelview0;\n"
    "attribute highp vec4 _glesVertex;\n"
    "attribute mediump vec3 _glesNormal;\n"
    "attribute lowp vec4 _glesColor;\n"
    "varying lowp vec4 v_color;\n"
    "attribute highp vec4 _glesMultiTexCoord0;\n"
    "varying mediump vec2 v_texCoord0;\n"
    "attribute mediump vec4 _glesMultiTexCoord1;\n"
    "varying highp vec3 v_texCoord1;\n"
    "uniform highp mat4 glstate_matrix_texture0;\n"
    "uniform highp mat4 glstate_matrix_texture1;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    vec4 vertexColor = _glesColor;\n"
    "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"
    "{\n"
    "    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord0);\n"
    "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
    "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
    "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
    "    v_texCoord0 = vec2(glstate_matrix_texture0 * vec4(texCoord, 0,0));\n"
    "}\n"
    "    v_texCoord1 = vec3(glstate_matrix_texture1 * _glesMultiTexCoord1);\n"
    "    v_color = vertexColor;\n"
    "}\n";

// Combiners chain through the variable color: unit 0 takes v_color as prev, and unit 1 takes the
// result of unit 0. Each unit's environment colour uniform is declared even though neither
// statement reads it.
const char* const kSphereCubeFragment200 =
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texCoord0;\n"
    "uniform sampler2D u_sampler0;\n"
    "uniform lowp vec4 _glesTextureEnvColor0;\n"
    "varying highp vec3 v_texCoord1;\n"
    "uniform samplerCube u_sampler1;\n"
    "uniform lowp vec4 _glesTextureEnvColor1;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = v_color;\n"
    "    {\n"
    "        /* Combiner 0 */\n"
    "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
    "        lowp vec4 prev = v_color;\n"
    "        color = (texture).rgba * (prev).rgba;\n"
    "    }\n"
    "    {\n"
    "        /* Combiner 1 */\n"
    "        lowp vec4 texture = textureCube(u_sampler1, v_texCoord1);\n"
    "        lowp vec4 prev = color;\n"
    "        color = (texture).rgba * (prev).rgba;\n"
    "    }\n"
    "    gl_FragColor = color;\n"
    "}\n";

// Returns the statement for one combiner word, without the surrounding shader. The unit is fixed
// at 3, which is why the constant source appears as _glesTextureEnvColor3 in the expected texts.
// Channel 0 writes the whole colour, 1 writes rgb and 2 writes alpha.
std::string Combiner(uint32_t word, int channel)
{
    std::ostringstream out;
    EmitCombinerGLSL(out, 3, word, channel);
    return out.str();
}

// A word from its fields: operation in the plain form.
uint32_t PlainWord(uint32_t operation, uint32_t sourceA, uint32_t operandA, uint32_t sourceB, uint32_t operandB,
                   uint32_t scale = 1)
{
    // Nothing is masked, so a source must stay within 0 to 3 or it spills into the operand bits
    // beside it, and an operation must stay below 128 to keep bit 15 clear. For example,
    // PlainWord(1, 1, 0, 0, 0) is 0x01010100, the same as kModulateTexture, and PlainWord(2, 1, 1,
    // 3, 2) is 0x0105020B.
    return (scale << 24) | (operandA << 18) | (sourceA << 16) | (operation << 8) | (operandB << 2) | sourceB;
}

// Builds a word in the three-source form, which bit 15 marks. The operation moves to bits 13-14,
// and the third source and its operand take the bits where a plain word keeps its operation.
// Sources A and B get operand 0.
uint32_t ExtendedWord(uint32_t extended, uint32_t sourceA, uint32_t sourceB, uint32_t sourceC, uint32_t operandCBits,
                      uint32_t scale = 1)
{
    // ExtendedWord(0, 1, 0, 3, 1) gives 0x01018B00: scale 1, source A 1, the marker 0x8000,
    // operand bits 0x800 and third source 0x300.
    return (scale << 24) | (sourceA << 16) | 0x8000u | (extended << 13) | (operandCBits << 11) | (sourceC << 8) |
           sourceB;
}
} // namespace

// [SECTION] GOLDEN TEXTS

TEST(FixedFunctionGLSL, GoldenTextsAreByteExact)
{
    // Together the seven comparisons cover both language versions, lighting, fog, an alpha test
    // and two kinds of texture unit. A deliberate change to the generator's wording or spacing has
    // to be carried into the texts above.
    EXPECT_EQ(GenerateFixedFunctionVertexGLSL(UnlitVertexColorKey(), 200, false), kUnlitVertex200);
    EXPECT_EQ(GenerateFixedFunctionFragmentGLSL(UnlitVertexColorKey(), 200), kUnlitFragment200);
    // The last argument selects the _ffTransform uniform block for the matrix; this is the one
    // call here that passes true. With false the matrices are plain uniforms, as in the 200 texts.
    EXPECT_EQ(GenerateFixedFunctionVertexGLSL(TwoDirectionalLightsKey(), 300, true), kTwoLightsVertex300);
    EXPECT_EQ(GenerateFixedFunctionFragmentGLSL(TwoDirectionalLightsKey(), 300), kFogFragment300);
    EXPECT_EQ(GenerateFixedFunctionFragmentGLSL(AlphaLessKey(), 200), kAlphaLessFragment200);
    EXPECT_EQ(GenerateFixedFunctionVertexGLSL(SphereAndCubeKey(), 200, false), kSphereCubeVertex200);
    EXPECT_EQ(GenerateFixedFunctionFragmentGLSL(SphereAndCubeKey(), 200), kSphereCubeFragment200);
}

// [SECTION] GENERATOR CHOICES

TEST(FixedFunctionGLSL, VersionsChooseKeywordsAndOutput)
{
    // This key has a 2D and a cube unit, so the difference in sampling functions between the
    // versions shows up alongside the keywords.
    const FixedFunctionStateKey key = SphereAndCubeKey();
    const std::string vertex200 = GenerateFixedFunctionVertexGLSL(key, 200, false);
    const std::string fragment200 = GenerateFixedFunctionFragmentGLSL(key, 200);
    // A GLSL ES text without a version line is read as language version 1.00, which is what the
    // 200 texts rely on.
    EXPECT_EQ(vertex200.find("#version"), std::string::npos);
    EXPECT_EQ(fragment200.find("#version"), std::string::npos);
    EXPECT_NE(fragment200.find("    gl_FragColor = color;\n"), std::string::npos);
    EXPECT_EQ(fragment200.find("_glesFragColor"), std::string::npos);

    const std::string vertex300 = GenerateFixedFunctionVertexGLSL(key, 300, false);
    const std::string fragment300 = GenerateFixedFunctionFragmentGLSL(key, 300);
    // rfind with position 0 can match only at the very start. GLSL ES 3.00 requires the version
    // directive to come first, so finding it somewhere later would not be enough.
    EXPECT_EQ(vertex300.rfind("#version 300 es\n", 0), 0u);
    EXPECT_EQ(fragment300.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(fragment300.find("out lowp vec4 _glesFragColor;\n"), std::string::npos);
    // gl_FragColor does not exist in GLSL ES 3.00, so the text has to declare an output of its own
    // and write to that instead.
    EXPECT_EQ(fragment300.find("gl_FragColor"), std::string::npos);
    EXPECT_EQ(vertex300.find("attribute "), std::string::npos);
    EXPECT_EQ(fragment300.find("varying "), std::string::npos);
    EXPECT_NE(vertex300.find("in highp vec4 _glesVertex;\n"), std::string::npos);
    EXPECT_NE(vertex300.find("out highp vec3 v_texCoord1;\n"), std::string::npos);
    // The 3.00 language has one sampling function for every kind.
    EXPECT_NE(fragment300.find("lowp vec4 texture = texture(u_sampler1, v_texCoord1);"), std::string::npos);
    // textureCube was dropped from the 3.00 language, so a leftover call would not compile.
    EXPECT_EQ(fragment300.find("textureCube"), std::string::npos);
}

// Builds a fragment text per alpha function and checks three things: the comparison, the discard
// and the reference uniform. Each comparison is the negation of the condition that lets a fragment
// pass.
TEST(FixedFunctionGLSL, AlphaFunctionsWriteTheirDiscardComparison)
{
    struct Case
    {
        int32_t function;
        const char* test; // null: no test line
        // Whether the text drops fragments at all; the reference uniform is expected in exactly
        // the same cases.
        bool discards;
    };
    // Function 3 passes on equality and therefore discards on !=, and 7 passes on greater or equal
    // and discards on <. Functions 1 and 8 have no comparison for opposite reasons: 1 drops each
    // fragment and 8 drops none.
    const Case cases[] = {
        {1, nullptr, true},
        {2, "    if (color.a >=_glesAlphaTestReference)\n", true},
        {3, "    if (color.a !=_glesAlphaTestReference)\n", true},
        {4, "    if (color.a >_glesAlphaTestReference)\n", true},
        {5, "    if (color.a <=_glesAlphaTestReference)\n", true},
        {6, "    if (color.a ==_glesAlphaTestReference)\n", true},
        {7, "    if (color.a <_glesAlphaTestReference)\n", true},
        {8, nullptr, false},
    };
    for (const Case& c : cases)
    {
        GLESFixedFunctionState state;
        FixedFunctionStateKey key;
        BuildFixedFunctionStateKey(state, c.function, false, 0, key);
        const std::string text = GenerateFixedFunctionFragmentGLSL(key, 200);
        if (c.test != nullptr)
            EXPECT_NE(text.find(std::string(c.test) + "        discard;\n"), std::string::npos) << c.function;
        else
            EXPECT_EQ(text.find("if (color.a"), std::string::npos) << c.function;
        // Separates functions 1 and 8, which look alike to the check for "if (color.a". Function 1
        // must still discard, and it declares the reference uniform even though its discard does
        // not read it.
        EXPECT_EQ(text.find("        discard;\n") != std::string::npos, c.discards) << c.function;
        EXPECT_EQ(text.find("uniform lowp float _glesAlphaTestReference;\n") != std::string::npos, c.discards)
            << c.function;
    }
    // Never: the discard stands alone, right after the output.
    GLESFixedFunctionState state;
    FixedFunctionStateKey never;
    BuildFixedFunctionStateKey(state, 1, false, 0, never);
    const std::string text = GenerateFixedFunctionFragmentGLSL(never, 200);
    // The closing brace is part of the searched text, so nothing may follow the discard. It keeps
    // the deeper indentation of a conditional discard although there is no condition before it.
    EXPECT_NE(text.find("    gl_FragColor = color;\n        discard;\n}\n"), std::string::npos);
}

// Works on one state that is changed step by step, with the key rebuilt after each change. Later
// parts inherit earlier settings, so inserting or reordering steps can alter what the following
// checks see.
TEST(FixedFunctionGLSL, LightingChoices)
{
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    state.lighting = true;
    // More lights than the generator writes, to exercise its limit of four. Light 1 is made a spot
    // light below and the rest are point lights, so both kinds appear within the first four.
    state.lightCount = 6;
    for (int32_t& type : state.lightTypes)
        type = 2;
    state.lightTypes[1] = 0;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    const std::string six = GenerateFixedFunctionVertexGLSL(key, 200, false);
    // Six lights light as four; light uniforms are declared for four either way.
    EXPECT_NE(six.find("    color += computePointLight(light3, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    // Lights count from zero, so light3 is the last one allowed and any light4 would mean a fifth.
    EXPECT_EQ(six.find("light4"), std::string::npos);
    EXPECT_EQ(six.find("tavix_LightColor4"), std::string::npos);
    EXPECT_NE(six.find("    color += computeSpotLight(light1, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    // Point and spot lights need the eye position; no separate specular block without the flag.
    EXPECT_NE(six.find("    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"),
              std::string::npos);
    EXPECT_EQ(six.find("if (NdotL > 0.0)"), std::string::npos);

    // Two directional lights and no generation: no model-view, no eye position.
    const std::string directional = GenerateFixedFunctionVertexGLSL(TwoDirectionalLightsKey(), 200, false);
    // A directional light uses its position directly as the direction, so neither the model-view
    // matrix nor the eye position is needed. The two spaces in "eyePosition  =" match the
    // generator's spacing; with one space this check would pass whatever was emitted.
    EXPECT_EQ(directional.find("glstate_matrix_modelview0"), std::string::npos);
    EXPECT_EQ(directional.find("eyePosition  ="), std::string::npos);

    // Colour material: mode 1 drives emission, mode 2 ambient and diffuse.
    state.lightCount = 1;
    // Light 0 is still the point light from above. The search text stops before the light model
    // term because the colour material replaces only the emission here.
    state.colorMaterial = 1;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    std::string text = GenerateFixedFunctionVertexGLSL(key, 200, false);
    EXPECT_NE(text.find("    vec3 color        = vertexColor.rgb + _glesFrontMaterial.ambient.rgb * "),
              std::string::npos);
    // Mode 2 has to show in three places: the ambient term in main, the diffuse factor inside
    // computeLighting, and the alpha, which otherwise comes from the material's diffuse.
    state.colorMaterial = 2;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    text = GenerateFixedFunctionVertexGLSL(key, 200, false);
    EXPECT_NE(text.find("    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * "),
              std::string::npos);
    EXPECT_NE(text.find("    vec3 color = NdotL * vertexColor.rgb * light.diffuse.rgb;\n"), std::string::npos);
    EXPECT_NE(text.find("    float alpha = vertexColor.a;\n"), std::string::npos);

    // Without vertex colours the constant colour stands in, as a uniform.
    state.colorFromChannel = false;
    state.lighting = false;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    text = GenerateFixedFunctionVertexGLSL(key, 200, false);
    EXPECT_NE(text.find("uniform lowp vec4 _glesFFColor;\n"), std::string::npos);
    EXPECT_NE(text.find("    vec4 vertexColor = _glesFFColor;\n"), std::string::npos);
    // Both the attribute declaration and its use end in "_glesColor;", so this one search rules
    // out either. The name _glesFFColor does not match it.
    EXPECT_EQ(text.find("_glesColor;"), std::string::npos);
}

// Gives each of four units a different coordinate path and checks that the division by w happens
// in the right stage, or not at all: in the fragment text for unit 0, nowhere for unit 1, and in
// the vertex text for unit 2.
TEST(FixedFunctionGLSL, TextureCoordinateChoices)
{
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    state.unitsInUse = 4;
    for (GLESTextureUnitState& unit : state.units)
    {
        // Resets the whole record, so it has to come before the dimension and combiner words set
        // next to it.
        InitTextureUnitRecord(unit);
        unit.dimension = 2;
        unit.colorCombiner = unit.alphaCombiner = kModulateTexture;
    }
    SetTexGenMode(state.units[0], 2);   // object linear
    SetTexGenMode(state.units[1], 0);
    state.units[1].matrix.Get(0, 3) = 0.5f;   // a translated, not projected matrix
    SetTexGenMode(state.units[2], 0);
    // The projected flag is what separates unit 2 from unit 1: both go through a temporary
    // coordinate, but only unit 2 divides it by w.
    state.units[2].projected = true;
    state.units[2].matrix.Get(3, 0) = 1.0f;
    // Mode 4 on a cube texture reflects the eye position about a normal, and that normal arrives
    // in the unit's texture coordinate attribute.
    SetTexGenMode(state.units[3], 4);
    state.units[3].dimension = 4;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    const std::string vertex = GenerateFixedFunctionVertexGLSL(key, 200, false);
    const std::string fragment = GenerateFixedFunctionFragmentGLSL(key, 200);

    // Object linear generation hands all four components to the fragment stage, so w is
    // interpolated too and the division is done per fragment.
    EXPECT_NE(vertex.find("varying highp vec4 v_texGenObjCoord0;\n"), std::string::npos);
    EXPECT_NE(vertex.find("    v_texGenObjCoord0 = (glstate_matrix_texture0 * _glesMultiTexCoord0).xyzw;\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("varying highp vec4 v_texGenObjCoord0;\n"), std::string::npos);
    // The divided result gets the usual name v_texCoord0 as a local variable, so the sampling line
    // needs no special case. The leading tab is part of the emitted text.
    EXPECT_NE(fragment.find("\thighp vec2 v_texCoord0 = v_texGenObjCoord0.xy / v_texGenObjCoord0.w;\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    vec4 tmpTexCoord1 = (glstate_matrix_texture1 * _glesMultiTexCoord1).xyzw;\n"
                          "    v_texCoord1 = tmpTexCoord1.xy;\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    v_texCoord2 = tmpTexCoord2.xy / tmpTexCoord2.w;\n"), std::string::npos);
    // v_texCoord3 is used twice: it first holds the transformed normal, then is overwritten with
    // the reflected direction. The copy into n keeps the normal for the reflect call.
    EXPECT_NE(vertex.find("    v_texCoord3 = vec3(glstate_matrix_texture3 * _glesMultiTexCoord3);\n"
                          "{\n"
                          "    vec3 n = v_texCoord3.xyz;\n"
                          "    v_texCoord3 = reflect(eyePosition.xyz * eyePosition.w, n);\n"
                          "}\n"),
              std::string::npos);
    // Cube reflection needs the eye position.
    EXPECT_NE(vertex.find("    highp vec4 eyePosition  = "), std::string::npos);
}

// Checks the decoding of combiner words one statement at a time, then the fallbacks for values
// that have no GLSL form, each of which must also log a message.
TEST(FixedFunctionGLSL, CombinerStatements)
{
    struct Case
    {
        uint32_t word;
        int channel;
        const char* text;
    };
    // Sources read 0 prev, 1 texture, 2 environment colour, 3 v_color. Operand 0 takes the channel
    // as it is, 1 its alpha, 2 one minus the channel and 3 one minus alpha. So PlainWord(2, 1, 1,
    // 3, 2) on channel 1 adds (texture).aaa and (vec4(1.0) - v_color).rgb. A scale of 1 writes no
    // factor. Operation 6 writes nothing for channel 2, because its rgb statement already sets the
    // whole colour.
    const Case cases[] = {
        {PlainWord(0, 1, 0, 0, 0), 0, "        color = (texture).rgba;\n"},
        {PlainWord(1, 2, 0, 0, 0), 0, "        color = (_glesTextureEnvColor3).rgba * (prev).rgba;\n"},
        {PlainWord(2, 1, 1, 3, 2), 1, "        color.rgb = ((texture).aaa + (vec4(1.0) - v_color).rgb);\n"},
        {PlainWord(3, 1, 0, 0, 3), 2, "        color.a = ((texture).a + (vec4(1.0) - prev).a - float(0.5));\n"},
        {PlainWord(4, 0, 0, 1, 0, 2), 1, "        color.rgb = ((prev).rgb - (texture).rgb) * float(2.0);\n"},
        {PlainWord(6, 1, 0, 0, 0, 4), 0,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a) * "
         "float(4.0);\n"},
        {PlainWord(7, 1, 0, 0, 0), 1,
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        {PlainWord(6, 1, 0, 0, 0), 2, ""},
        {ExtendedWord(0, 1, 0, 2, 0), 0, "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor3).a);\n"},
        // Bits 11-12 pick one minus alpha for the third source.
        {ExtendedWord(0, 1, 0, 3, 1), 2, "        color.a = mix((prev).a, (texture).a, (vec4(1.0) - v_color).a);\n"},
        {ExtendedWord(0, 1, 0, 3, 0), 1, "        color.rgb = mix((prev).rgb, (texture).rgb, (v_color).a);\n"},
        {ExtendedWord(1, 1, 0, 3, 0), 0, "        color = ((texture).rgba * (v_color).aaaa + (prev).rgba);\n"},
        {ExtendedWord(3, 1, 0, 3, 0), 2, "        color.a = ((texture).a * (v_color).a - (prev).a);\n"},
        // Operands above 3 take the source as it is.
        {PlainWord(0, 1, 4, 0, 0), 0, "        color = (texture);\n"},
    };
    // The word is printed in hex on failure, so its bit fields can be read straight from the
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(Combiner(c.word, c.channel), c.text) << std::hex << c.word << " channel " << c.channel;

    LogCapture log;
    // Extended operation 2 yields the same statement as operation 0 with the same sources: drawing
    // goes on with an interpolation and the log reports the substitution.
    EXPECT_EQ(Combiner(ExtendedWord(2, 1, 0, 3, 0), 0), "        color = mix((prev).rgba, (texture).rgba, (v_color).a);\n");
    EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    // An unknown operation becomes constant white sized to its channel, here vec3 for rgb, so the
    // shader stays valid GLSL.
    EXPECT_EQ(Combiner(PlainWord(12, 1, 0, 0, 0), 1), "        color.rgb = vec3(1.0);\n");
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 12"));
    std::ostringstream source;
    // Calls the source emitter directly, because source 4 does not fit the two source bits of a
    // plain word and would be read as part of the operand.
    EmitCombinerSourceGLSL(source, 0, 0, 0, 4);
    EXPECT_EQ(source.str(), "(vec4(1.0)).rgba");
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner source 4"));
}

// Covers units whose colour and alpha words differ, including the dot product case where two
// different words still give a single statement.
TEST(FixedFunctionGLSL, UnitsWithSeparateWords)
{
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    state.unitsInUse = 2;
    for (GLESTextureUnitState& unit : state.units)
        InitTextureUnitRecord(unit);
    state.units[0].dimension = state.units[1].dimension = 2;
    // Unit 0: dot3 words that differ in scale; unit 1: modulate colour, replace alpha.
    state.units[0].colorCombiner = PlainWord(6, 1, 0, 0, 0);
    // The differing scale makes the words unequal, so the unit takes the separate path. There the
    // colour word writes the whole colour and the alpha word adds nothing, which means the alpha
    // word's scale of 2 has no effect.
    state.units[0].alphaCombiner = PlainWord(6, 1, 0, 0, 0, 2);
    state.units[1].colorCombiner = PlainWord(1, 1, 0, 0, 0);
    state.units[1].alphaCombiner = PlainWord(0, 1, 0, 0, 0);
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    const std::string text = GenerateFixedFunctionFragmentGLSL(key, 200);
    // The comments the generator writes before each combiner serve as markers for cutting the text
    // into one piece per unit, so a statement from one unit cannot satisfy a check meant for the
    // other.
    const size_t unit0 = text.find("/* Combiner 0 */");
    const size_t unit1 = text.find("/* Combiner 1 */");
    ASSERT_NE(unit0, std::string::npos);
    ASSERT_NE(unit1, std::string::npos);
    const std::string first = text.substr(unit0, unit1 - unit0);
    const std::string second = text.substr(unit1);
    // The dot3 unit writes only its colour statement, to the whole colour.
    EXPECT_NE(first.find("        color = vec4(vec3(4.0 * dot("), std::string::npos);
    // With the dot product already writing alpha, a separate alpha or rgb statement would
    // overwrite part of its result.
    EXPECT_EQ(first.find("color.a ="), std::string::npos);
    EXPECT_EQ(first.find("color.rgb ="), std::string::npos);
    // Separate words: colour first, then alpha.
    const size_t rgb = second.find("        color.rgb = (texture).rgb * (prev).rgb;\n");
    const size_t alpha = second.find("        color.a = (texture).a;\n");
    // Both positions must be real before they are compared: npos is the largest size_t, so a
    // missing alpha statement would otherwise pass the order check.
    ASSERT_NE(rgb, std::string::npos);
    ASSERT_NE(alpha, std::string::npos);
    EXPECT_LT(rgb, alpha);
}

// [SECTION] KEY

TEST(FixedFunctionKey, FieldsFromTheState)
{
    // Begins with a state that has nothing switched on, then fills it in and checks how each
    // setting is packed into the key.
    GLESFixedFunctionState state;
    for (GLESTextureUnitState& unit : state.units)
        InitTextureUnitRecord(unit);
    FixedFunctionStateKey key;
    // Passes -1 for both the alpha function and the fog mode; the key must store 0 for each
    // instead of a wrapped value.
    BuildFixedFunctionStateKey(state, -1, false, -1, key);
    // Lighting off: no lights, all-ones light types; no per-vertex colour; nothing else.
    EXPECT_EQ(key.flags, kFFNoVertexColor);
    EXPECT_EQ(key.lightCount, 0);
    // Each light takes four bits, and 0xF marks an unused one. Zero cannot mark it, because type 0
    // is a spot light.
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.fogMode, 0);
    EXPECT_EQ(key.alphaFunction, 0);
    EXPECT_EQ(key.unitCount, 0);
    EXPECT_EQ(key.cubeMask, 0);
    EXPECT_EQ(key.textureMatrix, 0u);
    for (int unit = 0; unit < 8; ++unit)
    {
        EXPECT_EQ(key.texGen[unit], 0);
        // All ones is also the start value InitTextureUnitRecord gives a combiner word, so an
        // unused unit looks the same in the key as one never set.
        EXPECT_EQ(key.colorCombiners[unit], 0xFFFFFFFFu);
    }

    state.lighting = true;
    state.separateSpecular = true;
    state.lightCount = 3;
    state.lightTypes[0] = 1;
    state.lightTypes[1] = 2;
    state.lightTypes[2] = 0;
    state.colorFromChannel = true;
    state.topology = 5;
    state.unitsInUse = 2;
    state.units[1].dimension = 4;
    SetTexGenMode(state.units[1], 3);
    state.units[0].projected = true;
    BuildFixedFunctionStateKey(state, 5, false, 3, key);
    // kFFPoints comes from topology 5. The no-vertex-colour flag is gone because the channel
    // supplies colour, and the all-directional flag is absent because lights 1 and 2 are of other
    // types.
    EXPECT_EQ(key.flags, kFFLighting | kFFSeparateSpecular | kFFPoints);
    EXPECT_EQ(key.lightCount, 3);
    // Reading from the lowest four bits: light 0 is 1, light 1 is 2, light 2 is 0, and the five
    // unused lights are 0xF.
    EXPECT_EQ(key.lightTypes, 0xFFFFF021u);
    // One bit per unit, so a cube on unit 1 alone gives 1 << 1 = 2.
    EXPECT_EQ(key.cubeMask, 2);
    // Two bits per unit: the low one for a transform, the high one for projection. Unit 0
    // projected gives 2, and unit 1 generated gives 1 << 2 = 4.
    EXPECT_EQ(key.textureMatrix, 2u | 4u);   // unit 0 projected, unit 1 generated
    EXPECT_EQ(key.texGen[1], 3);
    EXPECT_EQ(key.fogMode, 3);
    EXPECT_EQ(key.alphaFunction, 5);

    // Lighting with no lights counts as every light directional; the vendor's alpha test keeps it out.
    state.lightCount = 0;
    BuildFixedFunctionStateKey(state, 5, true, 0, key);
    EXPECT_NE(key.flags & kFFAllLightsDirectional, 0);
    // The function passed is still 5, so the zero comes from the third argument alone. With it
    // set, the generated shader carries no alpha test.
    EXPECT_EQ(key.alphaFunction, 0);

    LogCapture log;
    state.colorMaterial = 3;
    BuildFixedFunctionStateKey(state, 0, false, 0, key);
    EXPECT_TRUE(log.Contains("Unsupported color material mode"));
    // An unsupported mode sets neither colour material flag, so the lighting uses the material's
    // own values.
    EXPECT_EQ(key.flags & (kFFColorMaterialAmbientDiffuse | kFFColorMaterialEmission), 0);
}

// Checks which key differences each cache order sees. A difference that an order ignores lets two
// states share a shader; one that it wrongly ignored would draw with the wrong shader.
TEST(FixedFunctionKey, CacheOrders)
{
    const FixedFunctionProgramKeyLess programLess;
    const FixedFunctionVertexKeyLess vertexLess;
    const FixedFunctionFragmentKeyLess fragmentLess;
    // Two keys are equivalent when neither sorts before the other, the rule ordered containers
    // such as std::map use to decide that a key is already present.
    const auto same = [](const auto& less, const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) {
        return !less(a, b) && !less(b, a);
    };
    GLESFixedFunctionState state;
    state.colorFromChannel = true;
    state.lighting = true;
    state.lightCount = 1;
    state.lightTypes[0] = 1;
    for (GLESTextureUnitState& unit : state.units)
    {
        InitTextureUnitRecord(unit);
        unit.dimension = 2;
        unit.colorCombiner = unit.alphaCombiner = kModulateTexture;
    }
    // Using all eight units gives the base key a full set of combiner words, and it is also the
    // count the nine-unit case must come down to.
    state.unitsInUse = 8;
    FixedFunctionStateKey base;
    BuildFixedFunctionStateKey(state, 0, false, 0, base);

    // Only the alpha function: shared vertex shader, own fragment shader and program.
    FixedFunctionStateKey alpha;
    BuildFixedFunctionStateKey(state, 2, false, 0, alpha);
    EXPECT_TRUE(same(vertexLess, base, alpha));
    EXPECT_FALSE(same(fragmentLess, base, alpha));
    EXPECT_FALSE(same(programLess, base, alpha));

    // "Always" is no test.
    FixedFunctionStateKey always;
    BuildFixedFunctionStateKey(state, 8, false, 0, always);
    // Compares raw bytes, so building a key has to leave each byte of the structure with a defined
    // value, not just the fields that an order reads.
    EXPECT_EQ(memcmp(&always, &base, sizeof(base)), 0);

    // Only the light types: shared fragment shader.
    state.lightTypes[0] = 2;
    FixedFunctionStateKey point;
    BuildFixedFunctionStateKey(state, 0, false, 0, point);
    // Restores the directional light so that later keys differ from base in one respect only.
    state.lightTypes[0] = 1;
    EXPECT_TRUE(same(fragmentLess, base, point));
    EXPECT_FALSE(same(vertexLess, base, point));
    EXPECT_FALSE(same(programLess, base, point));

    // Nine units key as eight.
    state.unitsInUse = 9;
    FixedFunctionStateKey nine;
    BuildFixedFunctionStateKey(state, 0, false, 0, nine);
    EXPECT_EQ(nine.unitCount, 8);
    EXPECT_TRUE(same(programLess, base, nine));

    // A combiner word beyond the unit count never takes part.
    state.unitsInUse = 3;
    FixedFunctionStateKey three;
    BuildFixedFunctionStateKey(state, 0, false, 0, three);
    // The copy is edited by hand, because the point is what the orders do with unused entries
    // whatever those hold. With three units in use, indices 5 and 6 lie outside and index 2 is the
    // last that counts.
    FixedFunctionStateKey threeOther = three;
    threeOther.colorCombiners[5] = 123;
    threeOther.texGen[6] = 4;
    EXPECT_TRUE(same(programLess, three, threeOther));
    EXPECT_TRUE(same(vertexLess, three, threeOther));
    EXPECT_TRUE(same(fragmentLess, three, threeOther));
    threeOther.colorCombiners[2] = 123;
    EXPECT_FALSE(same(programLess, three, threeOther));
    EXPECT_FALSE(same(fragmentLess, three, threeOther));

    // Points: own program and vertex shader, shared fragment shader.
    state.unitsInUse = 8;
    // The unit count is back at eight and the light type was restored, so the topology is the only
    // difference from base.
    state.topology = 5;
    FixedFunctionStateKey points;
    BuildFixedFunctionStateKey(state, 0, false, 0, points);
    EXPECT_FALSE(same(programLess, base, points));
    EXPECT_FALSE(same(vertexLess, base, points));
    EXPECT_TRUE(same(fragmentLess, base, points));
}

// Dirties a record before initialising it, to prove that old values are overwritten and not merely
// left at their defaults.
TEST(FixedFunctionKey, UnitRecordStartValuesAndGenerationFlags)
{
    GLESTextureUnitState unit;
    unit.texGen = 3;
    unit.colorCombiner = 7;
    unit.matrix.Get(0, 3) = 2.0f;
    InitTextureUnitRecord(unit);
    EXPECT_TRUE(unit.matrix.IsIdentity(1e-6f));
    EXPECT_EQ(unit.constantColor[0], -1.0f);
    EXPECT_EQ(unit.mipBias, 1000000.0f);
    EXPECT_EQ(unit.glName, 0u);
    EXPECT_EQ(unit.colorCombiner, 0xFFFFFFFFu);
    EXPECT_EQ(unit.alphaCombiner, 0xFFFFFFFFu);
    EXPECT_EQ(unit.dimension, 0);
    // -1 means no mode has been set, which is distinct from mode 0, an explicit choice of no
    // generation.
    EXPECT_EQ(unit.texGen, -1);
    EXPECT_TRUE(unit.identity);
    EXPECT_FALSE(unit.projected || unit.needsPosition || unit.needsNormal);

    // Expected inputs per mode: 2 and 3 work from the position, 1, 4 and 5 from the normal, and 0
    // from neither.
    const struct
    {
        int32_t mode;
        bool position;
        bool normal;
    } modes[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, false}, {4, false, true},
                 {5, false, true}};
    for (const auto& m : modes)
    {
        // The same record runs through all modes without being reset, so each call must also clear
        // the flag of the mode before: going from 1 to 2 has to drop the normal as well as add the
        // position.
        SetTexGenMode(unit, m.mode);
        EXPECT_EQ(unit.texGen, m.mode);
        EXPECT_EQ(unit.needsPosition, m.position) << m.mode;
        EXPECT_EQ(unit.needsNormal, m.normal) << m.mode;
    }
}
