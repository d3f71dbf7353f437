// PropertyListFuzz: feeds arbitrary bytes to the property-list reader; whatever it accepts must write back
// to a text it accepts again.
#include "kits/ios/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ioskit::Value value;
    if (!ioskit::ParsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size), value))
        return 0;
    ioskit::Value again;
    if (!ioskit::ParsePropertyList(ioskit::SerializePropertyList(value), again))
        std::abort();
    return 0;
}
