// ThreadSharedObject: the labelled release.
#include "core/ThreadSharedObject.h"

#include "core/MemoryManager.h"

// Drops one reference; the last holder runs the virtual destructor, then frees the block under the
// label.
void ThreadSharedObject::ReleaseWithLabel(MemoryLabel label)
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    this->~ThreadSharedObject();
    FreeWithLabel(this, label);
}
