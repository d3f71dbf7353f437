// Fuzz target: outside bytes read as an AnimationClip (curve records, compressed rotation curves, the muscle clip
// constant, bindings and events), then everything that walks what was read: range, length, evaluation of every
// curve, the muscle clip's arrays, and a write of the clip (compressing the rotation curves again).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/fuzz/MuscleClipWalk.h"
#include "animation/kinemar/ClipMuscleConstant.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/ModuleRegistration.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
// Feeds one input through a clip's whole life: read, consistency check, after-load step, curve
// evaluation, muscle clip walk, write and deletion. The engine is set up once per process, and
// each input then gets its own clip. Results go into volatile variables so that the work producing
// them is not optimised away.
int FuzzAnimationClipSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzAnimationClipSetUpOnce()
{
    // Installed before the initializers run, so that whatever they print through the hook is
    // dropped too.
    SetConsolePrintHook(&FuzzAnimationClipSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    InitializeObjectSystem();
    SetModuleRegistrar(kAnimationModule, &RegisterAnimationModule);
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}

template <class Record>
float EvaluateAll(std::vector<Record>& records, float start, float stop)
{
    float sink = 0.0f;
    for (Record& record : records)
        for (const float t : {start - 1.0f, start, 0.5f * (start + stop), stop, stop + 1.0f})
        {
            const auto value = record.curve.Evaluate(t);
            const auto clamped = record.curve.EvaluateClamp(t);
            // A value may be a float, a vector or a quaternion, so only its first float is taken.
            // Each pass overwrites the sink, which serves to use the results and is no meaningful
            // total.
            memcpy(&sink, &value, sizeof(float));
            sink += *reinterpret_cast<const float*>(&clamped);
        }
    return sink;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static local is initialised on the first call only, so later inputs reuse the same setup.
    static const bool ready = FuzzAnimationClipSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    // This return comes before the clip is created, so there is nothing to delete.
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* clip = static_cast<AnimationClip*>(
        Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    clip->SerializeRead(reader);
    reader.GetStream().End();
    clip->CheckConsistency();
    clip->OnAfterLoad(0);

    // What was kept is sound: every curve may be evaluated anywhere.
    ClipCurveFault fault;
    // A faulty curve that survives the load steps ends the process, which the fuzzer records as a
    // crash for this input.
    if (clip->FindCurveFault(fault))
        abort();
    const std::pair<float, float> range = clip->GetRange();
    volatile float sink = clip->GetLength();
    const std::vector<QuaternionCurve>& rotations = clip->GetRotationCurves();
    // EvaluateAll takes a non-const vector while the rotation curves come as a const reference,
    // hence the copy.
    std::vector<QuaternionCurve> rotationCopy = rotations;
    sink = sink + EvaluateAll(rotationCopy, range.first, range.second);
    sink = sink + EvaluateAll(clip->GetPositionCurves(), range.first, range.second);
    sink = sink + EvaluateAll(clip->GetScaleCurves(), range.first, range.second);
    sink = sink + EvaluateAll(clip->GetFloatCurves(), range.first, range.second);
    volatile uint64_t words = 0;
    if (const kinemar::animation::ClipMuscleConstant* constant = clip->GetMuscleClip())
        words = words + WalkMuscleClipConstant(*constant);

    BlockMemoryCacheWriter written(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&written);
    clip->SerializeWrite(writer);
    writer.GetStream().Complete();
    // The clip is deleted on every completed run, so objects do not pile up across inputs in the
    // same process.
    DeleteObjectNow(clip);
    return 0;
}
