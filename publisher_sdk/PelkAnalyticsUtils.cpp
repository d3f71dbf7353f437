// PelkAnalyticsUtils: the bounded field-dictionary parse, the price tiers and the store-kit error names.
#include "publisher_sdk/PelkAnalyticsUtils.h"

#include "publisher_sdk/packages/JsonNesting.h"

#include <cctype>
#include <map>

namespace pelk::PelkAnalyticsUtils
{
PelkUtils::Json parseAnalyticsMapFromJSON(const std::optional<std::string>& text)
{
    if (!text || text->size() > kMaxAnalyticsJsonBytes ||
        !packages::JsonNestsWithin(*text, kMaxAnalyticsJsonDepth))
        return PelkUtils::Json::object();
    std::optional<PelkUtils::Json> parsed = PelkUtils::parseJSON(text);
    return parsed ? std::move(*parsed) : PelkUtils::Json::object();
}

const std::vector<double>& priceTiers()
{
    static const std::vector<double> tiers = [] {
        std::vector<double> t;
        for (int n = 1; n <= 50; ++n)
            t.push_back(n - 0.01);
        for (int dollars = 55; dollars <= 100; dollars += 5)
            t.push_back(dollars - 0.01);
        for (int dollars : {110, 120, 125, 130, 140, 150, 160, 170, 175})
            t.push_back(dollars - 0.01);
        for (int dollars = 180; dollars <= 250; dollars += 10)
            t.push_back(dollars - 0.01);
        for (int dollars = 300; dollars <= 500; dollars += 50)
            t.push_back(dollars - 0.01);
        for (int dollars = 600; dollars <= 1000; dollars += 100)
            t.push_back(dollars - 0.01);
        return t;
    }();
    return tiers;
}

std::string descriptionForSKU(const std::string& productId)
{
    const size_t dot = productId.rfind('.');
    return dot == std::string::npos ? productId : productId.substr(dot + 1);
}

double saleAmountForSKU(const std::string& productId)
{
    const std::string description = descriptionForSKU(productId);
    if (description.size() < 3)
        return 0.0;
    std::string digits;
    for (size_t i = 0; i < description.size(); ++i)
        if (i >= 3 || description[i] != 't')
            digits += description[i];
    // Only the leading digits count, and more than three of them already name no tier (nor overflow).
    long tier = 0;
    for (size_t i = 0; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])) && tier <= 87; ++i)
        tier = tier * 10 + (digits[i] - '0');
    const std::vector<double>& tiers = priceTiers();
    return tier >= 1 && tier <= static_cast<long>(tiers.size()) ? tiers[static_cast<size_t>(tier - 1)] : 0.0;
}

std::string errorCode(const std::optional<StoreError>& error)
{
    static const std::map<long, std::string> names = {
        {0, "SKErrorUnknown"},          {1, "SKErrorClientInvalid"},     {2, "SKErrorPaymentCancelled"},
        {3, "SKErrorPaymentInvalid"},   {4, "SKErrorPaymentNotAllowed"}, {5, "SKErrorStoreProductNotAvailable"}};
    if (!error || error->domain != ioskit::kStoreKitErrorDomain)
        return "Unknown";
    const auto found = names.find(error->code);
    return found != names.end() ? found->second : "Unknown";
}
}
