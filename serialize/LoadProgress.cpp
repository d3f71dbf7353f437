// LoadProgress: the progress record a bulk read advances by one step per listed object.
#include "serialize/LoadProgress.h"

#include <algorithm>

void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    if (output != nullptr)
        *output = total == 0.0f ? 1.0f : done * scale / total;
}
