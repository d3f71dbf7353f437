// AssetBundleScriptBindings: the engine side of the TavixEngineAssetBundle bindings file; it sits above scripting,
// so the player registers it with the render stack's files.
#pragma once

void RegisterAssetBundleScriptBindings();
