// NibFuzz: feeds arbitrary bytes to the nib reader; whatever it accepts stays within the view bound.
#include "kits/ios/Nib.h"
#include "kits/ios/View.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
size_t CountNibViews(const ioskit::View& view)
{
    size_t count = 1;
    for (const auto& subview : view.Subviews())
        count += CountNibViews(*subview);
    return count;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::shared_ptr<ioskit::View>> views;
    if (!ioskit::ParseNib(std::string_view(reinterpret_cast<const char*>(data), size), views))
    {
        if (!views.empty())
            std::abort();
        return 0;
    }
    size_t total = 0;
    for (const auto& view : views)
        total += CountNibViews(*view);
    if (total > ioskit::kMaxNibViews)
        std::abort();
    return 0;
}
