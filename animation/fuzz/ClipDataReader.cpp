// Fuzz target: outside bytes read as a clip's compressed rotation curves, then a stored muscle clip size and the
// muscle clip constant; then everything that was read is walked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "animation/clips/CompressedAnimationCurve.h"
#include "animation/fuzz/MuscleClipWalk.h"
#include "animation/kinemar/ClipMuscleConstant.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
int FuzzClipSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzClipSetUpOnce()
{
    SetConsolePrintHook(&FuzzClipSilentConsole);
    RunRegisteredInitializers();
    return true;
}

// The clip's stored order for these two blocks: the curves, the size, the constant.
struct ClipData
{
    kinemar::memory::ChainedAllocator& allocator;
    std::vector<CompressedAnimationCurve> m_CompressedRotationCurves;
    uint32_t m_MuscleClipSize = 0;
    kinemar::animation::ClipMuscleConstant* constant = nullptr;

    static const char* GetTypeString() { return "ClipData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_CompressedRotationCurves);
        TRANSFER(m_MuscleClipSize);
        kinemar::animation::TransferMuscleClip(transfer, constant, m_MuscleClipSize, allocator, "m_MuscleClip");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzClipSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    kinemar::memory::ChainedAllocator allocator(4096);
    ClipData clip{allocator, {}, 0, nullptr};
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    reader.Transfer(clip, "Base");
    reader.GetStream().End();

    std::vector<QuaternionCurve> curves;
    DecompressRotationCurves(clip.m_CompressedRotationCurves, curves);
    for (QuaternionCurve& curve : curves)
        (void)curve.curve.Evaluate(0.5f);
    volatile uint64_t sink = 0;
    if (clip.constant != nullptr)
        sink = sink + WalkMuscleClipConstant(*clip.constant);
    return 0;
}
