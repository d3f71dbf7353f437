// WeldVertices: hash-bucketed exact-position welding.
#include "core/WeldVertices.h"

#include <cstring>
#include <memory>

namespace
{
uint32_t WeldFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The hash works on bit patterns, the comparison on values: +0 and -0 merge only when they share a bucket.
uint32_t WeldBucket(const Vector3f& v, uint32_t bucketMask)
{
    const uint32_t hash = (WeldFloatBits(v.x) + 11u * WeldFloatBits(v.y) - 17u * WeldFloatBits(v.z)) & 0x7fffffffu;
    return (hash ^ (hash >> 12) ^ (hash >> 22)) & bucketMask;
}
}

bool WeldVertices(std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<int32_t>& outRemap)
{
    const size_t vertexCount = vertices.size();
    uint32_t bucketCount = 1;
    while (bucketCount < vertexCount)
        bucketCount <<= 1;
    std::unique_ptr<int32_t[]> heads(new int32_t[bucketCount]);
    std::unique_ptr<int32_t[]> next(new int32_t[vertexCount > 0 ? vertexCount : 1]);
    for (uint32_t i = 0; i < bucketCount; ++i)
        heads[i] = -1;

    outRemap.assign(vertexCount, 0);
    int32_t keptCount = 0;
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f v = vertices[i];
        const uint32_t bucket = WeldBucket(v, bucketCount - 1);
        int32_t match = heads[bucket];
        while (match != -1 && !(vertices[match] == v))
            match = next[match];
        if (match != -1)
        {
            outRemap[i] = match;
            continue;
        }
        vertices[keptCount] = v;
        outRemap[i] = keptCount;
        next[keptCount] = heads[bucket];
        heads[bucket] = keptCount;
        ++keptCount;
    }
    heads.reset();
    next.reset();

    if (static_cast<size_t>(keptCount) == vertexCount)
        return false;
    vertices.resize(keptCount);
    // An index beyond the old vertex count has nothing to map to and is left as it was.
    for (uint16_t& index : indices)
        if (index < vertexCount)
            index = static_cast<uint16_t>(outRemap[index]);
    return true;
}
