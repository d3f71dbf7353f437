// Fuzz target: outside bytes as the stored form of a substance archive (first byte even) or a procedural texture
// (odd), then for the texture its finish-loading uploads on a device that reads every byte it is handed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "serialize/SingleBlockMemoryFile.h"
#include "textures/fuzz/ProceduralFuzzSupport.h"
#include "serialize/Transfer.h"
#include "textures/ProceduralTexture.h"
#include "textures/SubstanceArchive.h"

namespace
{
bool FuzzProceduralSetUpOnce()
{
    ProceduralFuzzSetUp();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzProceduralSetUpOnce();
    (void)ready;
    if (size < 1)
        return 0;
    const bool texture = (data[0] & 1) != 0;
    SingleBlockMemoryFile file(data + 1, size - 1);
    if (!file.fits())
        return 0;
    const int32_t classID = texture ? ClassIDs::ProceduralTexture : ClassIDs::SubstanceArchive;
    Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    ByteStreamReader reader(0);
    reader.GetStream().Init(&file.cacher(), 0, size - 1);
    object->SerializeRead(reader);
    if (auto* procedural = dynamic_cast<ProceduralTexture*>(object))
    {
        procedural->OnAfterLoad(0);
        procedural->ReleaseFromDevice(true);
        procedural->RestoreOnDevice();
    }
    DeleteObjectNow(object);
    return 0;
}
