// Fuzz target: a material's stored form over outside bytes, then its finishing and its stored form written again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"
#include "shaders/Material.h"

namespace
{
// Reads a Material from the input bytes through the stream reader, aborts if the read passed the
// end or kept more entries than those bytes could hold, then finishes the material and writes it
// into a memory cache. The main function first needs the registered classes and the silenced
// console, which one setup call provides for the whole process.
int FuzzMaterialSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzMaterialSetUpOnce()
{
    SetConsolePrintHook(&FuzzMaterialSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The function-local static runs the setup on the first input; later inputs in the same
    // process reuse the registered classes.
    static const bool ready = FuzzMaterialSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* material = static_cast<Material*>(
        Object::CreateFromClassID(ClassIDs::Material, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    material->SerializeRead(reader);
    // Every saved entry came from its stored bytes: a name length and at least a float, a texture environment 28.
    const TavixPropertySheet& saved = material->GetSavedProperties();
    // With 100 input bytes, at most 3 texture environments (84), 12 floats (96), 5 colours (100)
    // or 25 keywords (100) pass. More would mean that a list was sized by its count and not by
    // bytes read.
    if (reader.GetStream().End() > size || saved.m_TexEnvs.size() * 28 > size || saved.m_Floats.size() * 8 > size ||
        saved.m_Colors.size() * 20 > size || material->GetShaderKeywords().size() * 4 > size)
        std::abort();
    material->OnAfterLoad(0);

    BlockMemoryCacheWriter written(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&written);
    material->SerializeWrite(writer);
    writer.GetStream().Complete();
    DeleteObjectNow(material);
    return 0;
}
