// GLSLUniforms: uniform reflection, the uniform value cache and the parameter upload of GLSL programs.
#include "gfx/gles/GLSLUniforms.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/FormatString.h"
#include "core/GLSLFogPatch.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/UniformBufferSet.h"
#include "kits/eagl/GLES2Functions.h"

namespace
{
// Enumerants of uniform blocks and samplers that the ES 2.0 headers lack; the 3.0 device is the only one that
// reaches them.
constexpr GLenum kActiveUniformBlocks = 0x8A36;
// GetActiveUniformBlockiv takes this one; the index, offset and stride below go to
// GetActiveUniformsiv, which describes single uniforms.
constexpr GLenum kUniformBlockDataSize = 0x8A40;
constexpr GLenum kUniformBlockIndex = 0x8A3A;
constexpr GLenum kUniformOffset = 0x8A3B;
constexpr GLenum kUniformArrayStride = 0x8A3C;
constexpr GLenum kSampler3D = 0x8B5F;
constexpr GLenum kSampler2DShadow = 0x8B62;
constexpr GLenum kSamplerCubeShadow = 0x8DC5;

// Counts elements, so the highest element registered is 98.
constexpr int32_t kMaxReflectedArraySize = 99;
// Includes the terminating zero; GL cuts longer names to fit the buffer.
constexpr GLsizei kMaxUniformNameBytes = 1024;

struct BuiltinAlias
{
    // Compared as a whole, case included, with the name GetActiveUniform reports, so array members
    // must be spelled with their index.
    const char* glslName;
    const char* engineName;
};
// The search takes the first equal name. As whole strings are compared, the order of
// gl_ModelViewMatrix and the longer names it begins does not matter.
const BuiltinAlias kBuiltinAliases[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_NormalMatrix", "_glesNormalMatrix"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"gl_TextureMatrix0", "glstate_matrix_texture0"},
    {"gl_TextureMatrix1", "glstate_matrix_texture1"},
    {"gl_TextureMatrix2", "glstate_matrix_texture2"},
    {"gl_TextureMatrix3", "glstate_matrix_texture3"},
    {"gl_TextureMatrix4", "glstate_matrix_texture4"},
    {"gl_TextureMatrix5", "glstate_matrix_texture5"},
    {"gl_TextureMatrix6", "glstate_matrix_texture6"},
    {"gl_TextureMatrix7", "glstate_matrix_texture7"},
    {"_glesLightSource[0].diffuse", "tavix_LightColor0"},
    {"_glesLightSource[1].diffuse", "tavix_LightColor1"},
    {"_glesLightSource[2].diffuse", "tavix_LightColor2"},
    {"_glesLightSource[3].diffuse", "tavix_LightColor3"},
    {"_glesLightSource[0].position", "tavix_LightPosition0"},
    {"_glesLightSource[1].position", "tavix_LightPosition1"},
    {"_glesLightSource[2].position", "tavix_LightPosition2"},
    {"_glesLightSource[3].position", "tavix_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "tavix_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "tavix_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "tavix_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "tavix_SpotDirection3"},
    {"_glesLightSource[0].atten", "tavix_LightAtten0"},
    {"_glesLightSource[1].atten", "tavix_LightAtten1"},
    {"_glesLightSource[2].atten", "tavix_LightAtten2"},
    {"_glesLightSource[3].atten", "tavix_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};
// Makes a change of the table's length a deliberate one: an added or dropped row fails to compile
// until the number is changed too.
static_assert(sizeof(kBuiltinAliases) / sizeof(kBuiltinAliases[0]) == 31);

// What a uniform's GL type registers as; kind 0 skipped, 1 vector, 2 matrix, 3 sampler.
struct UniformShape
{
    // A default-made shape has kind 0, which is how ShapeOf reports a type the reflection passes
    // over.
    int32_t kind = 0;
    int32_t baseType = kParamTypeFloat;
    int32_t dimension = 0;   // vector dimension, matrix rows and columns, or sampler dimension
};

// Sorts a GL type into the few forms the parameter set can hold. Bool and int vectors keep their
// base type, because the upload later picks the integer calls for anything that is not float.
// Types without a case, such as GL_FLOAT_MAT2, come back as kind 0 and are not registered.
UniformShape ShapeOf(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT: return {1, kParamTypeFloat, 1};
    case GL_FLOAT_VEC2: return {1, kParamTypeFloat, 2};
    case GL_FLOAT_VEC3: return {1, kParamTypeFloat, 3};
    case GL_FLOAT_VEC4: return {1, kParamTypeFloat, 4};
    case GL_INT: return {1, kParamTypeInt, 1};
    case GL_INT_VEC2: return {1, kParamTypeInt, 2};
    case GL_INT_VEC3: return {1, kParamTypeInt, 3};
    case GL_INT_VEC4: return {1, kParamTypeInt, 4};
    case GL_BOOL: return {1, kParamTypeBool, 1};
    case GL_BOOL_VEC2: return {1, kParamTypeBool, 2};
    case GL_BOOL_VEC3: return {1, kParamTypeBool, 3};
    case GL_BOOL_VEC4: return {1, kParamTypeBool, 4};
    case GL_FLOAT_MAT3: return {2, kParamTypeFloat, 3};
    case GL_FLOAT_MAT4: return {2, kParamTypeFloat, 4};
    case GL_SAMPLER_2D:
    // Shadow samplers register like the plain sampler of the same dimension.
    case kSampler2DShadow: return {3, kParamTypeFloat, 2};
    case kSampler3D: return {3, kParamTypeFloat, 3};
    case GL_SAMPLER_CUBE:
    // Cube maps use 4 as their dimension number, which keeps them apart from the 3 of a 3D
    // texture.
    case kSamplerCubeShadow: return {3, kParamTypeFloat, 4};
    default: return {};
    }
}

// Registers a vector or a square matrix. Kind 1 is the only one tested, so callers must have dealt
// with skipped types and samplers before; either would be registered as a matrix here. For a block
// member, location is its byte offset in the block and constantBuffer the block's index; otherwise
// constantBuffer is -1.
void AddShaped(GpuProgramParamSet& params, const UniformShape& shape, int32_t location, const char* name,
               int32_t constantBuffer, GpuProgramNameSet* nameSet)
{
    if (shape.kind == 1)
        params.AddVectorParam(location, shape.baseType, shape.dimension, name, constantBuffer, nameSet);
    else
        params.AddMatrixParam(location, kParamTypeFloat, name, shape.dimension, shape.dimension, constantBuffer,
                              nameSet);
}

bool IsFogUniform(const char* name)
{
    // The fog uniforms stay out of the set; AllocUniformValueCache receives their locations as
    // separate arguments.
    return strcmp(name, "_tavix_FogParams") == 0 || strcmp(name, "_tavix_FogColor") == 0;
}

// Reads the blocks of the program into the set's constant buffers, each bound to the binding of its index.
void ReflectUniformBlocks(GLuint program, GpuProgramParamSet& params)
{
    GLESExtensionFunctions& gl = ActiveGLESExtensions();
    GLint blockCount = 0;
    eagl::gl2.GetProgramiv(program, kActiveUniformBlocks, &blockCount);
    // Cleared before the entry points are checked, so a program reflected again does not keep the
    // blocks of its earlier reflection even when none can be read.
    params.ClearConstantBuffers();
    if (gl.GetActiveUniformBlockName == nullptr || gl.GetActiveUniformBlockiv == nullptr ||
        gl.UniformBlockBinding == nullptr)
        return;
    for (GLint block = 0; block < blockCount; ++block)
    {
        char name[kMaxUniformNameBytes] = {};
        GLsizei length = 0;
        gl.GetActiveUniformBlockName(program, static_cast<GLuint>(block), sizeof(name), &length, name);
        GLint sizeBytes = 0;
        gl.GetActiveUniformBlockiv(program, static_cast<GLuint>(block), kUniformBlockDataSize, &sizeBytes);
        // Block 0 reads from binding 0, block 1 from binding 1, and so on. The same number is
        // stored as the buffer's binding, which the upload hands to FindAndBind; the two must stay
        // equal or a block would read another block's data.
        gl.UniformBlockBinding(program, static_cast<GLuint>(block), static_cast<GLuint>(block));
        params.AddConstantBuffer(InternPropertyName(name), sizeBytes, block);
    }
}
} // namespace

const char* FindGLSLBuiltinAlias(const char* glslName)
{
    for (const BuiltinAlias& alias : kBuiltinAliases)
    {
        // Whole-string comparison: "gl_ModelViewMatrixTranspose" does not match the row of
        // "gl_ModelViewMatrix".
        if (strcmp(alias.glslName, glslName) == 0)
            return alias.engineName;
    }
    return nullptr;
}

void ReflectGLSLUniforms(uint32_t program, GpuProgramParamSet& params, GpuProgramNameSet* nameSet,
                         bool assignSamplers, bool useUniformBlocks)
{
    // Blocks come first, so that the constant buffers are in the set before the uniforms below are
    // added with a block index.
    if (useUniformBlocks)
        ReflectUniformBlocks(program, params);

    GLint uniformCount = 0;
    eagl::gl2.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint uniform = 0; uniform < uniformCount; ++uniform)
    {
        char glslName[kMaxUniformNameBytes] = {};
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        // For an array GL reports one entry named "x[0]" with the element count in arraySize; a
        // plain uniform has arraySize 1.
        eagl::gl2.GetActiveUniform(program, static_cast<GLuint>(uniform), sizeof(glslName), &length, &arraySize,
                                   &type, glslName);
        if (IsFogUniform(glslName))
            continue;
        // The alias is only the name registered in the set. The GL queries below go on using
        // glslName, the one name the program knows.
        const char* alias = FindGLSLBuiltinAlias(glslName);
        std::string name = alias != nullptr ? alias : glslName;
        // Built-ins that have an alias no longer start with "gl_" here, so this drops the ones the
        // table does not list.
        if (name.compare(0, 3, "gl_") == 0)
            continue;
        const UniformShape shape = ShapeOf(type);
        if (shape.kind == 0)
            continue;

        // Members of uniform blocks have no location and give -1, which is what sends them to the
        // block query below.
        int32_t location = eagl::gl2.GetUniformLocation(program, glslName);
        int32_t constantBuffer = -1;
        int32_t arrayStride = 0;
        GLESExtensionFunctions& gl = ActiveGLESExtensions();
        if (location == -1 && useUniformBlocks && gl.GetActiveUniformsiv != nullptr)
        {
            const GLuint index = static_cast<GLuint>(uniform);
            GLint offset = -1;
            GLint block = -1;
            // The offset starts as -1, like the block index, so a query that fails leaves a
            // uniform that belongs to no block.
            gl.GetActiveUniformsiv(program, 1, &index, kUniformOffset, &offset);
            gl.GetActiveUniformsiv(program, 1, &index, kUniformBlockIndex, &block);
            gl.GetActiveUniformsiv(program, 1, &index, kUniformArrayStride, &arrayStride);
            // From here on location means a byte offset inside the block for a block member, and
            // constantBuffer at 0 or above tells the two meanings apart.
            location = offset;
            constantBuffer = block;
        }

        if (shape.kind == 3)
        {
            // Without assignSamplers, samplers are left out of the set and their units are not
            // touched.
            if (!assignSamplers)
                continue;
            // The number of texture parameters so far is the next free unit: with two registered,
            // this sampler gets unit 2. Uniform1i writes to the current program, not to the one
            // named by program.
            const int32_t unit = static_cast<int32_t>(params.GetTextureParams().size());
            eagl::gl2.Uniform1i(location, unit);
            params.AddTextureParam(unit, -1, name.c_str(), shape.dimension, nameSet);
            continue;
        }

        bool endsWithIndex0 = false;
        // Plain uniforms end here with a single parameter under their own name.
        if (!IsArrayUniformName(name.c_str(), name.size(), arraySize, &endsWithIndex0))
        {
            AddShaped(params, shape, location, name.c_str(), constantBuffer, nameSet);
            continue;
        }
        // Larger arrays are cut, not refused: of 120 elements, 0 to 98 are registered and the rest
        // get no parameter.
        if (arraySize > kMaxReflectedArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            arraySize = kMaxReflectedArraySize;
        }
        // "x[0]" registers its elements as "x0", "x1", ...; GL knows them as "x[0]", "x[1]", ...
        std::string base = name;
        std::string glslBase = glslName;
        if (endsWithIndex0)
        {
            // Takes the three characters "[0]" off both names. They can differ in length because
            // of the alias, so each is shortened by its own size.
            base.resize(base.size() - 3);
            glslBase.resize(glslBase.size() - 3);
        }
        // An array of one element still registers with the suffix, "x[0]" as "x0", at the location
        // already found.
        if (arraySize < 2)
        {
            AddShaped(params, shape, location, (base + "0").c_str(), constantBuffer, nameSet);
            continue;
        }
        for (int32_t element = 0; element < arraySize; ++element)
        {
            // In a block the elements lie arrayStride bytes apart: with offset 32 and stride 16,
            // element 2 is at 64. Outside a block this sum is replaced below.
            int32_t elementLocation = location + element * arrayStride;
            if (constantBuffer < 0)
            {
                // Locations of array elements are asked for one by one, since ES 2.0 does not
                // promise that they follow each other.
                const std::string elementName = FormatString("%s[%d]", glslBase.c_str(), element);
                elementLocation = eagl::gl2.GetUniformLocation(program, elementName.c_str());
            }
            AddShaped(params, shape, elementLocation, FormatString("%s%d", base.c_str(), element).c_str(),
                      constantBuffer, nameSet);
        }
    }
}

void AllocUniformValueCache(UniformValueCache& cache, const GpuProgramParamSet& params, int32_t fogParamsLocation,
                            int32_t fogColorLocation)
{
    // Lets a cache be allocated again without leaking its old entries, and leaves it empty if the
    // allocation below fails.
    FreeUniformValueCache(cache);
    // Starting at -1 makes the count come out as 0 when nothing has a location.
    int32_t largest = -1;
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        // Matrices and arrays are sent without the cache, so their locations need no entry.
        if (param.rows == 1 && param.arraySize == 1)
            largest = std::max(largest, param.registerIndex);
    }
    // The scale vector and the fog uniforms are not among the value parameters looped over above,
    // so their locations widen the range separately.
    largest = std::max(largest, params.GetBuiltinBindings().scale.registerIndex);
    largest = std::max(largest, std::max(fogParamsLocation, fogColorLocation));
    const int32_t count = largest + 1;
    // The cache is indexed by location, gaps included: a largest location of 7 gives 8 entries and
    // 128 bytes. An empty cache still asks for 16 bytes, so the allocation is not of size zero.
    const size_t bytes = static_cast<size_t>(count) * 16;
    cache.entries = static_cast<uint32_t*>(TAVIX_MALLOC_ALIGNED(kMemGfxDevice, bytes == 0 ? 16 : bytes, 16));
    // With no memory the count stays 0, and SetUniformCached then sends each value straight to GL.
    if (cache.entries == nullptr)
        return;
    // All-ones is a NaN pattern as a float, so an ordinary first value differs from it and is
    // sent, zero included. Zero-filled entries would hold back a first 0.
    memset(cache.entries, 0xFF, bytes);
    cache.count = count;
}

void FreeUniformValueCache(UniformValueCache& cache)
{
    if (cache.entries != nullptr)
        FreeWithLabel(cache.entries, kMemGfxDevice);
    // Reset so that a second call, or one on a cache that was never filled, does nothing.
    cache.entries = nullptr;
    cache.count = 0;
}

void SetUniformCached(UniformValueCache& cache, int32_t componentCount, bool integer, int32_t location,
                      const float values[4])
{
    // A location of -1 stands for a uniform the program does not use, and it ends here before it
    // could index the cache.
    if (componentCount < 1 || componentCount > 4 || location < 0)
        return;
    if (location < cache.count && cache.entries != nullptr)
    {
        uint32_t* entry = cache.entries + static_cast<size_t>(location) * 4;
        // Bits are compared, not numbers: 0.0 and -0.0 count as different and are sent, while a
        // NaN with unchanged bits is not sent again.
        if (memcmp(entry, values, static_cast<size_t>(componentCount) * 4) == 0)
            return;
        // Integer uniforms are cached as the floats that came in. A change from 1.2 to 1.7 is sent
        // although both become 1, which costs a call but gives the right value.
        memcpy(entry, values, static_cast<size_t>(componentCount) * 4);
    }
    if (!integer)
    {
        switch (componentCount)
        {
        case 1: eagl::gl2.Uniform1fv(location, 1, values); break;
        case 2: eagl::gl2.Uniform2fv(location, 1, values); break;
        case 3: eagl::gl2.Uniform3fv(location, 1, values); break;
        default: eagl::gl2.Uniform4fv(location, 1, values); break;
        }
        return;
    }
    // Converts all four values whatever the count, so callers must pass four readable floats even
    // for a scalar.
    const GLint ints[4] = {static_cast<GLint>(values[0]), static_cast<GLint>(values[1]),
                           static_cast<GLint>(values[2]), static_cast<GLint>(values[3])};
    switch (componentCount)
    {
    case 1: eagl::gl2.Uniform1iv(location, 1, ints); break;
    case 2: eagl::gl2.Uniform2iv(location, 1, ints); break;
    case 3: eagl::gl2.Uniform3iv(location, 1, ints); break;
    default: eagl::gl2.Uniform4iv(location, 1, ints); break;
    }
}

namespace
{
// One parameter's value: from the stream (advancing it) or from the built-in block.
void UploadOne(UniformValueCache& cache, const GpuProgramValueParam& param, const GpuProgramConstantBuffer* block,
               UniformBufferSet* uniformBuffers, const BuiltinShaderParamValues* table, const uint8_t** stream)
{
    // The same test as in AllocUniformValueCache: what counts as a vector here has an entry there.
    const bool vector = param.rows == 1 && param.arraySize == 1;
    float matrixValues[16] = {};
    const float* values = nullptr;
    int32_t valueCount = 0;
    float vectorValues[4] = {};
    // A stream, when given, wins over the table, also for parameters that have a built-in value.
    if (stream != nullptr && *stream != nullptr)
    {
        if (vector)
        {
            // A vector takes 16 bytes of the stream however many components it has, so a float2
            // also moves it by 16.
            memcpy(vectorValues, *stream, 16);
            *stream += 16;
            values = vectorValues;
            valueCount = 4;
        }
        else
        {
            int32_t count = 0;
            // A matrix is a 32-bit count followed by that many floats. Copying with memcpy avoids
            // reading through a pointer that may not be aligned.
            memcpy(&count, *stream, 4);
            *stream += 4;
            count = std::max(count, 0);
            // At most 16 floats are copied, but the stream moves past all of them, so the next
            // parameter still starts in the right place. A count of 20 copies 64 bytes and
            // advances by 80. With fewer than 16, the remaining floats stay zero.
            memcpy(matrixValues, *stream, static_cast<size_t>(std::min(count, 16)) * 4);
            *stream += static_cast<size_t>(count) * 4;
            values = matrixValues;
            valueCount = 16;
        }
    }
    else if (table != nullptr)
    {
        // The mask clears the top two bits, so the index cannot be negative and the comparisons
        // with the table sizes are enough. An index beyond its table leaves values null, and
        // nothing is sent.
        const int32_t builtin = param.nameIndex & 0x3FFFFFFF;
        if (vector && builtin < kBuiltinVectorParamCount)
            values = table->vectors[builtin];
        else if (!vector && builtin < kBuiltinMatrixParamCount)
            values = table->matrices[builtin];
        valueCount = vector ? 4 : 16;
    }
    // The stream has already moved on by now, so leaving here or further down does not shift the
    // values of later parameters.
    if (values == nullptr)
        return;

    if (block != nullptr)
    {
        if (uniformBuffers == nullptr)
            return;
        // A block member is written to the buffer of its block, with registerIndex as the byte
        // offset; GL sees it at the Commit that ends UploadProgramParameters.
        const int32_t index = uniformBuffers->FindAndBind(block->nameIndex, block->binding, block->sizeBytes);
        // A float3 in a block writes 12 bytes, leaving alone whatever is packed into the last 4 of
        // its 16-byte slot.
        const int32_t bytes = vector ? param.columns * 4 : param.rows * param.columns * 4;
        if (vector || param.rows == 4)
            uniformBuffers->SetBytes(index, param.registerIndex, values, bytes);
        else
        {
            // A 3 x 3 matrix in a block takes three 16-byte columns.
            for (int32_t column = 0; column < 3; ++column)
                uniformBuffers->SetBytes(index, param.registerIndex + column * 16, values + column * 4, 12);
        }
        return;
    }
    if (vector)
    {
        // Each base type other than float, bool included, goes through the integer calls.
        if (param.columns >= 1 && param.columns <= 4)
            SetUniformCached(cache, param.columns, param.baseType != kParamTypeFloat, param.registerIndex, values);
        return;
    }
    (void)valueCount;
    if (param.rows == 3 && param.columns == 3)
    {
        // The value is a 4 x 4 matrix in columns of four; the fourth float of each column and the
        // whole last column are left out, so entries 3, 7 and 11 to 15 are not sent.
        const float upperLeft[9] = {values[0], values[1], values[2], values[4], values[5],
                                    values[6], values[8], values[9], values[10]};
        eagl::gl2.UniformMatrix3fv(param.registerIndex, 1, GL_FALSE, upperLeft);
        return;
    }
    // ES 2.0 accepts only GL_FALSE for the transpose argument, so the matrix must already be in
    // column order.
    eagl::gl2.UniformMatrix4fv(param.registerIndex, 1, GL_FALSE, values);
}
} // namespace

void UploadProgramParameters(UniformValueCache& cache, const GpuProgramParamSet& params,
                             const BuiltinShaderParamValues* table, const uint8_t** stream,
                             UniformBufferSet* uniformBuffers)
{
    // Plain parameters first, then each block's members in order. A value stream has to be written
    // in just this order, as it carries no names.
    for (const GpuProgramValueParam& param : params.GetValueParams())
        UploadOne(cache, param, nullptr, uniformBuffers, table, stream);
    for (const GpuProgramConstantBuffer& block : params.GetConstantBuffers())
    {
        for (const GpuProgramValueParam& param : block.params)
            UploadOne(cache, param, &block, uniformBuffers, table, stream);
    }
    // Commits once after the last member, so a block with many changed members is not sent piece
    // by piece.
    if (uniformBuffers != nullptr)
        uniformBuffers->Commit();
}
