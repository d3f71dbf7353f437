// Fuzz target: arbitrary bytes as a package: parsed, pushed into a linker, linked and, for small outputs, computed.
#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"
#include "kits/substance/fuzz/FuzzCompute.h"

#include <cstddef>
#include <cstdint>

// Sends the same bytes through the package reader and the linker, then carries what links on to a
// handle and its small outputs. The releases at the end run however far the bytes got.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ts = tavix::substance;
    ts::Package package;
    const bool parsed = ts::ReadPackage(data, size, package);
    ts::LinkerContext* linkerContext = nullptr;
    ts::Linker* linker = nullptr;
    ts::Context* context = nullptr;
    ts::LinkerContextCreate(&linkerContext, 0x10001, 19);
    ts::LinkerCreate(&linker, linkerContext);
    ts::ContextCreate(&context, nullptr, 0x10003, 0);
    const int pushed = ts::LinkerPushPackage(linker, data, size);
    // ReadPackage and LinkerPushPackage must agree on which bytes are a package. Trapping makes a
    // disagreement count as a crash, which the fuzzer reports.
    if ((pushed == ts::kOk) != parsed)
        __builtin_trap();
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    ts::Handle* handle = nullptr;
    // Each step runs only if the one before it succeeded, so HandleCreate never sees the null
    // linked pointer.
    if (pushed == ts::kOk && ts::LinkerLink(linker, &linked, &linkedSize) == ts::kOk &&
        ts::HandleCreate(&handle, context, linked, linkedSize, nullptr) == ts::kOk)
    {
        ComputeSmallOutputs(handle);
        ts::HandleRelease(handle);
    }
    ts::LinkerRelease(linker);
    ts::LinkerContextRelease(linkerContext);
    ts::ContextRelease(context);
    return 0;
}
