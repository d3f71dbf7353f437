// FuzzCompute: what both kit fuzz targets do with a handle they could make: push its small outputs and compute them.
#pragma once

#include <cstdint>

#include "kits/substance/SubstanceKit.h"

// Outputs of at most 4096 pixels, so that one input stays quick.
inline void ComputeSmallOutputs(tavix::substance::Handle* handle)
{
    namespace ts = tavix::substance;
    for (uint32_t i = 0; i < ts::HandleOutputCount(handle); ++i)
    {
        ts::OutputDesc desc;
        ts::HandleGetOutputDesc(handle, i, &desc);
        if (uint32_t(desc.width) * desc.height <= 4096)
            ts::HandlePushOutputs(handle, 2, &desc.uid, 1);
    }
    ts::HandleStart(handle, 0);
}
