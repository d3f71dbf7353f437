// Fuzz target: arbitrary bytes as linked data: a handle made from them, its inputs set and small outputs computed.
#include "kits/substance/SubstanceKit.h"
#include "kits/substance/fuzz/FuzzCompute.h"

#include <cstddef>
#include <cstdint>

// Turns the input bytes straight into a handle, gives the handle's inputs fixed values and
// computes its small outputs. Refused bytes skip to the context's release, which runs on both
// paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ts = tavix::substance;
    ts::Context* context = nullptr;
    ts::ContextCreate(&context, nullptr, 0x10003, 0);
    ts::Handle* handle = nullptr;
    if (ts::HandleCreate(&handle, context, data, size, nullptr) == ts::kOk)
    {
        for (uint32_t i = 0; i < ts::HandleInputCount(handle); ++i)
        {
            ts::InputDesc desc;
            ts::HandleGetInputDesc(handle, i, &desc);
            const int32_t whole[4] = {1, 2, 3, 4};
            const float floats[4] = {0.5f, 0.25f, 0.75f, 1.0f};
            const uint8_t pixel[4] = {1, 2, 3, 4};
            const ts::ImageInput image{1, 1, pixel};
            // The buffer must match the input's declared type: an image input gets a 1 x 1 image,
            // a type with components from kInputInteger1 upwards gets integers, and the rest get
            // floats. The type comes from the input bytes, so this is decided for each input.
            const void* value = desc.type == ts::kInputImage ? static_cast<const void*>(&image)
                                : ts::InputComponentCount(desc.type) != 0 && desc.type >= ts::kInputInteger1
                                    ? static_cast<const void*>(whole)
                                    : static_cast<const void*>(floats);
            ts::HandleSetInput(handle, 0, i, desc.type, value);
        }
        ComputeSmallOutputs(handle);
        ts::HandleRelease(handle);
    }
    ts::ContextRelease(context);
    return 0;
}
