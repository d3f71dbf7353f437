// MetalConstants: what reaches a Metal draw's constant areas: the parameter sets of the Metal texts, parameter
// values by type, the built-in matrices and per-draw properties, and fog (its ring and the patched program variants).
#include "gfx/metal/MetalDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/FormatString.h"
#include "core/HalfFloat.h"
#include "core/Log.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/StateMatrices.h"
#include "gfx/metal/FixedFunctionMetal.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalBridge.h"
#include "kits/metal/Buffer.h"
#include "kits/metal/Device.h"
#include "kits/metal/Library.h"
#include "kits/metal/RenderCommandEncoder.h"

namespace
{
// The same number that MetalConstantWriter::BindStage treats as the vertex stage.
constexpr int32_t kMetalVertexStage = 1;
// Stages 1 to 5 must stay inside the six offsets the constant writer keeps; Reserve ignores a
// stage outside them.
constexpr int32_t kFirstStage = 1;
constexpr int32_t kLastStage = 5;
constexpr const char* kEntryPoint = "xlatMtlMain";

const HalfFloatConverter& HalfConverter()
{
    // The tables are filled once, on first use, and the static initialisation makes that safe
    // across threads.
    static const HalfFloatConverter converter = [] {
        HalfFloatConverter tables{};
        tables.InitTables();
        return tables;
    }();
    return converter;
}

// Size, alignment and parameter shape of the member types the Metal texts use.
struct MetalTypeLayout
{
    const char* name;
    // Bytes taken in the uniform struct, including padding: float3 takes 16, like float4.
    uint32_t size;
    uint32_t alignment;
    // The codes MetalWriteValues switches on: 0 float, 1 int, 2 bool, 3 half, 4 short.
    int32_t baseType;
    // A value of 1 marks a vector or scalar; anything larger makes MetalFillParamSet add a matrix.
    int32_t rows;
    int32_t columns;
};
// Each size is a multiple of its alignment, so array elements follow one another without extra
// padding. A float3x3 is three columns padded to 16 bytes, hence 48.
const MetalTypeLayout kMetalTypes[] = {
    {"float4x4", 64, 16, 0, 4, 4}, {"float3x3", 48, 16, 0, 3, 3}, {"float2x2", 16, 8, 0, 2, 2},
    {"half4x4", 32, 8, 3, 4, 4},   {"float4", 16, 16, 0, 1, 4},   {"float3", 16, 16, 0, 1, 3},
    {"float2", 8, 8, 0, 1, 2},     {"float", 4, 4, 0, 1, 1},      {"half4", 8, 8, 3, 1, 4},
    {"half3", 8, 8, 3, 1, 3},      {"half2", 4, 4, 3, 1, 2},      {"half", 2, 2, 3, 1, 1},
    {"int4", 16, 16, 1, 1, 4},     {"int3", 16, 16, 1, 1, 3},     {"int2", 8, 8, 1, 1, 2},
    {"int", 4, 4, 1, 1, 1},        {"bool4", 4, 4, 2, 1, 4},      {"bool3", 4, 4, 2, 1, 3},
    {"bool2", 2, 2, 2, 1, 2},      {"bool", 1, 1, 2, 1, 1},       {"short4", 8, 8, 4, 1, 4},
    {"short3", 8, 8, 4, 1, 3},     {"short2", 4, 4, 4, 1, 2},     {"short", 2, 2, 4, 1, 1},
};

const MetalTypeLayout* FindType(const std::string& type)
{
    for (const MetalTypeLayout& candidate : kMetalTypes)
        if (type == candidate.name)
            return &candidate;
    return nullptr;
}

// The identifier ending just before the position (white space skipped).
std::string IdentifierBefore(const std::string& text, size_t position)
{
    // Walks backwards over white space, then over the identifier. At the "[[" in "_MainTex
    // [[texture(0)]]" it yields "_MainTex". The casts to unsigned char matter because the
    // character tests are undefined for negative values.
    size_t end = position;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_'))
        --begin;
    return text.substr(begin, end - begin);
}

// The type word that starts the argument holding the position: after the last ',' or '(' before it.
std::string ArgumentType(const std::string& text, size_t position)
{
    const size_t start = text.find_last_of(",(", position);
    const size_t first = text.find_first_not_of(" \t\r\n", start == std::string::npos ? 0 : start + 1);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_first_of(" \t\r\n<", first);
    // The word ends at white space or '<', so "texture2d<half>" yields "texture2d", the form
    // MetalFillParamSet compares with.
    return text.substr(first, last - first);
}

void WriteMatrix(uint8_t* area, const BuiltinMatrixSlot& slot, const Matrix4x4f& value)
{
    // A negative index means the program does not use this matrix. The index is a byte offset into
    // the area, which must not be null here.
    if (slot.registerIndex >= 0)
        std::memcpy(area + slot.registerIndex, value.m_Data, sizeof(value.m_Data));
}

Matrix4x4f AffineInverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertAffine(matrix, inverse);
    return inverse;
}

int32_t FindVectorIndex(const char* name)
{
    // Gives -1 for a name the built-in table does not know; callers test for that before they set
    // a value.
    int32_t index = -1;
    return FindBuiltinVectorParam(name, index) ? index : -1;
}
} // namespace

// [SECTION] PARAMETER SETS

std::vector<MetalUniformMember> MetalUniformMembers(const std::string& source)
{
    // Reads the uniform struct out of the shader text and works out each member's offset by
    // Metal's layout rules. For "float4x4 a; half b; float3 c[2];" the offsets are 0, 64 and 80,
    // and the members end at byte 112. Text without the struct, or without its closing brace,
    // gives an empty list.
    std::vector<MetalUniformMember> members;
    const size_t at = source.find("struct xlatMtlShaderUniform");
    if (at == std::string::npos)
        return members;
    const size_t open = source.find('{', at);
    const size_t close = open == std::string::npos ? std::string::npos : source.find('}', open);
    if (close == std::string::npos)
        return members;
    uint32_t size = 0;
    size_t position = open + 1;
    while (position < close)
    {
        const size_t end = source.find(';', position);
        if (end == std::string::npos || end > close)
            break;
        const std::string member = source.substr(position, end - position);
        position = end + 1;
        const size_t first = member.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        const size_t typeEnd = member.find_first_of(" \t\r\n", first);
        if (typeEnd == std::string::npos)
            continue;
        const MetalTypeLayout* layout = FindType(member.substr(first, typeEnd - first));
        if (layout == nullptr)
            continue;
        const size_t nameBegin = member.find_first_not_of(" \t\r\n", typeEnd);
        const size_t nameEnd = nameBegin == std::string::npos ? std::string::npos : member.find_first_of(" \t\r\n[", nameBegin);
        // An array size is read from the brackets; a missing, zero or unreadable one counts as a
        // single element.
        uint32_t count = 1;
        if (const size_t bracket = member.find('['); bracket != std::string::npos)
            count = static_cast<uint32_t>(std::max(1L, std::strtol(member.c_str() + bracket + 1, nullptr, 10)));
        // Rounds up to the member's alignment: a float4 after a lone float moves from 4 to 16.
        size = (size + layout->alignment - 1) / layout->alignment * layout->alignment;
        MetalUniformMember record;
        record.type = layout->name;
        record.name = nameBegin == std::string::npos ? std::string() : member.substr(nameBegin, nameEnd - nameBegin);
        record.offset = size;
        record.baseType = layout->baseType;
        record.rows = layout->rows;
        record.columns = layout->columns;
        record.bytes = layout->size * count;
        record.alignment = layout->alignment;
        members.push_back(record);
        size += layout->size * count;
    }
    return members;
}

// Takes the end of the last member and rounds it up to the largest alignment, as the struct's own
// size is: a float4 and a half end at 18 and give 32. No members give 0.
uint32_t MetalUniformAreaSize(const std::string& source)
{
    uint32_t size = 0;
    uint32_t largest = 1;
    for (const MetalUniformMember& member : MetalUniformMembers(source))
    {
        size = member.offset + member.bytes;
        largest = std::max(largest, member.alignment);
    }
    return (size + largest - 1) / largest * largest;
}

void MetalFillParamSet(const std::string& source, GpuProgramParamSet& params)
{
    params.ClearConstantBuffers();
    // The struct is the set's one constant buffer and so has index 0, which MetalWriteParameters
    // and WriteMaterialProperties rely on.
    const int32_t block = params.AddConstantBuffer(InternPropertyName("xlatMtlShaderUniform"),
                                                   static_cast<int32_t>(MetalUniformAreaSize(source)), 0);
    for (const MetalUniformMember& member : MetalUniformMembers(source))
    {
        // Shape decides the kind of parameter. The offsets go in as register indices, so a
        // register index is a byte position in the stage's area.
        if (member.rows > 1)
            params.AddMatrixParam(static_cast<int32_t>(member.offset), member.baseType, member.name.c_str(), member.rows,
                                  member.columns, block, nullptr);
        else
            params.AddVectorParam(static_cast<int32_t>(member.offset), member.baseType, member.columns,
                                  member.name.c_str(), block, nullptr);
    }
    // Texture arguments: "texture2d<half> _MainTex [[texture(0)]]", sampled through "_mtlsmp_" + name.
    for (size_t at = source.find("[[texture("); at != std::string::npos; at = source.find("[[texture(", at + 1))
    {
        const std::string name = IdentifierBefore(source, at);
        // The number starts ten characters on, right after "[[texture("; the sampler search below
        // skips the same length.
        const int32_t unit = static_cast<int32_t>(std::strtol(source.c_str() + at + 10, nullptr, 10));
        const std::string type = ArgumentType(source, at);
        // Cube maps are 4 and 3D textures 3; every other type counts as 2.
        const int32_t dimension = type == "texturecube" ? 4 : (type == "texture3d" ? 3 : 2);
        // Stays -1 when the text has no sampler for this texture.
        int32_t sampler = -1;
        const size_t samplerName = source.find("_mtlsmp_" + name);
        if (samplerName != std::string::npos)
        {
            const size_t samplerAt = source.find("[[sampler(", samplerName);
            if (samplerAt != std::string::npos)
                sampler = static_cast<int32_t>(std::strtol(source.c_str() + samplerAt + 10, nullptr, 10));
        }
        params.AddTextureParam(unit, sampler, name.c_str(), dimension, nullptr);
    }
    // Finalised here so that a later FindValueParam, called while drawing, has no pending change
    // to work in.
    params.Finalize();
}

// [SECTION] PARAMETER VALUES

void MetalWriteValues(uint8_t* destination, int32_t baseType, const float* values, int32_t count)
{
    // Elements are packed tightly by type: 4 bytes for int and float, 2 for half and short, 1 for
    // bool. Column padding is the caller's business. The copies go through memcpy, so the
    // destination needs no particular alignment.
    for (int32_t i = 0; i < count; ++i)
    {
        switch (baseType)
        {
        case 1:
        {
            // The fraction is cut off, not rounded: 2.7 becomes 2.
            const int32_t value = static_cast<int32_t>(values[i]);
            std::memcpy(destination + i * 4, &value, 4);
            break;
        }
        case 2:
            destination[i] = values[i] != 0.0f ? 1 : 0;
            break;
        case 3:
        {
            const uint16_t value = HalfConverter().ConvertFloatToHalf(values[i]);
            std::memcpy(destination + i * 2, &value, 2);
            break;
        }
        case 4:
        {
            const int16_t value = static_cast<int16_t>(values[i]);
            std::memcpy(destination + i * 2, &value, 2);
            break;
        }
        default:
            std::memcpy(destination + i * 4, &values[i], 4);
            break;
        }
    }
}

void MetalWriteParameters(uint8_t* area, const GpuProgramParamSet& params, const uint8_t** values,
                          const BuiltinShaderParamValues& table)
{
    // Values come from one of two sources: the packed stream, when there is one, or the built-in
    // table. The stream holds one entry for each parameter in the set's order, so entries must be
    // consumed in step with this loop. On return the caller's cursor stands just past the last
    // value.
    const std::vector<GpuProgramConstantBuffer>& buffers = params.GetConstantBuffers();
    if (buffers.empty())
        return;
    for (const GpuProgramValueParam& param : buffers[0].params)
    {
        const bool vector = param.rows == 1;
        // Starts as zeros, which are what gets written when the stream holds too few matrix values
        // or the table has no such index.
        float value[16] = {};
        const float* source = value;
        if (values != nullptr && *values != nullptr)
        {
            if (vector)
            {
                // A vector takes 16 bytes in the stream whatever its real width.
                std::memcpy(value, *values, 16);
                *values += 16;
            }
            else
            {
                int32_t count = 0;
                // A matrix entry is a count followed by that many floats, so a full one takes 4 +
                // 64 = 68 bytes.
                std::memcpy(&count, *values, 4);
                *values += 4;
                count = std::max(count, 0);
                // At most 16 floats are copied, while the cursor moves past all of them to stay in
                // step with the next entry.
                std::memcpy(value, *values, static_cast<size_t>(std::min(count, 16)) * 4);
                *values += static_cast<size_t>(count) * 4;
            }
        }
        else
        {
            // Without a stream the name index, less its top two bits, picks the row of the
            // built-in table.
            const int32_t builtin = param.nameIndex & 0x3FFFFFFF;
            if (vector && builtin < kBuiltinVectorParamCount)
                source = table.vectors[builtin];
            else if (!vector && builtin < kBuiltinMatrixParamCount)
                source = table.matrices[builtin];
        }
        // Tested after the stream was read, so that a skipped parameter still moves the cursor.
        if (area == nullptr || param.registerIndex < 0)
            continue;
        if (vector || (param.rows == 4 && param.columns == 4))
        {
            MetalWriteValues(area + param.registerIndex, param.baseType, source, vector ? param.columns : 16);
            continue;
        }
        // A smaller matrix keeps the Metal layout of its columns: three components padded to four, or two.
        const int32_t rows = std::clamp<int32_t>(param.rows, 1, 4);
        const int32_t columns = std::clamp<int32_t>(param.columns, 1, 4);
        // For a float3x3 the stride is 4 values, which puts the columns at bytes 0, 16 and 32; for
        // a float2x2 it is 2, giving 0 and 8. The source keeps four values per column in both
        // cases.
        const int32_t stride = rows == 3 ? 4 : rows;
        // Has to agree with the element sizes MetalWriteValues uses, or the columns would land in
        // the wrong place.
        const int32_t valueBytes = param.baseType == 3 || param.baseType == 4 ? 2 : (param.baseType == 2 ? 1 : 4);
        for (int32_t column = 0; column < columns; ++column)
            MetalWriteValues(area + param.registerIndex + column * stride * valueBytes, param.baseType,
                             source + column * 4, rows);
    }
}

void GpuProgramMetal::ApplyParameters(const GpuProgramParamSet& params, const uint8_t* values)
{
    GfxDeviceMetal* device = GetMetalGfxDevice();
    if (device == nullptr)
        return;
    const int32_t stage = GetStage();
    // One cursor serves both halves: MetalWriteParameters leaves it where the values end, and that
    // is where the texture records begin.
    const uint8_t* cursor = values;
    MetalWriteParameters(device->ConstantStageArea(stage), params, &cursor, device->GetBuiltinParamValues());
    // Without a value stream the constants came from the built-in table and there are no texture
    // records to read.
    if (cursor == nullptr)
        return;
    for (const GpuProgramTextureParam& texture : params.GetTextureParams())
    {
        // The bind record: ID at 0, mip bias at 12, dimension and generation bits at 16, matrix at 20.
        uint64_t id = 0;
        float mipBias = 0.0f;
        uint16_t bits = 0;
        float matrix[16];
        // Copied field by field, since a record in the packed stream may sit at an unaligned
        // address.
        std::memcpy(&id, cursor, sizeof(id));
        std::memcpy(&mipBias, cursor + 12, sizeof(mipBias));
        std::memcpy(&bits, cursor + 16, sizeof(bits));
        std::memcpy(matrix, cursor + 20, sizeof(matrix));
        cursor += kParamBytesTexture;
        // The low four bits are the dimension and the next four the generation mode: 0x12 means
        // dimension 2 and generation 1.
        const int32_t dimension = bits & 0xF;
        device->SetTexture(stage, texture.textureUnit, texture.samplerUnit, GpuTextureId{static_cast<uint32_t>(id)},
                           dimension, vertex ? 0.0f : mipBias);
        // Transforms belong to the eight fixed-function units, so the vertex stage and higher
        // units have none to set.
        if (!vertex && texture.textureUnit <= 7)
            device->SetTextureTransform(texture.textureUnit, dimension, (bits >> 4) & 0xF, (bits & 0x100) != 0, matrix);
    }
}

// [SECTION] PROGRAM FUNCTIONS

std::shared_ptr<mtlkit::MTLLibrary> MetalCompileLibrary(mtlkit::MTLDevice& device, const std::string& source)
{
    mtlkit::MTLError error;
    // Success is judged by the library and not by the error, because Metal can fill in an error
    // for mere warnings.
    std::shared_ptr<mtlkit::MTLLibrary> library = device.newLibraryWithSource(source, &error);
    if (library != nullptr)
        return library;
    ConsolePrintf("%s\n%s\n\n", error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                  error.localizedFailureReason.c_str());
    // The source follows line by line; long lines go out in pieces the log takes.
    ConsolePrintLines(source.c_str(), -1);
    return nullptr;
}

std::shared_ptr<mtlkit::MTLFunction> MetalLoadFunction(mtlkit::MTLLibrary* library, const char* entry)
{
    // A null library is accepted and ends in the same message as a missing entry point.
    std::shared_ptr<mtlkit::MTLFunction> function = library != nullptr ? library->newFunctionWithName(entry) : nullptr;
    if (function == nullptr)
        ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", entry);
    return function;
}

GpuProgramMetal::GpuProgramMetal(bool isVertex, std::shared_ptr<mtlkit::MTLLibrary> lib,
                                 std::shared_ptr<mtlkit::MTLFunction> function, std::string name, uint32_t areaSize,
                                 std::string text)
    : vertex(isVertex), library(std::move(lib)), label(std::move(name)), constantSize(areaSize), source(std::move(text))
{
    // The device checks this kind before it casts a GpuProgram to this class.
    kind = kGpuProgramKindMetal;
    // Slot 0 is the program without fog. The others stay empty until GetFunction patches the kept
    // source and compiles them.
    functions[0] = std::move(function);
}

GpuProgramMetal::~GpuProgramMetal() = default;

// Returns the function for a fog mode and builds it on first request. Modes outside the table, and
// variants that could not be built, fall back to the function without fog, so a draw still has
// something to run.
const std::shared_ptr<mtlkit::MTLFunction>& GpuProgramMetal::GetFunction(int32_t fogVariant)
{
    if (fogVariant <= 0 || fogVariant >= kGpuProgramFogVariantCount)
        return functions[0];
    if (functions[fogVariant] != nullptr || (failedVariants & (1u << fogVariant)) != 0)
        return functions[fogVariant] != nullptr ? functions[fogVariant] : functions[0];
    GfxDeviceMetal* device = GetMetalGfxDevice();
    // Patching works on a copy: a patch that fails halfway leaves its text partly changed, and the
    // original is needed for the other modes.
    std::string patched = source;
    const bool patchedOk = vertex ? MetalPatchVertexFog(patched, fogVariant) : MetalPatchFragmentFog(patched);
    if (patchedOk && device != nullptr && device->GetMetalDevice() != nullptr)
    {
        variantLibraries[fogVariant] = MetalCompileLibrary(*device->GetMetalDevice(), patched);
        if (variantLibraries[fogVariant] != nullptr)
            functions[fogVariant] = MetalLoadFunction(variantLibraries[fogVariant].get(), kEntryPoint);
    }
    if (functions[fogVariant] == nullptr)
    {
        // Remembers the failure in one bit per variant, 4 for variant 2, so that a bad patch is
        // not compiled and logged again at every draw.
        failedVariants |= 1u << fogVariant;
        return functions[0];
    }
    return functions[fogVariant];
}

// [SECTION] FOG

namespace
{
bool InsertBefore(std::string& text, const std::string& needle, const std::string& insertion, size_t from = 0)
{
    // The text is left untouched when the needle is missing, and the false result stops the patch
    // that called.
    const size_t at = text.find(needle, from);
    if (at == std::string::npos)
        return false;
    text.insert(at, insertion);
    return true;
}

bool InsertIntoStruct(std::string& text, const std::string& header, const std::string& member)
{
    const size_t at = text.find(header);
    if (at == std::string::npos)
        return false;
    // The first "};" after the header closes the struct, so the new member goes in last.
    return InsertBefore(text, "};", member, at);
}

// The patches look for exactly this text and put the fog argument in front of it. A program that
// spells it differently gets no fog variant.
const char kUniformParameter[] = "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]";
} // namespace

bool MetalPatchVertexFog(std::string& text, int32_t fogMode)
{
    // The struct has to be declared ahead of the entry function whose argument list will name it.
    if (!InsertBefore(text, "vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    if (!InsertBefore(text, kUniformParameter, FormatString("constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", 6)))
        return false;
    if (!InsertIntoStruct(text, "struct xlatMtlShaderOutput {", "  half fogVar;\n"))
        return false;
    // The fog statements read gl_Position.z, so a text without that output cannot be patched.
    if (text.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    // Each mode computes fogVar from depth, where 1 means no fog and 0 means full fog. Mode 1 is
    // linear, mode 2 exponential and mode 3 exponential in the square of the distance, with the
    // factors that MetalFogParams prepared.
    const char* statement = "";
    switch (fogMode)
    {
    case 1:
        statement = "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n";
        break;
    case 2:
        statement = "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
                    "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    case 3:
        statement = "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
                    "  _patchFog = _patchFog * _patchFog;\n"
                    "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    default:
        break;
    }
    return InsertBefore(text, "return _mtl_o;", statement);
}

bool MetalPatchFragmentFog(std::string& text)
{
    // The colour is declared as half4 because EnableFog writes it as four half floats, 16 bytes
    // into the fog entry.
    if (!InsertBefore(text, "fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    if (!InsertBefore(text, kUniformParameter, FormatString("constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", 1)))
        return false;
    // Same name and type as the output added by MetalPatchVertexFog; Metal connects the two stages
    // by them.
    if (!InsertIntoStruct(text, "struct xlatMtlShaderInput {", "  half fogVar;\n"))
        return false;
    if (text.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    // Blends after the program's own result is complete. At fogVar 1 the colour is unchanged, at 0
    // it is the fog colour; alpha is not touched.
    return InsertBefore(text, "return _mtl_o;",
                        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
                        "_mtl_i.fogVar);\n");
}

void MetalFogParams(const GfxFogParams& fog, float out[4])
{
    // This factor is 1 / sqrt(ln 2) and the next is 1 / ln 2. They turn the natural exponentials
    // of the fog formulas into the exp2 the shader uses: density 0.01 at depth 100 gives
    // exp2(-1.4427), about 0.368, which is e to the power -1.
    out[0] = fog.density * 1.2011224f;
    out[1] = fog.density * 1.442695f;
    out[2] = out[3] = 0.0f;
    const float range = fog.end - fog.start;
    // Guards the divisions below: nearly equal start and end leave both linear terms at 0.
    if (fog.mode == 1 && std::fabs(range) > 0.0001f)
    {
        // For start 10 and end 60 the terms are -0.02 and 1.2, so depth 35 gives 0.5, depth 10
        // gives 1 and depth 60 gives 0.
        out[2] = -1.0f / range;
        out[3] = fog.end / range;
    }
}

void GfxDeviceMetal::EnableFog(const GfxFogParams& fogParams)
{
    fog = fogParams;
    fogMode = fog.mode;
    float values[8];
    MetalFogParams(fog, values);
    std::copy(fog.color, fog.color + 4, values + 4);
    // The names are looked up once, on the first call, and the indices are reused from then on.
    static const int32_t kFogParamsIndex = FindVectorIndex("_glesFogParams");
    static const int32_t kFogColorIndex = FindVectorIndex("_glesFogColor");
    if (kFogParamsIndex >= 0)
        builtinParams.SetVector(kFogParamsIndex, values[0], values[1], values[2], values[3]);
    if (kFogColorIndex >= 0)
        builtinParams.SetVector(kFogColorIndex, values[4], values[5], values[6], values[7]);
    // Unchanged fog keeps its entry in the ring. The comparison comes after the built-in table is
    // set, so the table is up to date either way.
    if (std::equal(values, values + 8, lastFogValues))
        return;
    std::copy(values, values + 8, lastFogValues);
    // Moves on to a fresh entry instead of writing over the one that draws already encoded will
    // read. The offset returns to 0 at the end of the buffer.
    fogWriteOffset += kMetalFogEntryBytes;
    if (fogWriteOffset >= kMetalFogBufferBytes)
        fogWriteOffset = 0;
    if (fogBuffer == nullptr)
        return;
    uint8_t* entry = static_cast<uint8_t*>(fogBuffer->contents()) + fogWriteOffset;
    // Layout of an entry: four floats for the vertex patch, then four halves for the fragment
    // patch, 24 bytes in all.
    std::memcpy(entry, values, 16);
    MetalWriteValues(entry + 16, 3, values + 4, 4);
}

void GfxDeviceMetal::DisableFog()
{
    // lastFogValues and the ring entry stay as they are, so switching the same fog on again writes
    // nothing new.
    fog.mode = fogMode = 0;
    fog.density = 0.0f;
}

// [SECTION] DRAW CONSTANTS

uint8_t* GfxDeviceMetal::ConstantStageArea(int32_t stage)
{
    // The address is good for the current block only. Ask again after a new block is opened
    // instead of keeping it.
    return draw->constants.StageArea(stage);
}

uint32_t GfxDeviceMetal::StageConstantSize(int32_t stage) const
{
    // The parameter set's buffer size wins; the size stored with the program is used when there is
    // no set or it has no constant buffer.
    const GpuProgramParamSet* params = drawParams[stage];
    if (params != nullptr && !params->GetConstantBuffers().empty())
        return static_cast<uint32_t>(std::max(params->GetConstantBuffers()[0].sizeBytes, 0));
    const auto* program = static_cast<const GpuProgramMetal*>(drawPrograms[stage]);
    return program != nullptr ? program->GetConstantSize() : 0u;
}

void GfxDeviceMetal::OpenConstantBlock()
{
    MetalConstantWriter& writer = draw->constants;
    // Constants written before the shell's first frame start get the frame's constant buffer here.
    if (writer.GetBuffer(writer.GetCurrent()) == nullptr)
        writer.StartFrame(*metalDevice, frameIndex, MetalCompletedFrameIndex());
    // All stages are reserved before Align, which needs the full size to decide whether the block
    // still fits in this buffer. A stage without a program takes 0 bytes. drawPrograms and
    // drawParams must be set before this method is called, since the sizes come from them.
    writer.StartBlock();
    for (int32_t stage = kFirstStage; stage <= kLastStage; ++stage)
        writer.Reserve(stage, drawPrograms[stage] != nullptr ? StageConstantSize(stage) : 0u);
    writer.Align(*metalDevice);
    constantBlockOpen = true;
}

void GfxDeviceMetal::SetShadersThreadable(const void* const channels[kShaderStageCount],
                                          GpuProgram* const programs[kShaderStageCount],
                                          const GpuProgramParamSet* const params[kShaderStageCount],
                                          const uint8_t* const values[kShaderStageCount])
{
    // Channels handed in by the caller come first; otherwise a Metal vertex program supplies its
    // own.
    const auto* vertexChannels =
        channels != nullptr ? static_cast<const VertexChannelBindings*>(channels[kMetalVertexStage]) : nullptr;
    GpuProgram* vertexProgram = programs[kMetalVertexStage];
    if (vertexChannels == nullptr && vertexProgram != nullptr && vertexProgram->GetKind() == kGpuProgramKindMetal)
        vertexChannels = &static_cast<GpuProgramMetal*>(vertexProgram)->GetChannels();
    // Kept for ImmediateEnd, which has no other way to know what the active vertex program reads.
    draw->programChannels = vertexChannels != nullptr ? *vertexChannels : VertexChannelBindings();
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        GpuProgram* program = programs[stage];
        // A missing, foreign or unsupported program leaves its stage empty, and its parameters are
        // dropped with it.
        const bool usable = program != nullptr && program->GetKind() == kGpuProgramKindMetal && program->IsSupported();
        // The bound pair records what was set here, the draw pair what the next draw uses.
        // ChooseFixedFunctionPrograms replaces the draw pair and leaves the bound one alone.
        boundPrograms[stage] = drawPrograms[stage] = usable ? program : nullptr;
        boundParams[stage] = drawParams[stage] = usable ? params[stage] : nullptr;
    }
    // Opened before any parameter is applied, because ApplyParameters writes straight into the
    // stage areas of this block.
    OpenConstantBlock();
    for (int32_t stage = kFirstStage; stage <= kLastStage && stage < kShaderStageCount; ++stage)
        if (boundPrograms[stage] != nullptr && boundParams[stage] != nullptr)
            boundPrograms[stage]->ApplyParameters(*boundParams[stage], values[stage]);
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    // Clears both pairs, as a program can still be in either one when it is destroyed.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (boundPrograms[stage] == program)
            boundPrograms[stage] = nullptr, boundParams[stage] = nullptr;
        if (drawPrograms[stage] == program)
            drawPrograms[stage] = nullptr, drawParams[stage] = nullptr;
    }
    // Pipelines are found by the programs' addresses, which a later program may take.
    auto& pipelines = draw->pipelines;
    for (auto entry = pipelines.begin(); entry != pipelines.end();)
    {
        MetalPipelineKey key;
        // The map's key is the raw bytes of a MetalPipelineKey, copied into a real one here to
        // read its two program pointers.
        std::memcpy(&key, entry->first.data(), std::min(entry->first.size(), sizeof(key)));
        const bool uses = program != nullptr && (key.vertexProgram == program || key.fragmentProgram == program);
        // erase returns the entry after the removed one, which keeps the walk valid while entries
        // disappear.
        entry = uses ? pipelines.erase(entry) : std::next(entry);
    }
    if (program != nullptr && draw->currentPipeline != nullptr)
        draw->currentPipeline = nullptr; // the encoder is given the pipeline again
    // Comes last, when the device no longer refers to the program.
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceMetal::WriteBuiltinMatrices(int32_t stage, uint8_t* area, const GpuProgramParamSet& params)
{
    // Writes the matrices the program asks for, by fixed slot: 0 projection times world-view, 1
    // world-view, 2 world, 3 inverse world, 4 transposed world-view, 5 inverse transposed
    // world-view, 6 to 13 the texture matrices and 14 the normal matrix. Those that need computing
    // are worked out only when their slot is used.
    const BuiltinBindings& table = params.GetBuiltinBindings();
    const BuiltinMatrixSlot* slots = table.matrices;
    const Matrix4x4f& modelView = GetWorldViewMatrix();
    // With this mode the inverse scale is passed to ScaledUpper3x3 for the inverse and normal
    // matrices; the plain world and world-view matrices are written as they are.
    const bool normalize = normalization == 1;
    const float inverseScale = builtinParams.scale[3];
    if (slots[0].registerIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrix4x4(deviceProjectionMatrix, modelView, mvp);
        WriteMatrix(area, slots[0], mvp);
    }
    WriteMatrix(area, slots[1], modelView);
    WriteMatrix(area, slots[2], worldMatrix);
    if (slots[3].registerIndex >= 0)
        WriteMatrix(area, slots[3], AffineInverse(ScaledUpper3x3(worldMatrix, normalize, inverseScale)));
    if (slots[4].registerIndex >= 0)
    {
        // Works on a copy, because modelView is a reference to the device's own matrix.
        Matrix4x4f transposed = modelView;
        WriteMatrix(area, slots[4], transposed.Transpose());
    }
    if (slots[5].registerIndex >= 0)
    {
        Matrix4x4f inverse = AffineInverse(ScaledUpper3x3(modelView, normalize, inverseScale));
        WriteMatrix(area, slots[5], inverse.Transpose());
    }
    for (int32_t unit = 0; unit < 8; ++unit)
    {
        const BuiltinMatrixSlot& slot = slots[6 + unit];
        if (slot.registerIndex < 0)
            continue;
        Matrix4x4f texture;
        const MetalTextureUnit& state = textureUnits[unit];
        // A texGen of 255 stands for no generation and is passed on as -1.
        if (unit < textureUnitCount)
            texture = FixedFunctionTextureMatrix(state.texGen == 255 ? -1 : state.texGen, state.identity, state.matrix,
                                                 modelView, worldMatrix);
        WriteMatrix(area, slot, texture);
    }
    if (slots[14].registerIndex >= 0)
    {
        Matrix4x4f normal = ScaledUpper3x3(modelView, normalize, inverseScale);
        // Elements 12 to 14 are the translation, which must not move a direction such as a normal.
        normal[12] = normal[13] = normal[14] = 0.0f;
        WriteMatrix(area, slots[14], normal);
    }
    const BuiltinVectorSlot& scale = table.scale;
    // Copies as many components as the program declared, held to the four that exist.
    if (scale.registerIndex >= 0)
        std::memcpy(area + scale.registerIndex, builtinParams.scale,
                    static_cast<size_t>(std::clamp<int32_t>(scale.dimension, 0, 4)) * sizeof(float));
    (void)stage;
}

void GfxDeviceMetal::WriteMaterialProperties(int32_t stage, uint8_t* area, const GpuProgramParamSet& constParams)
{
    // FindValueParam finalises a changed set; the device's sets are finalised when made.
    auto& params = const_cast<GpuProgramParamSet&>(constParams);
    // Taking the address of element 0 is not allowed for an empty array, so null stands for no
    // values.
    const float* values = materialPropertyValues.Size() > 0 ? &materialPropertyValues[0] : nullptr;
    const int64_t valueCount = static_cast<int64_t>(materialPropertyValues.Size());
    for (uint64_t i = 0; i < materialPropertyNames.Size(); ++i)
    {
        const MaterialPropertyRecord& property = materialPropertyNames[i];
        // A non-zero dimension marks a texture property. Its ID lies in the float array as raw
        // bits, so it is copied and not converted.
        if (property.textureDimension != 0)
        {
            const GpuProgramTextureParam* texture = params.FindTextureParam(property.nameIndex, property.textureDimension);
            if (texture == nullptr || property.valueOffset < 0 || property.valueOffset >= valueCount || values == nullptr)
                continue;
            GpuTextureId id;
            std::memcpy(&id.value, values + property.valueOffset, sizeof(id.value));
            SetTexture(stage, texture->textureUnit, texture->samplerUnit, id, property.textureDimension,
                       std::numeric_limits<float>::infinity());
            continue;
        }
        const bool matrix = property.rows == 4 && property.columns == 4;
        const bool vector = property.rows == 1 && property.columns >= 1 && property.columns <= 4;
        // Counted in floats: a matrix at offset 8 needs 24 values. The 64-bit sum cannot wrap.
        const int64_t needed = static_cast<int64_t>(property.valueOffset) + (matrix ? 16 : property.columns);
        // A record pointing past the values it came with is skipped, never read.
        if ((!matrix && !vector) || property.valueOffset < 0 || needed > valueCount || values == nullptr)
            continue;
        int32_t block = -1;
        const GpuProgramValueParam* param = params.FindValueParam(property.nameIndex, &block);
        // Only block 0 has storage in the stage area; a parameter found elsewhere has no place to
        // be written.
        if (param == nullptr || param->registerIndex < 0 || block != 0 || area == nullptr)
            continue;
        const float* value = values + property.valueOffset;
        if (matrix)
        {
            MetalWriteValues(area + param->registerIndex, param->baseType == kParamTypeFloat ? 0 : 3, value, 16);
            continue;
        }
        float padded[4] = {value[0], 0.0f, 0.0f, 0.0f};
        if (property.columns == 4)
            std::copy(value, value + 4, padded);
        MetalWriteValues(area + param->registerIndex, param->baseType, padded, std::min<int32_t>(param->columns, 4));
    }
}

void GfxDeviceMetal::CommitDrawState()
{
    GetWorldViewMatrix();
    // May be what opens the encoder, so the encoder is tested after it. On failure the method
    // leaves before touching the constants, and a block that was open stays open.
    EnsureDrawPass();
    if (context.encoder == nullptr)
        return;
    // The block opened by SetShadersThreadable already holds the parameter values and is used as
    // it is. For a further draw with the same programs the flag is false, and the new block is
    // laid over the copy FinishBlock made, so the earlier values are still there.
    MetalConstantWriter& writer = draw->constants;
    // A frame start between ApplyShaders and the draw left no reserved block.
    if (!constantBlockOpen || writer.GetBlockSize() == 0 || writer.GetBuffer(writer.GetCurrent()) == nullptr)
        OpenConstantBlock();
    // Repeated for each draw, as the world matrix can change while programs and parameters stay.
    for (int32_t stage = kFirstStage; stage <= kLastStage && stage < kShaderStageCount; ++stage)
    {
        if (drawPrograms[stage] == nullptr)
            continue;
        uint8_t* area = writer.StageArea(stage);
        if (drawParams[stage] != nullptr && area != nullptr)
            WriteBuiltinMatrices(stage, area, *drawParams[stage]);
    }
    // Binding has to follow the opening of the block, which may have changed the buffer and the
    // offsets. Values can still be written afterwards, because the GPU reads them when the command
    // buffer runs.
    writer.BindStage(kMetalVertexStage, *context.encoder);
    writer.BindStage(kShaderStageFragment, *context.encoder);
    // Written after the program's own parameters and the built-in matrices, so a property of the
    // same name wins.
    if (materialPropertyNames.Size() > 0)
    {
        for (int32_t stage = kFirstStage; stage <= kLastStage && stage < kShaderStageCount; ++stage)
            if (drawPrograms[stage] != nullptr && drawParams[stage] != nullptr)
                WriteMaterialProperties(stage, writer.StageArea(stage), *drawParams[stage]);
        // The properties serve one draw only.
        materialPropertyNames.ResizeDown(0);
        materialPropertyValues.ResizeDown(0);
    }
    // Moves the writer past the bytes this draw will read; later writes go to the copy and leave
    // them intact.
    writer.FinishBlock(*metalDevice);
    constantBlockOpen = false;
}

// [SECTION] FIXED-FUNCTION PROGRAMS

void MetalBuildFixedFunctionKey(const GfxDeviceMetal& device, const VertexChannelBindings& bindings,
                                FixedFunctionStateKey& outKey)
{
    FixedFunctionStateKey& key = outKey;
    // Cleared as a whole so that units not in use do not make two equal states look different in
    // the program caches.
    std::memset(&key, 0, sizeof(key));
    uint32_t flags = 0;
    if (device.lightingOn)
        flags = SetFixedFunctionKeyLighting(key, device.lightCount, device.lightTypes, device.separateSpecular,
                                            device.colorMaterial);
    // Without vertex colours the generated program must take its colour from somewhere else, so
    // the flag is part of the key.
    if (!device.vertexColorPresent)
        flags |= kFFNoVertexColor;
    for (int32_t target = 1; target <= 12; ++target)
        if (bindings.GetChannel(target) == kShaderChannelNormal)
            flags |= kFFFeedsNormals;

    const int32_t units = std::clamp(device.textureUnitCount, 0, kFixedFunctionMaxUnits);
    key.unitCount = static_cast<uint8_t>(units);
    for (int32_t unit = 0; unit < units; ++unit)
    {
        const MetalTextureUnit& record = device.textureUnits[unit];
        if (record.dimension == 4)
            key.cubeMask = static_cast<uint8_t>(key.cubeMask | (1u << unit));
        key.colorCombiners[unit] = record.colorCombiner;
        key.alphaCombiners[unit] = record.alphaCombiner;
        // No generation, stored as 255 in the unit, becomes 0 in the key.
        key.texGen[unit] = record.texGen == 255 ? 0 : record.texGen;
        // Two bits for each unit, the lower for a texture matrix and the upper for projection.
        // Unit 2 with both sets 0x30. Generated coordinates need the matrix even when it is the
        // identity.
        if (key.texGen[unit] > 0 || !record.identity)
            key.textureMatrix |= 1u << (unit * 2);
        if (record.projected)
            key.textureMatrix |= 2u << (unit * 2);
    }
    key.fogMode = static_cast<uint8_t>(std::max(device.fogMode, 0));
    const int32_t alpha = device.blendState != nullptr ? device.blendState->desc.alphaTest : 0;
    // The values -1, 0 and 8 share one key value, so they do not lead to separate programs.
    key.alphaFunction = static_cast<uint8_t>(alpha == -1 || alpha == 0 || alpha == 8 ? 0 : alpha);
    key.flags = static_cast<uint16_t>(flags);
}

namespace
{
std::unique_ptr<GpuProgramMetal> MakeFixedFunctionProgram(const std::shared_ptr<mtlkit::MTLLibrary>& library, bool vertex)
{
    // The two stages have different entry names, which lets them live in one library.
    std::shared_ptr<mtlkit::MTLFunction> function =
        library != nullptr ? MetalLoadFunction(library.get(), vertex ? "ffpMtlVProgMain" : "ffpMtlFShaderMain") : nullptr;
    // The null result goes into the cache as it is, so a state whose source fails to compile is
    // not tried again at each draw.
    if (function == nullptr)
        return nullptr;
    return std::make_unique<GpuProgramMetal>(vertex, library, std::move(function), std::string(),
                                             vertex ? kMetalFixedFunctionVertexUniformBytes
                                                    : kMetalFixedFunctionFragmentUniformBytes);
}
} // namespace

bool GfxDeviceMetal::ChooseFixedFunctionPrograms(const VertexChannelBindings& bindings)
{
    FixedFunctionStateKey key;
    MetalBuildFixedFunctionKey(*this, bindings, key);
    auto& vertexCache = draw->fixedVertexPrograms;
    auto& fragmentCache = draw->fixedFragmentPrograms;
    // The caches are searched separately, and when just one of them misses, only that stage is
    // generated and compiled.
    auto vertexEntry = vertexCache.find(key);
    auto fragmentEntry = fragmentCache.find(key);
    if (vertexEntry == vertexCache.end() && fragmentEntry == fragmentCache.end())
    {
        // Both stages from one library.
        const std::shared_ptr<mtlkit::MTLLibrary> library =
            MetalCompileLibrary(*metalDevice, GenerateFixedFunctionMetalSource(key));
        vertexEntry = vertexCache.emplace(key, MakeFixedFunctionProgram(library, true)).first;
        fragmentEntry = fragmentCache.emplace(key, MakeFixedFunctionProgram(library, false)).first;
    }
    else if (vertexEntry == vertexCache.end())
    {
        const auto library = MetalCompileLibrary(*metalDevice, GenerateFixedFunctionMetalVertexSource(key));
        vertexEntry = vertexCache.emplace(key, MakeFixedFunctionProgram(library, true)).first;
    }
    else if (fragmentEntry == fragmentCache.end())
    {
        const auto library = MetalCompileLibrary(*metalDevice, GenerateFixedFunctionMetalFragmentSource(key));
        fragmentEntry = fragmentCache.emplace(key, MakeFixedFunctionProgram(library, false)).first;
    }
    // Only the draw pair is replaced. Clearing it before the checks below means that a failure
    // leaves no program of an earlier draw in place.
    std::fill(std::begin(drawPrograms), std::end(drawPrograms), nullptr);
    std::fill(std::begin(drawParams), std::end(drawParams), nullptr);
    // All fixed-function programs share this one pair of parameter sets, so it is built once.
    if (draw->fixedVertexParams == nullptr)
    {
        draw->fixedVertexParams = std::make_unique<GpuProgramParamSet>();
        draw->fixedFragmentParams = std::make_unique<GpuProgramParamSet>();
        BuildFixedFunctionMetalParamSets(*draw->fixedVertexParams, *draw->fixedFragmentParams);
    }
    if (vertexEntry->second == nullptr || fragmentEntry->second == nullptr)
        return false;
    drawPrograms[kMetalVertexStage] = vertexEntry->second.get();
    drawPrograms[kShaderStageFragment] = fragmentEntry->second.get();
    drawParams[kMetalVertexStage] = draw->fixedVertexParams.get();
    drawParams[kShaderStageFragment] = draw->fixedFragmentParams.get();
    // The sizes come from the programs and sets assigned just above, so the block cannot be opened
    // earlier.
    OpenConstantBlock();

    // The values the generated programs read from the built-in table.
    static const struct Indices
    {
        // Positions in the built-in table, looked up once by name; -1 marks a name that is not
        // there, and the setter below skips it.
        int32_t unitColors[8];
        int32_t emission, ambient, diffuse, specular, shininess, fixedColor, lightModelAmbient, alphaReference;
    } kIndices = [] {
        Indices found{};
        for (int32_t unit = 0; unit < 8; ++unit)
            found.unitColors[unit] = FindVectorIndex(("_glesTextureEnvColor" + std::to_string(unit)).c_str());
        found.emission = FindVectorIndex("_glesFrontMaterial.emission");
        found.ambient = FindVectorIndex("_glesFrontMaterial.ambient");
        found.diffuse = FindVectorIndex("_glesFrontMaterial.diffuse");
        found.specular = FindVectorIndex("_glesFrontMaterial.specular");
        found.shininess = FindVectorIndex("_glesFrontMaterial.shininess");
        found.fixedColor = FindVectorIndex("_glesFFColor");
        found.lightModelAmbient = FindVectorIndex("glstate_lightmodel_ambient");
        found.alphaReference = FindVectorIndex("_glesAlphaTestReference");
        return found;
    }();
    const auto set = [this](int32_t index, const float v[4]) {
        if (index >= 0)
            builtinParams.SetVector(index, v[0], v[1], v[2], v[3]);
    };
    for (int32_t unit = 0; unit < std::min(textureUnitCount, 8); ++unit)
        set(kIndices.unitColors[unit], textureUnits[unit].constantColor);
    // Without lighting the material entries keep their older values.
    if (lightingOn)
    {
        // The order of materialColors is 0 ambient, 1 diffuse, 2 specular and 3 emission.
        const ColorRGBAf& e = materialColors[3];
        const ColorRGBAf& a = materialColors[0];
        const ColorRGBAf& d = materialColors[1];
        const ColorRGBAf& sp = materialColors[2];
        const float emission[4] = {e.r, e.g, e.b, e.a}, ambientColor[4] = {a.r, a.g, a.b, a.a};
        const float diffuse[4] = {d.r, d.g, d.b, d.a}, specular[4] = {sp.r, sp.g, sp.b, sp.a};
        // A table entry is a vector of four, so the single value fills all components.
        const float shine[4] = {shininess, shininess, shininess, shininess};
        set(kIndices.emission, emission);
        set(kIndices.ambient, ambientColor);
        set(kIndices.diffuse, diffuse);
        set(kIndices.specular, specular);
        set(kIndices.shininess, shine);
    }
    set(kIndices.fixedColor, fixedColor);
    set(kIndices.lightModelAmbient, ambient);
    set(kIndices.alphaReference, alphaReference);
    // Has to be last: with no value stream, MetalWriteParameters reads the built-in table, which
    // the calls above have just filled. The matrices follow later, in CommitDrawState.
    for (int32_t stage : {kMetalVertexStage, kShaderStageFragment})
        MetalWriteParameters(ConstantStageArea(stage), *drawParams[stage], nullptr, builtinParams);
    return true;
}
