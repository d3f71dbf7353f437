// Fuzz target: outside bytes read as an asset bundle's stored form by the reader the asset files use, then every
// container entry's asset and preload slice resolved, as loading an asset does.
#include "network/AssetBundle.h"
#include "network/fuzz/NetworkFuzzSetUp.h"

#include "serialize/ByteStreamReader.h"
#include "serialize/MemoryCacherReadBlocks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        network_fuzz::SetUpEngine();
        AssetBundle::AddToClassRegistry();
        return true;
    }();
    (void)ready;
    auto* bundle = static_cast<AssetBundle*>(
        Object::CreateFromClassID(ClassIDs::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    if (bundle == nullptr)
        std::abort();
    // One block with room behind the data, as block memory has.
    std::vector<uint8_t> bytes(size + 16, 0);
    if (size != 0)
        std::memcpy(bytes.data(), data, size);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, size, bytes.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    bundle->SerializeRead(reader);
    const AssetBundle::Container entries = bundle->m_Container;
    for (const auto& [name, info] : entries)
    {
        ResolveObjectRef(info.asset.GetInstanceID());
        bundle->PreloadDependencies(info);
    }
    bundle->PreloadDependencies(bundle->m_MainAsset);
    DeleteObjectNow(bundle);
    return 0;
}
