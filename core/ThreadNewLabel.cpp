// ThreadNewLabel: the label plain new allocates with on the calling thread.
#include "core/ThreadNewLabel.h"

namespace
{
thread_local MemoryLabel tThreadNewLabel = kMemNewDelete;
}

MemoryLabel GetThreadNewLabel()
{
    return tThreadNewLabel;
}

ThreadNewLabelScope::ThreadNewLabelScope(MemoryLabel label) : m_Previous(tThreadNewLabel)
{
    tThreadNewLabel = label;
}

ThreadNewLabelScope::~ThreadNewLabelScope()
{
    tThreadNewLabel = m_Previous;
}
