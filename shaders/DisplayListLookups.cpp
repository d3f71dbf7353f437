// DisplayListLookups: the sheets' lookups behind the device layer's display-list hooks.
#include "shaders/DisplayListLookups.h"

#include "core/Vector4.h"
#include "gfx/threaded/DisplayListPatch.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/TextureBindRecord.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/TextureSlot.h"

#include <cstring>

namespace Shadekiln
{
namespace
{
// Adapts the static lookups of PropertySheet to the plain function pointers that the device layer
// calls. InstallDisplayListLookups hands over the whole set, after which values flow from the
// sheets to the device through these functions. Names arrive as bare indices and are wrapped again
// as FastPropertyName without touching the registry. The device knows a sheet only as an opaque
// pointer, which is cast back here before use.
const PropertySheet* SheetOf(const ShaderPropertySheet* sheet)
{
    return reinterpret_cast<const PropertySheet*>(sheet);
}

const float* LookupFloat(const ShaderPropertySheet* sheet, int32_t name, int32_t& outSource)
{
    return PropertySheet::LookupFloatValue(SheetOf(sheet), FastPropertyName(name), outSource);
}

const float* LookupVector(const ShaderPropertySheet* sheet, int32_t name, int32_t& outSource)
{
    // Returns the address of x, which callers read as the start of four consecutive floats.
    return &PropertySheet::LookupVectorValue(SheetOf(sheet), FastPropertyName(name), outSource)->x;
}

// Without a sheet the lookups answer from the global sheet, the built-in values and the defaults.
float GlobalFloat(int32_t name)
{
    int32_t source = 0;
    return *PropertySheet::LookupFloatValue(nullptr, FastPropertyName(name), source);
}

void GlobalVector(int32_t name, float outVector[4])
{
    int32_t source = 0;
    // 16 is in bytes: four floats of 4 bytes.
    std::memcpy(outVector, PropertySheet::LookupVectorValue(nullptr, FastPropertyName(name), source), 16);
}

bool GlobalMatrix(int32_t name, float outMatrix[16])
{
    int32_t source = 0;
    int32_t count = 0;
    const float* values = PropertySheet::LookupArrayValue(nullptr, FastPropertyName(name), 16, count, source);
    // A default or an invalid name counts as not found, and so does an array shorter than a whole
    // matrix, such as one of 12 floats. In these cases outMatrix is left unwritten.
    if (values == nullptr || count < 16 || source == kPropertySourceDefault || source == kPropertySourceInvalidName)
        return false;
    std::memcpy(outMatrix, values, 16 * sizeof(float));
    return true;
}

uint64_t GlobalTexture(int32_t name)
{
    int32_t source = 0;
    TextureSlot* slot = PropertySheet::LookupTextureSlot(nullptr, FastPropertyName(name), kTexDimAny, source);
    // 0 stands for no texture when the lookup finds no slot.
    return slot != nullptr ? slot->GetEffectiveTextureID().value : 0;
}

// The dimension bound to a combiner stage's texture property (its sheet's, else the global sheet's); -1 for none.
int32_t CombinerTextureDimension(const ShaderPropertySheet* sheet, int32_t textureProperty)
{
    int32_t dimension = -1;
    int32_t texGen = -1;
    // The lookup fills both outputs, but only the dimension is passed on.
    PropertySheet::LookupTextureDimensionAndTexGen(SheetOf(sheet), FastPropertyName(textureProperty), dimension, texGen);
    return dimension;
}

void PrepareBinding(void* slot, int32_t textureName, int32_t matrixName, TextureBindRecord& outRecord)
{
    // The slot arrives untyped and must point to a TextureSlot. No sheet is passed along with it.
    TextureSlot::PrepareBindData(*static_cast<TextureSlot*>(slot), FastPropertyName(textureName),
                                 FastPropertyName(matrixName), nullptr, outRecord);
}
} // namespace

void InstallDisplayListLookups()
{
    DisplayListPropertyHooks hooks;
    hooks.lookupFloat = &LookupFloat;
    hooks.lookupVector = &LookupVector;
    hooks.globalFloat = &GlobalFloat;
    hooks.globalVector = &GlobalVector;
    hooks.globalMatrix = &GlobalMatrix;
    hooks.globalTexture = &GlobalTexture;
    hooks.prepareBinding = &PrepareBinding;
    SetDisplayListPropertyHooks(hooks);
    SetDefaultCombinerTextureDimensionLookup(&CombinerTextureDimension);
}
} // namespace Shadekiln
