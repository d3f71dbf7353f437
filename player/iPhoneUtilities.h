// iPhoneUtilities: how the engine asks the platform for folders, clocks, device switches, and how platform
// notifications reach the engine.
#pragma once

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/Value.h"

#include <string>
#include <vector>

// Routes the engine's GetMonotonicSeconds through the platform's tick counter: (ticks now - start) x factor,
// the factor numer x 1e-9 / denom taken from the timebase on the first reading (0 when that query fails).
void InstallPlatformMonotonicClock();

std::string LookupDocumentsFolder();
std::string LookupLibraryFolder();
std::string LookupCachesFolder();

// Leaves the file out of device backups ("com.apple.MobileBackup" = 1); failures are ignored.
void SetPathNoBackupAttribute(const char* path);

// "UILaunchStoryboardName" of the Info.plist, read on the first call and kept; null when absent.
const char* ReadLaunchStoryboardName();
int ReadHardwareCpuCount();

// The system version, compared numerically, is at least minVersion and below maxVersion.
bool IsOSVersionInRange(const char* minVersion, const char* maxVersion);
// Numeric comparison of version texts: runs of digits compare as numbers ("4.10" after "4.9"). -1, 0 or 1.
int CompareVersionStrings(const std::string& a, const std::string& b);

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

void OnLocalNotificationReceived(const ioskit::LocalNotification& notification);
void OnRemoteNotificationReceived(const ioskit::Value& payload);
void OnRemoteNotificationsRegistered(const ioskit::Value::Bytes& deviceToken);
void OnRemoteNotificationsRegistrationFailed(const ioskit::Error& error);

// What the notification callbacks kept, for the platform services that hand them to scripts.
const std::vector<ioskit::LocalNotification>& GetReceivedLocalNotifications();
const std::vector<ioskit::Value>& GetReceivedRemoteNotifications();
const ioskit::Value::Bytes& GetKeptDeviceToken();
const std::string& GetKeptRegistrationError();
void ClearReceivedNotifications();

// Nothing to do on this platform when focus is lost or the player resumes.
void EmptyFocusHook(void* settings);
void EmptyResumeHook();
