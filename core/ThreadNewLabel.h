// ThreadNewLabel: the label plain new allocates with on the calling thread.
#pragma once

#include "core/MemoryLabels.h"

// The calling thread's label for plain new. Constant-initialised, so reading it is one load, with no call.
extern constinit thread_local MemoryLabel tThreadNewLabel;

// kMemNewDelete unless a ThreadNewLabelScope names another. Delete needs no such hint: it finds the block's
// allocator whatever label it came from.
inline MemoryLabel GetThreadNewLabel()
{
    return tThreadNewLabel;
}

// While it lives, plain new on this thread allocates with the label: the strings and arrays an object reads are
// then counted, and served, as the object's own memory. Scopes nest.
class ThreadNewLabelScope
{
public:
    explicit ThreadNewLabelScope(MemoryLabel label) : m_Previous(tThreadNewLabel) { tThreadNewLabel = label; }
    ~ThreadNewLabelScope() { tThreadNewLabel = m_Previous; }
    ThreadNewLabelScope(const ThreadNewLabelScope&) = delete;
    ThreadNewLabelScope& operator=(const ThreadNewLabelScope&) = delete;

private:
    MemoryLabel m_Previous;
};
