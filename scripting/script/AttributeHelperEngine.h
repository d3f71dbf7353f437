// AttributeHelperEngine: the attribute walks the engine asks for when it adds a script component, over a script
// class and its bases up to (not including) MonoBehaviour.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

struct AttributeHelperEngine : ravlex::Object {
    // The class of the chain that carries the single-instance marker itself, nearest to MonoBehaviour first;
    // null when none does.
    static ravlex::SystemType* GetParentTypeDisallowingMultipleInclusion(ravlex::SystemType* type);
    // The required component types of the chain, or null when no class carries the attribute. A class right
    // under MonoBehaviour with exactly one attribute gives that attribute's three types, nulls included.
    static ravlex::ArrayOf<ravlex::SystemType*>* GetRequiredComponents(ravlex::SystemType* type);
    // Whether a class of the chain carries the editor-script marker itself.
    static bool CheckIsEditorScript(ravlex::SystemType* type);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AttributeHelperEngine)
