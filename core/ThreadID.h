// ThreadID: identity of the calling thread and of the main thread.
#pragma once

#include <pthread.h>

using ThreadID = pthread_t;

ThreadID CurrentThreadID();
ThreadID MainThreadID();
bool IsMainThread();
// Makes the calling thread the main thread: at program load, at runtime start-up and engine start.
void RecordMainThread();
