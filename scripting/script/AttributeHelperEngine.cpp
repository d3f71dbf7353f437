// AttributeHelperEngine: each walk reads a class's own attributes only; MonoBehaviour itself is never examined.
#include "scripting/script/AttributeHelperEngine.h"

#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/CustomAttributes.h"
#include "kits/ravlex/List.h"

#include <vector>

namespace TavixEngine {

namespace {

// The classes from the type up to MonoBehaviour (excluded) or the end of the chain, the type first.
std::vector<ravlex::Class*> ChainBelowMonoBehaviour(ravlex::SystemType* type)
{
    std::vector<ravlex::Class*> chain;
    ravlex::Class* monoBehaviour = ravlex::ClassOf<MonoBehaviour>();
    for (ravlex::Class* klass = ravlex::ClassFromSystemType(type); klass != nullptr && klass != monoBehaviour;
         klass = klass->parent)
        chain.push_back(klass);
    return chain;
}

bool HasOwnAttribute(ravlex::Class* klass, ravlex::Class* attribute)
{
    return ravlex::ClassGetCustomAttributes(klass, attribute, false)->Length() > 0;
}

} // namespace

ravlex::SystemType* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ravlex::SystemType* type)
{
    const std::vector<ravlex::Class*> chain = ChainBelowMonoBehaviour(type);
    // Popped from the stack the walk pushed: the class nearest to MonoBehaviour comes first.
    for (auto klass = chain.rbegin(); klass != chain.rend(); ++klass)
        if (HasOwnAttribute(*klass, ravlex::ClassOf<SingleInstanceComponent>()))
            return static_cast<ravlex::SystemType*>(ravlex::ClassGetTypeObject(*klass));
    return nullptr;
}

ravlex::ArrayOf<ravlex::SystemType*>* AttributeHelperEngine::GetRequiredComponents(ravlex::SystemType* type)
{
    if (type == nullptr)
        return nullptr;
    ravlex::Class* monoBehaviour = ravlex::ClassOf<MonoBehaviour>();
    // The list is a script list, so the type objects it holds stay where the collector sees them.
    ravlex::List<ravlex::SystemType*>* required = nullptr;
    for (ravlex::Class* klass : ChainBelowMonoBehaviour(type))
    {
        auto* attributes = static_cast<ravlex::ArrayOf<RequiresComponent*>*>(
            ravlex::ClassGetCustomAttributes(klass, ravlex::ClassOf<RequiresComponent>(), false));
        if (required == nullptr && attributes->Length() == 1 && klass->parent == monoBehaviour)
        {
            RequiresComponent* only = attributes->Elements()[0];
            auto* types = ravlex::NewArray<ravlex::SystemType*>(3);
            types->Elements()[0] = only->m_Type0;
            types->Elements()[1] = only->m_Type1;
            types->Elements()[2] = only->m_Type2;
            return types;
        }
        for (RequiresComponent* attribute : *attributes)
        {
            if (required == nullptr)
                required = ravlex::New<ravlex::List<ravlex::SystemType*>>();
            for (ravlex::SystemType* requiredType : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
                if (requiredType != nullptr)
                    required->Add(requiredType);
        }
    }
    return required != nullptr ? required->ToArray() : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(ravlex::SystemType* type)
{
    for (ravlex::Class* klass : ChainBelowMonoBehaviour(type))
        if (HasOwnAttribute(klass, ravlex::ClassOf<EditorScript>()))
            return true;
    return false;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::AttributeHelperEngine, "TavixEngine.dll", "TavixEngine", "AttributeHelperEngine")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_METHODS(GetParentTypeDisallowingMultipleInclusion, GetRequiredComponents, CheckIsEditorScript);
}
