// DataClip: the checks of described animation clips, and their read-back through the engine's reader.
#include "tools/DataClip.h"

#include <cmath>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "core/FormatString.h"
#include "object/Object.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

namespace
{
// Checks the animation clips of a description one by one and stops at the first problem, reported
// with the clip's place in front. The cheap checks on the given values (sample rate, curves, event
// order) come first; only a clip that passes them is written to memory and read back into a second
// clip. The curve counts of the two are then compared, and if they differ, the rotation curves are
// compressed and decompressed again to name the one at fault. Problem texts travel in a string
// that stays empty while nothing is wrong.
std::string DescribedClipPlace(const AssetFileDescription& description, size_t index, const AnimationClip& clip)
{
    return FormatString("objects[%zu] (path ID %d, AnimationClip \"%s\")", index, description.GetPathID(index),
                        clip.GetName());
}

std::string CurveFaultText(const ClipCurveFault& fault)
{
    return FormatString("%s[%zu] (path \"%s\"): key %d: %s", fault.arrayName, fault.curveIndex, fault.path.c_str(),
                        fault.keyIndex, fault.reason.c_str());
}

bool CheckEventOrder(const AnimationClip& clip, std::string& outProblem)
{
    // Equal times are allowed: events at 0.5, 0.5, 1.0 pass, while 1.0, 0.5 fails at index 1.
    // outProblem must be empty on entry, because any text in it counts as a failure at the first
    // event.
    const std::vector<AnimationEvent>& events = clip.GetEvents();
    for (size_t i = 0; i < events.size(); ++i)
    {
        // Tested before the order, since a comparison with NaN is false and would let such a time
        // through.
        if (!std::isfinite(events[i].time))
            outProblem = FormatString("m_Events[%zu] (\"%s\"): time is not finite", i, events[i].functionName.c_str());
        else if (i > 0 && events[i].time < events[i - 1].time)
            outProblem = FormatString("m_Events[%zu] (\"%s\"): time %g is before the event before (%g)", i,
                                      events[i].functionName.c_str(), events[i].time, events[i - 1].time);
        if (!outProblem.empty())
            return false;
    }
    return true;
}

// The clip as the player will hold it: written and read back (the reader's own lines go to the console).
AnimationClip* ReadBackClip(AnimationClip& clip)
{
    // The caller owns the returned clip and must unload it; null means that no clip object could
    // be created. The cache writer has to outlive the reading below, which works on its blocks.
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    clip.SerializeWrite(writer);
    // The stream is completed before the length is asked for, so that the length covers what was
    // written.
    writer.GetStream().Complete();
    const size_t length = cacher.GetFileLength();
    auto* copy = static_cast<AnimationClip*>(
        Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (copy == nullptr)
        return nullptr;
    MemoryCacherReadBlocks blocks(cacher.GetBlocks(), length, cacher.GetCacheSize());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&blocks, 0, length);
    copy->SerializeRead(reader);
    reader.GetStream().End();
    return copy;
}

// The first curve the reader dropped: only rotation curves can change between the description and the stream
// (the others were checked as given), by way of their compressed form.
bool FindDroppedCurve(const AnimationClip& clip, const AnimationClip& readBack, std::string& outProblem)
{
    const std::vector<QuaternionCurve>& rotations = clip.GetRotationCurves();
    // Only the number of curves per kind is compared, not their keys. Equal counts in the five
    // kinds mean nothing was dropped, and the result is false with outProblem untouched.
    if (readBack.GetRotationCurves().size() == rotations.size() &&
        readBack.GetPositionCurves().size() == clip.GetPositionCurves().size() &&
        readBack.GetScaleCurves().size() == clip.GetScaleCurves().size() &&
        readBack.GetFloatCurves().size() == clip.GetFloatCurves().size() &&
        readBack.GetPPtrCurves().size() == clip.GetPPtrCurves().size())
        return false;
    std::vector<CompressedAnimationCurve> compressed;
    // Repeats the compression round trip on the rotation curves alone, because the reader leaves
    // no record of which curve it dropped.
    CompressRotationCurves(rotations, clip.GetName(), clip.GetInstanceID(), compressed);
    std::vector<QuaternionCurve> stored;
    DecompressRotationCurves(compressed, stored);
    for (size_t i = 0; i < stored.size(); ++i)
    {
        auto* probe = static_cast<AnimationClip*>(
            Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        if (probe == nullptr)
            break;
        // The probe clip holds just one decompressed curve, so a fault found in it belongs to that
        // curve. Its own index would be 0 whichever curve is tested, which is why the fault's
        // index is replaced by i below.
        probe->GetRotationCurves() = {stored[i]};
        ClipCurveFault fault;
        const bool faulty = probe->FindCurveFault(fault);
        // Unloaded before the result is looked at, so both the return and the next round leave no
        // probe behind.
        UnloadObjectNow(probe);
        if (faulty)
        {
            fault.curveIndex = i;
            outProblem = "the engine's reader drops " + CurveFaultText(fault) + " of the compressed form";
            return true;
        }
    }
    // Reached when the counts differ but no single decompressed rotation curve shows a fault, or
    // when no probe could be created: the loss is still reported, only without a place.
    outProblem = "the engine's reader drops a curve";
    return true;
}
} // namespace

bool CheckDescribedClips(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::AnimationClip)
            continue;
        auto& clip = *static_cast<AnimationClip*>(object);
        ClipCurveFault fault;
        std::string problem;
        // The order of this chain matters: the round trip runs only for a clip whose given values
        // are sound, so a curve lost there can be blamed on the stored form. CheckEventOrder
        // writes its own text into problem when it returns false.
        if (!AnimationClip::IsValidSampleRate(clip.GetSampleRate()))
            problem = FormatString("m_SampleRate %g is not a positive finite number of frames per second",
                                   clip.GetSampleRate());
        else if (clip.FindCurveFault(fault))
            problem = CurveFaultText(fault);
        else if (CheckEventOrder(clip, problem))
        {
            AnimationClip* readBack = ReadBackClip(clip);
            if (readBack != nullptr)
            {
                // The return value is not needed, since a dropped curve also leaves text in
                // problem, which is tested below.
                FindDroppedCurve(clip, *readBack, problem);
                UnloadObjectNow(readBack);
            }
        }
        if (!problem.empty())
        {
            outError = DescribedClipPlace(description, i, clip) + ": " + problem;
            return false;
        }
    }
    return true;
}
