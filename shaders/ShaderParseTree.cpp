// ShaderParseTree: defaults, ownership and the operations that fill the parse tree's records.
#include "shaders/ShaderParseTree.h"

#include "core/FormatString.h"
#include "core/StringUtilities.h"
#include "shaders/FastPropertyName.h"
#include "shaders/ShaderErrorList.h"

namespace Shadekiln
{
namespace
{
// Makes a reference rather than a constant: the index decides, and the 0 only fills the unused
// constant.
ParserValue PropertyValue(const char* propertyName)
{
    return ParserValue{0.0f, FastPropertyName(propertyName).index};
}

ParserColorValue OpaqueBlack()
{
    ParserColorValue color;
    // Component defaults are all 0, alpha included, so opacity has to be set here.
    color.components[3].value = 1.0f;
    return color;
}
} // namespace

ParserChannelBindings::ParserChannelBindings()
{
    // The array has no initializer in the struct. Without this loop its values would be
    // indeterminate, and merging would take them for real bindings.
    for (int32_t& source : sourceForTarget)
        source = -1;
}

bool IsValidChannelBinding(int32_t source, int32_t target)
{
    // Tested before the source is looked at, so these targets accept even a source that the switch
    // below would refuse.
    if (target == 0 || (target >= 13 && target <= 28))
        return true;
    switch (source)
    {
    case 0: return target == 1;
    // Normal and colour are numbered in opposite order on the two sides: source 1 (normal) feeds
    // target 3, source 2 (colour) feeds target 2.
    case 1: return target == 3;
    case 2: return target == 2;
    case 3:
    case 4:
    case 5: return target >= 4 && target <= 12;
    default: return false;
    }
}

void AddChannelBinding(ParserChannelBindings& bindings, int32_t source, int32_t target, bool validate,
                       ShaderErrorList& errors)
{
    if (validate && !IsValidChannelBinding(source, target))
    {
        AddShaderError(errors, FormatString("Invalid channel binding (%d to %d)", source, target), 0, false);
        return;
    }
    // Unvalidated pairs come from compiled programs; a source or target outside the tables marks nothing.
    if (target > 0 && target < kParserBindingTargetCount)
    {
        // A later pair for the same target replaces the earlier source. Source 3 to target 5
        // stores 3 in slot 5 and sets target bit 0x20, then source bit 0x08 below.
        bindings.sourceForTarget[target] = source;
        bindings.targetMask |= 1u << target;
    }
    // The range check also keeps the shift defined, as shifting a 32-bit value by a negative count
    // or by 32 or more is undefined.
    if (source >= 0 && source < 32)
        bindings.sourceMask |= 1u << source;
}

void MergeChannelBindings(ParserChannelBindings& into, const ParserChannelBindings& from)
{
    for (int32_t target = 0; target < kParserBindingTargetCount; ++target)
    {
        const int32_t source = from.sourceForTarget[target];
        // Skipping unbound slots is what lets an outer scope's bindings survive a merge with a
        // scope that sets only some of them.
        if (source == -1)
            continue;
        if (target != 0)
        {
            into.sourceForTarget[target] = source;
            into.targetMask |= 1u << target;
        }
        if (source >= 0 && source < 32)
            into.sourceMask |= 1u << source;
    }
}

// The five colours start opaque black instead of the all-zero default of ParserColorValue, and the
// fog values start as property references, so they follow the properties until a constant replaces
// them.
ParserRenderState::ParserRenderState()
    : color(OpaqueBlack()), diffuse(OpaqueBlack()), ambient(OpaqueBlack()), specular(OpaqueBlack()),
      emission(OpaqueBlack()), fogStart(PropertyValue("tavix_FogStart")), fogEnd(PropertyValue("tavix_FogEnd")),
      fogDensity(PropertyValue("tavix_FogDensity"))
{
    fogColor.colorPropertyIndex = FastPropertyName("tavix_FogColor").index;
}

ParserProperty MakeParserProperty(std::string name, std::string description, int32_t kind,
                                  const std::vector<std::string>& attributes)
{
    ParserProperty property;
    property.name = std::move(name);
    property.description = std::move(description);
    property.kind = kind;
    for (const std::string& attribute : attributes)
    {
        // Flags are ORed in, so repeating one of these two attributes changes nothing, while other
        // attributes are kept with their repeats.
        if (CompareStringsIgnoreCase(attribute.c_str(), "HideInInspector") == 0)
            property.flags |= kParserPropertyHideInInspector;
        else if (CompareStringsIgnoreCase(attribute.c_str(), "PerRendererData") == 0)
            property.flags |= kParserPropertyPerRendererData;
        else
            property.attributes.push_back(attribute);
    }
    return property;
}

ParserProgram::ParserProgram()
{
    // Only saves early reallocations; the lists may grow past these sizes.
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserProgram::AddVectorParam(ParserVectorParam param)
{
    // The order of calls decides where a parameter lands: once a buffer has been pushed, the
    // program's own list gets no more through this method.
    if (constantBuffers.empty())
        vectorParams.push_back(std::move(param));
    else
        constantBuffers.back().vectorParams.push_back(std::move(param));
}

void ParserProgram::AddMatrixParam(ParserMatrixParam param)
{
    if (constantBuffers.empty())
        matrixParams.push_back(std::move(param));
    else
        constantBuffers.back().matrixParams.push_back(std::move(param));
}

void DeleteParserProgramList(ParserProgramList* list)
{
    if (list == nullptr)
        return;
    for (ParserProgram* program : *list)
        delete program;
    delete list;
}

ParserPass::~ParserPass()
{
    // Iterates by reference so that the slot itself is cleared, not a copy of the pointer. Null
    // slots are fine, as the delete function returns early on them.
    for (ParserProgramList*& list : programs)
    {
        DeleteParserProgramList(list);
        list = nullptr;
    }
}

void DeleteParserPassList(ParserPassList* list)
{
    if (list == nullptr)
        return;
    // Deletes through the base pointer; the virtual destructor makes a ParserPass free its program
    // lists too.
    for (ParserBasePass* pass : *list)
        delete pass;
    delete list;
}

ParserSubShader::~ParserSubShader()
{
    // The vector is a member here, so only the passes are deleted, unlike in DeleteParserPassList,
    // which frees the list as well.
    for (ParserBasePass* pass : passes)
        delete pass;
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : subShaders)
        delete subShader;
}
} // namespace Shadekiln
