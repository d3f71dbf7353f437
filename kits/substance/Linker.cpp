// Linker: merges pushed packages into one graph (renaming clashing UIDs), adds shuffled outputs and constants,
// keeps the selected outputs and writes the linked bytes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <set>

#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"

namespace tavix::substance {

// Collects parsed packages in one graph held by the linker, edits that graph in place and
// serialises a filtered copy of it. A context is created first and lent to each linker; pushing
// reads its callback to report renamed UIDs. Shuffles, constants and single selections name UIDs
// of the graph as it stands, so the packages they refer to must be pushed before them. Linking
// copies the inputs and the kept outputs into WriteLinkedData and leaves the graph as it was, so a
// linker can be edited and linked again.
struct LinkerContext
{
    uint32_t version = 0;
    uint32_t target = 0;
    UIDChangedFn uidChanged = nullptr;
    void* userData = nullptr;
};

struct Linker
{
    // Borrowed: pushing a package dereferences it and LinkerRelease does not delete it, so the
    // context must outlive the pushes.
    LinkerContext* context = nullptr;
    Package graph;
    std::set<uint32_t> selection;
    // Tells an empty selection from no selection: false keeps every output, true with an empty set
    // keeps none.
    bool selectionSet = false;
    std::vector<uint8_t> linked;
};

namespace {

// One above the largest UID in use: {3, 7} gives 8. Starting at 1 keeps 0 free for its meanings of
// "constant" in a binding and "no source" in a shuffle.
uint32_t FreshUID(const std::set<uint32_t>& taken)
{
    return taken.empty() ? 1 : *taken.rbegin() + 1;
}

template <class Records>
std::set<uint32_t> UIDsOf(const Records& records)
{
    std::set<uint32_t> uids;
    for (const auto& record : records)
        uids.insert(record.uid);
    return uids;
}

// The pointer leads into the graph's vector, so it is good only until outputs are added.
PackageOutput* FindOutput(Package& graph, uint32_t uid)
{
    for (PackageOutput& output : graph.outputs)
        if (output.uid == uid)
            return &output;
    return nullptr;
}

} // namespace

int LinkerContextCreate(LinkerContext** outContext, uint32_t version, uint32_t target)
{
    if (outContext == nullptr)
        return kErrorArgument;
    *outContext = new (std::nothrow) LinkerContext{version, target, nullptr, nullptr};
    return *outContext != nullptr ? kOk : kErrorNoMemory;
}

int LinkerContextSetCallback(LinkerContext* context, uint32_t kind, CallbackFn function)
{
    if (context == nullptr || kind != kCallbackLinkerUIDChanged)
        return kErrorArgument;
    // The function must really have the UIDChangedFn signature, since it is called through that
    // type. A null function turns the reports off.
    context->uidChanged = reinterpret_cast<UIDChangedFn>(function);
    return kOk;
}

int LinkerContextSetUserData(LinkerContext* context, void* userData)
{
    if (context == nullptr)
        return kErrorArgument;
    context->userData = userData;
    return kOk;
}

int LinkerCreate(Linker** outLinker, LinkerContext* context)
{
    if (outLinker == nullptr || context == nullptr)
        return kErrorArgument;
    *outLinker = new (std::nothrow) Linker;
    if (*outLinker == nullptr)
        return kErrorNoMemory;
    (*outLinker)->context = context;
    return kOk;
}

namespace {
std::atomic<uint64_t> gPushedPackages{0};
}

uint64_t LinkerPushedPackageCount()
{
    return gPushedPackages.load(std::memory_order_relaxed);
}

int LinkerPushPackage(Linker* linker, const void* bytes, size_t sizeBytes)
{
    if (linker == nullptr)
        return kErrorArgument;
    // Counted before parsing, so a package refused below is in the total too.
    gPushedPackages.fetch_add(1, std::memory_order_relaxed);
    // Parsed and renamed in a local copy; the graph is touched only by the two inserts at the end,
    // so a refused package leaves it unchanged.
    Package package;
    if (!ReadPackage(static_cast<const uint8_t*>(bytes), sizeBytes, package))
        return kErrorBadPackage;
    // Tested before any renaming, so no callback is made for a package that does not fit.
    if (linker->graph.inputs.size() + package.inputs.size() > kMaxInputs ||
        linker->graph.outputs.size() + package.outputs.size() > kMaxOutputs)
        return kErrorArgument;
    LinkerContext& context = *linker->context;
    std::set<uint32_t> inputUIDs = UIDsOf(linker->graph.inputs);
    std::set<uint32_t> outputUIDs = UIDsOf(linker->graph.outputs);
    // Each clashing UID of the package is renamed once; bindings follow their input.
    std::vector<std::pair<uint32_t, uint32_t>> inputRenames;
    for (PackageInput& input : package.inputs)
    {
        if (inputUIDs.count(input.uid) != 0)
        {
            // The new UID must be clear of the graph and of the package's own inputs, including
            // those not reached yet. With {1, 2} in the graph and {2, 3} in the package, 2 becomes
            // max(3, 4) = 4; taking 3 would collide with the package's next input.
            const uint32_t fresh = std::max(FreshUID(inputUIDs), *UIDsOf(package.inputs).rbegin() + 1);
            inputRenames.emplace_back(input.uid, fresh);
            if (context.uidChanged != nullptr)
                context.uidChanged(context.userData, 1, input.uid, fresh);
            input.uid = fresh;
        }
        inputUIDs.insert(input.uid);
    }
    for (PackageOutput& output : package.outputs)
    {
        // Bindings still hold the package's own UIDs here, so they must be mapped before the
        // package joins the graph, or they would point at an earlier package's input.
        for (Parameter& parameter : output.parameters)
            for (const auto& [from, to] : inputRenames)
                if (parameter.binding == from)
                {
                    parameter.binding = to;
                    break;
                }
        // Output UIDs are a separate number space from input UIDs; an output may share its number
        // with an input.
        if (outputUIDs.count(output.uid) != 0)
        {
            const uint32_t fresh = std::max(FreshUID(outputUIDs), *UIDsOf(package.outputs).rbegin() + 1);
            if (context.uidChanged != nullptr)
                context.uidChanged(context.userData, 0, output.uid, fresh);
            output.uid = fresh;
        }
        outputUIDs.insert(output.uid);
    }
    linker->graph.inputs.insert(linker->graph.inputs.end(), package.inputs.begin(), package.inputs.end());
    linker->graph.outputs.insert(linker->graph.outputs.end(), package.outputs.begin(), package.outputs.end());
    return kOk;
}

int LinkerShuffle(Linker* linker, uint32_t* outNewUID, uint32_t formatCode, int32_t mipmaps, uint32_t mode,
                  const ShuffleDescriptor* descriptor)
{
    if (linker == nullptr || outNewUID == nullptr || descriptor == nullptr || mode != 2 || mipmaps < 0)
        return kErrorArgument;
    if (formatCode != kShuffleFormatRGBA32 && formatCode != kShuffleFormatPVRTC4)
        return kErrorUnsupported;
    if (linker->graph.outputs.size() >= kMaxOutputs)
        return kErrorArgument;
    const PackageOutput* first = nullptr;
    for (const ShuffleChannel& channel : descriptor->channels)
    {
        // Ranges are checked even for channels without a source, because the linked-data reader
        // refuses a bad channel number or a non-finite level in any of them.
        if (channel.sourceChannel > 3 || !std::isfinite(channel.levelLow) || !std::isfinite(channel.levelHigh))
            return kErrorArgument;
        if (channel.sourceUID == 0)
            continue;
        const PackageOutput* source = FindOutput(linker->graph, channel.sourceUID);
        // Refusing shuffled sources keeps shuffles one level deep, which lets LinkerLink find all
        // sources without recursion.
        if (source == nullptr || source->generator == kGeneratorShuffled)
            return kErrorUnknownUID;
        if (first != nullptr && (first->width != source->width || first->height != source->height))
            return kErrorArgument;
        first = first != nullptr ? first : source;
    }
    // At least one channel needs a source, as the size of the new output comes from it.
    if (first == nullptr)
        return kErrorUnknownUID;
    const uint32_t fullChain = FullMipCount(first->width, first->height);
    PackageOutput shuffled;
    shuffled.uid = FreshUID(UIDsOf(linker->graph.outputs));
    shuffled.width = first->width;
    shuffled.height = first->height;
    shuffled.generator = kGeneratorShuffled;
    shuffled.format = formatCode == kShuffleFormatPVRTC4 ? kOutputPVRTC4 : kOutputRGBA32;
    // A request beyond the full chain is cut to it, since ReadLinkedData refuses longer ones; 0
    // stays 0 and means the full chain.
    shuffled.mipCount = static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>(mipmaps), fullChain));
    for (int c = 0; c < 4; ++c)
    {
        shuffled.shuffle.sourceUID[c] = descriptor->channels[c].sourceUID;
        shuffled.shuffle.sourceChannel[c] = descriptor->channels[c].sourceChannel;
        shuffled.shuffle.levelLow[c] = descriptor->channels[c].levelLow;
        shuffled.shuffle.levelHigh[c] = descriptor->channels[c].levelHigh;
    }
    shuffled.shuffle.useLevels = descriptor->useLevels != 0 ? 1 : 0;
    // This may move the vector's storage, so the pointer to the first source must not be used from
    // here on.
    linker->graph.outputs.push_back(shuffled);
    *outNewUID = shuffled.uid;
    return kOk;
}

int LinkerSetConstantInput(Linker* linker, uint32_t inputUID, uint32_t type, const void* value)
{
    if (linker == nullptr || value == nullptr)
        return kErrorArgument;
    auto& inputs = linker->graph.inputs;
    auto it = std::find_if(inputs.begin(), inputs.end(), [&](const PackageInput& in) { return in.uid == inputUID; });
    if (it == inputs.end())
        return kErrorUnknownUID;
    // Images have no components, so they cannot become constants and an image generator keeps the
    // input it must bind.
    if (it->type != type || InputComponentCount(type) == 0)
        return kErrorTypeMismatch;
    float constant[4] = {0, 0, 0, 0};
    for (uint32_t c = 0; c < InputComponentCount(type); ++c)
    {
        if (type == kInputFloat1 || type == kInputFloat2 || type == kInputFloat3 || type == kInputFloat4)
            memcpy(&constant[c], static_cast<const float*>(value) + c, sizeof(float));
        else
            constant[c] = static_cast<float>(static_cast<const int32_t*>(value)[c]);
        if (!std::isfinite(constant[c]))
            return kErrorArgument;
    }
    // Parameters bound to the input take its value as their constant.
    for (PackageOutput& output : linker->graph.outputs)
        for (Parameter& parameter : output.parameters)
            if (parameter.binding == inputUID)
            {
                // Unbinding has to accompany the erase below: a binding to a missing input makes
                // the linked bytes unreadable. Components beyond the input's own keep the values
                // they had.
                parameter.binding = 0;
                for (uint32_t c = 0; c < InputComponentCount(type); ++c)
                    parameter.value[c] = constant[c];
            }
    inputs.erase(it);
    return kOk;
}

int LinkerSelect(Linker* linker, uint32_t mode, uint32_t uid)
{
    if (linker == nullptr)
        return kErrorArgument;
    switch (mode)
    {
    case kSelectAll:
        linker->selection.clear();
        linker->selectionSet = false;
        return kOk;
    case kSelectNone:
        linker->selection.clear();
        linker->selectionSet = true;
        return kOk;
    case kSelectOne:
        // The output must exist already. The first single selection also ends the "every output"
        // state, so from then on only chosen outputs are offered.
        if (FindOutput(linker->graph, uid) == nullptr)
            return kErrorUnknownUID;
        linker->selection.insert(uid);
        linker->selectionSet = true;
        return kOk;
    default: return kErrorArgument;
    }
}

int LinkerLink(Linker* linker, const uint8_t** outBytes, size_t* outSizeBytes)
{
    if (linker == nullptr || outBytes == nullptr || outSizeBytes == nullptr)
        return kErrorArgument;
    Package linked;
    linked.inputs = linker->graph.inputs;
    // Gathered in a pass of its own because a shuffle stands after its sources in the list. Empty
    // channels add 0, which matches no output read from a package.
    std::set<uint32_t> sources;
    for (const PackageOutput& output : linker->graph.outputs)
        if (!linker->selectionSet || linker->selection.count(output.uid) != 0)
            if (output.generator == kGeneratorShuffled)
                for (uint32_t source : output.shuffle.sourceUID)
                    sources.insert(source);
    for (const PackageOutput& output : linker->graph.outputs)
    {
        const bool selected = !linker->selectionSet || linker->selection.count(output.uid) != 0;
        if (!selected && sources.count(output.uid) == 0)
            continue;
        PackageOutput kept = output;
        // With outputs 5 and 6 and a shuffle 7 made from 5, selecting only 7 keeps 5 as hidden and
        // 7 as visible, and drops 6.
        kept.hidden = selected ? 0 : 1;
        linked.outputs.push_back(kept);
    }
    if (linked.outputs.empty())
        return kErrorNothingToLink;
    // Replaces the bytes of the previous link, so pointers handed out earlier end here. A link
    // that fails above leaves them in place.
    linker->linked = WriteLinkedData(linked);
    *outBytes = linker->linked.data();
    *outSizeBytes = linker->linked.size();
    return kOk;
}

int LinkerRelease(Linker* linker)
{
    if (linker == nullptr)
        return kErrorArgument;
    // Frees the linked bytes as well; a caller that still needs them must copy them first.
    delete linker;
    return kOk;
}

int LinkerContextRelease(LinkerContext* context)
{
    if (context == nullptr)
        return kErrorArgument;
    delete context;
    return kOk;
}

} // namespace tavix::substance
