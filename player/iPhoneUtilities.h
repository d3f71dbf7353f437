// iPhoneUtilities: how the engine asks the platform for folders, clocks and device switches.
#pragma once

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

// Nothing to do on this platform when focus is lost or the player resumes.
void EmptyFocusHook(void* settings);
void EmptyResumeHook();
