// FightSummaryStandIn: the summary begun as the flow's wake begins it, and its line.
#include "tests/e2e/fight_probe/FightSummaryStandIn.h"

#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/GameServices.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

namespace names = game::names;

ravlex::String* SummaryText(const char* text)
{
    return ravlex::StringNew(text);
}

game::AnalyticsEvents* SummaryAnalytics()
{
    return ravlex::NullCheck(game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>());
}

} // namespace

void FightSummaryStandIn::Awake()
{
    game::AnalyticsEvents* analytics = SummaryAnalytics();
    analytics->BeginEvent(game::AnalyticsEventType::FightEnd);
    analytics->SetProperty(game::AnalyticsEventType::FightEnd, SummaryText(names::kPropSummaryA),
                           ravlex::BoxValue(0.0f));
    analytics->SetProperty(game::AnalyticsEventType::FightEnd, SummaryText(names::kPropFightMillis),
                           ravlex::BoxValue(0.0f));
    analytics->SetProperty(game::AnalyticsEventType::FightEnd, SummaryText(names::kPropSummaryB),
                           ravlex::BoxValue(int32_t{0}));
}

void FightSummaryStandIn::Log()
{
    game::AnalyticsProperties* summary = SummaryAnalytics()->GetPendingEvent(game::AnalyticsEventType::FightEnd);
    ravlex::Object* pause = summary->get_Item(SummaryText(names::kPropSummaryA));
    ravlex::Object* continues = summary->get_Item(SummaryText(names::kPropSummaryB));
    ravlex::Object* reason = nullptr;
    summary->TryGetValue(SummaryText(names::kPropEndReason), reason);
    const std::string line =
        std::string("FightSummaryStandIn: ") + names::kPropSummaryA + " " +
        ravlex::StringToUtf8(ravlex::SingleToString(ravlex::UnboxValue<float>(pause), SummaryText("R"))) + " " +
        names::kPropSummaryB + " " + std::to_string(ravlex::UnboxValue<int32_t>(continues)) + " " +
        names::kPropEndReason + " " +
        (reason != nullptr ? ravlex::StringToUtf8(static_cast<ravlex::String*>(reason)) : std::string("absent"));
    TavixEngine::Debug::Log(SummaryText(line.c_str()));
}

void FightSummaryStandIn::OnDestroy()
{
    Log();
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FightSummaryStandIn, "Assembly-CSharp.dll", "E2E", "FightSummaryStandIn")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Awake, Log, OnDestroy);
}
