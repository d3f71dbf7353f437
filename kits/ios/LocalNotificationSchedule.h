// LocalNotificationSchedule: the device's list of scheduled local notifications, kept in a property-list file.
//
// The list is ordered by fire date (a notification without one first), then in scheduling order, and holds at
// most kMaxScheduledLocalNotifications: the soonest stay. Every change is written to the file atomically; the
// file is an array of notification dictionaries (LocalNotificationProperties) in list order.
#pragma once

#include "kits/ios/PlatformRecords.h"

#include <string>
#include <vector>

namespace ioskit
{
constexpr size_t kMaxScheduledLocalNotifications = 64;

class LocalNotificationSchedule
{
public:
    // <home>/Library/LocalNotifications.plist
    static std::string StandardFilePath();

    // Reads the file; a missing one is an empty schedule, an unreadable one is reported, moved aside to
    // "<file>.unreadable" (".unreadable.1", ...) and taken as empty. Entries that are no notification with a
    // finite fire date are dropped.
    explicit LocalNotificationSchedule(std::string filePath);

    // False (reported, nothing scheduled) for a fire date that is NaN or infinite.
    bool Schedule(const LocalNotification& notification);
    void CancelAll();
    // Removes and returns, in list order, the notifications due at the date (those without a fire date too).
    std::vector<LocalNotification> TakeDue(double dateSeconds);
    const std::vector<LocalNotification>& Scheduled() const { return m_Scheduled; }
    const std::string& FilePath() const { return m_FilePath; }

private:
    void Write();

    std::string m_FilePath;
    std::vector<LocalNotification> m_Scheduled;
    bool m_WritesRefused = false;  // an unreadable file that could not be moved aside is in the way
};
}
