// PelkAttributionWrapper: the SDK's one contact with the attribution package: installs, sessions and sales mapped to
// the game's event tokens, sales with their revenue in dollars and transaction id, and every event with a copy of
// its fields limited to the names the attribution service may see.
#pragma once

#include "publisher_sdk/PelkEncoding.h"
#include "publisher_sdk/PelkJson.h"

#include <optional>
#include <set>
#include <string>

namespace pelk
{
namespace packages
{
class AttributionDelegate;
struct AttributionEvent;
}

class PelkAttributionWrapper
{
public:
    // Refuses (a warning line, the wrapper stays off) when any of the three event tokens, the app token or a valid
    // environment is missing.
    void initializeWithSettings(const PelkUtils::Json& settings, packages::AttributionDelegate* delegate);
    void sendEvent(const std::string& event, const PelkUtils::Json& fields,
                   const std::optional<PelkUtils::Bytes>& receipt);
    void trackEvent(const packages::AttributionEvent& event);
    bool initialized() const { return m_EventTokenMap.has_value(); }
    // The fields whose names are in customParamKeys, as compact JSON ("{}" when none can be written).
    std::string toCustomData(const PelkUtils::Json& fields) const;

    static const std::set<std::string>& customParamKeys();

private:
    std::optional<PelkUtils::Json> m_EventTokenMap;
};
}
