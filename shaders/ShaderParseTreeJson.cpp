// ShaderParseTreeJson: every record of the parse tree with its fields in declaration order.
#include "shaders/ShaderParseTreeJson.h"

#include "core/FormatString.h"
#include "serialize/JSONValue.h"
#include "shaders/FastPropertyName.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderTags.h"

#include <map>
#include <string>

namespace Shadekiln
{
namespace
{
JSONValue Integer(int64_t value)
{
    return JSONValue::MakeInteger(value);
}

JSONValue Text(const std::string& text)
{
    return JSONValue::MakeString(text);
}

// A property index as its name; null for none.
JSONValue PropertyName(int32_t index)
{
    // Tested before the lookup, as -1 marks an absent property and has no name to fetch.
    if (index == -1)
        return JSONValue();
    return Text(FastPropertyName(index).GetName());
}

// The JSON type tells the two cases apart: a reference becomes a bracketed string, a constant a
// number. A default zTest gives 4, a default fogStart gives "[tavix_FogStart]". When an index is
// set, the constant is not written.
JSONValue Value(const ParserValue& value)
{
    if (value.propertyIndex != -1)
        return Text(std::string("[") + FastPropertyName(value.propertyIndex).GetName() + "]");
    return JSONValue::MakeFloat(value.value);
}

// The pointer must lead to four values. It serves both the components of a colour and the constant
// colour of a texture stage, and each component may be a constant or a reference on its own.
JSONValue Components(const ParserValue* components)
{
    JSONValue array = JSONValue::MakeArray();
    for (int i = 0; i < 4; ++i)
        array.Append(Value(components[i]));
    return array;
}

// A property for the whole colour takes precedence and gives one string, so the components are
// left out. A default render state gives "[tavix_FogColor]" for the fog colour and an array of 0,
// 0, 0, 1 for the diffuse colour.
JSONValue Color(const ParserColorValue& color)
{
    if (color.colorPropertyIndex != -1)
        return Text(std::string("[") + FastPropertyName(color.colorPropertyIndex).GetName() + "]");
    return Components(color.components);
}

// Pads with zeros to at least the given number of digits and cuts nothing off: 0x20 with 8 digits
// gives "0x00000020". Written as text, a 64-bit mask keeps bits that a reader storing numbers as
// doubles would round away above 2^53. The cast matches the argument type that %llX requires.
JSONValue Hex(uint64_t value, int digits)
{
    return Text(FormatString("0x%0*llX", digits, static_cast<unsigned long long>(value)));
}

// By name: IDs follow the order texts were first seen in the process.
JSONValue Tags(const ParserTagMap& tags)
{
    // The sorted map makes the order depend on the tag texts alone, so the same shader gives the
    // same tags in the same order in different runs.
    std::map<std::string, std::string> byName;
    for (const auto& [name, value] : tags)
        byName[GetShaderTagName(name)] = GetShaderTagName(value);
    JSONValue object = JSONValue::MakeObject();
    for (const auto& [name, value] : byName)
        object.Set(name, Text(value));
    return object;
}

// The bound targets as [source, target] pairs, with both masks.
JSONValue Channels(const ParserChannelBindings& channels)
{
    JSONValue object = JSONValue::MakeObject();
    JSONValue pairs = JSONValue::MakeArray();
    // Pairs come out by ascending target, not in the order they were bound. Source 3 bound to
    // target 5 gives the pair [3, 5], target mask "0x00000020" and source mask "0x00000008".
    for (int32_t target = 0; target < kParserBindingTargetCount; ++target)
    {
        if (channels.sourceForTarget[target] == -1)
            continue;
        JSONValue pair = JSONValue::MakeArray();
        pair.Append(Integer(channels.sourceForTarget[target]));
        pair.Append(Integer(target));
        pairs.Append(std::move(pair));
    }
    object.Set("bindings", std::move(pairs));
    object.Set("targetMask", Hex(channels.targetMask, 8));
    // Not derivable from the pairs: a binding to target 0 through AddChannelBinding leaves no pair
    // and shows up only as a source bit here.
    object.Set("sourceMask", Hex(channels.sourceMask, 8));
    return object;
}

JSONValue StencilFaces(const ParserStencilFaces& faces)
{
    JSONValue object = JSONValue::MakeObject();
    object.Set("pass", Value(faces.pass));
    object.Set("fail", Value(faces.fail));
    object.Set("zFail", Value(faces.zFail));
    object.Set("compare", Value(faces.compare));
    return object;
}

// Adds its keys straight to the caller's object, so the states sit beside the pass's own keys such
// as "type", "name", "tags" and "lod". A key added here must differ from those Pass() sets.
void AddRenderState(JSONValue& object, const ParserRenderState& render)
{
    object.Set("zTest", Value(render.zTest));
    object.Set("zWrite", Value(render.zWrite));
    object.Set("alphaTest", Value(render.alphaTest));
    object.Set("alphaTestReference", Value(render.alphaTestReference));
    object.Set("shininess", Value(render.shininess));
    object.Set("cull", Value(render.cull));
    object.Set("offsetFactor", Value(render.offsetFactor));
    object.Set("offsetUnits", Value(render.offsetUnits));
    // A plain bool in the record, so unlike most states around it this one cannot refer to a
    // property.
    object.Set("lighting", JSONValue::MakeBool(render.lighting));
    object.Set("alphaToMask", Value(render.alphaToMask));
    object.Set("blendSource", Value(render.blendSource));
    object.Set("blendDestination", Value(render.blendDestination));
    object.Set("alphaBlendSource", Value(render.alphaBlendSource));
    object.Set("alphaBlendDestination", Value(render.alphaBlendDestination));
    object.Set("blendOperation", Value(render.blendOperation));
    object.Set("alphaBlendOperation", Value(render.alphaBlendOperation));
    // The constant is the sum of the channel bits: the default 15 is 8 + 4 + 2 + 1, all four
    // channels.
    object.Set("colorMask", Value(render.colorMask));
    object.Set("color", Color(render.color));
    object.Set("diffuse", Color(render.diffuse));
    object.Set("ambient", Color(render.ambient));
    object.Set("specular", Color(render.specular));
    object.Set("emission", Color(render.emission));
    object.Set("separateSpecular", JSONValue::MakeBool(render.separateSpecular));
    // The three sets are written as they are stored; nothing here merges the shared one with the
    // front and back ones.
    object.Set("stencil", StencilFaces(render.stencil));
    object.Set("stencilFront", StencilFaces(render.stencilFront));
    object.Set("stencilBack", StencilFaces(render.stencilBack));
    object.Set("stencilReadMask", Value(render.stencilReadMask));
    object.Set("stencilWriteMask", Value(render.stencilWriteMask));
    object.Set("stencilReference", Value(render.stencilReference));
    object.Set("fogStart", Value(render.fogStart));
    object.Set("fogEnd", Value(render.fogEnd));
    object.Set("fogDensity", Value(render.fogDensity));
    object.Set("fogColor", Color(render.fogColor));
    // Stays -1 when no mode was set, which a reader must keep apart from 0, fog switched off.
    object.Set("fogMode", Integer(render.fogMode));
    object.Set("gpuProgramID", Integer(render.gpuProgramID));
    object.Set("colorMaterial", Integer(render.colorMaterial));
    object.Set("channels", Channels(render.channels));
}

JSONValue Stage(const ParserTextureStage& stage)
{
    JSONValue object = JSONValue::MakeObject();
    object.Set("texture", PropertyName(stage.textureProperty));
    object.Set("matrix", PropertyName(stage.matrixProperty));
    // Hex keeps the packed bytes readable, scale first. The default colour combiner 0x01010000 is
    // scale 1, first source 1, operation 0, second source 0; the default alpha combiner 0x01050004
    // is scale 1, first source 5, operation 0, second source 4.
    object.Set("colorCombiner", Hex(stage.colorCombiner, 8));
    object.Set("alphaCombiner", Hex(stage.alphaCombiner, 8));
    // Written whether or not the stage has a constant colour; "hasConstantColor" below tells a
    // colour that was given from the default zeros.
    object.Set("constantColor", Components(stage.constantColor));
    object.Set("constantColorProperty", PropertyName(stage.constantColorProperty));
    object.Set("hasConstantColor", JSONValue::MakeBool(stage.hasConstantColor));
    return object;
}

// Used for a program's own parameters and for those of each constant buffer, so both have the same
// shape. The type is written as its ParserParamType number, for example 3 for half.
JSONValue VectorParams(const std::vector<ParserVectorParam>& params)
{
    JSONValue array = JSONValue::MakeArray();
    for (const ParserVectorParam& param : params)
    {
        JSONValue object = JSONValue::MakeObject();
        object.Set("name", Text(param.name));
        object.Set("type", Integer(param.type));
        object.Set("index", Integer(param.index));
        object.Set("components", Integer(param.componentCount));
        array.Append(std::move(object));
    }
    return array;
}

JSONValue MatrixParams(const std::vector<ParserMatrixParam>& params)
{
    JSONValue array = JSONValue::MakeArray();
    for (const ParserMatrixParam& param : params)
    {
        JSONValue object = JSONValue::MakeObject();
        object.Set("name", Text(param.name));
        object.Set("type", Integer(param.type));
        object.Set("index", Integer(param.index));
        // Only the row count is recorded, so the output holds no column count.
        object.Set("rows", Integer(param.rowCount));
        array.Append(std::move(object));
    }
    return array;
}

// Serves both plain buffers and constant buffer bindings, which share one record type.
JSONValue BufferBindings(const std::vector<ParserBufferBinding>& bindings)
{
    JSONValue array = JSONValue::MakeArray();
    for (const ParserBufferBinding& binding : bindings)
    {
        JSONValue object = JSONValue::MakeObject();
        object.Set("name", Text(binding.name));
        object.Set("index", Integer(binding.index));
        array.Append(std::move(object));
    }
    return array;
}

// Parameters can appear in two places: the ones added before any constant buffer was opened are in
// the top-level "vectors" and "matrices", the later ones inside the buffer that was last at the
// time. A reader looking for a parameter has to search both.
JSONValue Program(const ParserProgram& program)
{
    JSONValue object = JSONValue::MakeObject();
    object.Set("text", Text(program.text));
    object.Set("channels", Channels(program.channels));
    // Sixteen digits cover all 64 keyword indices. A program using only LIGHTMAP_ON, index 13,
    // gives "0x0000000000002000". Bits from 19 up belong to names registered on first lookup, so
    // for the same shader they may differ between runs.
    object.Set("keywordMask", Hex(program.keywordMask, 16));
    object.Set("vectors", VectorParams(program.vectorParams));
    object.Set("matrices", MatrixParams(program.matrixParams));
    JSONValue textures = JSONValue::MakeArray();
    for (const ParserTextureParam& param : program.textureParams)
    {
        JSONValue texture = JSONValue::MakeObject();
        texture.Set("name", Text(param.name));
        texture.Set("index", Integer(param.index));
        texture.Set("sampler", Integer(param.sampler));
        texture.Set("dimension", Integer(param.dimension));
        textures.Append(std::move(texture));
    }
    object.Set("textures", std::move(textures));
    object.Set("buffers", BufferBindings(program.bufferBindings));
    JSONValue buffers = JSONValue::MakeArray();
    // Buffers keep the order in which they were opened, and each carries its own parameter lists.
    for (const ParserConstantBuffer& buffer : program.constantBuffers)
    {
        JSONValue constantBuffer = JSONValue::MakeObject();
        constantBuffer.Set("name", Text(buffer.name));
        constantBuffer.Set("matrices", MatrixParams(buffer.matrixParams));
        constantBuffer.Set("vectors", VectorParams(buffer.vectorParams));
        constantBuffer.Set("byteSize", Integer(buffer.byteSize));
        buffers.Append(std::move(constantBuffer));
    }
    object.Set("constantBuffers", std::move(buffers));
    object.Set("constantBufferBindings", BufferBindings(program.constantBufferBindings));
    return object;
}

// The kinds a pass holds, by their names in the text.
JSONValue Programs(ParserProgramList* const* lists)
{
    // Indexed by slot number, so the order must match the slot numbering of ParserPass::programs.
    static const char* const kKindNames[kParserProgramSlotCount] = {"", "vp", "fp", "gp", "hp", "dp"};
    JSONValue object = JSONValue::MakeObject();
    for (int32_t slot = 0; slot < kParserProgramSlotCount; ++slot)
    {
        // A kind without a list gets no key at all, whereas a list that exists but is empty gives
        // an empty array.
        if (lists[slot] == nullptr)
            continue;
        JSONValue array = JSONValue::MakeArray();
        // The list's pointers are followed without a test, so a list must not hold null.
        for (const ParserProgram* program : *lists[slot])
            array.Append(Program(*program));
        object.Set(kKindNames[slot], std::move(array));
    }
    return object;
}

// The type given to the base constructor chooses the downcast. It is private and has no setter, so
// it keeps matching the class as long as each derived constructor passes its own constant; a new
// pass class needs its own constant and its own case here.
JSONValue Pass(const ParserBasePass& base)
{
    JSONValue object = JSONValue::MakeObject();
    switch (base.GetType())
    {
    case kParserPassNormal:
    {
        const auto& pass = static_cast<const ParserPass&>(base);
        object.Set("type", Text("pass"));
        object.Set("name", Text(pass.name));
        // Flattens the render state into the pass object instead of nesting it under a key.
        AddRenderState(object, pass.render);
        object.Set("tags", Tags(pass.tags));
        object.Set("lod", Integer(pass.lod));
        JSONValue stages = JSONValue::MakeArray();
        for (const ParserTextureStage& stage : pass.stages)
            stages.Append(Stage(stage));
        object.Set("stages", std::move(stages));
        object.Set("programs", Programs(pass.programs));
        break;
    }
    // Holds nothing but the reference text; the pass it names is not looked up here.
    case kParserPassUse:
        object.Set("type", Text("usePass"));
        object.Set("reference", Text(static_cast<const ParserUsePass&>(base).reference));
        break;
    case kParserPassGrab:
    {
        const auto& pass = static_cast<const ParserGrabPass&>(base);
        object.Set("type", Text("grabPass"));
        object.Set("name", Text(pass.name));
        object.Set("textureName", Text(pass.textureName));
        object.Set("tags", Tags(pass.tags));
        break;
    }
    // A type without a case leaves the object empty, without even a "type" key.
    default: break;
    }
    return object;
}

JSONValue Property(const ParserProperty& property)
{
    // Indexed by ParserPropertyKind, so the names must stay in the order of its values, 0 to 4.
    static const char* const kKindNames[] = {"color", "vector", "float", "range", "texture"};
    JSONValue object = JSONValue::MakeObject();
    object.Set("name", Text(property.name));
    object.Set("description", Text(property.description));
    JSONValue attributes = JSONValue::MakeArray();
    for (const std::string& attribute : property.attributes)
        attributes.Append(Text(attribute));
    object.Set("attributes", std::move(attributes));
    // The range test guards the table index. Kind 3 gives "range", while a kind outside 0 to 4 is
    // written as its number, so a reader must accept both types.
    object.Set("kind", property.kind >= 0 && property.kind <= 4 ? Text(kKindNames[property.kind])
                                                                 : Integer(property.kind));
    // HideInInspector and PerRendererData appear only here, as MakeParserProperty turns them into
    // bits and leaves them out of the attribute list; a property with both has flags 3.
    object.Set("flags", Integer(property.flags));
    JSONValue defaults = JSONValue::MakeArray();
    // All four numbers are written for every kind. A range from 0 to 1 with default 0.5 gives 0.5,
    // 0, 1 and an unused 0.
    for (float value : property.defaultValue)
        defaults.Append(JSONValue::MakeFloat(value));
    object.Set("default", std::move(defaults));
    object.Set("textureMatrixName", Text(property.textureMatrixName));
    object.Set("defaultTextureName", Text(property.defaultTextureName));
    object.Set("textureDimension", Integer(property.textureDimension));
    object.Set("texGen", Integer(property.texGen));
    return object;
}
} // namespace

// Walks the tree from the shader down through subshaders and passes to programs. It only reads the
// records, and ownership stays with the shader. Properties, subshaders and passes keep their text
// order, and the pointers to subshaders and passes must not be null.
JSONValue ShaderParseTreeToJSON(const ParserShader& shader)
{
    JSONValue object = JSONValue::MakeObject();
    object.Set("name", Text(shader.name));
    JSONValue properties = JSONValue::MakeArray();
    for (const ParserProperty& property : shader.properties)
        properties.Append(Property(property));
    object.Set("properties", std::move(properties));
    JSONValue subShaders = JSONValue::MakeArray();
    for (const ParserSubShader* subShader : shader.subShaders)
    {
        JSONValue entry = JSONValue::MakeObject();
        entry.Set("tags", Tags(subShader->tags));
        // The subshader's own value; each normal pass writes a separate "lod" of its own.
        entry.Set("lod", Integer(subShader->lod));
        JSONValue passes = JSONValue::MakeArray();
        for (const ParserBasePass* pass : subShader->passes)
            passes.Append(Pass(*pass));
        entry.Set("passes", std::move(passes));
        subShaders.Append(std::move(entry));
    }
    object.Set("subShaders", std::move(subShaders));
    object.Set("customEditor", Text(shader.customEditor));
    object.Set("fallback", Text(shader.fallback));
    // Kept apart from the fallback name, so that a fallback switched off can be told from one that
    // was simply not given.
    object.Set("fallbackOff", JSONValue::MakeBool(shader.fallbackOff));
    JSONValue dependencies = JSONValue::MakeArray();
    // Written as an array of two-element arrays rather than as an object, which keeps the order
    // and any repeated dependency name.
    for (const auto& [dependency, shaderName] : shader.dependencies)
    {
        JSONValue pair = JSONValue::MakeArray();
        pair.Append(Text(dependency));
        pair.Append(Text(shaderName));
        dependencies.Append(std::move(pair));
    }
    object.Set("dependencies", std::move(dependencies));
    return object;
}
} // namespace Shadekiln
