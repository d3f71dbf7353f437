// ScriptBindings: one line per bindings file.
#include "scripting/ScriptBindings.h"

namespace {

// Each row pairs a name with the registrar that a bindings file defines through its registrars
// macro. A new bindings file needs a row here, or RegisterAllInternalCalls will not register its
// calls. Rows run from top to bottom.
constexpr InternalCallBindingsFile kInternalCallBindingsFiles[] = {
    {"TavixEngineObject", &RegisterObjectBindings},
    {"TavixEngineComponent", &RegisterComponentBindings},
    {"TavixEngineMonoBehaviour", &RegisterMonoBehaviourBindings},
    {"TavixEngineLayerMask", &RegisterLayerMaskBindings},
    {"TavixEngineDebug", &RegisterDebugBindings},
    {"TavixEngineTime", &RegisterTimeBindings},
    {"TavixEngineRandom", &RegisterRandomBindings},
    {"TavixEnginePlayerPrefs", &RegisterPlayerPrefsBindings},
    {"TavixEngineApplication", &RegisterApplicationBindings},
    {"TavixEngineAsyncOperation", &RegisterAsyncOperationBindings},
    {"TavixEngineNotifications", &RegisterNotificationsBindings},
    {"TavixEngineGradient", &RegisterGradientBindings},
    {"TavixEngineGizmos", &RegisterGizmosBindings},
    {"TavixEngineMath", &RegisterMathBindings},
    {"TavixEngineGameObject", &RegisterGameObjectBindings},
    {"TavixEngineBehaviour", &RegisterBehaviourBindings},
    {"TavixEngineTransform", &RegisterTransformBindings},
    {"TavixEngineInput", &RegisterInputBindings},
    {"TavixEngineTextAsset", &RegisterTextAssetBindings},
    {"TavixEngineDisplay", &RegisterDisplayBindings},
};

} // namespace

std::span<const InternalCallBindingsFile> GetInternalCallBindingsFiles()
{
    // The span points at the constant table, which lives as long as the program, so callers may
    // keep it.
    return kInternalCallBindingsFiles;
}

void RegisterAllInternalCalls()
{
    // Registrars are called without a null test, so no row may leave its pointer empty. The name
    // plays no part in this loop.
    for (const InternalCallBindingsFile& file : kInternalCallBindingsFiles)
        file.registrar();
}
