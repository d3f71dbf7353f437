// Xml: a read-only XML document for configuration texts. Child nodes and attributes keep document
// order (attributes are read by position or by name), comments are nodes, whitespace-only text is
// dropped.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

struct XmlException : SystemException {};

enum class XmlNodeType : int32_t {
    None = 0, Element = 1, Attribute = 2, Text = 3, CDATA = 4, ProcessingInstruction = 7, Comment = 8, Document = 9,
    XmlDeclaration = 17,
};

struct XmlNodeList;
struct XmlAttributeCollection;

struct XmlNode : Object {
    int32_t nodeType = 0;                 // XmlNodeType
    String* name = nullptr;               // "#text", "#comment", "#cdata-section", "#document" or the tag
    String* value = nullptr;              // text of text, comment, CDATA, attribute; null for elements
    XmlNode* parentNode = nullptr;
    ArrayOf<XmlNode*>* children = nullptr;    // elements and the document; empty for the rest
    ArrayOf<XmlNode*>* attributes = nullptr;  // elements only
    int32_t indexInParent = -1;

    XmlNodeType NodeType() const { return static_cast<XmlNodeType>(nodeType); }
    String* Name() const { return name; }
    String* Value() const { return value; }
    XmlNode* ParentNode() const { return parentNode; }
    XmlNodeList* ChildNodes();
    XmlAttributeCollection* Attributes();   // null for nodes other than elements
    XmlNode* FirstChild() const;
    XmlNode* LastChild() const;
    XmlNode* NextSibling() const;
    XmlNode* PreviousSibling() const;
    bool HasChildNodes() const { return children && children->Length() > 0; }
    // Text, CDATA and descendant texts of elements and the document; the value of other nodes.
    String* InnerText();
    // The value of the named attribute, "" when there is none.
    String* GetAttribute(const String* attributeName);
    bool HasAttribute(const String* attributeName);
};

struct XmlNodeList : Object {
    ArrayOf<XmlNode*>* nodes = nullptr;

    int32_t Count() const { return nodes->Length(); }
    XmlNode* Item(int32_t index) const; // null outside
};

struct XmlAttributeCollection : Object {
    ArrayOf<XmlNode*>* nodes = nullptr;

    int32_t Count() const { return nodes->Length(); }
    XmlNode* get_Item(int32_t index) const;           // IndexOutOfRangeException outside
    XmlNode* get_Item(const String* attributeName) const; // null when absent
};

struct XmlDocument : XmlNode {
    XmlDocument();
    // Replaces the content; malformed text raises XmlException "<reason> Line <l>, position <p>.".
    void LoadXml(const String* xml);
    XmlNode* DocumentElement() const;
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::XmlException)
RAVLEX_DECLARE_CLASS(ravlex::XmlNodeType)
RAVLEX_DECLARE_CLASS(ravlex::XmlNode)
RAVLEX_DECLARE_CLASS(ravlex::XmlNodeList)
RAVLEX_DECLARE_CLASS(ravlex::XmlAttributeCollection)
RAVLEX_DECLARE_CLASS(ravlex::XmlDocument)
