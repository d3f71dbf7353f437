// Fuzz target: the asset-file reader over outside bytes: header, metadata, object table, then every object read
// and walked into JSON by its class's type tree.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/PPtr.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDump.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

namespace
{
// A stored class with every container kind, registered under class ID 49.
class FuzzedAsset : public Object
{
    using Super = Object;

public:
    FuzzedAsset(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return ClassIDs::TextAsset; }
    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    std::string m_Name;
    std::vector<std::string> m_Names;
    std::map<int32_t, std::vector<uint8_t>> m_Table;
    PPtr<Object> m_Other;
    Matrix4x4f m_Matrix;
};

// Input bytes are consumed in this order, so changing it changes what existing inputs exercise.
template <class TransferFunction>
void FuzzedAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Name);
    TRANSFER(m_Names);
    TRANSFER(m_Table);
    TRANSFER(m_Other);
    TRANSFER(m_Matrix);
}

IMPLEMENT_OBJECT_SERIALIZE(FuzzedAsset)

int FuzzSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// The order matters: the console is silenced before anything else can print, and Object is added
// before TextAsset, which names it as its parent. InitializeClasses comes last, when both classes
// are in the registry.
bool FuzzSetUpOnce()
{
    SetConsolePrintHook(&FuzzSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    ClassRegistry::AddClass(ClassIDs::Object, -1, "Object", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::TextAsset, ClassIDs::Object, "TextAsset", sizeof(FuzzedAsset),
                            &ProduceObject<FuzzedAsset>, false);
    InitializeClasses();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function-local static, so setup runs on the first input only and later inputs share the
    // registered classes.
    static const bool ready = FuzzSetUpOnce();
    (void)ready;
    const size_t blockSize = MemoryCacherReadBlocks::kMemoryFileBlockSize;
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    std::vector<uint8_t*> pointers;
    // Cuts the input into full-sized blocks. make_unique zeroes each one, so a short last block
    // has zeros after the input: blockSize + 10 bytes give two blocks, the second with 10 input
    // bytes.
    for (size_t start = 0; start < size; start += blockSize)
    {
        blocks.push_back(std::make_unique<uint8_t[]>(blockSize));
        memcpy(blocks.back().get(), data + start, std::min(blockSize, size - start));
        pointers.push_back(blocks.back().get());
    }
    // An input of zero bytes yields no block, so there is nothing to open.
    if (pointers.empty())
        return 0;
    // Declared after the blocks and therefore destroyed before them, so the memory behind the
    // pointers outlives the file.
    AssetFile file;
    // Gets the true input size, not the padded one. A refusal is an ordinary outcome for arbitrary
    // bytes and ends the run normally.
    if (!file.InitializeFromMemory("fuzz", pointers.data(), size, 0, 0))
        return 0;
    // Every table row lies inside the bytes there were.
    for (const AssetObjectEntry& entry : file.GetObjects())
        if (uint64_t(entry.byteStart) + entry.byteSize > size)
            std::abort();
    std::vector<int32_t> loadable;
    file.ListLoadableObjects(loadable);
    for (int32_t localID : loadable)
    {
        // Starts as null so that a read producing no object can be told apart. Objects that do
        // appear are deleted at once, keeping them from piling up across inputs.
        Object* object = nullptr;
        file.ReadObject(localID, 0, kCreateObjectDefault, true, object);
        if (object != nullptr)
            DeleteObjectNow(object);
    }
    // Walks the same file a second way, after the objects read above are gone.
    DumpAssetFileToJSON(file);
    return 0;
}
