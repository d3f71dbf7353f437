// GlslGpuProgramGLES: cutting, attribute binding, compiling, linking, the binary cache steps, reflection, fog
// variants and applying a program before a draw.
#include "gfx/gles/GlslGpuProgramGLES.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/FormatString.h"
#include "core/GLSLFogPatch.h"
#include "core/Log.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/TextureBindRecord.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/ProgramBinaryCache.h"
#include "kits/eagl/GLES2Functions.h"

namespace
{
// Size of the stack buffer for driver logs; GL cuts a longer log to fit and still ends it with a
// null.
constexpr int32_t kInfoLogBytes = 4096;
constexpr GLsizei kAttributeNameBytes = 256;
// Stride between texture records in a value buffer: ApplyForFog moves its read position on by this
// much for each texture parameter.
constexpr int32_t kTextureBindRecordBytes = 88;

// Ties an attribute name in the GLSL text to its GL location and to the mesh channel that feeds
// it.
struct AttributeRow
{
    const char* name;
    int32_t location;     // -1: never bound
    int32_t target;       // shader input target of the channel bindings
    const char* channelName;
};
// Rows are ordered so that a row's target is its index plus one. The tangent search indexes the
// table by target - 1, so the row that is never bound has to keep its place; removing or
// reordering rows would give the tangent the wrong name and location.
const AttributeRow kGLESAttributeTable[] = {
    {"_glesVertex", 0, 1, "Vertex"},
    {"_glesColor", 1, 2, "Color"},
    {"_glesNormal", 2, 3, "Normal"},
    {"_gles_unused__", -1, 4, ""},
    {"_glesMultiTexCoord0", 3, 5, "TexCoord"},
    {"_glesMultiTexCoord1", 4, 6, "TexCoord1"},
    {"_glesMultiTexCoord2", 5, 7, "TexCoord2"},
    {"_glesMultiTexCoord3", 6, 8, "TexCoord3"},
    {"_glesMultiTexCoord4", 7, 9, "TexCoord4"},
    {"_glesMultiTexCoord5", 8, 10, "TexCoord5"},
    {"_glesMultiTexCoord6", 9, 11, "TexCoord6"},
    {"_glesMultiTexCoord7", 10, 12, "TexCoord7"},
};

// Counts matches that don't overlap: "aa" is found twice in "aaaa". The needle must not be empty,
// since the search position would then never move on.
int32_t CountOccurrences(const std::string& text, const char* needle)
{
    int32_t count = 0;
    const size_t length = strlen(needle);
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + length))
        ++count;
    return count;
}

// Compares against fixed characters, so neither the locale nor a negative char value in the text
// affects the result.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The texture bind record a value buffer carries for one texture parameter.
TextureBinding ReadTextureBindRecord(const uint8_t* record)
{
    TextureBindRecord bound;
    // Copied out rather than read through a cast pointer, because the byte stream promises no
    // alignment for the record.
    memcpy(&bound, record, sizeof(bound));
    return BindingFromRecord(bound);
}
} // namespace

// [SECTION] TEXT

std::string ExtractShaderSection(const std::string& name, const std::string& text, std::string* remainder)
{
    // The first match in the text decides where the section starts. Without one, the result is
    // empty and the remainder keeps whatever the caller had in it, which is why Create fills it
    // with the whole source beforehand.
    const std::string marker = "#ifdef " + name;
    const size_t markerAt = text.find(marker);
    if (markerAt == std::string::npos)
        return std::string();
    const size_t start = markerAt + marker.size();
    // Counts the conditionals still open, the marker's own included. In "#ifdef VERTEX a #ifdef X
    // b #endif c #endif" it goes 1, 2, 1, 0, and the section is " a #ifdef X b #endif c ".
    int32_t depth = 1;
    size_t cursor = start;
    for (;;)
    {
        const size_t endif = text.find("#endif", cursor);
        if (endif == std::string::npos)
            return std::string();
        // Matches "#ifdef" and "#ifndef" as well. Whichever of the opening and closing directives
        // comes first is handled first, and the cursor then steps one character past it so that it
        // isn't found again.
        const size_t nestedIf = text.find("#if", cursor);
        if (nestedIf != std::string::npos && nestedIf < endif)
        {
            ++depth;
            cursor = nestedIf + 1;
            continue;
        }
        if (--depth > 0)
        {
            cursor = endif + 1;
            continue;
        }
        std::string section = text.substr(start, endif - start);
        if (remainder != nullptr)
        {
            // The rest is assembled in a local string because the remainder may be the same object
            // as the text: Create passes one string for both in its second cut. Writing to it
            // directly would destroy the input while it is still being read.
            std::string rest = text.substr(0, markerAt);
            const size_t after = endif + strlen("#endif") + 1;
            if (after < text.size())
                rest += text.substr(after);
            *remainder = std::move(rest);
        }
        return section;
    }
}

std::string InsertFragmentPrecision(const std::string& fragmentText, bool highp)
{
    // Moves past blank space and whole directive lines, and stops at the first other character, a
    // comment included. For "#version 100\nvoid main()" it stops at 13, in front of "void". GLSL
    // ES wants #version first and #extension lines ahead of other code, so the precision line
    // cannot simply go at the top.
    size_t at = 0;
    for (;;)
    {
        while (at < fragmentText.size() && IsWhiteSpace(fragmentText[at]))
            ++at;
        if (at >= fragmentText.size() || fragmentText[at] != '#')
            break;
        while (at < fragmentText.size() && fragmentText[at] != '\n' && fragmentText[at] != '\r')
            ++at;
    }
    // GLSL ES gives float no default precision in fragment shaders, so a text that declares none
    // would fail to compile without this line.
    const char* precision = highp ? "precision highp float;\n" : "precision mediump float;\n";
    return fragmentText.substr(0, at) + precision + fragmentText.substr(at);
}

// [SECTION] ATTRIBUTES, COMPILING, ERRORS

bool BindGLESAttributeLocations(const std::string& vertexText, VertexChannelBindings& channels, uint32_t program)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (const AttributeRow& row : kGLESAttributeTable)
    {
        // A plain substring search of the text: a name that appears just in a comment still gets
        // its location and channel.
        if (row.location < 0 || vertexText.find(row.name) == std::string::npos)
            continue;
        // Locations count from 0, so with a limit of 8 location 7 still fits and location 8 fails.
        // Bindings made for earlier rows stay in the channels when this returns false.
        if (row.location >= caps.maxVertexAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        // GL applies a bound location at the next link, so this has to run before LinkProgram.
        eagl::gl2.BindAttribLocation(program, static_cast<GLuint>(row.location), row.name);
        const int32_t channel = ShaderChannelFromName(row.channelName);
        if (channel >= 0)
            channels.Bind(channel, row.target);
    }
    // A single mention reserves no place. If places 2 to 6 are all in use, the loop ends without
    // binding a tangent and the function still succeeds.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        // The tangent takes the first texture-coordinate place from 2 to 6 that nothing else uses.
        for (int32_t target = 7; target <= 11; ++target)
        {
            const AttributeRow& row = kGLESAttributeTable[target - 1];
            // A place is free when no channel feeds its target and the text doesn't name its
            // attribute. If the text uses _glesMultiTexCoord2, target 7 is passed over and, when
            // nothing uses _glesMultiTexCoord3, the tangent gets target 8 at location 6.
            if (channels.GetChannel(target) != kUnboundChannel || vertexText.find(row.name) != std::string::npos)
                continue;
            // Later candidates have higher locations, so once the first free one is out of range
            // there is no point in trying the others.
            if (row.location >= caps.maxVertexAttribs)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return false;
            }
            channels.Bind(kShaderChannelTangent, target);
            eagl::gl2.BindAttribLocation(program, static_cast<GLuint>(row.location), "_glesTANGENT");
            break;
        }
    }
    return true;
}

void BindAllGLESAttributeLocations(uint32_t program)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Rows out of range are skipped here without an error. GL accepts a binding for a name the
    // program doesn't use, so no text is needed.
    for (const AttributeRow& row : kGLESAttributeTable)
        if (row.location >= 0 && row.location < caps.maxVertexAttribs)
            eagl::gl2.BindAttribLocation(program, static_cast<GLuint>(row.location), row.name);
}

void CopyAttributeLocations(uint32_t targetProgram, uint32_t sourceProgram)
{
    // The source must already be linked, as active attributes and their locations exist only after
    // that. The target receives them at its own next link, which lets a fog variant draw with the
    // channel bindings made for variant 0.
    GLint attributeCount = 0;
    eagl::gl2.GetProgramiv(sourceProgram, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    for (GLint attribute = 0; attribute < attributeCount; ++attribute)
    {
        char name[kAttributeNameBytes] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        eagl::gl2.GetActiveAttrib(sourceProgram, static_cast<GLuint>(attribute), sizeof(name), &length, &size,
                                  &type, name);
        const GLint location = eagl::gl2.GetAttribLocation(sourceProgram, name);
        // Built-in inputs, whose names start with "gl_", report -1 and cannot be bound.
        if (location != -1)
            eagl::gl2.BindAttribLocation(targetProgram, static_cast<GLuint>(location), name);
    }
}

bool CompileGLSLShader(uint32_t shader, int32_t kind, const std::string& text)
{
    const GLchar* source = text.c_str();
    // The null length array makes GL read the source up to its terminating null, which c_str()
    // guarantees.
    eagl::gl2.ShaderSource(shader, 1, &source, nullptr);
    eagl::gl2.CompileShader(shader);
    GLint compiled = GL_FALSE;
    eagl::gl2.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        LogGLSLErrors(shader, kind, text.c_str());
    return compiled == GL_TRUE;
}

int32_t LogGLSLErrors(uint32_t object, int32_t kind, const char* text)
{
    char log[kInfoLogBytes] = {};
    GLsizei length = 0;
    if (kind == 0 || kind == 1)
        eagl::gl2.GetShaderInfoLog(object, sizeof(log), &length, log);
    else if (kind == 2)
        eagl::gl2.GetProgramInfoLog(object, sizeof(log), &length, log);
    else
        return 1;
    // An empty log prints nothing, not even the shader's name, although the compile or link may
    // have failed. Callers therefore take success from the GL status and not from this result.
    if (length <= 0 || log[0] == '\0')
        return 0;
    // Names and driver logs are arguments, never formats: either may hold a '%'.
    if (text != nullptr)
    {
        ErrorString(FormatString("-------- %s\n", GetLoadingShaderName().c_str()).c_str());
        ErrorString(
            FormatString("-------- failed compiling %s:\n", kind == 0 ? "vertex program" : "fragment shader").c_str());
        ConsolePrintLines(text, -1);
    }
    ErrorString(FormatString("-------- GLSL error: %s\n\n", log).c_str());
    return 1;
}

void UseProgramCached(GLESStateCache& state, uint32_t program, bool rebindAlways)
{
    // Skips the GL call when the program is already current. This holds only while other code that
    // changes the program keeps the state in step, which is why DeleteVariant tells the device
    // about names it deletes.
    if (state.currentProgram != static_cast<int64_t>(program))
    {
        eagl::gl2.UseProgram(program);
        state.currentProgram = program;
        return;
    }
    // Going through program 0 makes GL process the binding again. The cached name needs no change,
    // as the same program is current afterwards.
    if (rebindAlways)
    {
        eagl::gl2.UseProgram(0);
        eagl::gl2.UseProgram(program);
    }
}

// [SECTION] PROGRAM

namespace
{
// Every live program, so that a replaced context can have them all built again; main thread only.
std::vector<GlslGpuProgramGLES*>& LiveGlslPrograms()
{
    // A function-local static is constructed at first use, so a program created during static
    // initialization still finds a valid list.
    static std::vector<GlslGpuProgramGLES*> programs;
    return programs;
}

void InvalidateUniformValueCache(UniformValueCache& cache)
{
    // Sixteen bytes for each entry, all set to ones. Read as floats these are NaN, so no ordinary
    // value matches what is stored and the next upload isn't skipped as unchanged.
    if (cache.entries != nullptr)
        memset(cache.entries, 0xFF, static_cast<size_t>(cache.count) * 16);
}
} // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output)
{
    // Registered before anything can fail, so the destructor's removal is matched by an entry
    // whichever way the constructor returns.
    LiveGlslPrograms().push_back(this);
    kind = kGpuProgramKindGLSL;
    output.separateParamSets = true;
    // An empty source builds nothing and leaves notSupported as it was; no GL program exists and
    // ApplyForFog returns 0.
    if (source.empty())
        return;
    // Set ahead of the build so that each early return below leaves the program marked as
    // unsupported. It is cleared as the last step.
    notSupported = true;
    VertexChannelBindings& channels = output.CreateChannels();
    if (!Create(source, channels))
    {
        ConsolePrintf("Warning: Creation of shader '%s' failed.", GetLoadingShaderName().c_str());
        return;
    }
    GpuProgramParamSet& params = output.CreateParams();
    ReflectAndBind(glPrograms[0], params, output.nameSet);
    params.Finalize();
    // Variant 0 has no fog code, hence -1 for both fog locations.
    AllocUniformValueCache(caches[0], params, -1, -1);
    if (static_cast<int32_t>(params.GetTextureParams().size()) > GetGraphicsCaps().maxTextureUnits)
    {
        ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.",
                      GetLoadingShaderName().c_str());
        return;
    }
    notSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    std::vector<GlslGpuProgramGLES*>& live = LiveGlslPrograms();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (int32_t mode = 0; mode < kGpuProgramFogVariantCount; ++mode)
    {
        DeleteVariant(mode);
        FreeUniformValueCache(caches[mode]);
    }
}

void GlslGpuProgramGLES::DeleteVariant(int32_t fogMode)
{
    // Zero stands for "not created", so a half-built variant can be passed in. GL keeps an
    // attached shader alive until its program is gone, so deleting the shaders first is allowed.
    if (vertexShaders[fogMode] != 0)
        eagl::gl2.DeleteShader(vertexShaders[fogMode]);
    if (fragmentShaders[fogMode] != 0)
        eagl::gl2.DeleteShader(fragmentShaders[fogMode]);
    if (glPrograms[fogMode] != 0)
    {
        // GL hands a deleted name out again: the device must not take a new program for the current one.
        if (GfxDeviceGLES* device = GetMainGLESDevice())
            device->ForgetProgram(glPrograms[fogMode]);
        eagl::gl2.DeleteProgram(glPrograms[fogMode]);
    }
    // Cleared names keep a second call from deleting objects that have since received the same
    // names, and let GetFogVariant and ApplyForFog see the variant as absent.
    vertexShaders[fogMode] = 0;
    fragmentShaders[fogMode] = 0;
    glPrograms[fogMode] = 0;
}

bool GlslGpuProgramGLES::Create(const std::string& source, VertexChannelBindings& channels)
{
    glPrograms[0] = eagl::gl2.CreateProgram();
    kind = kGpuProgramKindGLSL;
    std::string common = source;
    const std::string vertexPart = ExtractShaderSection("VERTEX", source, &common);
    // Cuts from what the first cut left, so that common ends up without either section. Both
    // stages are put together after this; joining the vertex text earlier would leave the fragment
    // section inside it.
    const std::string fragmentPart = ExtractShaderSection("FRAGMENT", common, &common);
    const std::string vertex = common + vertexPart;
    const std::string fragment = common + fragmentPart;
    if (!CompileProgramVariant(0, vertex, fragment, channels))
    {
        LogGLSLErrors(glPrograms[0], 2, nullptr);
        return false;
    }
    // Kept only after a successful build. Empty texts later tell GetFogVariant and
    // RebuildAfterContextLoss that there is nothing to build from.
    vertexText = vertex;
    sourceText = fragment;
    return true;
}

bool GlslGpuProgramGLES::CompileProgramVariant(int32_t fogMode, const std::string& vertex,
                                               const std::string& fragment, VertexChannelBindings& channels)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLuint program = glPrograms[fogMode];

    // A program loaded from the cache skips compiling and linking, but variant 0 must still fill
    // the channel bindings, which come from the vertex text and not from the binary. A failed load
    // falls through to a normal build.
    if (caps.hasProgramBinaryCache && HasProgramBinary(vertex, fragment))
    {
        bool bound = true;
        if (fogMode == 0)
            bound = BindGLESAttributeLocations(vertex, channels, program);
        else
            CopyAttributeLocations(program, glPrograms[0]);
        if (bound && LoadProgramBinary(program, vertex, fragment))
            return true;
    }

    // Decided from the text before any shader object is created, so sampling code that never runs
    // is refused too.
    if (caps.maxVertexTextureUnits == 0 &&
        (vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos))
    {
        ErrorString(FormatString("GLES20: %s:\n", GetLoadingShaderName().c_str()).c_str());
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    vertexShaders[fogMode] = eagl::gl2.CreateShader(GL_VERTEX_SHADER);
    // Attributes outside the device's range would land wherever the driver puts them: the program fails.
    if (program == glPrograms[0])
    {
        if (!BindGLESAttributeLocations(vertex, channels, program))
            return false;
    }
    else
    {
        CopyAttributeLocations(program, glPrograms[0]);
    }
    // A failure returns with the shader objects still in the arrays; DeleteVariant, called by
    // BuildFogVariant or the destructor, releases them.
    if (!CompileGLSLShader(vertexShaders[fogMode], 0, vertex))
        return false;

    fragmentShaders[fogMode] = eagl::gl2.CreateShader(GL_FRAGMENT_SHADER);
    // The precision line goes just into the text being compiled. The cache is looked up and filled
    // with the fragment text as passed in, so the two calls agree on the key.
    if (!CompileGLSLShader(fragmentShaders[fogMode], 1, InsertFragmentPrecision(fragment, caps.hasHighpFragment)))
        return false;

    eagl::gl2.AttachShader(program, vertexShaders[fogMode]);
    eagl::gl2.AttachShader(program, fragmentShaders[fogMode]);
    eagl::gl2.LinkProgram(program);
    GLint linked = GL_FALSE;
    eagl::gl2.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        LogGLSLErrors(program, 2, nullptr);
        return false;
    }
    if (caps.hasProgramBinaryCache)
        StoreProgramBinary(program, vertex, fragment);
    return true;
}

void GlslGpuProgramGLES::ReflectAndBind(uint32_t glProgram, GpuProgramParamSet& params, GpuProgramNameSet* nameSet)
{
    GfxDeviceGLES* device = GetMainGLESDevice();
    // The program has to be current because GL sends uniform values, sampler units among them, to
    // the current program. Going through the device keeps its record of that program correct.
    if (device != nullptr)
        device->UseProgram(glProgram);
    else
        eagl::gl2.UseProgram(glProgram);
    const bool uniformBlocks = GetGraphicsCaps().useUniformBlocksForBuiltins;
    ReflectGLSLUniforms(glProgram, params, nameSet, true, uniformBlocks);
    if (device != nullptr)
    {
        for (const GpuProgramConstantBuffer& block : params.GetConstantBuffers())
            device->CreateUniformBuffer(block.nameIndex, block.sizeBytes);
    }
}

bool GlslGpuProgramGLES::BuildFogVariant(int32_t fogMode, VertexChannelBindings& channels)
{
    // Copies, because the patch edits them in place and the unpatched texts are needed for the
    // other modes and for a rebuild.
    std::string vertex = vertexText;
    std::string fragment = sourceText;
    if (!PatchShaderFog(vertex, fragment, fogMode, HasRoomForFogVaryings(vertex)))
    {
        ConsolePrintf("failed to patch fog code into shader");
        return false;
    }
    glPrograms[fogMode] = eagl::gl2.CreateProgram();
    if (!CompileProgramVariant(fogMode, vertex, fragment, channels))
    {
        DeleteVariant(fogMode);
        return false;
    }
    // Uniform locations exist only after linking. GL returns -1 for a uniform the linked program
    // doesn't use, and ApplyForFog skips such a location.
    fogParamsLocations[fogMode] = eagl::gl2.GetUniformLocation(glPrograms[fogMode], "_tavix_FogParams");
    fogColorLocations[fogMode] = eagl::gl2.GetUniformLocation(glPrograms[fogMode], "_tavix_FogColor");
    return true;
}

int32_t GlslGpuProgramGLES::GetFogVariant(int32_t fogMode, GpuProgramParamSet& params,
                                          VertexChannelBindings& channels)
{
    // A mode that failed once is remembered and answered with 0, so a broken variant isn't patched
    // and compiled again at each request.
    if (fogMode <= 0 || fogMode >= kGpuProgramFogVariantCount || fogVariantFailed[fogMode] || sourceText.empty())
        return 0;
    // Only the call that builds the variant fills params; when it already exists, params is left
    // untouched.
    if (glPrograms[fogMode] != 0)
        return fogMode;
    if (!BuildFogVariant(fogMode, channels))
    {
        fogVariantFailed[fogMode] = true;
        return 0;
    }
    ReflectAndBind(glPrograms[fogMode], params, nullptr);
    params.Finalize();
    AllocUniformValueCache(caches[fogMode], params, fogParamsLocations[fogMode], fogColorLocations[fogMode]);
    return fogMode;
}

void GlslGpuProgramGLES::RebuildAfterContextLoss()
{
    bool hadVariant[kGpuProgramFogVariantCount] = {};
    for (int32_t mode = 0; mode < kGpuProgramFogVariantCount; ++mode)
    {
        // The names died with the context and may already belong to new objects: nothing is deleted.
        hadVariant[mode] = glPrograms[mode] != 0;
        // Zeroed before building, since a failing build calls DeleteVariant, which would otherwise
        // delete objects of the new context that happen to carry the old names.
        glPrograms[mode] = vertexShaders[mode] = fragmentShaders[mode] = 0;
        InvalidateUniformValueCache(caches[mode]);
    }
    if (!hadVariant[0] || vertexText.empty())
        return;
    // The same texts bind the same attribute locations and channels as the first build did, and give the same
    // uniform locations; reflecting into a scratch set sends the sampler units and makes the uniform blocks.
    VertexChannelBindings channels;
    glPrograms[0] = eagl::gl2.CreateProgram();
    if (!CompileProgramVariant(0, vertexText, sourceText, channels))
    {
        LogGLSLErrors(glPrograms[0], 2, nullptr);
        DeleteVariant(0);
        notSupported = true;
        return;
    }
    GpuProgramParamSet scratch;
    ReflectAndBind(glPrograms[0], scratch, nullptr);
    // Variants follow the base program because they copy their attribute locations from it, which
    // needs it linked. Variants that had not been built stay absent until they are asked for.
    for (int32_t mode = 1; mode < kGpuProgramFogVariantCount; ++mode)
    {
        if (!hadVariant[mode])
            continue;
        if (BuildFogVariant(mode, channels))
        {
            GpuProgramParamSet variantScratch;
            ReflectAndBind(glPrograms[mode], variantScratch, nullptr);
        }
        else
        {
            fogVariantFailed[mode] = true;
        }
    }
}

void GlslGpuProgramGLES::RebuildAllAfterContextLoss()
{
    // A copy: a failing build reports, and nothing it calls may change the list under the loop.
    const std::vector<GlslGpuProgramGLES*> programs = LiveGlslPrograms();
    for (GlslGpuProgramGLES* program : programs)
        program->RebuildAfterContextLoss();
}

size_t GlslGpuProgramGLES::LiveCount()
{
    return LiveGlslPrograms().size();
}

int32_t GlslGpuProgramGLES::ApplyForFog(GfxDeviceGLES& device, const GpuProgramParamSet& params,
                                        const uint8_t* values)
{
    if (glPrograms[0] == 0)
        return 0;
    const GfxFogParams& fog = device.GetFogParams();
    int32_t mode = std::clamp(fog.mode, 0, kGpuProgramFogVariantCount - 1);
    // A variant that could not be built draws without fog rather than with no program.
    if (glPrograms[mode] == 0)
        mode = 0;
    device.UseProgram(glPrograms[mode]);

    // The upload gets the address of this pointer, and the texture records are read from wherever
    // it leaves it. The upload must therefore come first, and the textures must be taken in the
    // order of the parameter list.
    const uint8_t* stream = values;
    UploadProgramParameters(caches[mode], params, &device.GetBuiltinParamValues(),
                            values != nullptr ? &stream : nullptr, device.GetUniformBuffers());
    if (values != nullptr)
    {
        for (const GpuProgramTextureParam& texture : params.GetTextureParams())
        {
            SetTextureWithParams(texture.textureUnit, texture.samplerUnit, ReadTextureBindRecord(stream));
            stream += kTextureBindRecordBytes;
        }
    }

    if (mode > 0)
    {
        // Sent after UseProgram and through this variant's own cache, since uniform values belong
        // to one program and a value sent to another variant says nothing about this one.
        if (fogColorLocations[mode] != -1)
            SetUniformCached(caches[mode], 4, false, fogColorLocations[mode], fog.color);
        float fogParams[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
        if (mode == kFogLinear)
        {
            const float range = fog.end - fog.start;
            // A range close to zero gives scale 0 instead of a division by zero. With start 10 and
            // end 110 the scale is 0.01, so the last two values are -0.01 and 1.1; the first times
            // distance plus the second gives 1 at distance 10 and 0 at 110.
            const float scale = std::abs(range) > 0.0001f ? 1.0f / range : 0.0f;
            fogParams[2] = -scale;
            fogParams[3] = fog.end * scale;
        }
        if (fogParamsLocations[mode] != -1)
            SetUniformCached(caches[mode], 4, false, fogParamsLocations[mode], fogParams);
    }
    return mode;
}

GpuProgram* MakeGlslGpuProgramGLES(const std::string& text, CreateGpuProgramOutput& output)
{
    // The caller owns the object and gets one even when the build failed; notSupported carries
    // that result.
    return new GlslGpuProgramGLES(text, output);
}
