// ObjectTypeTree: the type tree of a live object, recorded by running its transfer with a TypeTreeBuilder.
#pragma once

#include <cstdint>

class Object;
class TypeTree;

// A fresh root filled by the object's type-tree operation; offsets against the class's registered instance size.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options);
