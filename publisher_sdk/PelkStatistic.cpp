// PelkStatistic: the statistics' value rules and the dirty and unknown records.
#include "publisher_sdk/PelkStatistic.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace pelk
{
bool PelkStatistic::isType(const std::optional<std::string>& type, const char* rule)
{
    const size_t length = std::strlen(rule);
    return type && type->size() == length &&
           std::equal(type->begin(), type->end(), rule, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

int64_t PelkStatistic::defaultValue(const std::optional<std::string>& type)
{
    return isType(type, "Min") ? std::numeric_limits<int64_t>::max() : 0;
}

bool PelkStatistic::betterThan(std::optional<int64_t> oldValue, std::optional<int64_t> newValue,
                               const std::optional<std::string>& type)
{
    if (!newValue || !type)
        return false;
    if (!oldValue)
        return true;
    if (isType(type, "Min"))
        return *newValue < *oldValue;
    if (isType(type, "Replace"))
        return *newValue != *oldValue;
    return *newValue > *oldValue;
}

std::optional<int64_t> PelkStatistic::update(std::optional<int64_t> oldValue, std::optional<int64_t> newValue,
                                             const std::optional<std::string>& type)
{
    if (!oldValue || !newValue || !type)
        return newValue && type ? newValue : oldValue;
    if (isType(type, "Add"))
    {
        int64_t sum = 0;
        if (__builtin_add_overflow(*oldValue, *newValue, &sum))
            return *newValue > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
        return sum;
    }
    return betterThan(oldValue, newValue, type) ? newValue : oldValue;
}

bool PelkStatistic::isDirty(const PelkStatisticRecordState& record)
{
    if (hasUnknownStatistic(record) || !record.definitionFound || !record.value)
        return false;
    if (isType(record.statType, "Add"))
        return *record.value != defaultValue(record.statType);
    if (!record.serverValue)
        return true;
    return betterThan(record.serverValue, record.value, record.statType);
}

bool PelkStatistic::hasUnknownStatistic(const PelkStatisticRecordState& record)
{
    return !record.statisticId;
}
}
