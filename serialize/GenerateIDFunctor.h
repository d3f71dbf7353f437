// GenerateIDFunctor: what a reference-remap pass calls for every object reference it visits.
#pragma once

#include <cstdint>

#include "serialize/InstanceID.h"

class GenerateIDFunctor
{
public:
    // The ID to store in place of the given one (when the visitor writes back); metaFlags are the field's.
    virtual InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};
