// ObjectDefs: small types shared by the object system's headers.
#pragma once

#include "core/MemoryLabels.h"
#include "serialize/InstanceID.h"

#include <cstdint>

// How Object::CreateFromClassID enters a new object into the instance-ID map.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,        // under ObjectTableLock
    kCreateObjectFromNonMainThread = 1,  // not entered; the persistent manager enters it later
    kCreateObjectDefaultNoLock = 2,  // the caller already holds ObjectTableLock
};
