// Semaphore: a counting semaphore, and SemaphoreLock, a lock that enters the kernel only when contended.
#pragma once

#include <atomic>
#include <cstdint>
#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Blocks until the count is above 0, then takes one. A failed wait returns as if signalled.
    void WaitForSignal();

private:
    sem_t m_Semaphore;
    bool m_Valid = false;
};

// Reports a failed semaphore operation: verb is "open", "close", "wait on" or "post to".
void ReportSemaphoreFailure(const char* verb, int errorNumber, int32_t line);

class SemaphoreLock
{
public:
    void Lock();
    void Unlock();

private:
    std::atomic<int32_t> m_Count{0};  // 0 when free
    Semaphore m_Semaphore;
};
