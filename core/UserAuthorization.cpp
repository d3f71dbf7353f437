// UserAuthorization: the state of a user-authorization request that scripts answer.
#include "core/UserAuthorization.h"

namespace
{
// Main thread only.
UserAuthorizationState s_UserAuthorizationState;
// The hooks start out null, so callers here test each one before the call.
UserAuthorizationHooks s_UserAuthorizationHooks;
}

UserAuthorizationState& GetUserAuthorizationState()
{
    return s_UserAuthorizationState;
}

void ReplyToUserAuthorization(bool granted, bool /*remember*/)
{
    UserAuthorizationState& state = s_UserAuthorizationState;
    // Grants add up and a refusal takes none away: with mask 3, a granted request for 4 gives 7.
    if (granted)
        state.grantedMask |= state.requestedMode;
    state.requestedMode = 0;
    AsyncOperation* operation = state.pendingOperation;
    if (operation == nullptr)
        return;
    // Cleared before the callback, so that a new request started from inside it is not wiped
    // afterwards.
    state.pendingOperation = nullptr;
    if (s_UserAuthorizationHooks.invokeCompletionCallback != nullptr)
        s_UserAuthorizationHooks.invokeCompletionCallback(operation);
    // Released last, because the callback still uses the operation.
    if (s_UserAuthorizationHooks.releaseOperation != nullptr)
        s_UserAuthorizationHooks.releaseOperation(operation);
}

MonoBehaviour* GetUserAuthorizationDialog()
{
    if (s_UserAuthorizationHooks.getDialog == nullptr)
        return nullptr;
    return s_UserAuthorizationHooks.getDialog(s_UserAuthorizationState);
}

void SetUserAuthorizationHooks(const UserAuthorizationHooks& hooks)
{
    // Replaces the dialog hook too, even with null, so a separately set dialog hook has to be
    // installed after this call.
    s_UserAuthorizationHooks = hooks;
}

void SetUserAuthorizationDialogHook(MonoBehaviour* (*getDialog)(UserAuthorizationState& state))
{
    s_UserAuthorizationHooks.getDialog = getDialog;
}
