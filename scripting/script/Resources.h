// Resources: the assets packed in the build's resource folders, loaded by path; the engine's built-in resources;
// unloading an asset. ResourceRequest is the asynchronous form of a load.
#pragma once

#include "scripting/script/AsyncOperation.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

// Paths are compared without case on the letters A-Z. Types are System.Type objects; a null type raises
// NullReferenceException "(null)".
// Members name TavixEngine::Object in full: inside a class derived from ravlex::Object, "Object" is that base.
struct Resources : ravlex::Object {
    // The first entry at the path that is of the type (or a game object that has a component of it); null when
    // none is.
    static TavixEngine::Object* Load(ravlex::String* path, ravlex::Object* type);
    static TavixEngine::Object* LoadAnyType(ravlex::String* path);
    // Every entry in the folder (the path itself and everything below it) that is of the type, as an Object
    // array; an empty array when nothing matches.
    static ravlex::Array* LoadAll(ravlex::String* path, ravlex::Object* type);
    static ravlex::Array* LoadAllAnyType(ravlex::String* path);
    // An engine asset by exact name; an empty path raises ArgumentException "Invalid path".
    static TavixEngine::Object* GetBuiltinResource(ravlex::Object* type, ravlex::String* path);
    // Frees the asset at once; its next use loads it again from its file.
    static void UnloadAsset(TavixEngine::Object* asset);
};

// A load the script waits for; m_Path and m_Type are what it loads.
struct ResourceRequest : AsyncOperation {
    ravlex::String* m_Path = nullptr;
    ravlex::Object* m_Type = nullptr;

    TavixEngine::Object* GetAsset();
    TavixEngine::Object* get_asset() { return GetAsset(); }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Resources)
RAVLEX_DECLARE_CLASS(TavixEngine::ResourceRequest)
