// What reaches the Metal draws' constant areas: parameter sets of Metal texts, values by type, built-in matrices,
// per-draw properties, the fog ring and the patched fog variants, against the recording Metal kit.
#include "gfx/metal/tests/MetalTestFixture.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/DynamicVBO.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/metal/MetalDraw.h"
#include "kits/metal/Buffer.h"

namespace
{
// Installs the test interner for as long as the object lives. The tests without a fixture open one
// before they build a parameter set, because parameters are matched by interned name. The
// destructor sets null and does not restore an earlier interner, so scopes must not be nested.
struct InternerScope
{
    InternerScope() { SetPropertyNameInterner(&InternMetalTestName); }
    ~InternerScope() { SetPropertyNameInterner(nullptr); }
};

// Copies the bytes out because an offset in a constant area has no guaranteed alignment for T, and
// reading through a cast pointer would break the aliasing rules. T must be trivially copyable.
template <typename T>
T Read(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Appends each float as its 4 raw bytes with no padding, which is the form the value buffer is
// read in.
void AppendFloats(std::vector<uint8_t>& out, std::initializer_list<float> values)
{
    for (float v : values)
    {
        const auto* raw = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), raw, raw + 4);
    }
}

// A fog-ready vertex and fragment program: the patch finds every piece it needs.
const char kFogVertexText[] =
    "metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "struct xlatMtlShaderInput {\n    float4 _glesVertex [[attribute(0)]];\n};\n"
    "struct xlatMtlShaderOutput {\n    float4 gl_Position [[position]];\n};\n"
    "struct xlatMtlShaderUniform {\n    float4x4 glstate_matrix_mvp;\n};\n"
    "vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {\n"
    "    xlatMtlShaderOutput _mtl_o;\n    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;\n"
    "    return _mtl_o;\n}\n";
// Like the vertex text, this opens with a 9-character line, the stage name and its newline, which
// program creation expects. The patch tests cut it off with substr(9), because the patch functions
// are given the bare Metal source.
const char kFogFragmentText[] =
    "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "struct xlatMtlShaderInput {\n    half4 tint;\n};\n"
    "struct xlatMtlShaderOutput {\n    half4 _glesFragData_0 [[color(0)]];\n};\n"
    "struct xlatMtlShaderUniform {\n    float4 _Color;\n};\n"
    "fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {\n"
    "    xlatMtlShaderOutput _mtl_o;\n    _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n    return _mtl_o;\n}\n";
} // namespace

// One vector parameter is written for each type, once from the value buffer and once from the
// built-in table. Both sources hold plain floats, so the conversion to the parameter's type
// happens on writing and must give the same bytes either way.
TEST(MetalParameterWriting, EachTypeWritesItsComponentCountInItsOwnSizeFromEitherSource)
{
    InternerScope interner;
    struct Case
    {
        int32_t type;
        int32_t columns;
        float values[4];
        std::vector<uint8_t> expected; // the bytes from the parameter's offset; the byte after them is untouched
    };
    // Joins the raw bytes of its arguments, each in the size of its own type. The type spelled at
    // the call therefore sets the width: int16_t{300} adds two bytes, while a bare 300 would add
    // four.
    auto bytesOf = [](auto... v) {
        std::vector<uint8_t> out;
        (([&] {
             const auto* raw = reinterpret_cast<const uint8_t*>(&v);
             out.insert(out.end(), raw, raw + sizeof(v));
         }()),
         ...);
        return out;
    };
    // The 9.0 entries lie beyond the column count and must not be written. Integers are cut
    // towards zero, so 2.9 becomes 2 and -3.7 becomes -3. A bool takes one byte and is 1 for a
    // value other than zero, so 0.5 gives 1 although cutting it would give 0.
    const Case cases[] = {
        {kParamTypeFloat, 2, {1.5f, -2.0f, 9.0f, 9.0f}, bytesOf(1.5f, -2.0f)},
        {kParamTypeInt, 3, {2.9f, -3.7f, 7.0f, 9.0f}, bytesOf(int32_t{2}, int32_t{-3}, int32_t{7})},
        {kParamTypeBool, 3, {0.0f, 0.5f, -1.0f, 9.0f}, {0, 1, 1}},
        // Half floats: 1.5 = 0x3E00, -2 = 0xC000, 0.25 = 0x3400.
        {kParamTypeHalf, 4, {1.5f, -2.0f, 0.25f, 0.0f}, bytesOf(uint16_t{0x3E00}, uint16_t{0xC000}, uint16_t{0x3400}, uint16_t{0})},
        {kParamTypeShort, 2, {300.9f, -5.5f, 9.0f, 9.0f}, bytesOf(int16_t{300}, int16_t{-5})},
    };
    int32_t ambient = -1;
    // The table is addressed by the index found here, so without it the table half of the test
    // cannot run.
    ASSERT_TRUE(FindBuiltinVectorParam("glstate_lightmodel_ambient", ambient));
    for (const Case& c : cases)
    {
        for (bool fromTable : {false, true})
        {
            GpuProgramParamSet params;
            const int32_t block = params.AddConstantBuffer(InternMetalTestName("xlatMtlShaderUniform"), 32, 0);
            // The name alone picks the source: a known built-in vector name is read from the
            // table, another name from the value buffer. Offset 4 leaves bytes in front of the
            // parameter that can be checked as well.
            params.AddVectorParam(4, c.type, c.columns, fromTable ? "glstate_lightmodel_ambient" : "_Value", block, nullptr);
            params.Finalize();
            BuiltinShaderParamValues table;
            table.SetVector(ambient, c.values[0], c.values[1], c.values[2], c.values[3]);
            std::vector<uint8_t> buffer;
            AppendFloats(buffer, {c.values[0], c.values[1], c.values[2], c.values[3]});
            const uint8_t* cursor = buffer.data();
            uint8_t area[32];
            // A marker value that none of the expected results contains, so a byte written outside
            // the parameter is noticed.
            std::memset(area, 0xEE, sizeof(area));
            // For the table case no cursor is passed at all, so a read from the value buffer could
            // not pass unnoticed.
            MetalWriteParameters(area, params, fromTable ? nullptr : &cursor, table);
            const std::vector<uint8_t> written(area + 4, area + 4 + c.expected.size());
            EXPECT_EQ(written, c.expected) << "type " << c.type << (fromTable ? " from the table" : " from the buffer");
            EXPECT_EQ(area[4 + c.expected.size()], 0xEE) << "type " << c.type << " wrote past its components";
            EXPECT_EQ(area[3], 0xEE);
            // The cursor moves by four floats whatever the type or column count: two floats or
            // three bools still use up 16 bytes. A writer that advanced by the written size would
            // misread each later parameter.
            if (!fromTable)
                EXPECT_EQ(cursor, buffer.data() + 16) << "a vector takes 16 bytes of the value buffer";
        }
    }
}

// In Metal a float3x3 is three columns of 16 bytes, of which 12 are used. The matrix fills bytes 0
// to 47 and _After starts at 48, giving 64 in all. Writing a full 4 x 4 source would run over
// _After.
TEST(MetalParameterWriting, AThreeByThreeMatrixKeepsItsPaddedColumnsAndLeavesTheNextMemberAlone)
{
    InternerScope interner;
    GpuProgramParamSet params;
    MetalFillParamSet("struct xlatMtlShaderUniform { float3x3 _Rotation; float4 _After; };", params);
    ASSERT_EQ(params.GetConstantBuffers()[0].sizeBytes, 64);
    // Column-major 4 x 4 source: column c holds 10c + row.
    std::vector<uint8_t> buffer;
    // In the value buffer a matrix is preceded by its element count as a 32-bit integer, here 16
    // even though the target is 3 x 3. Vectors carry no such count.
    const int32_t count = 16;
    buffer.insert(buffer.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
    for (int column = 0; column < 4; ++column)
        AppendFloats(buffer, {10.0f * column, 10.0f * column + 1, 10.0f * column + 2, 10.0f * column + 3});
    // These follow the matrix directly. Finding them at offset 48 shows that the cursor passed the
    // count and all 16 floats, including the row and column that the target drops.
    AppendFloats(buffer, {7.0f, 8.0f, 9.0f, 6.0f});
    const uint8_t* cursor = buffer.data();
    uint8_t area[64];
    std::memset(area, 0xEE, sizeof(area));
    MetalWriteParameters(area, params, &cursor, BuiltinShaderParamValues());
    // Element (column, row) lies at column * 16 + row * 4, so column 2, row 1 is at byte 36 and
    // must hold 21. Byte 12 of each column must still carry the marker.
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            EXPECT_FLOAT_EQ(Read<float>(area + column * 16 + row * 4), 10.0f * column + row) << column << "," << row;
        EXPECT_EQ(area[column * 16 + 12], 0xEE) << "the padding of column " << column << " is not written";
    }
    EXPECT_FLOAT_EQ(Read<float>(area + 48), 7.0f);
    EXPECT_FLOAT_EQ(Read<float>(area + 60), 6.0f);
}

// Parameters are found by reading the Metal source text itself. The offsets computed from the
// structure must match Metal's own layout rules, or the shader would read its constants from the
// wrong place.
TEST(MetalProgramParams, TheUniformStructureAndTheTextureArgumentsMakeTheParameterSet)
{
    InternerScope interner;
    // Texture and sampler slots differ within each pair, and the pairs are not in slot order, so
    // mixing up the two numbers or numbering by position would fail.
    const std::string source =
        "struct xlatMtlShaderUniform {\n  float4x4 glstate_matrix_mvp;\n  float4 _Color;\n  half4 _Tint;\n"
        "  float _Cutoff;\n  float4x4 _Object2World;\n};\n"
        "fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], "
        "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],\n"
        "  texture2d<half> _MainTex [[texture(2)]], sampler _mtlsmp__MainTex [[sampler(1)]],\n"
        "  texturecube<float> _Cube [[texture(0)]], sampler _mtlsmp__Cube [[sampler(3)]]) { return _mtl_o; }\n";
    GpuProgramParamSet params;
    MetalFillParamSet(source, params);
    // mvp 0-63, _Color 64, _Tint 80 (8 bytes), _Cutoff 88, _Object2World aligned to 96: 160 bytes.
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(params.GetConstantBuffers()[0].sizeBytes, 160);
    const BuiltinBindings& builtins = params.GetBuiltinBindings();
    // Built-in matrices are recorded by register only. An entry for a matrix that the structure
    // does not declare stays at -1, which separates it from a matrix at offset 0.
    EXPECT_EQ(builtins.matrices[0].registerIndex, 0);
    EXPECT_EQ(builtins.matrices[2].registerIndex, 96);
    EXPECT_EQ(builtins.matrices[1].registerIndex, -1);
    // The structure has five members but only three values: the two matrices are recognised as
    // built-ins and take no place in the value list. The rest keep their order of declaration, the
    // order in which the value buffer is read.
    const std::vector<GpuProgramValueParam>& values = params.GetConstantBuffers()[0].params;
    ASSERT_EQ(values.size(), 3u);
    struct Expected { const char* name; int32_t offset; int32_t type; int32_t columns; };
    const Expected expected[] = {{"_Color", 64, kParamTypeFloat, 4}, {"_Tint", 80, kParamTypeHalf, 4},
                                 {"_Cutoff", 88, kParamTypeFloat, 1}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(values[i].nameIndex, InternMetalTestName(expected[i].name)) << expected[i].name;
        EXPECT_EQ(values[i].registerIndex, expected[i].offset) << expected[i].name;
        EXPECT_EQ(values[i].baseType, expected[i].type) << expected[i].name;
        EXPECT_EQ(values[i].columns, expected[i].columns) << expected[i].name;
    }
    const std::vector<GpuProgramTextureParam>& textures = params.GetTextureParams();
    // Four arguments give two entries, because a texture and the sampler named after it are joined
    // into one.
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].nameIndex, InternMetalTestName("_MainTex"));
    EXPECT_EQ(textures[0].textureUnit, 2);
    EXPECT_EQ(textures[0].samplerUnit, 1);
    EXPECT_EQ(textures[0].dimension, 2);
    EXPECT_EQ(textures[1].nameIndex, InternMetalTestName("_Cube"));
    EXPECT_EQ(textures[1].textureUnit, 0);
    EXPECT_EQ(textures[1].samplerUnit, 3);
    EXPECT_EQ(textures[1].dimension, 4);
}

// The patch edits source text, so the whole result is compared character by character. An
// insertion in the wrong place would fail to compile or move the fog to another buffer slot only
// when fog is first used.
TEST(MetalFogPatch, TheVertexAndFragmentPatchesInsertTheirPiecesInPlace)
{
    const std::string vertexSource = std::string(kFogVertexText).substr(9);
    std::string vertex = vertexSource;
    ASSERT_TRUE(MetalPatchVertexFog(vertex, 3));
    // Mode 3 squares the scaled depth before exp2. The statements go in directly before the
    // return, behind its four spaces of indentation. That is why the first one looks indented by
    // six and the return stands at the margin.
    const std::string expectedVertex =
        "#include <metal_stdlib>\nusing namespace metal;\n"
        "struct xlatMtlShaderInput {\n    float4 _glesVertex [[attribute(0)]];\n};\n"
        "struct xlatMtlShaderOutput {\n    float4 gl_Position [[position]];\n  half fogVar;\n};\n"
        "struct xlatMtlShaderUniform {\n    float4x4 glstate_matrix_mvp;\n};\n"
        "struct metalFogStruct { float4 fogParams; };\n"
        "vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], "
        "constant metalFogStruct& _mtl_fog [[buffer(6)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {\n"
        "    xlatMtlShaderOutput _mtl_o;\n    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;\n"
        "      float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
        "  _patchFog = _patchFog * _patchFog;\n"
        "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n"
        "return _mtl_o;\n}\n";
    EXPECT_EQ(vertex, expectedVertex);

    // Mode 1 is the linear ramp and mode 2 the plain exponential. Mode 0 still succeeds but adds
    // no statement before the return.
    struct ModeCase { int32_t mode; const char* statement; };
    const ModeCase modes[] = {
        {1, "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n"},
        {2, "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n"},
        {0, ""},
    };
    for (const ModeCase& m : modes)
    {
        // A fresh copy for each mode, because the patch changes the string it is given.
        std::string text = vertexSource;
        ASSERT_TRUE(MetalPatchVertexFog(text, m.mode));
        EXPECT_NE(text.find(std::string("    ") + m.statement + "return _mtl_o;"), std::string::npos) << m.mode;
    }

    // The fragment side mixes from the fog colour to the shaded colour by fogVar: 1 keeps the
    // shaded colour, 0 gives pure fog, and alpha is left as it was. Its constants sit in buffer 1,
    // whereas the vertex side uses buffer 6.
    std::string fragment = std::string(kFogFragmentText).substr(9);
    ASSERT_TRUE(MetalPatchFragmentFog(fragment));
    const std::string expectedFragment =
        "#include <metal_stdlib>\nusing namespace metal;\n"
        "struct xlatMtlShaderInput {\n    half4 tint;\n  half fogVar;\n};\n"
        "struct xlatMtlShaderOutput {\n    half4 _glesFragData_0 [[color(0)]];\n};\n"
        "struct xlatMtlShaderUniform {\n    float4 _Color;\n};\n"
        "struct metalFogStruct { half4 fogColor; };\n"
        "fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], "
        "constant metalFogStruct& _mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {\n"
        "    xlatMtlShaderOutput _mtl_o;\n    _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n"
        "      _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n"
        "return _mtl_o;\n}\n";
    EXPECT_EQ(fragment, expectedFragment);

    // Each missing piece makes the patch fail.
    struct Missing { bool vertex; const char* piece; };
    // Each row removes one anchor that the patch searches for and leaves the others in place, so
    // each anchor is shown to be required by itself. A false result is what lets a program fall
    // back to its unfogged function.
    const Missing missing[] = {
        {true, "vertex xlatMtlShaderOutput"}, {true, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]"},
        {true, "struct xlatMtlShaderOutput {"}, {true, "float4 gl_Position [[position]]"}, {true, "return _mtl_o;"},
        {false, "fragment xlatMtlShaderOutput"}, {false, "struct xlatMtlShaderInput {"},
        {false, "half4 _glesFragData_0 [[color(0)]]"}, {false, "return _mtl_o;"},
    };
    for (const Missing& m : missing)
    {
        std::string text = std::string(m.vertex ? kFogVertexText : kFogFragmentText).substr(9);
        const size_t at = text.find(m.piece);
        // Makes sure the piece was there to remove. If the texts above change, the test stops here
        // and does not pass for the wrong reason.
        ASSERT_NE(at, std::string::npos) << m.piece;
        text.replace(at, std::strlen(m.piece), "/* gone */");
        EXPECT_FALSE(m.vertex ? MetalPatchVertexFog(text, 1) : MetalPatchFragmentFog(text)) << m.piece;
    }
}

TEST(MetalFogParams, DensitiesAndTheLinearRampComeFromTheFogRecord)
{
    struct Case { GfxFogParams fog; float expected[4]; };
    GfxFogParams linear;
    linear.mode = 1, linear.start = 2.0f, linear.end = 10.0f, linear.density = 0.5f;
    GfxFogParams emptyRange = linear;
    // A range of 0.00005 counts as empty. Both ramp values become 0, where the division would give
    // a slope of about -20000.
    emptyRange.end = 2.00005f;
    GfxFogParams exponential = linear;
    exponential.mode = 2;
    // With start 2 and end 10 the ramp is -z / 8 + 10 / 8, so depth 2 gives 1 (no fog) and depth
    // 10 gives 0 (full fog). The exponential case has the same range and still gets zeros, because
    // the ramp is written for mode 1 only.
    const Case cases[] = {
        {linear, {0.5f * 1.2011224f, 0.5f * 1.442695f, -1.0f / 8.0f, 10.0f / 8.0f}},
        {emptyRange, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0.0f, 0.0f}},
        {exponential, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        MetalFogParams(c.fog, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << "mode " << c.fog.mode << " end " << c.fog.end << " value " << i;
    }
}

// Builds programs from Metal text and binds them through the device, so that a recorded draw can
// be compared with the bytes expected in its constant areas. The fixture owns the programs and
// their creation outputs, and tests handle them through plain pointers.
class MetalConstantsTest : public MetalConstantAreaTest
{
protected:
    // The programs are destroyed before the base fixture takes down what they were created with.
    void TearDown() override
    {
        programs.clear();
        MetalConstantAreaTest::TearDown();
    }

    // Owns nothing. Both pointers refer to objects held by the fixture's two lists and stay valid
    // until those let go of them.
    struct Program
    {
        GpuProgramMetal* program = nullptr;
        GpuProgramParamSet* params = nullptr;
    };

    // A text that does not compile still yields a program object, which reports it through
    // IsSupported. Only a null result is an error here.
    Program Make(const std::string& text)
    {
        auto output = std::make_unique<CreateGpuProgramOutput>();
        GpuProgram* program = CreateMetalGpuProgram(text, *output);
        EXPECT_NE(program, nullptr);
        programs.emplace_back(program);
        // The parameter set's address is taken before the output is moved into the list. Moving
        // the unique_ptr leaves the object where it is, so the pointer stays good, also when the
        // list grows.
        Program made{static_cast<GpuProgramMetal*>(program), output->params.get()};
        outputs.push_back(std::move(output));
        return made;
    }

    // Binds one vertex and one fragment program. The arrays start out as null, so the remaining
    // stages stay unbound, and only the vertex stage gets a channel layout. The four arrays are
    // indexed by the same stage number and have to be filled in step.
    void Bind(const Program& vertex, const Program& fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues)
    {
        const void* channels[kShaderStageCount] = {};
        channels[1] = &positionOnly;
        GpuProgram* bound[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        bound[1] = vertex.program, params[1] = vertex.params, buffers[1] = vertexValues;
        bound[kShaderStageFragment] = fragment.program, params[kShaderStageFragment] = fragment.params;
        buffers[kShaderStageFragment] = fragmentValues;
        device->SetShadersThreadable(channels, bound, params, buffers);
    }

    // Compares 16 consecutive floats in the matrix's own element order, so a transposed matrix
    // fails even when its values are right.
    static void ExpectMatrix(const uint8_t* bytes, const Matrix4x4f& expected, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(Read<float>(bytes + i * 4), expected[i], 1e-6f) << what << " element " << i;
    }

    std::vector<std::unique_ptr<GpuProgram>> programs;
    std::vector<std::unique_ptr<CreateGpuProgramOutput>> outputs;
};

// Checks the complete path into one draw: matrices set on the device, values from the buffers, and
// a property that replaces a value for a single draw. The second draw repeats the bindings without
// the property to show that nothing is left over.
TEST_F(MetalConstantsTest, ADrawsAreasHoldTheBuiltInMatricesTheValuesAndItsOwnProperties)
{
    const Program vertex = Make(
        "metal_vs\nstruct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]]; };\n"
        "struct xlatMtlShaderUniform { float4x4 glstate_matrix_mvp; float4x4 _Object2World; float4 _Color; };\n"
        "vertex float4 xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) "
        "{ return _mtl_i._glesVertex; }\n");
    const Program fragment = Make("metal_fs\nstruct xlatMtlShaderUniform { float4 _Tint; half4 _Glow; };\n"
                                  "fragment half4 xlatMtlMain(constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) "
                                  "{ return half4(1.0); }\n");
    ASSERT_TRUE(vertex.program->IsSupported());
    ASSERT_TRUE(fragment.program->IsSupported());

    // An off-centre frustum and a translated, unevenly scaled object: a transposed or reordered product fails.
    Matrix4x4f projection;
    const float n = 0.5f, f = 20.0f, l = -0.3f, r = 0.5f, b = -0.2f, t = 0.4f;
    // With these numbers element 0 is 1 / 0.8 = 1.25 and element 8 is 0.2 / 0.8 = 0.25. The
    // off-centre terms are not zero, so an error in the third column cannot hide.
    projection[0] = 2 * n / (r - l), projection[5] = 2 * n / (t - b);
    projection[8] = (r + l) / (r - l), projection[9] = (t + b) / (t - b);
    // Elements 11 and 15 make w equal to -z. Depth here runs from -1 to 1, and the device is
    // expected to convert it.
    projection[10] = -(f + n) / (f - n), projection[11] = -1.0f, projection[14] = -2 * f * n / (f - n), projection[15] = 0.0f;
    Matrix4x4f view;
    view[12] = 0.25f, view[13] = -1.0f, view[14] = -6.0f;
    Matrix4x4f world;
    world[0] = 2.0f, world[5] = 0.5f, world[10] = 3.0f, world[12] = 1.0f, world[13] = 2.0f, world[14] = -0.5f;
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);

    // The buffers hold only ordinary values in declaration order. The matrices are built-ins and
    // take no room in them, and _Glow is supplied as four full floats although it is stored as
    // halves.
    std::vector<uint8_t> vertexValues;
    AppendFloats(vertexValues, {0.1f, 0.2f, 0.3f, 0.4f});      // _Color
    std::vector<uint8_t> fragmentValues;
    AppendFloats(fragmentValues, {0.9f, 0.8f, 0.7f, 0.6f});    // _Tint
    AppendFloats(fragmentValues, {1.5f, -2.0f, 0.25f, 0.0f});  // _Glow as halves
    Bind(vertex, fragment, vertexValues.data(), fragmentValues.data());

    // This draw's property overrides the tint; the next draw's values come from its own ApplyShaders.
    const MaterialPropertyRecord tint{InternMetalTestName("_Tint"), 1, 4, 0, 1, 0};
    const float tintValue[4] = {0.0f, 0.5f, 1.0f, 0.25f};
    // The view only points at the record and the values, both of which live until the end of the
    // test.
    MaterialPropertyBlockView block;
    block.properties = &tint;
    block.propertyCount = 1;
    block.values = tintValue;
    block.valueCount = 4;
    device->SetMaterialProperties(block);
    // Drops earlier draws so that index 0 below is the draw with the property.
    s_Kit->ClearRecordedDraws();
    DrawTriangle();
    // The draw used up the properties: the set of names is empty again without a call to clear it.
    EXPECT_EQ(device->GetMaterialPropertyNames().Size(), 0u);
    Bind(vertex, fragment, vertexValues.data(), fragmentValues.data());
    DrawTriangle();

    const std::vector<mtlkit::MTLRecordedDraw> draws = s_Kit->RecordedDraws();
    ASSERT_EQ(draws.size(), 2u);
    // Metal's depth runs from 0 to 1: the third row becomes half the third plus half the fourth.
    Matrix4x4f metalProjection = projection;
    // Element (column, row) is at column * 4 + row, so only row 2 changes. At the near plane z =
    // -0.5 and w = 0.5 give 0; at the far plane z = w = 20 give 20, which is depth 1 after the
    // division.
    for (int column = 0; column < 4; ++column)
        metalProjection[column * 4 + 2] = 0.5f * projection[column * 4 + 2] + 0.5f * projection[column * 4 + 3];
    Matrix4x4f modelView;
    Matrix4x4f mvp;
    // The order matters: world is applied first, then view, then projection. The expected product
    // uses the converted projection, as the shader must receive it.
    MultiplyMatrix4x4(view, world, modelView);
    MultiplyMatrix4x4(metalProjection, modelView, mvp);
    const float tintFromValues[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    for (size_t d = 0; d < 2; ++d)
    {
        const std::vector<uint8_t>& v = draws[d].vertexConstants;
        const std::vector<uint8_t>& fr = draws[d].fragmentConstants;
        // The vertex structure is two matrices of 64 bytes and one float4, 144 bytes; the fragment
        // one is 16 plus 8. The recorded area may be longer, so only a minimum is required.
        ASSERT_GE(v.size(), 144u);
        ASSERT_GE(fr.size(), 24u);
        ExpectMatrix(v.data(), mvp, "mvp");
        ExpectMatrix(v.data() + 64, world, "object to world");
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(Read<float>(v.data() + 128 + i * 4), 0.1f * static_cast<float>(i + 1)) << "_Color " << i;
            // The first draw shows the property's tint and the second the buffer's. The
            // neighbouring _Glow is the same in both, so the override must not touch what lies
            // beside it.
            const float expectedTint = d == 0 ? tintValue[i] : tintFromValues[i];
            EXPECT_FLOAT_EQ(Read<float>(fr.data() + i * 4), expectedTint) << "draw " << d << " _Tint " << i;
        }
        const uint16_t halves[4] = {0x3E00, 0xC000, 0x3400, 0};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Read<uint16_t>(fr.data() + 16 + i * 2), halves[i]) << "_Glow " << i;
    }
}

// Follows fog from the device call into the ring buffer and on to the draw's bindings. The ring
// lets earlier draws keep the entry they were recorded with while new values go into the next one.
TEST_F(MetalConstantsTest, FogValuesAreWrittenOnceIntoTheRingAndFoggedDrawsBindTheirEntry)
{
    GfxFogParams fog;
    fog.mode = 1;
    fog.start = 1.0f, fog.end = 5.0f, fog.density = 0.25f;
    fog.color[0] = 0.5f, fog.color[1] = 0.25f, fog.color[2] = 1.0f, fog.color[3] = 2.0f;
    device->EnableFog(fog);
    device->EnableFog(fog);
    // The write position moves on before the entry is written, so the first entry lies at 32 and
    // not at 0. A second write of the same values would have left 64 here.
    EXPECT_EQ(device->GetFogWriteOffset(), 32) << "the same values twice write once";
    EXPECT_EQ(device->GetFogMode(), 1);

    const Program vertex = Make(kFogVertexText);
    const Program fragment = Make(kFogFragmentText);
    Bind(vertex, fragment, nullptr, nullptr);
    s_Kit->ClearRecordedDraws();
    DrawTriangle();
    const std::vector<mtlkit::MTLRecordedDraw> draws = s_Kit->RecordedDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Returns a pointer into the vector it was given, so that vector must outlive the result. The
    // cast on the last return is needed because both returns have to deduce the same type.
    auto findBinding = [](const std::vector<mtlkit::MTLRecordedBinding>& bindings, mtlkit::NSUInteger index) {
        for (const mtlkit::MTLRecordedBinding& binding : bindings)
            if (binding.index == index)
                return &binding;
        return static_cast<const mtlkit::MTLRecordedBinding*>(nullptr);
    };
    const mtlkit::MTLRecordedBinding* vertexFog = findBinding(draws[0].vertexBuffers, 6);
    const mtlkit::MTLRecordedBinding* fragmentFog = findBinding(draws[0].fragmentBuffers, 1);
    ASSERT_NE(vertexFog, nullptr);
    ASSERT_NE(fragmentFog, nullptr);
    EXPECT_EQ(vertexFog->offset, 32u);
    // One entry serves both stages: the vertex side binds its start at 32, and the fragment side
    // binds the colour 16 bytes further on, in the same buffer.
    EXPECT_EQ(fragmentFog->offset, 48u);
    EXPECT_EQ(vertexFog->bufferId, fragmentFog->bufferId);

    // The entry: four floats of parameters, then the colour as four half floats.
    const std::shared_ptr<mtlkit::MTLBuffer> buffer = vertexFog->buffer.lock();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->label(), "FogConstantBuffer");
    const auto* entry = static_cast<const uint8_t*>(buffer->contents()) + 32;
    // Start 1 and end 5 give a slope of -1 / 4 and an offset of 5 / 4.
    const float expected[4] = {0.25f * 1.2011224f, 0.25f * 1.442695f, -1.0f / 4.0f, 5.0f / 4.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Read<float>(entry + i * 4), expected[i], 1e-6f) << i;
    const uint16_t halves[4] = {0x3800, 0x3400, 0x3C00, 0x4000}; // 0.5, 0.25, 1, 2
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Read<uint16_t>(entry + 16 + i * 2), halves[i]) << i;

    // Both programs drew through their linear variants.
    EXPECT_NE(vertex.program->GetFunction(1), vertex.program->GetFunction(0));
    EXPECT_NE(fragment.program->GetFunction(1), fragment.program->GetFunction(0));
    // The mask holds one bit for each fog mode whose variant could not be made, so 0 means that
    // the linear variant was really built.
    EXPECT_EQ(vertex.program->GetFailedVariants(), 0u);

    // Distinct values: write n lands at 32 n, and the 1024th returns to 0.
    for (int write = 2; write <= 1024; ++write)
    {
        fog.start = static_cast<float>(write);
        fog.end = fog.start + 10.0f;
        device->EnableFog(fog);
        // An assertion, so that one wrong step does not set off a failure for each later write.
        ASSERT_EQ(device->GetFogWriteOffset(), (32 * write) % 32768) << write;
    }
    EXPECT_EQ(device->GetFogWriteOffset(), 0);
    device->DisableFog();
    EXPECT_EQ(device->GetFogMode(), 0);
}

// A vertex text that the fog patch cannot handle must still work as an ordinary program. Asking
// for its fogged function gives the plain one, and the draw goes through.
TEST_F(MetalConstantsTest, AProgramWithoutAPositionOutputNeverGetsAFogVariantAndDrawsUnfogged)
{
    std::string text = kFogVertexText;
    const size_t at = text.find("float4 gl_Position [[position]]");
    // Only the attribute is taken away. The member keeps its name, so the shader body still
    // matches its structure while the patch no longer finds its anchor.
    text.replace(at, std::strlen("float4 gl_Position [[position]]"), "float4 gl_Position");
    const Program vertex = Make(text);
    const Program fragment = Make(kFogFragmentText);
    ASSERT_TRUE(vertex.program->IsSupported());
    GfxFogParams fog;
    fog.mode = 2;
    fog.density = 0.1f;
    device->EnableFog(fog);
    Bind(vertex, fragment, nullptr, nullptr);
    s_Kit->ClearRecordedDraws();
    DrawTriangle();
    EXPECT_EQ(s_Kit->RecordedDraws().size(), 1u);
    EXPECT_EQ(vertex.program->GetFunction(2), vertex.program->GetFunction(0));
    // The bit for mode 2 is 1 << 2 = 4. It is kept per mode, so a failure in one mode does not
    // rule out the others.
    EXPECT_EQ(vertex.program->GetFailedVariants(), 1u << 2);
    // Remembered: asking again neither patches nor compiles.
    LogCapture log;
    // The capture starts after the first failure, so it would hold only messages caused by this
    // repeated request.
    EXPECT_EQ(vertex.program->GetFunction(2), vertex.program->GetFunction(0));
    EXPECT_FALSE(log.Contains("Metal"));
}

// Covers the two ways a text can fail: the source does not compile, or it has no function with the
// expected entry name. Both leave an unsupported program and a message in the log, and the caller
// gets no null.
TEST_F(MetalConstantsTest, CompileErrorsPrintTheKitsMessageAndTheSourceAndAMissingEntryIsNamed)
{
    LogCapture log;
    // The parameter list is never closed, which forces the compile error. The %s stands in the
    // source on purpose, for the check on formatting below.
    const Program broken = Make("metal_fs\nfragment half4 xlatMtlMain( {\n\n  return half4(%s);\n}\n");
    EXPECT_FALSE(broken.program->IsSupported());
    EXPECT_TRUE(log.Contains("Compilation failed\nprogram_source:")) << log.All();
    EXPECT_TRUE(log.Contains("fragment half4 xlatMtlMain( {")) << log.All();
    // The source's own "%s" is printed as it stands, never used as a format.
    EXPECT_TRUE(log.Contains("  return half4(%s);")) << log.All();

    LogCapture second;
    // The text is well formed and only its function name is wrong, so the failure comes from the
    // look-up of the entry point and must name the one that was wanted.
    const Program unnamed = Make("metal_vs\nvertex float4 otherMain() { return float4(0); }\n");
    EXPECT_FALSE(unnamed.program->IsSupported());
    EXPECT_TRUE(second.Contains("Metal: Failed to get shader entry point 'xlatMtlMain'")) << second.All();
}
