// FlowResultRecord: the record's three counters at 0.
#include "game/services/FlowResultRecord.h"

namespace game {

FlowResultRecord::FlowResultRecord() : counters(ravlex::New<ravlex::List<int32_t>>())
{
    for (int32_t i = 0; i < kCounterCount; ++i)
        counters->Add(0);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FlowResultRecord, "Assembly-CSharp.dll", "TavixGame", "FlowResultRecord")
{
    RAVLEX_FIELDS(subject, number, counters);
}
