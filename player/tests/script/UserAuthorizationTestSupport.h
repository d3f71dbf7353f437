// UserAuthorizationTestSupport: a test's start with no request pending and nothing granted, its end that takes the
// dialog object away with the request and leaves everything granted again, and the dialog object while there is one.
#pragma once

#include "core/UserAuthorization.h"
#include "object/GameObject.h"
#include "object/Object.h"

inline void StartWithoutUserAuthorization()
{
    UserAuthorizationState& state = GetUserAuthorizationState();
    state.grantedMask = 0;
    state.requestedMode = 0;
}

inline void EndUserAuthorizationRequests()
{
    UserAuthorizationState& state = GetUserAuthorizationState();
    state.requestedMode = 0;
    GetUserAuthorizationDialog();  // the dialog object goes with the request
    state.grantedMask = 3;
}

inline ::GameObject* UserAuthorizationDialogObject()
{
    const InstanceID id = GetUserAuthorizationState().dialogObject;
    return id != 0 ? dynamic_cast<::GameObject*>(FindLoadedObject(id)) : nullptr;
}
