// DynamicVBO: the cleared base state.
#include "core/DynamicVBO.h"

DynamicVBO::DynamicVBO()
    : m_LastChunkShaderChannelMask(0),
      m_LastChunkStride(0),
      m_LastChunkVertices(0),
      m_LastChunkIndices(0),
      m_LastRenderMode(0),
      m_LendedChunk(false)
{
}

DynamicVBO::~DynamicVBO() = default;

void DynamicVBO::Recreate() {}
