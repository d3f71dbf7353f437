// TextAsset: the text is kept as bytes, so binary content survives a read and a write unchanged.
#include "scripting/TextAsset.h"

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

TextAsset::~TextAsset() = default;

bool TextAsset::SetScriptText(const std::string& text, bool)
{
    // The whole string is assigned by length, so zero bytes inside it are kept.
    m_Script = text;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    // The caller gets a reference, so the empty string must outlive the call; one static serves
    // every plain text asset.
    static const std::string kNoClassName;
    return kNoClassName;
}

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // This order is the stored layout and differs from the members' declaration order; swapping
    // the two strings would misread existing data.
    TRANSFER(m_Script);
    transfer.Align();
    TRANSFER(m_PathName);
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(TextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

void TextAsset::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::TextAsset, sizeof(TextAsset), &ProduceObject<TextAsset>);
}
