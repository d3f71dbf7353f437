// ShaderRunTime: the global sheet, the default and built-in texture slots, and the registries' clean-up.
#include "shaders/ShaderRunTime.h"

#include "core/InitCleanupRegistrar.h"
#include "core/Vector4.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "shaders/BuiltinPrograms.h"
#include "shaders/DisplayListLookups.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PassApply.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderTags.h"
#include "shaders/TextureSlot.h"

#include <climits>

namespace
{
// Creates and destroys the process-wide shader state held in these variables and hands out
// pointers into it. InitializeRunTime connects the device layer to the name registry, then makes
// the global sheet and both slot arrays; CleanupRunTime frees them and nulls the pointers, so
// their getters answer none before a start and after a clean-up. PrepareShaderSystem and
// CleanupShaderSystem wrap the two with the built-in programs, which are compiled after the start
// and released before the clean-up.
bool s_RunTimeStarted = false;
Shadekiln::PropertySheet* s_GlobalProperties = nullptr;
Shadekiln::TextureSlot* s_DefaultTextureSlots = nullptr;   // one per dimension code
Shadekiln::TextureSlot* s_BuiltinTextureSlots = nullptr;   // one per built-in texture name
int32_t s_GlobalMaximumLOD = INT_MAX;

// The process-wide clean-up pass frees the registries too, for programs that never start the run-time.
InitCleanupRegistrar s_RegistriesCleanup(nullptr, &Shadekiln::CleanupRegistries, 0);

// The device layer names the parameters of the programs it reflects through the property-name registry.
int32_t InternShaderPropertyName(const char* name)
{
    // The index uses the same numbering as the sheets, so a name reflected by the device and the
    // same name in a sheet match as integers.
    return FastPropertyName(name).index;
}

// The device keeps its vectors as rows of four floats.
static_assert(sizeof(Vector4f) == 4 * sizeof(float) && alignof(Vector4f) == alignof(float));
} // namespace

namespace Shadekiln
{
void InitializeRunTime()
{
    if (s_RunTimeStarted)
        return;
    // Set before the work below, so a nested call returns at once; until the later lines have run,
    // the getters can still answer none.
    s_RunTimeStarted = true;
    SetPropertyNameInterner(&InternShaderPropertyName);
    InstallDisplayListLookups();
    // A limit set before the start is dropped: 200 set beforehand reads 2147483647 afterwards.
    s_GlobalMaximumLOD = INT_MAX;
    s_GlobalProperties = new PropertySheet();
    s_DefaultTextureSlots = static_cast<TextureSlot*>(
        TAVIX_MALLOC_ALIGNED(kMemShader, sizeof(TextureSlot) * kTexDimCount, alignof(TextureSlot)));
    // The memory comes raw, so each slot is built in place with its own index as dimension;
    // CleanupRunTime must therefore call the destructors by hand before it frees the block.
    for (int32_t dimension = 0; dimension < kTexDimCount; ++dimension)
        new (&s_DefaultTextureSlots[dimension]) TextureSlot(dimension);
    s_BuiltinTextureSlots = static_cast<TextureSlot*>(TAVIX_MALLOC_ALIGNED(
        kMemShader, sizeof(TextureSlot) * kBuiltinTextureParamCount, alignof(TextureSlot)));
    for (int32_t index = 0; index < kBuiltinTextureParamCount; ++index)
        new (&s_BuiltinTextureSlots[index]) TextureSlot();
}

void CleanupRunTime()
{
    // The grab textures belong to a pool that is gone by now; only the list's storage is ours to free.
    ForgetGrabTextures();
    if (s_GlobalProperties != nullptr)
    {
        // The pointer is cleared first, so code reached from Release that asks for the global
        // sheet gets none rather than a sheet being torn down.
        PropertySheet* global = s_GlobalProperties;
        s_GlobalProperties = nullptr;
        global->Release();
    }
    if (s_DefaultTextureSlots != nullptr)
    {
        // Each destructor takes its slot off the user list of the texture it shows; freeing the
        // block without this would leave that texture pointing into freed memory.
        for (int32_t dimension = 0; dimension < kTexDimCount; ++dimension)
            s_DefaultTextureSlots[dimension].~TextureSlot();
        TAVIX_FREE(kMemShader, s_DefaultTextureSlots);
        s_DefaultTextureSlots = nullptr;
    }
    if (s_BuiltinTextureSlots != nullptr)
    {
        for (int32_t index = 0; index < kBuiltinTextureParamCount; ++index)
            s_BuiltinTextureSlots[index].~TextureSlot();
        TAVIX_FREE(kMemShader, s_BuiltinTextureSlots);
        s_BuiltinTextureSlots = nullptr;
    }
    // Comes last because the sheet and the slots hold names that are indices into the registry
    // freed here.
    CleanupRegistries();
    s_RunTimeStarted = false;
}

void CleanupRegistries()
{
    FastPropertyName::CleanupRegistry();
    ClearShaderTags();
    CleanupShaderKeywordRegistry();
}

bool IsRunTimeInitialized()
{
    return s_RunTimeStarted;
}

PropertySheet* GetGlobalProperties()
{
    return s_GlobalProperties;
}

TextureSlot* GetDefaultTextureSlot(int32_t dimension)
{
    if (s_DefaultTextureSlots == nullptr || dimension < 0 || dimension >= kTexDimCount)
        return nullptr;
    return &s_DefaultTextureSlots[dimension];
}

TextureSlot* GetBuiltinTextureSlot(int32_t index)
{
    if (s_BuiltinTextureSlots == nullptr || index < 0 || index >= kBuiltinTextureParamCount)
        return nullptr;
    return &s_BuiltinTextureSlots[index];
}

Vector4f* GetDeviceBuiltinVector(int32_t index)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr || index < 0 || index >= kBuiltinVectorParamCount)
        return nullptr;
    // Points into the device's own storage, so a write changes the device's value directly; the
    // cast relies on the layout assertion above.
    return reinterpret_cast<Vector4f*>(device->GetBuiltinParamValues().Vector(index));
}

const float* GetDeviceBuiltinMatrix(int32_t index)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr || index < 0 || index >= kBuiltinMatrixParamCount)
        return nullptr;
    return device->GetBuiltinParamValues().Matrix(index);
}
} // namespace Shadekiln

int32_t GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int32_t lod)
{
    s_GlobalMaximumLOD = lod;
}

void PrepareShaderSystem()
{
    Shadekiln::InitializeRunTime();
    Shadekiln::CompileBuiltinPrograms();
}

void CleanupShaderSystem()
{
    Shadekiln::ReleaseBuiltinPrograms();
    Shadekiln::CleanupRunTime();
}
