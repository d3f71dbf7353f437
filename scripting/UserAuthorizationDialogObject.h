// UserAuthorizationDialogObject: the hidden game object that carries the user-authorization dialog script while
// a request is pending.
#pragma once

class MonoBehaviour;
struct UserAuthorizationState;

// The dialog behaviour, its game object made when a request is pending and none exists; with nothing pending the
// object is destroyed and the answer is null.
MonoBehaviour* GetUserAuthorizationDialogObject(UserAuthorizationState& state);
// Installs it as the immediate-mode GUI's dialog hook.
void InstallUserAuthorizationDialogHook();
