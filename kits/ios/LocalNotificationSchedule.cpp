// LocalNotificationSchedule: the ordered, bounded list of scheduled notifications and its property-list file.
#include "kits/ios/LocalNotificationSchedule.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace ioskit
{
namespace
{
// A notification without a fire date comes before every dated one.
bool ScheduleFiresBefore(const LocalNotification& a, const LocalNotification& b)
{
    // Two undated notifications compare as equal, as sorting requires, and so keep their
    // scheduling order.
    if (!a.fireDate.has_value())
        return b.fireDate.has_value();
    return b.fireDate.has_value() && *a.fireDate < *b.fireDate;
}

// For a fire date of 100.0000005 and a clock at 100 the difference is 0.0000005, so the
// notification is due; at 100.1 it is not yet.
bool ScheduleIsDue(const LocalNotification& notification, double dateSeconds)
{
    // A microsecond's slack: the run loop's timer for a date may land a rounding step before it.
    return !notification.fireDate.has_value() || *notification.fireDate - dateSeconds <= 1e-6;
}
}

std::string LocalNotificationSchedule::StandardFilePath()
{
    return HomeFolder() + "/Library/LocalNotifications.plist";
}

LocalNotificationSchedule::LocalNotificationSchedule(std::string filePath) : m_FilePath(std::move(filePath))
{
    // A missing file returns here, before the code that reports and moves unreadable ones.
    if (access(m_FilePath.c_str(), F_OK) != 0)
        return;
    Value root;
    std::string error;
    if (!ReadPropertyListFile(m_FilePath, root, &error) || !root.IsArray())
    {
        // The error is empty when the file was read but its top level is something other than an
        // array.
        const std::string reason = error.empty() ? "not an array" : error;
        const std::string aside = MoveUnreadableFileAside(m_FilePath);
        if (aside.empty())
        {
            // The schedule still works in memory, but Write leaves the file alone, so its contents
            // are not lost.
            m_WritesRefused = true;
            PlatformLog("Ignoring unreadable notification schedule %s: %s; the file could not be moved aside and is not written over",
                        m_FilePath.c_str(), reason.c_str());
        }
        else
            PlatformLog("Ignoring unreadable notification schedule %s: %s; the file was moved to %s",
                        m_FilePath.c_str(), reason.c_str(), aside.c_str());
        return;
    }
    for (const Value& entry : root.ArrayValue())
    {
        if (!entry.IsDictionary())
            continue;
        m_Scheduled.push_back(LocalNotificationFromProperties(entry));
    }
    // The file's order is the scheduling order among equal dates; a file edited by hand is put in order again.
    std::stable_sort(m_Scheduled.begin(), m_Scheduled.end(), &ScheduleFiresBefore);
    // Must follow the sort: cutting the tail then removes the latest fire dates.
    if (m_Scheduled.size() > kMaxScheduledLocalNotifications)
        m_Scheduled.resize(kMaxScheduledLocalNotifications);
}

bool LocalNotificationSchedule::Schedule(const LocalNotification& notification)
{
    // NaN compares false with every date, which would break the order that upper_bound and TakeDue
    // depend on.
    if (notification.fireDate.has_value() && !std::isfinite(*notification.fireDate))
    {
        PlatformLog("Refusing to schedule a local notification whose fire date is %f", *notification.fireDate);
        return false;
    }
    // After every entry that fires no later: equal dates keep their scheduling order.
    const auto at = std::upper_bound(m_Scheduled.begin(), m_Scheduled.end(), notification, &ScheduleFiresBefore);
    // With dates none, 10, 20, 20, 30, a new 20 goes between the second 20 and the 30.
    m_Scheduled.insert(at, notification);
    // In a full list the last entry goes. That is the new one itself when it fires no sooner than
    // the 64 present, and the call still returns true.
    if (m_Scheduled.size() > kMaxScheduledLocalNotifications)
        m_Scheduled.resize(kMaxScheduledLocalNotifications);
    Write();
    return true;
}

// Leaves a file with an empty array rather than deleting it.
void LocalNotificationSchedule::CancelAll()
{
    m_Scheduled.clear();
    Write();
}

std::vector<LocalNotification> LocalNotificationSchedule::TakeDue(double dateSeconds)
{
    size_t dueCount = 0;
    // The list order puts due entries at the front, so counting stops at the first that is not
    // due. With dates none, 10 and 20, a call for 15 takes two.
    while (dueCount < m_Scheduled.size() && ScheduleIsDue(m_Scheduled[dueCount], dateSeconds))
        ++dueCount;
    std::vector<LocalNotification> due(std::make_move_iterator(m_Scheduled.begin()),
                                       std::make_move_iterator(m_Scheduled.begin() + static_cast<std::ptrdiff_t>(dueCount)));
    // Nothing changed, so the file is not rewritten.
    if (dueCount == 0)
        return due;
    m_Scheduled.erase(m_Scheduled.begin(), m_Scheduled.begin() + static_cast<std::ptrdiff_t>(dueCount));
    // Saved before the entries are handed out, so a schedule read from the file afterwards does
    // not deliver them again.
    Write();
    return due;
}

void LocalNotificationSchedule::Write()
{
    if (m_WritesRefused)
    {
        PlatformLog("Could not write the notification schedule to %s: an unreadable file is there", m_FilePath.c_str());
        return;
    }
    Value::ArrayType entries;
    entries.reserve(m_Scheduled.size());
    for (const LocalNotification& notification : m_Scheduled)
        entries.push_back(LocalNotificationProperties(notification));
    CreateFolders(ParentFolder(m_FilePath));
    // A failure is only logged. The list in memory keeps the change, and the next change writes
    // the complete list again.
    if (!WriteFileAtomically(m_FilePath, SerializePropertyList(Value::Array(std::move(entries)))))
        PlatformLog("Could not write the notification schedule to %s", m_FilePath.c_str());
}
}
