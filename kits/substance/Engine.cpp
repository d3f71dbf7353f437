// Engine: the context and its callbacks, and handles that compute the outputs of linked bytes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kits/substance/Compute.h"
#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"

namespace tavix::substance {

// Callbacks shared by the handles created on it. A null allocator or free falls back to the
// default one, and the other callbacks are skipped when null. Handles keep a plain pointer to it,
// so it has to outlive them.
struct Context
{
    void* userData = nullptr;
    OutputCompletedFn outputCompleted = nullptr;
    BudgetExceededFn budgetExceeded = nullptr;
    MallocFn malloc = nullptr;
    FreeFn free = nullptr;
    InputImageFn inputImage = nullptr;
};

// One instance of a linked graph with its input values and results. The index spaces differ:
// outputDirty, queue and results use graph output indices, while callers count through visible,
// which leaves out hidden outputs.
struct Handle
{
    Context* context = nullptr;
    Package graph;
    // Per input: the current value and, for images, the set image (borrowed).
    std::vector<float> values;  // 4 per input
    std::vector<ImageInput> images;
    // Set for each output at creation and again when an input it depends on is set; cleared once
    // Compute has stored a result. HandleStart skips outputs whose flag is 0.
    std::vector<uint8_t> outputDirty;   // per output of graph
    std::vector<uint32_t> visible;      // graph output indices offered as outputs
    std::vector<uint32_t> queue;        // graph output indices pushed
    std::vector<TextureResult> results; // per graph output, taken by HandleGetOutput
    HardwareResources resources;
    uint64_t computed = 0;
};

namespace {

void* DefaultMalloc(size_t bytes, size_t alignment)
{
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 32 become 128.
    return aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

void DefaultFree(void* block)
{
    ::free(block);
}

// Gives the buffer to the context's free callback or, without one, to the default. The choice
// doesn't look at who allocated the block, so malloc and free callbacks must be set as a matching
// pair, and not changed while results are held. Resetting the result makes a repeated call
// harmless.
void FreeResult(Context& context, TextureResult& result)
{
    if (result.buffer != nullptr)
        (context.free != nullptr ? context.free : DefaultFree)(result.buffer);
    result = TextureResult();
}

int InputIndex(const Handle& handle, uint32_t uid)
{
    for (size_t i = 0; i < handle.graph.inputs.size(); ++i)
        if (handle.graph.inputs[i].uid == uid)
            return static_cast<int>(i);
    return -1;
}

// Searches hidden outputs too, since a shuffle may name them as sources. Callers that must not
// accept hidden ones check for that themselves, as HandlePushOutputs does.
int OutputIndex(const Handle& handle, uint32_t uid)
{
    for (size_t i = 0; i < handle.graph.outputs.size(); ++i)
        if (handle.graph.outputs[i].uid == uid)
            return static_cast<int>(i);
    return -1;
}

// Tells whether setting an input makes an output stale. A generated output depends on the inputs
// its parameters are bound to; a shuffled one has no bindings considered here and depends on
// whatever its sources depend on, found by recursion.
bool UsesInput(const Handle& handle, const PackageOutput& output, uint32_t inputUID)
{
    if (output.generator != kGeneratorShuffled)
    {
        for (const Parameter& parameter : output.parameters)
            if (parameter.binding == inputUID)
                return true;
        return false;
    }
    for (uint32_t source : output.shuffle.sourceUID)
    {
        // A source uid of 0 means the channel has no source, so it can't depend on an input.
        const int index = source != 0 ? OutputIndex(handle, source) : -1;
        if (index >= 0 && UsesInput(handle, handle.graph.outputs[size_t(index)], inputUID))
            return true;
    }
    return false;
}

// Level 0 of a generated (not shuffled) output, its parameters resolved against the handle's input values.
void GenerateSource(Handle& handle, const PackageOutput& output, std::vector<uint8_t>& outPixels)
{
    ResolvedParameters resolved;
    const ImageInput* image = nullptr;
    // Declared outside the loop because image may point at it until GenerateLevel has run.
    ImageInput asked;
    for (uint32_t k = 0; k < kParameterCount; ++k)
    {
        const Parameter& parameter = output.parameters[k];
        // Starts from the value stored in the package, then replaces just the components the bound
        // input has. A two-component input overrides the first two and leaves the last two; an
        // image input has no components and overrides nothing.
        memcpy(resolved.value[k], parameter.value, sizeof(resolved.value[k]));
        const int index = parameter.binding != 0 ? InputIndex(handle, parameter.binding) : -1;
        if (index < 0)
            continue;
        const PackageInput& input = handle.graph.inputs[size_t(index)];
        for (uint32_t c = 0; c < InputComponentCount(input.type); ++c)
            resolved.value[k][c] = handle.values[size_t(index) * 4 + c];
        // The picture comes from the binding of parameter 0; an image input bound to another
        // parameter has no effect on the pixels.
        if (input.type == kInputImage && k == 0)
        {
            image = &handle.images[size_t(index)];
            // An image that was set takes precedence. If it has no pixels the host is asked
            // through the callback, by input index rather than uid, and this happens again on each
            // computation because the answer isn't stored in the handle.
            if (image->pixels == nullptr && handle.context->inputImage != nullptr)
            {
                handle.context->inputImage(&handle, static_cast<uint32_t>(index), &asked, handle.context->userData);
                image = &asked;
            }
        }
    }
    GenerateLevel(output, resolved, image, outPixels);
}

// Builds each channel from one channel of another output, with pixel i taken from pixel i of the
// source, so source and output need the same dimensions. Sources are generated afresh from current
// inputs instead of being read from stored results, so they need not have been pushed. A source
// feeding two channels is generated twice.
void Shuffle(Handle& handle, const PackageOutput& output, std::vector<uint8_t>& outPixels)
{
    const size_t pixelCount = size_t(output.width) * output.height;
    outPixels.assign(pixelCount * 4, 0);
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t source = output.shuffle.sourceUID[c];
        const int index = source != 0 ? OutputIndex(handle, source) : -1;
        std::vector<uint8_t> sourcePixels;
        if (index >= 0)
            GenerateSource(handle, handle.graph.outputs[size_t(index)], sourcePixels);
        for (size_t i = 0; i < pixelCount; ++i)
        {
            // A channel without a source becomes 0, except alpha, which becomes 1 so that the
            // output is opaque by default.
            float v = index >= 0 ? sourcePixels[i * 4 + output.shuffle.sourceChannel[c]] / 255.0f
                                 : (c == 3 ? 1.0f : 0.0f);
            if (output.shuffle.useLevels != 0)
                v = output.shuffle.levelLow[c] + v * (output.shuffle.levelHigh[c] - output.shuffle.levelLow[c]);
            outPixels[i * 4 + size_t(c)] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
    }
}

// Computes one output with its mip chain and stores it in the handle. Pixels are worked out in a
// temporary RGBA vector and then copied or encoded into a buffer from the context's allocator,
// which is the one that outlives the call.
int Compute(Handle& handle, uint32_t outputIndex)
{
    const PackageOutput& output = handle.graph.outputs[outputIndex];
    const uint32_t mipCount = output.mipCount != 0 ? output.mipCount : FullMipCount(output.width, output.height);
    const size_t resultBytes = OutputChainBytes(output.width, output.height, output.format, mipCount);
    const size_t workingBytes = OutputChainBytes(output.width, output.height, kOutputRGBA32, mipCount);
    const uint64_t budget = handle.resources.systemMemoryBudget;
    // Counts the final buffer and the RGBA working copy together. Going over budget only notifies
    // the host; the computation carries on. A budget of 0 means no limit.
    if (budget != 0 && resultBytes + workingBytes > budget && handle.context->budgetExceeded != nullptr)
        handle.context->budgetExceeded(&handle, handle.context->userData);

    std::vector<uint8_t> pixels;
    if (output.generator == kGeneratorShuffled)
        Shuffle(handle, output, pixels);
    else
        GenerateSource(handle, output, pixels);
    AppendMipLevels(output.width, output.height, mipCount, pixels);

    MallocFn allocate = handle.context->malloc != nullptr ? handle.context->malloc : DefaultMalloc;
    auto* buffer = static_cast<uint8_t*>(allocate(resultBytes, 32));
    // Returning here leaves the earlier result and the dirty flag untouched, so the output can be
    // pushed and tried again.
    if (buffer == nullptr)
        return kErrorNoMemory;
    // The copy relies on AppendMipLevels halving sides exactly as OutputChainBytes does, which
    // makes the vector resultBytes long.
    if (output.format == kOutputRGBA32)
        memcpy(buffer, pixels.data(), resultBytes);
    else
    {
        // The two offsets advance at different rates: from by raw RGBA bytes, to by encoded bytes
        // with their 32-byte minimum. A full 16 x 16 chain reads 1364 bytes and writes 128 + 4 *
        // 32 = 256.
        size_t from = 0;
        size_t to = 0;
        for (uint32_t level = 0; level < mipCount; ++level)
        {
            const uint32_t w = std::max(uint32_t(output.width) >> level, 1u);
            const uint32_t h = std::max(uint32_t(output.height) >> level, 1u);
            EncodePVRTC4(pixels.data() + from, w, h, buffer + to);
            from += size_t(w) * h * 4;
            to += OutputLevelBytes(w, h, kOutputPVRTC4);
        }
    }
    TextureResult& result = handle.results[outputIndex];
    // A result that was never collected is freed before its slot is reused, otherwise its buffer
    // would leak.
    FreeResult(*handle.context, result);
    result.buffer = buffer;
    result.width = output.width;
    result.height = output.height;
    result.format = output.format;
    // Stores the package's own count, so 0 still stands for a full chain here, as it does in
    // OutputDesc and OutputChainBytes.
    result.mipCount = output.mipCount;
    handle.outputDirty[outputIndex] = 0;
    ++handle.computed;
    return kOk;
}

} // namespace

uint32_t InputComponentCount(uint32_t type)
{
    switch (type)
    {
    case kInputFloat1:
    case kInputInteger1: return 1;
    case kInputFloat2:
    case kInputInteger2: return 2;
    case kInputFloat3:
    case kInputInteger3: return 3;
    case kInputFloat4:
    case kInputInteger4: return 4;
    // Images and unknown types have no numeric components. GenerateSource then copies nothing, and
    // HandleSetInput reports a non-image type as unsupported.
    default: return 0;
    }
}

size_t OutputLevelBytes(uint32_t width, uint32_t height, uint8_t format)
{
    // Four bits per pixel is half a byte, with each side counted as at least 8: a 16 x 16 level
    // takes 128 bytes, and 4 x 4 takes 32, the same as 8 x 8.
    if (format == kOutputPVRTC4)
        return size_t(std::max(width, 8u)) * std::max(height, 8u) / 2;
    return size_t(width) * height * 4;
}

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t count = 1;
    // Halves the longer side until it reaches 1, so 256 x 64 has 9 levels; the shorter side stays
    // at 1 once it gets there.
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++count;
    return count;
}

size_t OutputChainBytes(uint32_t width, uint32_t height, uint8_t format, uint32_t mipCount)
{
    if (mipCount == 0)
        mipCount = FullMipCount(width, height);
    size_t total = 0;
    for (uint32_t level = 0; level < mipCount; ++level)
        total += OutputLevelBytes(std::max(width >> level, 1u), std::max(height >> level, 1u), format);
    return total;
}

int ContextCreate(Context** outContext, void* userData, uint32_t, uint32_t)
{
    if (outContext == nullptr)
        return kErrorArgument;
    *outContext = new (std::nothrow) Context;
    if (*outContext == nullptr)
        return kErrorNoMemory;
    (*outContext)->userData = userData;
    return kOk;
}

// The kind decides which signature the generic pointer is cast back to, so the function passed
// must really have that signature. Passing null brings back the behaviour without a callback. The
// empty kind is accepted and changes nothing.
int ContextSetCallback(Context* context, uint32_t kind, CallbackFn function)
{
    if (context == nullptr)
        return kErrorArgument;
    switch (kind)
    {
    case kCallbackOutputCompleted: context->outputCompleted = reinterpret_cast<OutputCompletedFn>(function); break;
    case kCallbackMemoryBudgetExceeded: context->budgetExceeded = reinterpret_cast<BudgetExceededFn>(function); break;
    case kCallbackMalloc: context->malloc = reinterpret_cast<MallocFn>(function); break;
    case kCallbackFree: context->free = reinterpret_cast<FreeFn>(function); break;
    case kCallbackInputImage: context->inputImage = reinterpret_cast<InputImageFn>(function); break;
    case kCallbackEmpty: break;
    default: return kErrorArgument;
    }
    return kOk;
}

int ContextRelease(Context* context)
{
    if (context == nullptr)
        return kErrorArgument;
    // Handles are neither tracked nor released here. Release them first, because HandleRelease
    // still reads the context to find the free callback.
    delete context;
    return kOk;
}

namespace {
// Counts handles across all contexts. Relaxed ordering is enough because no other data is
// published through the counter.
std::atomic<int64_t> gLiveHandles{0};
}

int64_t LiveHandleCount()
{
    return gLiveHandles.load(std::memory_order_relaxed);
}

int HandleCreate(Handle** outHandle, Context* context, const void* linkedBytes, size_t sizeBytes, const void*)
{
    if (outHandle == nullptr || context == nullptr)
        return kErrorArgument;
    *outHandle = nullptr;
    Package graph;
    // Parsing comes before the handle is allocated, so bad data leaves nothing to clean up and the
    // caller's pointer is already null.
    if (!ReadLinkedData(static_cast<const uint8_t*>(linkedBytes), sizeBytes, graph))
        return kErrorBadLinkedData;
    auto* handle = new (std::nothrow) Handle;
    if (handle == nullptr)
        return kErrorNoMemory;
    handle->context = context;
    handle->graph = std::move(graph);
    handle->values.resize(handle->graph.inputs.size() * 4);
    for (size_t i = 0; i < handle->graph.inputs.size(); ++i)
        memcpy(&handle->values[i * 4], handle->graph.inputs[i].defaultValue, 4 * sizeof(float));
    handle->images.resize(handle->graph.inputs.size());
    // All outputs start dirty, so the first start after a push computes them even if no input was
    // ever set.
    handle->outputDirty.assign(handle->graph.outputs.size(), 1);
    handle->results.resize(handle->graph.outputs.size());
    for (size_t i = 0; i < handle->graph.outputs.size(); ++i)
        if (handle->graph.outputs[i].hidden == 0)
            handle->visible.push_back(static_cast<uint32_t>(i));
    *outHandle = handle;
    gLiveHandles.fetch_add(1, std::memory_order_relaxed);
    return kOk;
}

uint32_t HandleInputCount(const Handle* handle)
{
    return handle != nullptr ? static_cast<uint32_t>(handle->graph.inputs.size()) : 0;
}

uint32_t HandleOutputCount(const Handle* handle)
{
    return handle != nullptr ? static_cast<uint32_t>(handle->visible.size()) : 0;
}

int HandleGetInputDesc(Handle* handle, uint32_t index, InputDesc* outDesc)
{
    if (handle == nullptr || outDesc == nullptr || index >= handle->graph.inputs.size())
        return kErrorArgument;
    outDesc->uid = handle->graph.inputs[index].uid;
    outDesc->type = handle->graph.inputs[index].type;
    outDesc->defaultValue = handle->graph.inputs[index].defaultValue;
    return kOk;
}

int HandleGetOutputDesc(Handle* handle, uint32_t index, OutputDesc* outDesc)
{
    if (handle == nullptr || outDesc == nullptr || index >= handle->visible.size())
        return kErrorArgument;
    // The index counts visible outputs. With graph outputs 0, 1 and 2 and 1 hidden, index 1 refers
    // to graph output 2.
    const PackageOutput& output = handle->graph.outputs[handle->visible[index]];
    outDesc->uid = output.uid;
    outDesc->width = output.width;
    outDesc->height = output.height;
    outDesc->format = output.format;
    outDesc->mipCount = output.mipCount;
    return kOk;
}

int HandleSetInput(Handle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type, const void* value)
{
    if (handle == nullptr || inputIndex >= handle->graph.inputs.size())
        return kErrorArgument;
    const PackageInput& input = handle->graph.inputs[inputIndex];
    if (type != input.type)
        return kErrorTypeMismatch;
    // A hint stops after the index and type checks: nothing is stored, no output turns dirty, and
    // value may be null.
    if ((flags & kFlagHint) != 0)
        return kOk;
    if (value == nullptr)
        return kErrorArgument;
    if (type == kInputImage)
        handle->images[inputIndex] = *static_cast<const ImageInput*>(value);
    else if (InputComponentCount(type) == 0)
        return kErrorUnsupported;
    else
    {
        // The range test needs the 2- to 4-component integer types to be numbered above all the
        // float types. Integers are read as int32_t and kept as floats, which are exact up to
        // 16777216.
        const bool integers = type == kInputInteger1 || type >= kInputInteger2;
        for (uint32_t c = 0; c < InputComponentCount(type); ++c)
        {
            float v = 0.0f;
            if (integers)
                v = static_cast<float>(static_cast<const int32_t*>(value)[c]);
            else
                memcpy(&v, static_cast<const float*>(value) + c, sizeof(float));
            if (!std::isfinite(v))
                return kErrorArgument;
            // std::clamp is undefined when the upper bound is below the lower one, so the upper
            // bound is raised if needed; with minimum 5 and maximum 2 the value becomes 5.
            handle->values[size_t(inputIndex) * 4 + c] = std::clamp(v, input.minimum, std::max(input.minimum, input.maximum));
        }
    }
    // Marks dependants without comparing old and new values, so setting the same value again still
    // causes a recomputation. Hidden and shuffled outputs are covered as well.
    for (size_t i = 0; i < handle->graph.outputs.size(); ++i)
        if (UsesInput(*handle, handle->graph.outputs[i], input.uid))
            handle->outputDirty[i] = 1;
    return kOk;
}

int HandlePushOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kErrorArgument;
    // All uids are resolved before the queue changes, so one unknown or hidden uid rejects the
    // whole call and leaves the queue as it was. With the hint flag, this check is all that
    // happens.
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int index = OutputIndex(*handle, uids[i]);
        if (index < 0 || handle->graph.outputs[size_t(index)].hidden != 0)
            return kErrorUnknownUID;
        indices.push_back(static_cast<uint32_t>(index));
    }
    if ((flags & kFlagHint) != 0)
        return kOk;
    for (uint32_t index : indices)
        if (std::find(handle->queue.begin(), handle->queue.end(), index) == handle->queue.end())
            handle->queue.push_back(index);
    return kOk;
}

int HandleSwitchHardwareResources(Handle* handle, uint32_t, const HardwareResources* resources, void*, uint32_t)
{
    if (handle == nullptr || resources == nullptr)
        return kErrorArgument;
    handle->resources = *resources;
    return kOk;
}

int HandleStart(Handle* handle, uint32_t)
{
    if (handle == nullptr)
        return kErrorArgument;
    std::vector<uint32_t> queue;
    // The queue is emptied before work starts, so outputs pushed from a callback go into a fresh
    // queue for the next start and can't disturb this loop.
    queue.swap(handle->queue);
    int status = kOk;
    for (uint32_t index : queue)
    {
        // A clean output is dropped silently: no computation and no completed callback.
        if (handle->outputDirty[index] == 0)
            continue;
        const int computed = Compute(*handle, index);
        if (computed != kOk)
        {
            // One failure doesn't stop the rest, and the last failing status is the one returned.
            // The failed output stays dirty but has left the queue, so it must be pushed again.
            status = computed;
            continue;
        }
        // The callback receives the position among visible outputs, matching HandleGetOutputDesc,
        // not the graph index. The search succeeds because HandlePushOutputs lets no hidden output
        // into the queue.
        const auto visible = std::find(handle->visible.begin(), handle->visible.end(), index);
        if (handle->context->outputCompleted != nullptr)
            handle->context->outputCompleted(handle, static_cast<uint32_t>(visible - handle->visible.begin()),
                                             handle->context->userData);
    }
    return status;
}

int HandleGetOutput(Handle* handle, uint32_t, uint32_t uid, uint32_t count, TextureResult* outResult)
{
    if (handle == nullptr || outResult == nullptr || count != 1)
        return kErrorArgument;
    const int index = OutputIndex(*handle, uid);
    if (index < 0)
        return kErrorUnknownUID;
    TextureResult& result = handle->results[size_t(index)];
    if (result.buffer == nullptr)
        return kErrorNoResult;
    *outResult = result;
    // Ownership of the buffer passes to the caller. Clearing the slot keeps HandleFlush and the
    // next Compute from freeing it, and a second call finds no result. ResultFree gives the buffer
    // back and needs the handle, so call it before HandleRelease.
    result = TextureResult();
    return kOk;
}

int HandleFlush(Handle* handle)
{
    if (handle == nullptr)
        return kErrorArgument;
    // Drops pushed outputs that haven't started and frees results nobody has taken; input values
    // stay as they are.
    handle->queue.clear();
    for (TextureResult& result : handle->results)
        FreeResult(*handle->context, result);
    return kOk;
}

int HandleRelease(Handle* handle)
{
    if (handle == nullptr)
        return kErrorArgument;
    // Uncollected buffers go back through the context's free callback before the handle
    // disappears. Buffers already taken with HandleGetOutput are not touched.
    HandleFlush(handle);
    delete handle;
    gLiveHandles.fetch_sub(1, std::memory_order_relaxed);
    return kOk;
}

uint64_t HandleComputedCount(const Handle* handle)
{
    // Counts successful computations over the handle's life; outputs skipped as clean or failed
    // for lack of memory don't add to it.
    return handle != nullptr ? handle->computed : 0;
}

void ResultFree(Handle* handle, TextureResult* result)
{
    if (handle != nullptr && result != nullptr)
        FreeResult(*handle->context, *result);
}

} // namespace tavix::substance
