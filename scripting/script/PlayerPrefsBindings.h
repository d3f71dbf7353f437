// PlayerPrefsBindings: the internal calls of TavixEngine.PlayerPrefs, shared by the script-side wrappers and the
// engine's registrar. Keys and texts cross as UTF-8; a null text is the empty text.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// Ties each PlayerPrefs call to an entry of three parts: a C++ identifier, the managed method with
// its parameter types as text, and the C++ signature. The list produces nothing by itself; its
// user passes a macro as X, which is expanded once per entry, so wrappers and registrar work from
// the same set. Text and signature must be kept in step by hand: System.Int32 stands beside
// int32_t, System.Single beside float. The comma in bool(ravlex::String*, int32_t) lies inside
// parentheses, so X still receives three arguments. A // comment between the entries would swallow
// the rest of the list.
#define TAVIX_PLAYER_PREFS_CALLS(X)                                                                                 \
    X(PlayerPrefs_TrySetInt, "TavixEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",                     \
      bool(ravlex::String*, int32_t))                                                                               \
    X(PlayerPrefs_TrySetFloat, "TavixEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)",                \
      bool(ravlex::String*, float))                                                                                 \
    X(PlayerPrefs_TrySetSetString, "TavixEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",        \
      bool(ravlex::String*, ravlex::String*))                                                                       \
    X(PlayerPrefs_GetInt, "TavixEngine.PlayerPrefs::GetInt(System.String,System.Int32)",                           \
      int32_t(ravlex::String*, int32_t))                                                                            \
    X(PlayerPrefs_GetFloat, "TavixEngine.PlayerPrefs::GetFloat(System.String,System.Single)",                      \
      float(ravlex::String*, float))                                                                                \
    X(PlayerPrefs_GetString, "TavixEngine.PlayerPrefs::GetString(System.String,System.String)",                    \
      ravlex::String*(ravlex::String*, ravlex::String*))                                                            \
    X(PlayerPrefs_HasKey, "TavixEngine.PlayerPrefs::HasKey(System.String)", bool(ravlex::String*))                 \
    X(PlayerPrefs_DeleteKey, "TavixEngine.PlayerPrefs::DeleteKey(System.String)", void(ravlex::String*))           \
    X(PlayerPrefs_Save, "TavixEngine.PlayerPrefs::Save()", void())
