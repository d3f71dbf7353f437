// ThreadNewLabel: the label plain new allocates with on the calling thread.
#pragma once

#include "core/MemoryLabels.h"

// kMemNewDelete unless a ThreadNewLabelScope names another. Delete needs no such hint: it finds the block's
// allocator whatever label it came from.
MemoryLabel GetThreadNewLabel();

// While it lives, plain new on this thread allocates with the label: the strings and arrays an object reads are
// then counted, and served, as the object's own memory. Scopes nest.
class ThreadNewLabelScope
{
public:
    explicit ThreadNewLabelScope(MemoryLabel label);
    ~ThreadNewLabelScope();
    ThreadNewLabelScope(const ThreadNewLabelScope&) = delete;
    ThreadNewLabelScope& operator=(const ThreadNewLabelScope&) = delete;

private:
    MemoryLabel m_Previous;
};
