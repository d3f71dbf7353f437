// MessagingResourcesFuzz: feeds arbitrary bytes to the marketing package's resources reader: a refused document
// is none, an accepted one answers every typed read of every resource and message without failing.
#include "publisher_sdk/packages/MessagingResources.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto manager = pelk::packages::MessagingResourceManager::fromDocument(text);
    if (!manager)
        return 0;
    for (const char* id : {"auto_account", "a", ""})
    {
        if (const pelk::packages::MessagingResource* resource = manager->resource(id))
        {
            if (resource->id() != id)
                std::abort();
            for (const char* name : {"enabled", "name", "count", "rate"})
            {
                (void)resource->attributeAsString(name, "d");
                (void)resource->attributeAsBool(name, false);
                (void)resource->attributeAsFloat(name, 0.5);
                (void)resource->attributeAsInteger(name, 7);
            }
        }
    }
    (void)manager->buttonActionsFor("fight_end");
    return 0;
}
