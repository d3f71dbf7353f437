// DynamicVBO: the cleared base state.
#include "core/DynamicVBO.h"

// Starts the base with zeroed chunk fields and none in use, and gives Recreate an empty body.
DynamicVBO::DynamicVBO()
    : chunkChannelMask(0),
      chunkStride(0),
      chunkVertexCount(0),
      chunkIndexCount(0),
      chunkPrimitiveType(0),
      chunkInUse(false)
{
}

DynamicVBO::~DynamicVBO() = default;

void DynamicVBO::Recreate() {}
