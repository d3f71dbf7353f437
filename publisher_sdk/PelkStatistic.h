// PelkStatistic: the value rules of the SDK's statistics ("Add", "Max", "Min", "Replace", compared without regard to
// case; any other type folds as "Max") and what makes a user's record dirty or unknown. Values are signed 64-bit;
// none is a value the store does not hold. The store's statistic and record entities build on these rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelk
{
// What the rules read of a record and of the definition its statistic id finds.
struct PelkStatisticRecordState
{
    std::optional<int64_t> statisticId;  // none while the statistic is unknown
    std::optional<int64_t> value;        // "Add": the amount the server has not accepted; else the best or last value
    std::optional<int64_t> serverValue;  // the last value the server reported
    bool definitionFound = false;        // a definition of statisticId is loaded
    std::optional<std::string> statType; // the definition's type
};

class PelkStatistic
{
public:
    // The largest signed 64-bit value for "Min", 0 for every other type and for none.
    static int64_t defaultValue(const std::optional<std::string>& type);
    // Whether the new value should replace the old one: never without a new value or a type, always over no old one;
    // "Min": smaller, "Replace": different, any other type: larger.
    static bool betterThan(std::optional<int64_t> oldValue, std::optional<int64_t> newValue,
                           const std::optional<std::string>& type);
    // The new value folded into the old one. With any of the three none: the new value when it and the type are
    // there, else the old one. "Add" sums (held at the 64-bit bounds rather than wrapping); the other types keep the
    // better of the two.
    static std::optional<int64_t> update(std::optional<int64_t> oldValue, std::optional<int64_t> newValue,
                                         const std::optional<std::string>& type);
    // Whether the type names the rule, without regard to case.
    static bool isType(const std::optional<std::string>& type, const char* rule);

    // A known record with a definition and a value that the server does not hold yet: for "Add" any amount but 0,
    // otherwise a value better than the server's (or any value when the server reported none).
    static bool isDirty(const PelkStatisticRecordState& record);
    static bool hasUnknownStatistic(const PelkStatisticRecordState& record);
};
}
