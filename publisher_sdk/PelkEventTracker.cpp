// PelkEventTracker: the numeric operators and the pop.
#include "publisher_sdk/PelkEventTracker.h"

#include "publisher_sdk/PelkAnalyticsTexts.h"
#include "publisher_sdk/PelkLog.h"

#include "kits/ios/PlatformLog.h"

namespace pelk
{
using PelkUtils::Json;

// Gathers named values in one JSON object until the pop hands the whole object over and starts an
// empty one. Numbers are combined with what the field holds through a named operator, while the
// other two setters store a value of any JSON type. Nothing is locked here, so callers on several
// threads must take turns.
void PelkEventTracker::updateValueForField(const std::string& field, const std::optional<double>& number,
                                           const std::string& op)
{
    const std::string numberText = number ? Json(*number).dump() : std::string(kNullText);
    PELK_DEBUG(analytics::kTrackerUpdatingLog, field.c_str(), numberText.c_str(), op.c_str());
    if (!number)
    {
        ioskit::PlatformLog(analytics::kTrackerNilLog, op.c_str(), field.c_str());
        return;
    }
    // A lookup that adds nothing, so an unknown operator leaves the fields untouched. Since a new
    // field counts as 0, "max" with -3 stores 0.
    const auto found = m_Fields.find(field);
    const bool held = found != m_Fields.end() && found->is_number();
    // Kept beside its double so that an integer which "max" or "min" leaves in place stays an
    // integer.
    const Json current = held ? *found : Json(0);
    const double currentNumber = current.get<double>();
    Json result;
    if (op == "add")
        result = currentNumber + *number;
    else if (op == "max")
        result = currentNumber < *number ? Json(*number) : current;
    else if (op == "min")
        result = currentNumber > *number ? Json(*number) : current;
    else if (op == "replace")
        result = *number;
    else
    {
        ioskit::PlatformLog(analytics::kTrackerUnknownOpLog, op.c_str(), field.c_str());
        return;
    }
    m_Fields[field] = result;
}

void PelkEventTracker::replaceValueForField(const std::string& field, const std::optional<Json>& value)
{
    const Json stored = value ? *value : Json();
    PELK_DEBUG(analytics::kTrackerReplaceLog, field.c_str(), stored.dump().c_str());
    m_Fields[field] = stored;
}

void PelkEventTracker::setValueForFieldIfEmtpy(const std::string& field, const std::optional<Json>& value)
{
    // Only the key counts: a field that holds null is already set and keeps its null.
    if (value && !m_Fields.contains(field))
    {
        PELK_DEBUG(analytics::kTrackerSetLog, field.c_str(), value->dump().c_str());
        m_Fields[field] = *value;
        return;
    }
    PELK_DEBUG(analytics::kTrackerAlreadySetLog, field.c_str());
}

Json PelkEventTracker::pop()
{
    PELK_DEBUG(analytics::kTrackerResetLog, m_EventName.c_str());
    Json popped = Json::object();
    // The swap hands the fields over without a copy and leaves an empty object, ready for the next
    // round.
    popped.swap(m_Fields);
    return popped;
}
}
