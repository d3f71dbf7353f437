// UserAuthorization: the state of a user-authorization request that scripts answer.
#pragma once

#include "core/Log.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;

struct UserAuthorizationState
{
    int32_t grantedMask = 3;
    int32_t requestedMode = 0;                   // 0: nothing pending
    AsyncOperation* pendingOperation = nullptr;  // one reference held until the reply
    InstanceID dialogObject = 0;                 // the dialog's game object; 0 when none
};

UserAuthorizationState& GetUserAuthorizationState();
// Grants the requested bits when granted and completes the pending operation. remember has no effect.
void ReplyToUserAuthorization(bool granted, bool remember);
// The dialog behaviour the immediate-mode GUI draws, or null; supplied by the object layer's hook.
MonoBehaviour* GetUserAuthorizationDialog();

// The operation's owner completes and releases it; the object layer makes and destroys the dialog.
struct UserAuthorizationHooks
{
    void (*invokeCompletionCallback)(AsyncOperation* operation) = nullptr;
    void (*releaseOperation)(AsyncOperation* operation) = nullptr;
    MonoBehaviour* (*getDialog)(UserAuthorizationState& state) = nullptr;
};
void SetUserAuthorizationHooks(const UserAuthorizationHooks& hooks);
// Sets only the dialog hook, keeping the operation hooks another layer installed.
void SetUserAuthorizationDialogHook(MonoBehaviour* (*getDialog)(UserAuthorizationState& state));
