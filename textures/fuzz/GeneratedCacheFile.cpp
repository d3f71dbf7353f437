// Fuzz target: outside bytes as a generated-texture cache file (after one byte choosing the texture's format),
// read back as the cache reads it; what it accepts is uploaded on a device that reads every byte it is handed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/FileUtilities.h"
#include "textures/ProceduralMaterial.h"
#include "textures/ProceduralTexture.h"
#include "textures/SubstanceSystem.h"
#include "textures/fuzz/ProceduralFuzzSupport.h"

namespace
{
std::string gFolder;

void RemoveFuzzFolder()
{
    DeleteFileOrDirectory(gFolder);
}

bool FuzzCacheSetUpOnce()
{
    ProceduralFuzzSetUp();
    char pattern[] = "/tmp/tavix-cachefuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        abort();
    gFolder = pattern;
    atexit(&RemoveFuzzFolder);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzCacheSetUpOnce();
    (void)ready;
    if (size < 1)
        return 0;
    auto* texture = static_cast<ProceduralTexture*>(
        Object::CreateFromClassID(ClassIDs::ProceduralTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetFormat(data[0] % 4);  // RGBA32 and both PVRTC layouts
    texture->SetSubstanceTextureUID(uint64_t(7) << 32);
    texture->OnAfterLoadThreaded();
    auto* material = static_cast<ProceduralMaterial*>(
        Object::CreateFromClassID(ClassIDs::ProceduralMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    const std::string path = gFolder + "/7.cache";
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        fwrite(data + 1, 1, size - 1, file);
        fclose(file);
    }
    GeneratedOutputs outputs;
    std::string readPath;
    if (material->ReadCachedOutput(readPath, outputs, gFolder, *texture))
        for (auto& [textureID, result] : outputs)
        {
            texture->UploadGeneratedData(result);
            SubstanceSystem::OnFree(result.buffer);
        }
    DeleteObjectNow(material);
    DeleteObjectNow(texture);
    return 0;
}
