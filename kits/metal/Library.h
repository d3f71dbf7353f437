// Library: Metal shader libraries made from source text, and the functions they hold.
#pragma once

#include "kits/metal/MetalTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mtlkit
{

class MTLDevice;

enum MTLFunctionType : NSUInteger
{
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
    MTLFunctionTypeKernel = 3,
};

class MTLFunction
{
public:
    MTLFunction(std::string name, MTLFunctionType type, std::vector<NSUInteger> stageInputAttributes);

    const std::string& name() const { return m_Name; }
    MTLFunctionType functionType() const { return m_Type; }
    // Attribute indices of the vertex function's [[stage_in]] structure, ascending; a pipeline must give each a
    // format.
    const std::vector<NSUInteger>& StageInputAttributes() const { return m_StageInputAttributes; }

private:
    std::string m_Name;
    MTLFunctionType m_Type;
    std::vector<NSUInteger> m_StageInputAttributes;
};

// Nothing is compiled to machine code here: the source is checked for balanced brackets, and its vertex, fragment
// and kernel functions are found by their declarations, so that entry points can be looked up by name.
class MTLLibrary
{
public:
    // The library of the source, or null with the error filled in (when given) when the source does not parse.
    static std::shared_ptr<MTLLibrary> FromSource(std::shared_ptr<MTLDevice> device, std::string_view source,
                                                  MTLError* outError);

    const std::shared_ptr<MTLDevice>& device() const { return m_Device; }
    std::vector<std::string> functionNames() const;
    // newFunctionWithName: the function, or null when the library has none of that name.
    std::shared_ptr<MTLFunction> newFunctionWithName(std::string_view name) const;

private:
    std::shared_ptr<MTLDevice> m_Device;
    std::vector<std::shared_ptr<MTLFunction>> m_Functions;
};

} // namespace mtlkit
