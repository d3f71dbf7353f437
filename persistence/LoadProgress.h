// LoadProgress: the progress record a bulk read advances by one step per listed object.
#pragma once

#include <atomic>

struct LoadProgress
{
    float* output = nullptr;  // where the value goes (stored atomically, 4-byte aligned); may be null
    float scale = 1.0f;       // the value written once every expected step is done
    float total = 0.0f;       // steps expected
    float done = 0.0f;        // steps done so far, never above total

    // done + 1 (capped at total), then output = done x scale / total, or 1 when nothing is expected.
    void Step()
    {
        done = total < done + 1.0f ? total : done + 1.0f;
        // The loading thread writes while the main thread may read the value.
        if (output != nullptr)
            std::atomic_ref<float>(*output).store(total == 0.0f ? 1.0f : done * scale / total,
                                                  std::memory_order_relaxed);
    }
};
