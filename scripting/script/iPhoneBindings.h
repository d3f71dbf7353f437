// iPhoneBindings: the TavixEngine.iPhone row of the TouchScreenKeyboard bindings file, shared by the script-side
// wrapper and the iOS layer's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

// Leaves the file out of device backups; a path that does not exist changes nothing, silently.
#define TAVIX_IPHONE_CALLS(X) \
    X(iPhone_SetNoBackupFlag, "TavixEngine.iPhone::SetNoBackupFlag(System.String)", void(ravlex::String*))
