// MetadataClassesFuzz: arbitrary bytes as the payload of a metadata file (the header and checksum are made to fit,
// so the parser and the class maker see every input); what the bytes describe is made or refused, never a crash.
// Each input's classes are taken back afterwards, so the registry stays the size of one input's classes.
#include "kits/ravlex/MetadataClasses.h"
#include "kits/ravlex/Runtime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file = {'R', 'V', 'M', 'D', 3, 0, 0, 0};
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    for (uint32_t word : {static_cast<uint32_t>(size), hash})
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<uint8_t>(word >> (8 * i)));
    file.insert(file.end(), data, data + size);
    ravlex::GetCorlibImage(); // the core library stays: it is built from code, before the mark
    const ravlex::ClassRegistryMark mark = ravlex::MarkClassRegistry();
    ravlex::MetadataClassesResult result;
    std::string error;
    ravlex::RegisterMetadataClasses(file, result, error);
    // Making classes from data must leave nothing that holds them; a refusal here is a finding.
    if (!ravlex::RollBackClassRegistry(mark)) {
        std::fprintf(stderr, "the classes of an input could not be taken back\n");
        std::abort();
    }
    return 0;
}
