// Semaphore: a counting semaphore, and SemaphoreLock, a lock that enters the kernel only when contended.
#include "core/Semaphore.h"

#include "core/FormatString.h"
#include "core/Log.h"

#include <cerrno>

void ReportSemaphoreFailure(const char* verb, int errorNumber, int32_t line)
{
    const std::string message = FormatString("Failed to %s a semaphore (errno:%d)\n", verb, errorNumber);
    CoreErrorString(message.c_str(), line);
}

Semaphore::Semaphore()
{
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        ReportSemaphoreFailure("open", errno, 36);
    else
        m_Valid = true;
}

Semaphore::~Semaphore()
{
    if (m_Valid && sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close", errno, 46);
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", errno, 66);
}

void Semaphore::WaitForSignal()
{
    // A wait cut short by a signal handler is no failure: wait again.
    int result;
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportSemaphoreFailure("wait on", errno, 56);
}

void SemaphoreLock::Lock()
{
    if (m_Count.fetch_add(1, std::memory_order_acquire) + 1 == 1)
        return;
    m_Semaphore.WaitForSignal();
}

void SemaphoreLock::Unlock()
{
    if (m_Count.fetch_sub(1, std::memory_order_release) - 1 == 0)
        return;
    m_Semaphore.Signal();
}
