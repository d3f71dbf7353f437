// ObjectTypeTree: the type tree of a live object, recorded by running its transfer with a TypeTreeBuilder.
#include "object/ObjectTypeTree.h"

#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "serialize/TypeTreeBuilder.h"

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    tree.Reset();
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(object.GetClassID());
    TypeTreeBuilder builder(tree, options, &object, entry != nullptr ? entry->instanceSize : 0);
    object.SerializeTypeTree(builder);
}
