// ClipMuscleConstant: defaults and the load-time placement in the clip's allocator.
#include "animation/kinemar/ClipMuscleConstant.h"

#include <new>

namespace kinemar::animation
{
namespace
{
// The constant, its clip, its binding table and the five arrays: each request may lose up to its alignment - 1
// bytes to rounding.
constexpr size_t kRequestCount = 8;
constexpr size_t kAlignmentHeadroom = kRequestCount * 15;
} // namespace

ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

size_t BoundedMuscleClipReserve(uint32_t storedSize, size_t bytesLeft)
{
    // Every array element in memory takes no more bytes than it takes in the stream.
    const size_t fixedBytes = sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(ValueArrayConstant) + kAlignmentHeadroom;
    const size_t limit = bytesLeft > SIZE_MAX - fixedBytes ? SIZE_MAX : fixedBytes + bytesLeft;
    return storedSize < limit ? storedSize : limit;
}

ClipMuscleConstant* CreateClipMuscleConstant(memory::ChainedAllocator& allocator, size_t reserveBytes)
{
    allocator.Reserve(reserveBytes);
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), 16);
    return memory == nullptr ? nullptr : new (memory) ClipMuscleConstant();
}
} // namespace kinemar::animation
