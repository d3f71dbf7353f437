// ReminderScheduler: the clearing notification, then the reminder's text, hour and second drawn in that order.
#include "game/services/ReminderScheduler.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/Debug.h"
#include "scripting/script/LocalNotification.h"
#include "scripting/script/NotificationServices.h"
#include "scripting/script/Random.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

namespace game {

namespace {

ravlex::String* ReminderText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The reminder's minute of the hour.
constexpr int32_t kReminderMinute = 11;
// Added as whole days, so the clock time drawn for the reminder stays as it is.
constexpr int32_t kReminderDaysAhead = 2;

} // namespace

void ReminderScheduler::Start()
{
    using TavixEngine::LocalNotification;
    using TavixEngine::NotificationServices;
    // With nothing scheduled, this block is skipped and no clearing notification is made.
    if (NotificationServices::get_scheduledLocalNotifications()->Length() > 0)
    {
        // Has to come before the two schedule calls below, as it would cancel the clearing
        // notification and the new reminder too.
        NotificationServices::CancelAllLocalNotifications();
        // Fires at once with badge number -1, which takes the badge off the icon.
        LocalNotification* clearing = ravlex::New<LocalNotification>();
        clearing->SetFireDateTime(ravlex::DateTime::Now());
        clearing->set_applicationIconBadgeNumber(-1);
        clearing->set_hasAction(false);
        NotificationServices::ScheduleLocalNotification(clearing);
        TavixEngine::Debug::Log(ReminderText(names::kLogRemindersCleared));
    }
    // Three draws in a fixed order: from the same generator state, swapping them would give a
    // different text and time.
    const int32_t textIndex = TavixEngine::Random::RandomRangeInt(0, 3);
    const int32_t hour = TavixEngine::Random::RandomRangeInt(16, 21);
    const int32_t second = TavixEngine::Random::RandomRangeInt(0, 59);
    // Date() drops the time of day, so hour, minute and second count from local midnight. A start
    // on 3 May at 22:40 that draws hour 18 and second 30 gives 5 May, 18:11:30, whatever the time
    // of the start.
    const ravlex::DateTime fireTime = ravlex::DateTime::Now()
                                          .Date()
                                          .AddHours(hour)
                                          .AddMinutes(kReminderMinute)
                                          .AddSeconds(second)
                                          .AddDays(kReminderDaysAhead);
    // The index comes straight from the draw, so the draw's range and the length of kReminderTexts
    // have to change together.
    ravlex::String* alert = ReminderText(names::kReminderTexts[textIndex]);
    LocalNotification* reminder = ravlex::New<LocalNotification>();
    reminder->SetFireDateTime(fireTime);
    reminder->set_alertBody(alert);
    reminder->set_applicationIconBadgeNumber(1);
    NotificationServices::ScheduleLocalNotification(reminder);
    TavixEngine::Debug::Log(ravlex::StringConcat({ReminderText(names::kLogReminderScheduledPrefix), fireTime.ToString(),
                                                  ReminderText(names::kLogReminderScheduledMiddle), alert}));
    // The list is fetched anew after scheduling, so the logged count is what the service holds
    // now, not the count tested at the top.
    TavixEngine::Debug::Log(ravlex::StringConcat(
        ReminderText(names::kLogScheduledCountPrefix),
        ravlex::Int32ToString(NotificationServices::get_scheduledLocalNotifications()->Length())));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ReminderScheduler, "Assembly-CSharp.dll", "TavixGame", "ReminderScheduler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}
