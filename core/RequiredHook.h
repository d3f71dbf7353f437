// RequiredHook: the report for a hook that another layer must plug into the object system and did not.
#pragma once

// The error "Required engine hook 'NAME' is not set; the call it serves does nothing.", once per hook name while
// reporting is on; the caller then goes on as if the hook had answered nothing. The name is a string literal.
void ReportUnsetRequiredHook(const char* hookName);

// Off until the program that runs the whole engine turns it on: the object system's own tests and tools run it
// without the layers that plug these hooks in, on purpose. Turning it on forgets what was reported before.
void SetRequiredHookReporting(bool enabled);
bool IsRequiredHookReportingOn();
