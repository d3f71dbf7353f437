// GfxDeviceWorker: the reading end of the threaded device. It owns the real device, holds its GL context on its
// own thread and replays the command stream one command at a time, answering the client's synchronous requests.
//
// Payload fields the worker expects beyond the layout table, for the client that writes them:
//   UploadTexture2D   uint64 texture, int32 dimension, int32 data size, then width, height, depth, format,
//                     mip count, upload flags, colour space, skipped mips
//   UploadTextureCube uint64 texture, int32 data size, then width, height, format, mip count, upload flags,
//   /UploadTexture3D  colour space (3D: depth in place of the colour space)
//   ReservedQuery     uint64 a, int32 b, c, d, two unused int32, the reply holds the two answers as int32
//   ReservedUpload    uint64 a, int32 b, c, d, byte count, e
//   SkinMesh          the engine's SkinMeshInfo record; the output fields are the worker's
//   SetLight          the GfxLight record at the start of its 64 bytes
//   SetTextureCombiners each unit's 88-byte TextureBindRecord
//   DynamicBatchAddTransformedMesh the BatchVertexSource at the start of the 88-byte vertex description
//   channel bindings  the first 40 bytes of VertexChannelBindings; the wiring flag is worked out again
//   holders           the 8-byte cell of a vertex buffer holds the real VBO pointer (GfxThread memory, freed by
//                     the worker's delete)
//   VBOUpdateIndexData the second value goes to the index data's extra field
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CommandStreamBuffer;
class GfxCommandStream;
class GfxDevice;
class GfxDeviceStats;
class GfxThreadableDevice;
class Mutex;
class Semaphore;
class Thread;
class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
    // maximumDepth: display-list nesting the worker can play; mainStream: the client's ring, not owned.
    GfxDeviceWorker(int32_t maximumDepth, CommandStreamBuffer* mainStream);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Makes the real device through the factory; null, with no thread started, when the factory gives none.
    // Threaded, the context is released here and taken by the worker thread.
    GfxDevice* Startup(int32_t renderer, bool threaded, int32_t factoryOption);
    static void* RunThread(void* worker);

    // Replays exactly one command of the stream.
    void ReplayCommand(CommandStreamBuffer& stream);
    // One command of what is read now: the main stream, or the display list being played.
    void ReplayCurrentCommand() { ReplayCommand(*currentStream); }
    // Plays a list at once on the calling thread (a client without a worker thread), its values already patched.
    // A call nested deeper than the maximum depth is refused with an error.
    void CallDisplayList(ThreadedDisplayList* list);
    // Lists being played now; 0 while the main stream is read.
    int32_t GetDisplayListDepth() const { return depth; }

    // The client waits after every command it sends with a wait.
    void SignalClient();
    void WaitForSignal();
    // Posted after a present that asks for it; the client's next frame waits on it.
    void SignalFrame(int32_t index);
    void WaitForFrame(int32_t index);
    // Returns once the worker has passed the fence.
    void WaitForCPUFence(uint32_t fence);
    // The device's statistics as of the last statistics sync.
    void GetFrameStats(GfxDeviceStats& destination);

    GfxDevice* GetRealDevice() const;
    bool IsThreaded() const { return thread != nullptr; }
    // The worker thread's name; null without a thread.
    const char* GetThreadName() const;
    bool OwnsContext() const;
    uint32_t GetCompletedFences() const;
    int32_t GetPresentedFrame() const;
    // The ID of the last command replayed by any worker.
    static int32_t GetLastCommand();

private:
    struct Values;
    void RunLoop();
    // The handler of one listed command; the payload has been read into values.
    void Execute(int32_t id, Values& values, CommandStreamBuffer& stream);
    void Present(Values& values);
    void SkinMesh(Values& values, CommandStreamBuffer& stream);
    // Destinations of the buffer commands' large blocks; null consumes the block.
    void* MapStreamUpload(Values& values);
    void* TakeDynamicChunk(Values& values);
    // The handlers of the display-list commands; a push answers false (nothing pushed) beyond the maximum depth.
    bool PushDisplayList(ThreadedDisplayList* list);
    void CallFromStream(Values& values, CommandStreamBuffer& stream);
    void EndDisplayList();

    int32_t depth = 0;
    int32_t maximumDepth = 0;
    std::unique_ptr<Thread> thread;
    CommandStreamBuffer* currentStream = nullptr;
    CommandStreamBuffer* mainStream = nullptr;
    std::unique_ptr<CommandStreamBuffer[]> levelStreams;
    std::vector<ThreadedDisplayList*> listStack;   // one reference each
    std::unique_ptr<GfxCommandStream> reader;
    std::vector<uint8_t> scratch[2];           // bulk payloads read as large blocks
    std::unique_ptr<Semaphore> frameSemaphore;
    std::unique_ptr<Semaphore> clientSemaphore;
    uint32_t completedFences = 0;              // read by the client without a lock
    int32_t presentedFrame = 0;
    std::unique_ptr<Mutex> statsMutex;
    std::unique_ptr<GfxDeviceStats> statsCopy;
    double waitAtTimerBegin = 0.0;
    GfxThreadableDevice* realDevice = nullptr;
    bool ownsContext = true;
    bool quit = false;
};
