// PluginCall: the registry of native plugin functions by exported name.
#include "kits/ravlex/PluginCall.h"

#include "kits/ravlex/Exception.h"

#include <map>
#include <mutex>

namespace ravlex {

namespace {
struct PluginEntry {
    const void* function = nullptr;
    const void* typeTag = nullptr;
};

struct PluginRegistry {
    std::mutex mutex;
    std::map<std::string, PluginEntry, std::less<>> entries;
};

PluginRegistry& Registry()
{
    static PluginRegistry registry;
    return registry;
}
} // namespace

void ScriptRuntimeAddPluginFunction(const char* name, const void* function, const void* typeTag)
{
    if (!name)
        return;
    PluginRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries[name] = PluginEntry{function, typeTag};
}

const void* ScriptRuntimeResolvePluginFunction(const char* name, const void* typeTag)
{
    if (!name)
        return nullptr;
    PluginRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.entries.find(std::string_view(name));
    if (found == registry.entries.end() || (typeTag && found->second.typeTag != typeTag))
        return nullptr;
    return found->second.function;
}

void RaisePluginFunctionNotFound(const char* name)
{
    const std::string message = std::string("The native plugin function ") + (name ? name : "") +
                                " is not registered.";
    Raise<NotSupportedException>(message.c_str());
}

} // namespace ravlex
