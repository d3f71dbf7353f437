// AssetBundle: a bundle's assets loaded by name and type from script code.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Object.h"

namespace TavixEngine {

// Made by the engine for a loaded bundle. Types are System.Type objects.
struct AssetBundle : Object {
    AssetBundle() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AssetBundle, Object)

    // The first asset stored under the name (letters compared without case) that is of the type, or the
    // component of the type on a game object stored there; null when none is. A null type raises
    // NullReferenceException "(null)"; a bundle whose engine bundle is gone raises it with an empty message.
    TavixEngine::Object* Load(ravlex::String* name, ravlex::Object* type);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AssetBundle)
