// Tests of the XML document reader.
#include "kits/ravlex/Xml.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

// Null gets a text of its own, so a check can tell a missing value from an empty string; the tests
// below expect both.
std::string Utf8(const String* string)
{
    return string ? StringToUtf8(string) : "(null)";
}

// "name(type)" of each child, for comparing whole child lists.
std::string Children(XmlNode* node)
{
    // The numbers are the node types: 1 element, 3 text, 4 CDATA, 8 comment, 17 XML declaration.
    std::string text;
    XmlNodeList* list = node->ChildNodes();
    for (int32_t i = 0; i < list->Count(); ++i)
        text += (i ? " " : "") + Utf8(list->Item(i)->Name()) + "(" + std::to_string(static_cast<int>(list->Item(i)->NodeType())) + ")";
    return text;
}

} // namespace

TEST(Xml, KeepsOrderAndCommentsAndDropsWhitespaceText)
{
    XmlDocument* document = New<XmlDocument>();
    document->LoadXml(StringNew(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<phases>\n"
        "  <!-- first phase -->\n"
        "  <phase z=\"3\" a=\"1\" m=\"2.5\" flag=\"True\">\n"
        "    <step kind=\"Dash\"/>\n"
        "    <step kind=\"Jump\">fast &amp; high <![CDATA[<raw>]]></step>\n"
        "  </phase>\n"
        "  <phase z=\"9\"/>\n"
        "</phases>\n"));
    // The declaration counts as a child of the document, while the line breaks around the root do
    // not.
    EXPECT_EQ(Children(document), "xml(17) phases(1)");
    EXPECT_EQ(Utf8(document->FirstChild()->Value()), "version=\"1.0\" encoding=\"utf-8\"");
    // FirstChild of this document is the declaration, so the root has to be fetched through
    // DocumentElement.
    XmlNode* root = document->DocumentElement();
    EXPECT_EQ(Utf8(root->Name()), "phases");
    EXPECT_EQ(Children(root), "#comment(8) phase(1) phase(1)");
    EXPECT_EQ(Utf8(root->FirstChild()->Value()), " first phase ");

    // Item 0 is the comment, so the first phase is item 1.
    XmlNode* phase = root->ChildNodes()->Item(1);
    XmlAttributeCollection* attributes = phase->Attributes();
    // An assertion that ends the test, because the loop below indexes four attributes and get_Item
    // raises past the end.
    ASSERT_EQ(attributes->Count(), 4);
    const char* names[] = {"z", "a", "m", "flag"};
    const char* values[] = {"3", "1", "2.5", "True"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Utf8(attributes->get_Item(i)->Name()), names[i]); // document order, not sorted
        EXPECT_EQ(Utf8(attributes->get_Item(i)->Value()), values[i]);
    }
    EXPECT_EQ(Utf8(attributes->get_Item(StringNew("m"))->Value()), "2.5");
    // A missing name answers null, whereas an index past the end raises, as checked below.
    EXPECT_EQ(attributes->get_Item(StringNew("missing")), nullptr);
    EXPECT_EQ(Utf8(phase->GetAttribute(StringNew("a"))), "1");
    // A missing attribute reads as empty text, so only HasAttribute can tell it from one that is
    // present but empty.
    EXPECT_EQ(Utf8(phase->GetAttribute(StringNew("missing"))), "");
    EXPECT_FALSE(phase->HasAttribute(StringNew("missing")));
    EXPECT_EQ(RaisedBy([&] { attributes->get_Item(4); }), "IndexOutOfRangeException: The index being passed in is out of range.");

    EXPECT_EQ(Children(phase), "step(1) step(1)");
    XmlNode* jump = phase->LastChild();
    // The blank before the CDATA section belongs to the text node, since only text made of nothing
    // but white space is dropped. InnerText then joins "fast & high " and "<raw>".
    EXPECT_EQ(Children(jump), "#text(3) #cdata-section(4)");
    EXPECT_EQ(Utf8(jump->InnerText()), "fast & high <raw>");
    // An element has no value of its own; its text is in its children.
    EXPECT_EQ(Utf8(jump->Value()), "(null)");
    EXPECT_EQ(Utf8(phase->InnerText()), "fast & high <raw>");
    EXPECT_EQ(Utf8(root->InnerText()), "fast & high <raw>"); // comments are no text
    EXPECT_EQ(phase->FirstChild()->NextSibling(), jump);
    EXPECT_EQ(jump->PreviousSibling(), phase->FirstChild());
    EXPECT_EQ(jump->NextSibling(), nullptr);
    EXPECT_EQ(jump->ParentNode(), phase);
    // An attribute answers the element that carries it as its parent, although it is not among
    // that element's children.
    EXPECT_EQ(phase->FirstChild()->Attributes()->get_Item(0)->ParentNode(), phase->FirstChild());
    // A text node has no attribute collection at all, so callers get null and not an empty list.
    EXPECT_EQ(jump->FirstChild()->Attributes(), nullptr);
    // Unlike the attribute collection, a child list answers null for an index past its end.
    EXPECT_EQ(root->ChildNodes()->Item(7), nullptr);
    EXPECT_EQ(Utf8(New<XmlDocument>()->Name()), "#document");

    document->LoadXml(StringNew("<a> x <b/> </a>")); // a second load replaces the content
    EXPECT_EQ(Children(document->DocumentElement()), "#text(3) b(1)"); // the blank after <b/> is dropped
    EXPECT_EQ(Utf8(document->DocumentElement()->InnerText()), " x ");
}

TEST(Xml, MalformedDocumentsRaiseWithTheirPosition)
{
    struct BadCase {
        const char* text;
        const char* error;
    };
    // Positions count from 1 within the line. In "  <b></a>" the tag </a> starts at 6 and its name
    // stands at 8, which is where the mismatch is reported. The duplicate attribute is reported at
    // the element's name, position 2, and not at the second x. The comment is 13 units long, so
    // the missing root is noticed at 14.
    const BadCase cases[] = {
        {"", "XmlException: Root element is missing. Line 1, position 1."},
        {"<!-- only -->", "XmlException: Root element is missing. Line 1, position 14."},
        {"<a>\n  <b></a>", "XmlException: Start-end tags mismatch. Line 2, position 8."},
        {"<a/><b/>", "XmlException: There are multiple root elements. Line 1, position 6."},
        {"<a x=\"1\" x=\"2\"/>", "XmlException: 'x' is a duplicate attribute name. Line 1, position 2."},
        {"<a x=1/>", "XmlException: Error parsing element attribute. Line 1, position 6."},
        {"text<a/>", "XmlException: Data at the root level is invalid. Line 1, position 1."},
        {"<a/>\n tail", "XmlException: Data at the root level is invalid. Line 2, position 5."},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row loads into a new document, so no failed load can affect the next.
        EXPECT_EQ(RaisedBy([&] { New<XmlDocument>()->LoadXml(StringNew(c.text)); }), c.error);
    }
    // Each opening tag takes three units, so 256 of them end at 768 and the name of the 257th
    // stands at 770, the position reported. The error thus comes on the way down, before any
    // closing tag is read.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    EXPECT_EQ(RaisedBy([&] { New<XmlDocument>()->LoadXml(StringNew(deep.c_str())); }),
              "XmlException: The document is nested too deeply. Line 1, position 770.");
    EXPECT_EQ(RaisedBy([] { New<XmlDocument>()->LoadXml(nullptr); }), "ArgumentNullException: Value cannot be null.");
}
