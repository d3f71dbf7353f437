// LoadProgress: the progress record a bulk read advances by one step per listed object.
#include "persistence/LoadProgress.h"

#include <algorithm>
#include <atomic>

void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    // The loading thread writes while the main thread may read the value.
    if (output != nullptr)
        std::atomic_ref<float>(*output).store(total == 0.0f ? 1.0f : done * scale / total, std::memory_order_relaxed);
}
