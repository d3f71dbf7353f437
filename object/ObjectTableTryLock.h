// ObjectTableTryLock: taking the instance-ID map's lock without blocking, for a thread that must not wait on a
// holder that may be waiting for it.
#pragma once

// True with the lock taken (release it with UnlockObjectTable); false when another thread holds it.
bool TryLockObjectTable();
