// XmlDocumentFuzz: feeds arbitrary text to the XML document reader; it either builds a tree whose
// nodes all answer their texts or raises XmlException, nothing else.
#include "kits/ravlex/Xml.h"

#include <cstdint>
#include <cstdlib>

namespace {

void XmlFuzzVisit(ravlex::XmlNode* node)
{
    ravlex::StringToUtf8(node->InnerText());
    if (ravlex::XmlAttributeCollection* attributes = node->Attributes())
        for (int32_t i = 0; i < attributes->Count(); ++i)
            ravlex::StringToUtf8(attributes->get_Item(i)->Value());
    for (ravlex::XmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        XmlFuzzVisit(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravlex::XmlDocument* document = ravlex::New<ravlex::XmlDocument>();
    try {
        document->LoadXml(ravlex::StringNewWithLength(reinterpret_cast<const char*>(data), size));
    } catch (const ravlex::ScriptException& error) {
        if (error.Get()->GetClass() != ravlex::ClassOf<ravlex::XmlException>())
            std::abort();
        return 0;
    }
    XmlFuzzVisit(document);
    return 0;
}
