// Xml: System.Xml's document reader over pugixml.
#include "kits/ravlex/Xml.h"

#include <pugixml.hpp>

#include <string>

namespace ravlex {

namespace {

constexpr int kXmlMaxDepth = 256; // deeper documents are refused rather than risking the stack
// The default flags are widened so that comments, the declaration and processing instructions
// become nodes. Text made only of whitespace and the doctype are still left out by pugixml, so
// indentation between elements yields no Text nodes.
constexpr unsigned kXmlParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_pi;

[[noreturn]] void XmlRaise(const std::string& reason, const std::string& text, ptrdiff_t offset)
{
    int line = 1, position = 1;
    for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<size_t>(i)] == '\n') {
            ++line;
            // The count advances once per character, because UTF-8 continuation bytes (10xxxxxx)
            // are skipped: an accented letter of two bytes moves the position by one.
            position = 1;
        } else if ((static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80) {
            ++position;
        }
    }
    const std::string message = reason + " Line " + std::to_string(line) + ", position " + std::to_string(position) + ".";
    Raise<XmlException>(message.c_str());
}

XmlNode* XmlNewNode(XmlNodeType type, const char* name, const char* value, XmlNode* parent)
{
    XmlNode* node = New<XmlNode>();
    node->nodeType = static_cast<int32_t>(type);
    node->name = StringNew(name);
    // A null value means that the node kind has none, as for elements, and stays distinct from the
    // empty string of an attribute such as a="".
    node->value = value ? StringNew(value) : nullptr;
    node->parentNode = parent;
    // Every node gets an array, even a leaf, so code that walks the tree can ask for its length
    // without a null test.
    node->children = NewArray<XmlNode*>(0);
    return node;
}

// Copies a parsed node's children into script nodes under owner.
void XmlBuildChildren(const pugi::xml_node& source, XmlNode* owner, const std::string& text, int depth)
{
    // The document itself is built at depth 0 and the root element's children at depth 1, so 256
    // nested elements are accepted and the 257th is refused. The limit also bounds XmlAppendText,
    // which recurses over the same tree.
    if (depth > kXmlMaxDepth)
        XmlRaise("The document is nested too deeply.", text, source.offset_debug());
    // Script arrays have a fixed length, so the children are counted first. The count must leave
    // out exactly what the switch below skips, or the array would end in null entries or be
    // overrun.
    int32_t count = 0;
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling())
        if (child.type() != pugi::node_doctype)
            ++count;
    owner->children = NewArray<XmlNode*>(count);
    int32_t index = 0;
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling()) {
        XmlNode* node = nullptr;
        switch (child.type()) {
        case pugi::node_element: {
            node = XmlNewNode(XmlNodeType::Element, child.name(), nullptr, owner);
            int32_t attributeCount = 0;
            for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute())
                ++attributeCount;
            node->attributes = NewArray<XmlNode*>(attributeCount);
            int32_t position = 0;
            for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute()) {
                // pugixml accepts repeated attribute names, so each one is compared with those
                // before it. The time grows with the square of an element's attribute count.
                for (pugi::xml_attribute earlier = child.first_attribute(); earlier != attribute; earlier = earlier.next_attribute())
                    if (std::string(earlier.name()) == attribute.name())
                        XmlRaise("'" + std::string(attribute.name()) + "' is a duplicate attribute name.", text, child.offset_debug());
                XmlNode* attributeNode = XmlNewNode(XmlNodeType::Attribute, attribute.name(), attribute.value(), node);
                // An attribute has the element as its parent, but its index counts within
                // attributes, not children. XmlSibling refuses attributes for this reason.
                attributeNode->indexInParent = position;
                node->attributes->Elements()[position++] = attributeNode;
            }
            // The recursive call replaces the empty array that XmlNewNode gave the element with
            // one of the right size.
            XmlBuildChildren(child, node, text, depth + 1);
            break;
        }
        case pugi::node_pcdata: node = XmlNewNode(XmlNodeType::Text, "#text", child.value(), owner); break;
        case pugi::node_cdata: node = XmlNewNode(XmlNodeType::CDATA, "#cdata-section", child.value(), owner); break;
        case pugi::node_comment: node = XmlNewNode(XmlNodeType::Comment, "#comment", child.value(), owner); break;
        case pugi::node_pi: node = XmlNewNode(XmlNodeType::ProcessingInstruction, child.name(), child.value(), owner); break;
        case pugi::node_declaration: {
            std::string declaration;
            // The parser splits the declaration into attributes, while script code sees a single
            // value, so they are joined again with one space between them, as in version="1.0"
            // encoding="utf-8".
            for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute())
                declaration += (declaration.empty() ? "" : " ") + std::string(attribute.name()) + "=\"" + attribute.value() + "\"";
            node = XmlNewNode(XmlNodeType::XmlDeclaration, "xml", declaration.c_str(), owner);
            break;
        }
        // This continues the for loop, so a skipped node takes no index and the array stays
        // without gaps.
        default: continue;
        }
        // The index equals the node's place in the owner's array, and XmlSibling relies on that to
        // find neighbours without a search.
        node->indexInParent = index;
        owner->children->Elements()[index++] = node;
    }
}

void XmlAppendText(std::u16string& out, const XmlNode* node)
{
    const XmlNodeType type = node->NodeType();
    // Only Text and CDATA add anything, in document order; comments, processing instructions and
    // the declaration contribute nothing. For <a>x<!--c--><b>y</b></a> the result is xy.
    if (type == XmlNodeType::Text || type == XmlNodeType::CDATA) {
        out += node->value->View();
        return;
    }
    if (type == XmlNodeType::Element || type == XmlNodeType::Document)
        for (int32_t i = 0; i < node->children->Length(); ++i)
            XmlAppendText(out, node->children->Elements()[i]);
}

XmlNode* XmlSibling(const XmlNode* node, int32_t step)
{
    if (!node->parentNode || node->NodeType() == XmlNodeType::Attribute)
        return nullptr;
    // A step beyond either end gives an index outside the array and so null, which is how a walk
    // over siblings ends.
    const int32_t index = node->indexInParent + step;
    const ArrayOf<XmlNode*>* siblings = node->parentNode->children;
    return index >= 0 && index < siblings->Length() ? siblings->Elements()[index] : nullptr;
}

} // namespace

XmlNodeList* XmlNode::ChildNodes()
{
    XmlNodeList* list = New<XmlNodeList>();
    // The list shares the node's array instead of copying it. LoadXml installs a new array rather
    // than changing the old one, so a list taken earlier keeps showing the earlier nodes.
    list->nodes = children ? children : NewArray<XmlNode*>(0);
    return list;
}

XmlAttributeCollection* XmlNode::Attributes()
{
    // Other node kinds give null rather than an empty collection, and GetAttribute and
    // HasAttribute test for that. For elements the array was set by XmlBuildChildren, even when
    // there are no attributes.
    if (NodeType() != XmlNodeType::Element)
        return nullptr;
    XmlAttributeCollection* collection = New<XmlAttributeCollection>();
    collection->nodes = attributes;
    return collection;
}

XmlNode* XmlNode::FirstChild() const
{
    return HasChildNodes() ? children->Elements()[0] : nullptr;
}

XmlNode* XmlNode::LastChild() const
{
    return HasChildNodes() ? children->Elements()[children->Length() - 1] : nullptr;
}

XmlNode* XmlNode::NextSibling() const
{
    return XmlSibling(this, 1);
}

XmlNode* XmlNode::PreviousSibling() const
{
    return XmlSibling(this, -1);
}

String* XmlNode::InnerText()
{
    const XmlNodeType type = NodeType();
    // Only elements and documents gather text from their descendants. Other kinds return their own
    // value, so a comment asked directly gives its text although it is left out of its parent's.
    if (type != XmlNodeType::Element && type != XmlNodeType::Document)
        return value ? value : StringEmpty();
    std::u16string text;
    XmlAppendText(text, this);
    return StringNewUtf16(text);
}

String* XmlNode::GetAttribute(const String* attributeName)
{
    XmlAttributeCollection* collection = Attributes();
    XmlNode* attribute = collection ? collection->get_Item(attributeName) : nullptr;
    // A missing attribute and an empty one both come back as an empty string; HasAttribute is what
    // tells them apart.
    return attribute ? attribute->value : StringEmpty();
}

bool XmlNode::HasAttribute(const String* attributeName)
{
    XmlAttributeCollection* collection = Attributes();
    return collection && collection->get_Item(attributeName);
}

XmlNode* XmlNodeList::Item(int32_t index) const
{
    // An index out of range gives null here, whereas the attribute collection raises an exception
    // for it.
    return index >= 0 && index < nodes->Length() ? nodes->Elements()[index] : nullptr;
}

XmlNode* XmlAttributeCollection::get_Item(int32_t index) const
{
    if (index < 0 || index >= nodes->Length())
        Raise<IndexOutOfRangeException>("The index being passed in is out of range.");
    return nodes->Elements()[index];
}

XmlNode* XmlAttributeCollection::get_Item(const String* attributeName) const
{
    // Names are compared in full, with any prefix included, as they were written in the document.
    // Duplicates were refused on loading, so the first match is the only one.
    for (int32_t i = 0; i < nodes->Length(); ++i)
        if (StringEquals(nodes->Elements()[i]->name, attributeName))
            return nodes->Elements()[i];
    return nullptr;
}

XmlDocument::XmlDocument()
{
    // The constructor leaves a usable empty document: before LoadXml it has no children, and
    // DocumentElement returns null.
    nodeType = static_cast<int32_t>(XmlNodeType::Document);
    name = StringNew("#document");
    children = NewArray<XmlNode*>(0);
}

// The source is checked and parsed into a temporary pugixml tree, which is then copied into script
// nodes. The text stays unchanged throughout, because every error position is worked out from it.
void XmlDocument::LoadXml(const String* xml)
{
    if (!xml)
        Raise<ArgumentNullException>("Value cannot be null.");
    const std::string text = StringToUtf8(xml);
    // Text outside the root element is refused, though the parser would drop it silently.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    // An empty or blank text finds neither a first nor a last character, passes both tests and is
    // reported by the parser as having no root element.
    if (first != std::string::npos && text[first] != '<')
        XmlRaise("Data at the root level is invalid.", text, static_cast<ptrdiff_t>(first));
    if (last != std::string::npos && text[last] != '>')
        XmlRaise("Data at the root level is invalid.", text, static_cast<ptrdiff_t>(last));
    pugi::xml_document parsed;
    // The encoding is fixed because the string was just converted to UTF-8, whatever its
    // declaration names. With no conversion in the parser, its offsets also match the bytes of
    // text.
    const pugi::xml_parse_result result = parsed.load_buffer(text.data(), text.size(), kXmlParseFlags, pugi::encoding_utf8);
    // This status is picked out ahead of the general failure to give it its own message, placed at
    // the end of the text.
    if (result.status == pugi::status_no_document_element)
        XmlRaise("Root element is missing.", text, static_cast<ptrdiff_t>(text.size()));
    if (!result)
        XmlRaise(std::string(result.description()) + ".", text, result.offset);
    int32_t elements = 0;
    for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling()) {
        // The counter rises only for elements, so comments and the declaration beside the root are
        // allowed. For <a/><b/> it reaches 2 at b, and the error points there.
        if (child.type() == pugi::node_element && ++elements > 1)
            XmlRaise("There are multiple root elements.", text, child.offset_debug());
        // The tests at both ends look at single characters only. A CDATA section ahead of the root
        // starts with < and passes them, so it is refused here.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            XmlRaise("Data at the root level is invalid.", text, child.offset_debug());
    }
    // The document's children are first touched here, so a text refused by the checks above leaves
    // the earlier tree in place.
    XmlBuildChildren(parsed, this, text, 0);
}

XmlNode* XmlDocument::DocumentElement() const
{
    // The root element need not be the first child, since a declaration or comments may come
    // before it.
    for (int32_t i = 0; children && i < children->Length(); ++i)
        if (children->Elements()[i]->NodeType() == XmlNodeType::Element)
            return children->Elements()[i];
    return nullptr;
}

} // namespace ravlex

namespace {
constexpr const char* kXmlAssembly = "System.Xml.dll";
}

RAVLEX_DEFINE_CLASS(ravlex::XmlException, kXmlAssembly, "System.Xml", "XmlException")
{
    b.Parent<ravlex::SystemException>().Flags(ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::XmlNodeType, kXmlAssembly, "System.Xml", "XmlNodeType")
{
    using ravlex::XmlNodeType;
    b.Value("None", XmlNodeType::None);
    b.Value("Element", XmlNodeType::Element);
    b.Value("Attribute", XmlNodeType::Attribute);
    b.Value("Text", XmlNodeType::Text);
    b.Value("CDATA", XmlNodeType::CDATA);
    b.Value("ProcessingInstruction", XmlNodeType::ProcessingInstruction);
    b.Value("Comment", XmlNodeType::Comment);
    b.Value("Document", XmlNodeType::Document);
    b.Value("XmlDeclaration", XmlNodeType::XmlDeclaration);
}
RAVLEX_DEFINE_CLASS(ravlex::XmlNode, kXmlAssembly, "System.Xml", "XmlNode")
{
    using ravlex::XmlNode;
    b.Field("nodeType", &XmlNode::nodeType, ravlex::FieldAttributes::Private);
    b.Field("name", &XmlNode::name, ravlex::FieldAttributes::Private);
    b.Field("value", &XmlNode::value, ravlex::FieldAttributes::Private);
    b.Field("parentNode", &XmlNode::parentNode, ravlex::FieldAttributes::Private);
    b.Field("children", &XmlNode::children, ravlex::FieldAttributes::Private);
    b.Field("attributes", &XmlNode::attributes, ravlex::FieldAttributes::Private);
    b.Field("indexInParent", &XmlNode::indexInParent, ravlex::FieldAttributes::Private);
    b.Method("get_NodeType", &XmlNode::NodeType);
    b.Method("get_Name", &XmlNode::Name);
    b.Method("get_Value", &XmlNode::Value);
    b.Method("get_ParentNode", &XmlNode::ParentNode);
    b.Method("get_ChildNodes", &XmlNode::ChildNodes);
    b.Method("get_Attributes", &XmlNode::Attributes);
    b.Method("get_FirstChild", &XmlNode::FirstChild);
    b.Method("get_LastChild", &XmlNode::LastChild);
    b.Method("get_NextSibling", &XmlNode::NextSibling);
    b.Method("get_PreviousSibling", &XmlNode::PreviousSibling);
    b.Method("get_HasChildNodes", &XmlNode::HasChildNodes);
    b.Method("get_InnerText", &XmlNode::InnerText);
    b.Method("GetAttribute", &XmlNode::GetAttribute);
    b.Method("HasAttribute", &XmlNode::HasAttribute);
}
RAVLEX_DEFINE_CLASS(ravlex::XmlNodeList, kXmlAssembly, "System.Xml", "XmlNodeList")
{
    b.Field("nodes", &ravlex::XmlNodeList::nodes, ravlex::FieldAttributes::Private);
    b.Method("get_Count", &ravlex::XmlNodeList::Count);
    b.Method("Item", &ravlex::XmlNodeList::Item);
}
RAVLEX_DEFINE_CLASS(ravlex::XmlAttributeCollection, kXmlAssembly, "System.Xml", "XmlAttributeCollection")
{
    using ravlex::XmlAttributeCollection;
    b.Field("nodes", &XmlAttributeCollection::nodes, ravlex::FieldAttributes::Private);
    b.Method("get_Count", &XmlAttributeCollection::Count);
    // get_Item is overloaded, so each address needs a cast to select one version. Both are
    // registered under the same name and differ by parameter type, index or attribute name.
    b.Method("get_Item", static_cast<ravlex::XmlNode* (XmlAttributeCollection::*)(int32_t) const>(&XmlAttributeCollection::get_Item));
    b.Method("get_Item", static_cast<ravlex::XmlNode* (XmlAttributeCollection::*)(const ravlex::String*) const>(&XmlAttributeCollection::get_Item));
}
RAVLEX_DEFINE_CLASS(ravlex::XmlDocument, kXmlAssembly, "System.Xml", "XmlDocument")
{
    // With XmlNode as its parent, a document offers the node methods to scripts as well, and only
    // its own two are registered here.
    b.Parent<ravlex::XmlNode>();
    b.Method("LoadXml", &ravlex::XmlDocument::LoadXml);
    b.Method("get_DocumentElement", &ravlex::XmlDocument::DocumentElement);
}
