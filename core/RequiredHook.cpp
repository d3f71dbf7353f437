// RequiredHook: the report for a hook that another layer must plug into the object system and did not.
#include "core/RequiredHook.h"

#include <atomic>
#include <set>
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Mutex.h"

namespace
{
// Remembers which hook names were already reported, so a repeated call logs once; the mutex guards
// the set, while the atomic flag lets callers check the switch without locking.
Mutex gRequiredHookLock;
std::set<std::string> gRequiredHooksReported;
std::atomic<bool> gRequiredHookReporting{false};
} // namespace

void SetRequiredHookReporting(bool enabled)
{
    MutexLock lock(gRequiredHookLock);
    if (enabled)
        gRequiredHooksReported.clear();
    gRequiredHookReporting.store(enabled, std::memory_order_relaxed);
}

bool IsRequiredHookReportingOn()
{
    return gRequiredHookReporting.load(std::memory_order_relaxed);
}

void ReportUnsetRequiredHook(const char* hookName)
{
    if (!IsRequiredHookReportingOn())
        return;
    {
        MutexLock lock(gRequiredHookLock);
        // insert yields false in second for a name already present. The enclosing block ends
        // before the error is logged, so the lock is not held during logging.
        if (!gRequiredHooksReported.insert(hookName).second)
            return;
    }
    ErrorString(
        FormatString("Required engine hook '%s' is not set; the call it serves does nothing.", hookName).c_str());
}
