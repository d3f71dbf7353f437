// PelkEventTracker: fields gathered over time under one collection name and sent as one event when popped (the
// portal panel's visit statistics).
#pragma once

#include "publisher_sdk/PelkJson.h"

#include <optional>
#include <string>

namespace pelk
{
class PelkEventTracker
{
public:
    static PelkEventTracker eventTrackerWithName(const std::string& name) { return PelkEventTracker(name); }
    explicit PelkEventTracker(std::string eventName) : m_EventName(std::move(eventName)) {}

    // "add", "max", "min" or "replace" applied to the field's current number (0 when it holds none).
    void updateValueForField(const std::string& field, const std::optional<double>& number,
                             const std::string& op);
    // None stores the null value.
    void replaceValueForField(const std::string& field, const std::optional<PelkUtils::Json>& value);
    void setValueForFieldIfEmtpy(const std::string& field, const std::optional<PelkUtils::Json>& value);
    // The gathered fields; the tracker is emptied.
    PelkUtils::Json pop();

    const std::string& eventName() const { return m_EventName; }
    const PelkUtils::Json& fields() const { return m_Fields; }

private:
    std::string m_EventName;
    PelkUtils::Json m_Fields = PelkUtils::Json::object();
};
}
