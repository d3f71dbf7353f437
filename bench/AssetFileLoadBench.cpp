// AssetFileLoadBench: a 50 MB asset file of many small objects, written by our writer, read whole through the
// persistent manager's bulk read against reading the same bytes with read() and copying them with memcpy.
#include "bench/BenchSummary.h"
#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/MemoryManager.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "object/PostLoadQueue.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "serialize/SerializeObject.h"
#include "serialize/Transfer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr size_t kTargetFileBytes = 50u * 1024u * 1024u;
constexpr size_t kReadChunkBytes = 1024u * 1024u;

// A small stored object: a number, a short text and a reference to its neighbour (about 100 bytes stored).
class BenchAsset : public Object
{
    using Super = Object;

public:
    BenchAsset(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return ClassIDs::TextAsset; }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    std::string m_Text;
    PPtr<Object> m_Next;
};

template <class TransferFunction>
void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Text);
    TRANSFER(m_Next);
}

IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)

void DestroyAll(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
        UnloadObjectNow(object);
}

// The engine set up with the one bench class, and the file written once per run.
struct BenchAssetFile
{
    std::string folder;
    std::string path;
    size_t sizeBytes = 0;
    int32_t objectCount = 0;

    BenchAssetFile()
    {
        // The engine's start-up: the label allocators exist before any file is read, so the loader's blocks
        // come from them and not from the start-up heap.
        RecordMainThread();
        InitializeThreadTempAllocator();
        RunRegisteredInitializers();
        InitializeObjectSystem();
        ClassRegistry::AddClass(ClassIDs::Object, -1, "Object", 0, nullptr, true);
        ClassRegistry::AddClass(ClassIDs::TextAsset, ClassIDs::Object, "TextAsset", sizeof(BenchAsset),
                                &ProduceObject<BenchAsset>, false);
        InitializeClasses();

        char pattern[] = "/tmp/tavix-bench-assets-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        path = folder + "/sharedassets0.assets";

        // Every object stores 4 + 4 + 72 + 8 bytes and takes a 20-byte table row.
        const std::string text(72, 't');
        objectCount = static_cast<int32_t>(kTargetFileBytes / (88 + 20));
        std::vector<Object*> objects;
        objects.reserve(static_cast<size_t>(objectCount));
        AssetFileWriter writer;
        for (int32_t i = 0; i < objectCount; ++i)
        {
            auto* object = static_cast<BenchAsset*>(
                Object::CreateFromClassID(ClassIDs::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
            object->m_Value = i;
            object->m_Text = text;
            objects.push_back(object);
            writer.AddObject(*object, i + 1);
        }
        for (int32_t i = 0; i + 1 < objectCount; ++i)
            static_cast<BenchAsset*>(objects[i])->m_Next = PPtr<Object>(objects[i + 1]);
        if (!writer.WriteToFile(path))
            std::fprintf(stderr, "could not write %s\n", path.c_str());
        DestroyAll(objects);
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file != nullptr)
        {
            std::fseek(file, 0, SEEK_END);
            sizeBytes = static_cast<size_t>(std::ftell(file));
            std::fclose(file);
        }
        SetBaseDirectory(folder);
    }

    ~BenchAssetFile()
    {
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
};

const BenchAssetFile& File()
{
    static const BenchAssetFile file;
    return file;
}

// The level-load path: every object of the file read into the integration queue with a preallocated ID range,
// then moved to a post-load queue. A fresh manager each time, so the file is opened and parsed every run.
void BM_PersistentManagerReadFile(benchmark::State& state)
{
    const BenchAssetFile& file = File();
    std::vector<Object*> loaded;
    for (auto _ : state)
    {
        CreatePersistentManager();
        PersistentManager& manager = *PersistentManager::GetGlobal();
        manager.ReadFileOnLoadingThread("sharedassets0.assets", nullptr, nullptr, -1, true, nullptr);
        PostLoadQueue queue(kMemTempAlloc);
        manager.MoveQueueToPostLoadQueue(queue);

        state.PauseTiming();
        loaded.clear();
        for (int32_t index = 0; index < PostLoadQueue::kQueueCount; ++index)
            for (const PostLoadQueueEntry& entry : queue.GetQueue(index))
                loaded.push_back(entry.object);
        if (loaded.size() != static_cast<size_t>(file.objectCount))
            state.SkipWithError("not every object was read");
        queue.Clear();
        DestroyAll(loaded);
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.sizeBytes));
}

// The same bytes with read() in 1 MB chunks, each copied once more with memcpy.
void BM_ReadAndMemcpy(benchmark::State& state)
{
    const BenchAssetFile& file = File();
    std::vector<uint8_t> chunk(kReadChunkBytes);
    std::vector<uint8_t> destination(file.sizeBytes + kReadChunkBytes);
    for (auto _ : state)
    {
        const int descriptor = open(file.path.c_str(), O_RDONLY);
        size_t total = 0;
        for (;;)
        {
            const ssize_t count = read(descriptor, chunk.data(), chunk.size());
            if (count <= 0)
                break;
            std::memcpy(destination.data() + total, chunk.data(), static_cast<size_t>(count));
            total += static_cast<size_t>(count);
        }
        close(descriptor);
        benchmark::DoNotOptimize(destination.data());
        if (total != file.sizeBytes)
            state.SkipWithError("short read");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.sizeBytes));
}

BENCHMARK(BM_PersistentManagerReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintAssetLoadRows(const bench::SummaryReporter& results)
{
    const double manager = results.ItemsPerSecond("BM_PersistentManagerReadFile");
    const double baseline = results.ItemsPerSecond("BM_ReadAndMemcpy");
    char detail[200];
    std::snprintf(detail, sizeof(detail), "%.0f vs %.0f MB/s (%.1f MB, %d objects)", manager / 1e6, baseline / 1e6,
                  static_cast<double>(File().sizeBytes) / 1e6, File().objectCount);
    bench::PrintSummaryRow("asset-file load", "persistent manager vs read+memcpy", manager, baseline, detail);
}
} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintAssetLoadRows);
}
