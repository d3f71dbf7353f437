// HostDate: the device's date, in seconds since the reference date 2001-01-01 00:00:00 UTC.
//
// On real time it is the system clock. On virtual time it is a start date plus the virtual seconds that passed
// since that date was set, so a virtual-time run sees the same dates every time.
#pragma once

namespace ioskit
{
// Seconds from 1970-01-01 to the reference date, both UTC.
constexpr double kUnixSecondsAtReferenceDate = 978307200.0;

double HostDateNow();
// The system clock's date, whatever the time mode.
double SystemDateNow();
// Virtual time: the date is secondsSinceReferenceDate now and moves with the virtual clock from here.
void SetVirtualStartDate(double secondsSinceReferenceDate);
// Forgets the start date: the next reading on virtual time starts from the system clock's date.
void ResetVirtualStartDate();
}
