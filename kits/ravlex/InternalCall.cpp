// InternalCall: the registry is written at start-up and read on each signature's first call.
#include "kits/ravlex/InternalCall.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace ravlex {

namespace {

// Maps names to native function pointers, each with an optional tag for its C++ type. Registration
// writes an entry under the registry's mutex and, while a log is active, also appends the name to
// that log. Resolving looks up the whole signature first and then the part before the bracket, and
// refuses a function whose tag differs from the one asked for. Resolved pointers are handed out by
// value, so callers need no lock to use them.
struct InternalCallEntry {
    const void* function = nullptr;
    const void* typeTag = nullptr; // null: registered untyped
};

struct InternalCallRegistry {
    std::mutex mutex;
    // std::less<> lets find take a string_view, so a lookup builds no std::string.
    std::map<std::string, InternalCallEntry, std::less<>> entries;
};

// A plain tally that orders no other memory, so relaxed access is enough.
std::atomic<uint64_t> s_ResolveCount{0};
InternalCallRegistrationLog* s_RegistrationLog = nullptr; // the active log, if any; under the registry's mutex

InternalCallRegistry& Registry()
{
    static InternalCallRegistry* registry = new InternalCallRegistry; // outlives every static destructor
    return *registry;
}

// Call with the registry's mutex held; the pointer leads into the map, where a new registration
// may overwrite the entry.
const InternalCallEntry* InternalCallFind(const InternalCallRegistry& registry, std::string_view name)
{
    auto found = registry.entries.find(name);
    return found == registry.entries.end() ? nullptr : &found->second;
}

} // namespace

std::string InternalCallName(const char* signature)
{
    const std::string_view text(signature ? signature : "");
    // Without a bracket find answers npos and substr keeps the whole text: "A::B(int)" gives
    // "A::B", and "A::B" stays as it is.
    return std::string(text.substr(0, text.find('(')));
}

uint64_t InternalCallResolveCount()
{
    return s_ResolveCount.load(std::memory_order_relaxed);
}

InternalCallRegistrationLog::InternalCallRegistrationLog()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    s_RegistrationLog = this;
}

InternalCallRegistrationLog::~InternalCallRegistrationLog()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // A log that a newer one has replaced must not switch the newer one off.
    if (s_RegistrationLog == this)
        s_RegistrationLog = nullptr;
}

std::vector<std::string> InternalCallRegistrationLog::Repeated() const
{
    std::vector<std::string> repeated;
    for (size_t index = 0; index < names.size(); ++index) {
        // Searches only the names before index, so reaching the end of that range means a first
        // appearance. For A, B, B, A, A the result is B, A: the third A is already in the list.
        const auto first = std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(index), names[index]);
        const bool seenBefore = first != names.begin() + static_cast<std::ptrdiff_t>(index);
        if (seenBefore && std::find(repeated.begin(), repeated.end(), names[index]) == repeated.end())
            repeated.push_back(names[index]);
    }
    return repeated;
}

void ScriptRuntimeAddInternalCall(const char* name, const void* function, const void* typeTag)
{
    if (!name)
        return;
    InternalCallRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries[name] = InternalCallEntry{function, typeTag};
    if (s_RegistrationLog)
        s_RegistrationLog->names.emplace_back(name);
}

const void* ScriptRuntimeResolveInternalCall(const char* signature, const void* typeTag)
{
    // Counted before the checks, so failed lookups and null signatures count too.
    s_ResolveCount.fetch_add(1, std::memory_order_relaxed);
    if (!signature)
        return nullptr;
    InternalCallRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const std::string_view text(signature);
    const InternalCallEntry* entry = InternalCallFind(registry, text);
    const size_t open = text.find('(');
    // RegisterInternalCall stores the name without its parameters, so a full signature usually
    // matches here. An entry under the whole text wins.
    if (!entry && open != std::string_view::npos)
        entry = InternalCallFind(registry, text.substr(0, open));
    if (!entry)
        return nullptr;
    // Types are compared only when both sides gave a tag. A mismatch answers null like a missing
    // name, and a whole-text entry of the wrong type does not fall back to the shorter name.
    if (typeTag && entry->typeTag && entry->typeTag != typeTag)
        return nullptr;
    return entry->function;
}

void RaiseInternalCallNotFound(const char* signature)
{
    const std::string message = std::string("The internal call ") + (signature ? signature : "") +
                                " is not registered.";
    Raise<NotSupportedException>(message.c_str());
}

} // namespace ravlex
