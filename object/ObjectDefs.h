// ObjectDefs: small types shared by the object system's headers.
#pragma once

#include <cstdint>

// Provisional until the memory manager's label type lands: a label is a 32-bit number.
using MemoryLabel = int32_t;

using InstanceID = int32_t;

// How Object::CreateFromClassID enters a new object into the instance-ID map.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,        // under ObjectTableLock
    kCreateObjectFromNonMainThread = 1,  // not entered; the persistent manager enters it later
    kCreateObjectDefaultNoLock = 2,  // the caller already holds ObjectTableLock
};
