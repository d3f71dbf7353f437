// SubstanceKit: the procedural-texture kit's surface: a context with its callbacks, a linker that turns packages
// into linked bytes, and an engine handle that computes outputs from linked bytes. Every call returns 0 on success.
// Package and linked bytes are outside input: every read is bounds-checked and a bad block gives a non-zero code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix::substance {

enum ErrorCode : int
{
    kOk = 0,
    kErrorArgument = 1,       // a null or out-of-range argument
    kErrorBadPackage = 2,     // package bytes that do not parse
    kErrorBadLinkedData = 3,  // linked bytes that do not parse
    kErrorUnknownUID = 4,     // an input or output UID that the block does not hold
    kErrorTypeMismatch = 5,   // a value of another type than the input's
    kErrorUnsupported = 6,    // an output format or input kind the kit cannot produce
    kErrorNoMemory = 7,
    kErrorNothingToLink = 8,
    kErrorNoResult = 9,       // no computed result for that output
};

// Input kinds: 0..3 one to four floats, 4 one integer, 5 an image, 6 and 7 unknown, 8..10 two to four integers.
enum InputType : uint32_t
{
    kInputFloat1 = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInteger1 = 4,
    kInputImage = 5,
    kInputInteger2 = 8,
    kInputInteger3 = 9,
    kInputInteger4 = 10,
    kInputTypeLast = 10,
};
// Components of an input kind; 0 for images and kinds the kit does not know.
uint32_t InputComponentCount(uint32_t type);

// Pixel formats of computed outputs.
enum OutputFormat : uint8_t
{
    kOutputRGBA32 = 0,  // R, G, B, A bytes
    kOutputPVRTC4 = 1,  // PVRTC 4 bits per pixel, twiddled 8-byte blocks, each level at least 8 x 8 pixels
};
// Output format codes the linker's shuffle takes: 0 RGBA32, 7 PVRTC 4 bpp; others are refused.
constexpr uint32_t kShuffleFormatRGBA32 = 0;
constexpr uint32_t kShuffleFormatPVRTC4 = 7;

// Bytes of a computed level and of a chain of mipCount levels (0: the full chain) in a format.
size_t OutputLevelBytes(uint32_t width, uint32_t height, uint8_t format);
uint32_t FullMipCount(uint32_t width, uint32_t height);
size_t OutputChainBytes(uint32_t width, uint32_t height, uint8_t format, uint32_t mipCount);

struct Context;
struct LinkerContext;
struct Linker;
struct Handle;

// Context callback kinds (ContextSetCallback).
enum CallbackKind : uint32_t
{
    kCallbackOutputCompleted = 2,       // OutputCompletedFn
    kCallbackMemoryBudgetExceeded = 3,  // BudgetExceededFn
    kCallbackLinkerUIDChanged = 4,      // UIDChangedFn, on a linker context
    kCallbackMalloc = 5,                // MallocFn
    kCallbackFree = 6,                  // FreeFn
    kCallbackInputImage = 9,            // InputImageFn
    kCallbackEmpty = 10,                // void (*)(): accepted, never called
};

// An image input's pixels: width x height R, G, B, A bytes, row 0 first. Borrowed for the computation.
struct ImageInput
{
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* pixels = nullptr;
};

using CallbackFn = void (*)();
using OutputCompletedFn = void (*)(Handle* handle, uint32_t outputIndex, void* contextUserData);
using BudgetExceededFn = void (*)(Handle* handle, void* contextUserData);
using MallocFn = void* (*)(size_t bytes, size_t alignment);
using FreeFn = void (*)(void* block);
// Asked for the pixels of an image input that has none set; the callback fills the descriptor.
using InputImageFn = void (*)(Handle* handle, uint32_t inputIndex, ImageInput* descriptor, void* contextUserData);
// kind 0: an output UID, 1: an input UID; oldUID as the package has it, newUID as the linked data has it.
using UIDChangedFn = void (*)(void* userData, uint32_t kind, uint32_t oldUID, uint32_t newUID);

// ---- Context -------------------------------------------------------------------------------------------------
int ContextCreate(Context** outContext, void* userData, uint32_t version, uint32_t flags);
int ContextSetCallback(Context* context, uint32_t kind, CallbackFn function);
int ContextRelease(Context* context);

// ---- Linker --------------------------------------------------------------------------------------------------
// Channel arrangement of a shuffled output: entries for red, green, blue and alpha; a source UID of 0 gives 0 for
// red, green and blue and full alpha. With useLevels each value v (0..1) becomes low + v x (high - low).
struct ShuffleChannel
{
    uint32_t sourceUID = 0;
    uint32_t sourceChannel = 0;  // 0 red, 1 green, 2 blue, 3 alpha
    float levelLow = 0.0f;
    float levelHigh = 1.0f;
};
struct ShuffleDescriptor
{
    ShuffleChannel channels[4];
    uint32_t useLevels = 0;
};
static_assert(sizeof(ShuffleChannel) == 16 && sizeof(ShuffleDescriptor) == 68, "the shuffle descriptor is 68 bytes");

// Select modes.
enum SelectMode : uint32_t
{
    kSelectAll = 0,
    kSelectOne = 1,   // adds one output UID to the selection
    kSelectNone = 2,  // empties the selection
};

int LinkerContextCreate(LinkerContext** outContext, uint32_t version, uint32_t target);
int LinkerContextSetCallback(LinkerContext* context, uint32_t kind, CallbackFn function);
int LinkerContextSetUserData(LinkerContext* context, void* userData);
int LinkerCreate(Linker** outLinker, LinkerContext* context);
// Parses and adds a package. UIDs already taken by an earlier package get fresh ones; the UID callback hears of
// each such renaming once.
int LinkerPushPackage(Linker* linker, const void* bytes, size_t sizeBytes);
// A new output made of channels of pushed outputs (all of one size), in a format code with a mip setting
// (0: full chain, n: n levels). mode is passed through and must be 2.
int LinkerShuffle(Linker* linker, uint32_t* outNewUID, uint32_t formatCode, int32_t mipmaps, uint32_t mode,
                  const ShuffleDescriptor* descriptor);
// The input becomes a constant of that value (of the input's own type) and leaves the published inputs.
int LinkerSetConstantInput(Linker* linker, uint32_t inputUID, uint32_t type, const void* value);
int LinkerSelect(Linker* linker, uint32_t mode, uint32_t uid);
// The linked bytes of what was pushed: the selected outputs (every output without a selection) and those they
// are made of. They stay owned by the linker until it is released or links again.
int LinkerLink(Linker* linker, const uint8_t** outBytes, size_t* outSizeBytes);
int LinkerRelease(Linker* linker);
int LinkerContextRelease(LinkerContext* context);

// ---- Engine --------------------------------------------------------------------------------------------------
struct InputDesc
{
    uint32_t uid = 0;
    uint32_t type = 0;
    const float* defaultValue = nullptr;  // four floats, owned by the handle
};
struct OutputDesc
{
    uint32_t uid = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = kOutputRGBA32;
    uint8_t mipCount = 0;  // 0: the full chain
};
// One computed output, 16 bytes: the pixels (all levels, largest first) belong to whoever takes the result and
// are freed with the context's free callback (or ResultFree).
struct TextureResult
{
    uint8_t* buffer = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = kOutputRGBA32;
    uint8_t mipCount = 0;  // 0: the full chain
    uint8_t reserved[2] = {};
};
static_assert(sizeof(TextureResult) == 16, "a texture result is 16 bytes");

// What a handle may use: processor slots (unused here: the kit computes on the caller's thread) and the memory
// budget in bytes (0: unlimited). A computation needing more calls the budget-exceeded callback first.
struct HardwareResources
{
    uint8_t processorUsage[32] = {};
    uint64_t systemMemoryBudget = 0;
};

// Set-input and push-output flag: a hint only, no value is set and nothing is queued.
constexpr uint32_t kFlagHint = 0x800;

int HandleCreate(Handle** outHandle, Context* context, const void* linkedBytes, size_t sizeBytes,
                 const void* reserved);
int HandleGetInputDesc(Handle* handle, uint32_t index, InputDesc* outDesc);
int HandleGetOutputDesc(Handle* handle, uint32_t index, OutputDesc* outDesc);
uint32_t HandleInputCount(const Handle* handle);
uint32_t HandleOutputCount(const Handle* handle);
// value: floats for kinds 0..3, int32s for 4 and 8..10, an ImageInput for 5. Marks the outputs that use the input
// for recomputation.
int HandleSetInput(Handle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type, const void* value);
int HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count);
int HandleSwitchHardwareResources(Handle* handle, uint32_t reserved, const HardwareResources* resources,
                                  void* reserved2, uint32_t reserved3);
// Computes, on this thread, every pushed output not computed since its inputs last changed, calling the
// output-completed callback after each. Pushed outputs that are up to date are not computed again.
int HandleStart(Handle* handle, uint32_t flags);
// Takes the result of an output computed by the last start (flags and count as the engine passes them: 2, 1).
int HandleGetOutput(Handle* handle, uint32_t flags, uint32_t uid, uint32_t count, TextureResult* outResult);
// Drops pushed outputs and results nobody took.
int HandleFlush(Handle* handle);
int HandleRelease(Handle* handle);
// Outputs computed by this handle since it was created.
uint64_t HandleComputedCount(const Handle* handle);
// Packages pushed into any linker, and handles created and not yet released, since the process started.
uint64_t LinkerPushedPackageCount();
int64_t LiveHandleCount();
// Frees a result's buffer through the handle's context.
void ResultFree(Handle* handle, TextureResult* result);

} // namespace tavix::substance
