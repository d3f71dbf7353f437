// Fuzz target: what tavix-backend reads from outside, over the same bytes: a form body and a query string with
// their escapes, the cookie header, the seed document (records checked against the field tables) and the fault
// file; each reader sees every seed of the corpus.
#include "tools/backend/BackendFaults.h"
#include "tools/backend/BackendForm.h"
#include "tools/backend/BackendSeed.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<tavix::backend::FormField> fields;
    std::string error;
    tavix::backend::ParseForm(text, fields, error);
    for (const tavix::backend::FormField& field : fields)
        if (field.name.empty())
            __builtin_trap();  // a field without a name is refused, never kept
    const std::vector<std::string> cookies = tavix::backend::ParseCookieNames(text);
    for (const std::string& name : cookies)
        if (name.empty())
            __builtin_trap();
    tavix::backend::Seed seed;
    if (tavix::backend::ReadSeed(text, seed, error) && seed.roster.empty())
        __builtin_trap();  // a seed without an opponent is refused
    std::vector<tavix::backend::FaultRule> rules;
    if (tavix::backend::ReadFaults(text, rules, error))
        for (const tavix::backend::FaultRule& rule : rules)
            if (rule.path.empty() || rule.path.front() != '/')
                __builtin_trap();
    return 0;
}
