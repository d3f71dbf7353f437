// CGProgram: registration and the type tree under the text asset's type name.
#include "shaders/CGProgram.h"

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

CGProgram::CGProgram(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
}

CGProgram::~CGProgram() = default;

void CGProgram::SerializeTypeTree(TypeTreeBuilder& builder)
{
    builder.OpenNode("Base", "TextAsset", this, 0);
    TextAsset::Transfer(builder);
    builder.CloseNode();
}

void CGProgram::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::CGProgram, sizeof(CGProgram), &ProduceObject<CGProgram>);
}
