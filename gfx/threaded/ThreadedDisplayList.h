// ThreadedDisplayList: a recorded run of device commands that the threaded client's worker plays again and
// again, with the values of global, built-in and absent properties taken anew at every call.
#pragma once

#include "core/LabeledArray.h"
#include "core/ThreadSharedObject.h"
#include "gfx/threaded/DisplayListPatch.h"

#include <cstdint>
#include <memory>
#include <vector>

class CommandStreamBuffer;
class GfxCommandStream;
class GfxDeviceClient;

constexpr int32_t kDisplayListStageCount = 6;
// Nesting levels the worker can play: calls recorded inside lists inside lists, and so on.
constexpr int32_t kDisplayListMaxDepth = 4;
// Fog offsets of a recording context or list: no fog command, or the last one disabled fog.
constexpr int32_t kDisplayListFogUntouched = -1;
constexpr int32_t kDisplayListFogDisabled = -2;
// The fog payload: mode, colour, start, end, density.
constexpr uint32_t kDisplayListFogBytes = 32;

// A recorded block with its patch tables.
struct DisplayListData
{
    LabeledArray<uint8_t> bytes{kMemDynamicArray};
    DisplayListPatchTables patches;

    // Appends and answers the old length.
    uint64_t AppendBytes(const void* source, uint64_t length);
    // The current value of every entry, in table order (floats, vectors, matrices, bindings, 8-byte values).
    void WritePatchValues(CommandStreamBuffer& stream) const;
    // The current values written straight into bytes.
    void PatchInPlace();
    // The worker's side of WritePatchValues: the values read from the stream go into bytes.
    void ReadPatchValues(CommandStreamBuffer& stream);
};

// Where the client writes while it records (context 0: its main stream), and what the recording collected.
struct DisplayListContext
{
    DisplayListContext();
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // A growable recording stream of this context's own (contexts above 0).
    void CreateRecordingStream();
    // After a list has been built: flags, stage flags, fog offset and tables cleared, the stream rewound.
    void Reset();

    GfxCommandStream* writer = nullptr;            // the context's stream as the client writes it
    std::unique_ptr<CommandStreamBuffer> ownedBuffer;
    std::unique_ptr<GfxCommandStream> ownedWriter;
    DisplayListPatchTables patches;
    bool unusable = false;                         // something could not be recorded: no list comes of it
    bool hasStageFlags = false;
    uint8_t stageFlags[kDisplayListStageCount] = {};
    int32_t fogOffset = kDisplayListFogUntouched;  // stream offset of the last fog payload, or -1 / -2
    // Lists called while recording: the recorded calls need them as long as the new list lives.
    std::vector<ThreadSharedObject*> calledLists;
};

class GfxDisplayList : public ThreadSharedObject
{
public:
    // Plays the list once from the main thread.
    virtual void Call() = 0;
};

class ThreadedDisplayList final : public GfxDisplayList
{
public:
    // One reference, the caller's. Takes the context's called lists over.
    ThreadedDisplayList(const void* data, uint32_t length, DisplayListContext& context);

    // On the main device, which must be the threaded client; reported and ignored otherwise.
    void Call() override;
    void CallOn(GfxDeviceClient& client);

    DisplayListData& GetCommandData() { return commandData; }
    const DisplayListData& GetClientData() const { return clientData; }
    int32_t GetFogOffset() const { return fogOffset; }
    bool HasStageFlags() const { return hasStageFlags; }
    const uint8_t* GetStageFlags() const { return stageFlags; }

protected:
    ~ThreadedDisplayList() override;

private:
    DisplayListData commandData;   // always ends with GfxCmd_EndDisplayList
    DisplayListData clientData;    // the fog payload the client re-applies to its mirror
    bool hasStageFlags = false;
    uint8_t stageFlags[kDisplayListStageCount] = {};
    int32_t fogOffset = kDisplayListFogUntouched;
    std::vector<ThreadSharedObject*> calledLists;   // one reference each
};
