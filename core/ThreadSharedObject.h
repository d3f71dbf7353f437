// ThreadSharedObject: a reference-counted object whose count may be changed from any thread.
#pragma once

#include "core/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // For objects made with plain new: destroyed and freed with delete when the last holder lets go.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    // For objects made with TAVIX_NEW under the label.
    void ReleaseWithLabel(MemoryLabel label);
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

protected:
    virtual ~ThreadSharedObject() = default;

private:
    std::atomic<int32_t> m_RefCount{1};   // the creator is the first holder
};
