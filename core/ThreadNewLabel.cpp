// ThreadNewLabel: the label plain new allocates with on the calling thread.
#include "core/ThreadNewLabel.h"

constinit thread_local MemoryLabel tThreadNewLabel = kMemNewDelete;
