// AssetFileLoadBench: asset files written by our writer and read the way the player reads a level: on an engine
// thread, the level's objects chosen from the file's table, then read with a preallocated ID range into the
// integration queue and moved to the level's post-load queue.
//   objects:        a 50 MB file of 485,451 small objects, in objects per second, against read() + memcpy of it
//   resource bytes: fifty 1 MB byte arrays in the resource file beside a level, against read() + memcpy into
//                   freshly allocated 1 MB buffers
#include "bench/BenchSummary.h"
#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/MemoryManager.h"
#include "core/Thread.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "object/PostLoadQueue.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/LoadProgress.h"
#include "persistence/PathNamePersistentManager.h"
#include "serialize/ResourceBytes.h"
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
constexpr int32_t kImageCount = 50;
constexpr uint32_t kImageBytes = 1024u * 1024u;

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

// An image-like object: a size and its pixel bytes, which the writer puts into the resource file.
class BenchImage : public Object
{
    using Super = Object;

public:
    BenchImage(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return ClassIDs::Texture2D; }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Width = 0;
    ResourceBytes m_ImageData;
};

template <class TransferFunction>
void BenchImage::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_ImageData);
}

IMPLEMENT_OBJECT_SERIALIZE(BenchImage)

void DestroyAll(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
        UnloadObjectNow(object);
}

size_t FileBytes(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    std::fseek(file, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(file));
    std::fclose(file);
    return size;
}

// The engine set up with the bench classes, and both files written once per run.
struct BenchFiles
{
    std::string folder;
    std::string objectsPath;    // "level0": the small objects
    std::string imagesPath;     // "level1" and "level1.resS": the byte arrays
    size_t objectsFileBytes = 0;
    int32_t objectCount = 0;

    BenchFiles()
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
        ClassRegistry::AddClass(ClassIDs::Texture2D, ClassIDs::Object, "Texture2D", sizeof(BenchImage),
                                &ProduceObject<BenchImage>, false);
        InitializeClasses();

        char pattern[] = "/tmp/tavix-bench-assets-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        objectsPath = folder + "/level0";
        imagesPath = folder + "/level1";
        WriteObjects();
        WriteImages();
        SetBaseDirectory(folder);
    }

    // Every object stores 4 + 4 + 72 + 8 bytes and takes a 20-byte table row.
    void WriteObjects()
    {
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
        if (!writer.WriteToFile(objectsPath))
            std::fprintf(stderr, "could not write %s\n", objectsPath.c_str());
        DestroyAll(objects);
        objectsFileBytes = FileBytes(objectsPath);
    }

    void WriteImages()
    {
        std::vector<Object*> objects;
        std::vector<uint8_t> pixels(kImageBytes);
        AssetFileWriter writer;
        for (int32_t i = 0; i < kImageCount; ++i)
        {
            auto* image = static_cast<BenchImage*>(
                Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
            for (size_t b = 0; b < pixels.size(); ++b)
                pixels[b] = static_cast<uint8_t>(b * 31 + static_cast<size_t>(i));
            image->m_Width = 512;
            image->m_ImageData.Assign(pixels.data(), kImageBytes);
            objects.push_back(image);
            writer.AddObject(*image, i + 1);
        }
        if (!writer.WriteToFile(imagesPath))
            std::fprintf(stderr, "could not write %s\n", imagesPath.c_str());
        DestroyAll(objects);
    }

    ~BenchFiles()
    {
        for (const std::string& path : {objectsPath, imagesPath, imagesPath + ".resS"})
            std::remove(path.c_str());
        rmdir(folder.c_str());
    }
};

const BenchFiles& Files()
{
    static const BenchFiles files;
    return files;
}

// What the level's preload operation does on its engine thread: open the file and choose its objects, read them
// into fresh IDs of a preallocated range, and hand the queue over as the level's post-load queue.
struct LevelRead
{
    std::string levelPath;
    PostLoadQueue* queue = nullptr;
    int32_t objectCount = 0;
    // The loading thread's processor time: on a machine others load too, it shows the cost of the read apart from
    // the time spent waiting for a core.
    double cpuSeconds = 0.0;

    static void* Run(void* userData)
    {
        const double cpuStart = bench::ThreadSeconds();
        LevelRead& read = *static_cast<LevelRead*>(userData);
        PersistentManager& manager = *PersistentManager::GetGlobal();
        std::vector<int32_t> localIDs;
        manager.Lock();
        if (const AssetFile* file = manager.FindLoadedAssetFile(read.levelPath))
            file->ListLoadableObjects(localIDs);
        manager.Unlock();
        std::vector<InstanceID> instanceIDs(localIDs.size(), 0);
        float progressValue = 0.0f;
        LoadProgress progress;
        progress.output = &progressValue;
        progress.scale = 0.9f;
        progress.total = static_cast<float>(localIDs.size());
        manager.ReadFileOnLoadingThread(read.levelPath, localIDs.data(), instanceIDs.data(),
                                        static_cast<int32_t>(localIDs.size()), true, &progress);
        manager.MoveQueueToPostLoadQueue(*read.queue);
        read.objectCount = static_cast<int32_t>(localIDs.size());
        read.cpuSeconds = bench::ThreadSeconds() - cpuStart;
        return nullptr;
    }
};

// One level load per iteration with a fresh manager, so the file is opened and parsed every time; the objects
// are destroyed outside the timing.
// Answers the loading threads' processor seconds over all iterations.
double RunLevelLoads(benchmark::State& state, const std::string& levelName, int32_t expectedObjects)
{
    std::vector<Object*> loaded;
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        CreatePersistentManager();
        // The label of the preload operation's queue: it is filled on the loading thread and freed on this one.
        PostLoadQueue queue(kMemBaseObject);
        LevelRead read;
        read.levelPath = levelName;
        read.queue = &queue;
        Thread thread;
        thread.SetName("TavixPreload");
        thread.Run(&LevelRead::Run, &read);
        thread.WaitForExit();

        state.PauseTiming();
        cpuSeconds += read.cpuSeconds;
        loaded.clear();
        for (int32_t index = 0; index < PostLoadQueue::kQueueCount; ++index)
            for (const PostLoadQueueEntry& entry : queue.GetQueue(index))
                loaded.push_back(entry.object);
        if (read.objectCount != expectedObjects || loaded.size() != static_cast<size_t>(expectedObjects))
            state.SkipWithError("not every object was read");
        queue.Clear();
        DestroyAll(loaded);
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    return cpuSeconds;
}

void BM_LevelLoadObjects(benchmark::State& state)
{
    const double cpuSeconds = RunLevelLoads(state, "level0", Files().objectCount);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Files().objectCount);
    state.counters["loader_cpu_objects_per_second"] =
        cpuSeconds > 0.0 ? static_cast<double>(state.iterations()) * Files().objectCount / cpuSeconds : 0.0;
    state.counters["bytes_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(Files().objectsFileBytes),
        benchmark::Counter::kIsRate);
}

// The objects file's bytes with read() in 1 MB chunks, each copied once more with memcpy.
void BM_ReadAndMemcpyObjectsFile(benchmark::State& state)
{
    const BenchFiles& files = Files();
    std::vector<uint8_t> chunk(kReadChunkBytes);
    std::vector<uint8_t> destination(files.objectsFileBytes + kReadChunkBytes);
    for (auto _ : state)
    {
        const int descriptor = open(files.objectsPath.c_str(), O_RDONLY);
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
        if (total != files.objectsFileBytes)
            state.SkipWithError("short read");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.objectsFileBytes));
}

void BM_LevelLoadResourceBytes(benchmark::State& state)
{
    // The files and the engine are set up before the first load, also when this benchmark runs alone.
    Files();
    RunLevelLoads(state, "level1", kImageCount);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kImageCount * int64_t(kImageBytes));
}

// The fifty arrays' bytes from the resource file with read() into a 1 MB chunk, each copied with memcpy into a
// freshly allocated buffer of its own, as a loader without a direct read would; the buffers are freed outside
// the timing.
void BM_ReadAndMemcpyIntoFreshBuffers(benchmark::State& state)
{
    const std::string resourcePath = Files().imagesPath + ".resS";
    std::vector<uint8_t> chunk(kImageBytes);
    std::vector<void*> buffers;
    for (auto _ : state)
    {
        const int descriptor = open(resourcePath.c_str(), O_RDONLY);
        for (int32_t i = 0; i < kImageCount; ++i)
        {
            const ssize_t count = pread(descriptor, chunk.data(), kImageBytes, static_cast<off_t>(i) * kImageBytes);
            void* buffer = AllocWithLabel(kImageBytes, 16, kMemResource, kAllocateOptionNone, __FILE__, __LINE__);
            std::memcpy(buffer, chunk.data(), kImageBytes);
            buffers.push_back(buffer);
            if (count != static_cast<ssize_t>(kImageBytes))
                state.SkipWithError("short read");
        }
        close(descriptor);
        benchmark::DoNotOptimize(buffers.data());
        state.PauseTiming();
        for (void* buffer : buffers)
            FreeWithLabel(buffer, kMemResource);
        buffers.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kImageCount * int64_t(kImageBytes));
}

BENCHMARK(BM_LevelLoadObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndMemcpyObjectsFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelLoadResourceBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndMemcpyIntoFreshBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintAssetLoadRows(const bench::SummaryReporter& results)
{
    const double objectsPerSecond = results.ItemsPerSecond("BM_LevelLoadObjects");
    const double fileBytesPerSecond = objectsPerSecond * static_cast<double>(Files().objectsFileBytes) /
                                      static_cast<double>(Files().objectCount);
    const double baseline = results.ItemsPerSecond("BM_ReadAndMemcpyObjectsFile");
    char detail[200];
    std::snprintf(detail, sizeof(detail), "%.2f million objects/s; %.0f vs %.0f MB/s (%.1f MB, %d objects)",
                  objectsPerSecond / 1e6, fileBytesPerSecond / 1e6, baseline / 1e6,
                  static_cast<double>(Files().objectsFileBytes) / 1e6, Files().objectCount);
    bench::PrintSummaryRow("asset-file load", "level objects vs read+memcpy", fileBytesPerSecond, baseline, detail);

    const double resource = results.ItemsPerSecond("BM_LevelLoadResourceBytes");
    const double freshBuffers = results.ItemsPerSecond("BM_ReadAndMemcpyIntoFreshBuffers");
    std::snprintf(detail, sizeof(detail), "%.0f vs %.0f MB/s (%d arrays of 1 MB)", resource / 1e6,
                  freshBuffers / 1e6, kImageCount);
    bench::PrintSummaryRow("asset-file load", "resource bytes vs read+memcpy into new buffers", resource,
                           freshBuffers, detail);
}
} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintAssetLoadRows);
}
