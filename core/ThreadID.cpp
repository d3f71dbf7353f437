// ThreadID: identity of the calling thread and of the main thread.
#include "core/ThreadID.h"

namespace
{
ThreadID s_MainThreadID = pthread_self();  // the thread that runs the static initialisers
}

ThreadID CurrentThreadID()
{
    return pthread_self();
}

ThreadID MainThreadID()
{
    return s_MainThreadID;
}

bool IsMainThread()
{
    return pthread_equal(pthread_self(), s_MainThreadID) != 0;
}

void RecordMainThread()
{
    s_MainThreadID = pthread_self();
}
