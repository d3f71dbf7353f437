// The markup parser's tree for a table of texts, written in a notation of the tests' own, the path lookup through
// names and indexes with its errors, and texts no document should be (huge, deep, cut off, ill-formed UTF-16).
#include "game/names/ServiceNames.h"
#include "game/services/MarkupNode.h"
#include "game/services/MarkupParser.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

std::string U8(const ravlex::String* text)
{
    return ravlex::StringToUtf8(text);
}

// {key=value;...} in the node's own order: 'text' for a text, true for the boolean, [node,...] for a list.
std::string Shape(ravlex::Object* value)
{
    // Null is handled first because the class test near the end calls through the pointer.
    if (value == nullptr)
        return "null";
    if (auto* text = dynamic_cast<ravlex::String*>(value))
        return "'" + U8(text) + "'";
    // Lists and nodes call back into this function for their contents, so one call prints a whole
    // tree. It is used only on small trees, since its own recursion follows their depth.
    if (auto* list = dynamic_cast<game::MarkupNodeList*>(value)) {
        std::string out = "[";
        for (int32_t i = 0; i < list->Count(); ++i)
            out += (i > 0 ? "," : "") + Shape(list->get_Item(i));
        return out + "]";
    }
    if (auto* node = dynamic_cast<game::MarkupNode*>(value)) {
        std::string out = "{";
        bool first = true;
        // The pairs are taken as the dictionary yields them and are not sorted, so an expected
        // tree fixes the order of the keys as well as their values.
        for (auto entry : ravlex::DictionaryRange<ravlex::String*, ravlex::Object*, ravlex::DictionaryPart::Pair>{node}) {
            out += first ? "" : ";";
            first = false;
            out += U8(entry.get_Key()) + "=" + Shape(entry.get_Value());
        }
        return out + "}";
    }
    // A boolean arrives boxed and has no C++ class of its own to cast to, so it is recognised by
    // its runtime class.
    if (value->GetClass() == ravlex::ClassOf<bool>())
        return ravlex::UnboxValue<bool>(value) ? "true" : "false";
    // Any other kind prints a mark that no expected tree contains, so an unexpected value fails
    // the comparison instead of stopping the run.
    return "?";
}

// Each call makes a new parser, so one case cannot affect the next. Reusing a parser is covered by
// the last test.
std::string ParsedShape(const char* text)
{
    return Shape(ravlex::New<game::MarkupParser>()->Parse(S(text)));
}

// Answers only the class name of the script error, without its message, or "nothing" when the
// action returns normally. An exception of any other C++ type is not caught and fails the test.
template <class Action>
std::string RaisedBy(Action&& action)
{
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

// If one of these keys changes, this test says so directly, while the tree tests would only show
// many mismatched texts.
TEST(MarkupParser, TheRegistryTextsAreTheKeysOfTheTree)
{
    // The notation below spells the keys out; the opener is compared nine characters at a time.
    EXPECT_STREQ(game::names::kTextKey, "#text");
    EXPECT_STREQ(game::names::kNameKey, "#name");
    EXPECT_STREQ(game::names::kAttributePrefix, "@");
    EXPECT_EQ(std::string(game::names::kCdataOpener).size(), 9u);
}

TEST(MarkupParser, BuildsTheTreeEachRuleDescribes)
{
    struct Case {
        const char* what;
        const char* text;
        const char* tree;
    };
    // The outermost braces are the root, which has no #name, and an element hangs under its name
    // in a list even when it is alone. Closing tags match by position: in <r><e/>x</r> the element
    // is named e/, takes the x and is closed by </r>, so r itself stays open. In <a><b>x</a>y</b>
    // the first closing tag ends b, and y belongs to a.
    const Case cases[] = {
        {"single- and double-quoted attributes and text", "<a x='1' y=\"two\">hi</a>",
         "{#text='';a=[{#text='hi';#name='a';@x='1';@y='two'}]}"},
        {"an empty element with a space before its slash is closed", "<r><e /></r>",
         "{#text='';r=[{#text='';#name='r';e=[{#text='';#name='e'}]}]}"},
        {"without the space the slash ends its name and it stays open", "<r><e/>x</r>",
         "{#text='';r=[{#text='';#name='r';e/=[{#text='x';#name='e/'}]}]}"},
        {"a valueless attribute before /> is true", "<a b/>", "{#text='';a=[{#text='';#name='a';@b=true}]}"},
        {"the same with a space before the slash", "<a b />", "{#text='';a=[{#text='';#name='a';@b=true}]}"},
        {"a valueless attribute before > is the empty text", "<a b>t</a>",
         "{#text='';a=[{#text='t';#name='a';@b=''}]}"},
        {"an unquoted value is dropped, the next attribute kept", "<a v=12 w=\"x\"/>",
         "{#text='';a=[{#text='';#name='a';@v='';@w='x'}]}"},
        {"either quote closes a value; a stray one starts a name", "<a p='v\" q=\"it's'></a>",
         "{#text='';a=[{#text='';#name='a';@p='v';@q='it';@s'=''}]}"},
        {"comments and processing instructions leave no trace",
         "<?xml version=\"1.0\"?><!-- c <b> --><a>t<!--x-->u</a>", "{#text='';a=[{#text='tu';#name='a'}]}"},
        {"character data joins the text, tags and all", "<a>x<![CDATA[<b>&]]>y</a>",
         "{#text='';a=[{#text='x<b>&y';#name='a'}]}"},
        {"text before the first tag is the root's, text after the last tag nobody's", "lead<a>in</a>tail",
         "{#text='lead';a=[{#text='in';#name='a'}]}"},
        {"a closing tag closes the innermost element whatever its name", "<a><b>x</a>y</b>",
         "{#text='';a=[{#text='y';#name='a';b=[{#text='x';#name='b'}]}]}"},
        {"children of one name in document order", "<l><i>2</i><j /><i>1</i></l>",
         "{#text='';l=[{#text='';#name='l';i=[{#text='2';#name='i'},{#text='1';#name='i'}];j=[{#text='';#name='j'}]}]}"},
        {"an unclosed element keeps the text gathered before its last tag", "<a>one<b>two",
         "{#text='';a=[{#text='one';#name='a';b=[{#text='';#name='b'}]}]}"},
        {"a stray closing tag at the root is ignored", "x</q>y<a>z</a>", "{#text='xy';a=[{#text='z';#name='a'}]}"},
        {"an element named as the text key hangs under no name", "<#text>lost</#text><a>kept</a>",
         "{#text='';a=[{#text='kept';#name='a'}]}"},
        {"a self-closing end with no element open is ignored; the lone space starts the next name", "< x/>t<a>u</a>",
         "{#text='t';@x=true; a=[{#text='u';#name=' a'}]}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsedShape(c.text), c.tree) << c.what << ": " << c.text;
}

// Broken markup still gives a tree in the table above, but a null text raises instead of giving an
// empty root.
TEST(MarkupParser, ANullTextIsAnError)
{
    EXPECT_EQ(RaisedBy([] { ravlex::New<game::MarkupParser>()->Parse(nullptr); }), "System.ArgumentNullException");
}

// A path alternates between a name, which looks up a key in a node, and an index, which picks a
// node from the list found there. For l>0>i>1>@k that is the list l, its first node, that node's
// list i, its second node and the attribute k, which is b.
TEST(MarkupNode, PathsWalkNamesAndIndexes)
{
    game::MarkupNode* root = ravlex::New<game::MarkupParser>()->Parse(
        S("<l n=\"top\"><i k=\"a\">1</i><i k=\"b\">2<j>deep</j></i></l>"));
    EXPECT_EQ(U8(root->GetValue(S("l>0>@n"))), "top");
    EXPECT_EQ(U8(root->GetValue(S("l>0>i>1>@k"))), "b");
    // The text key is an ordinary last segment, so an element's text is reached in the same way as
    // an attribute.
    EXPECT_EQ(U8(root->GetValue(S("l>0>i>1>j>0>#text"))), "deep");
    EXPECT_EQ(U8(root->GetValue(S("l>0>i>0>#text"))), "1");

    game::MarkupNodeList* items = root->GetNodeList(S("l>0>i"));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Count(), 2);
    // A node found by a path can start a path of its own, so @k below is looked up from this
    // element and not from the root.
    game::MarkupNode* first = root->GetNode(S("l>0>i>0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(U8(first->GetValue(S("@k"))), "a");
    // Both lookups answer the same object, not a copy, so a change made through one would be seen
    // through the other.
    EXPECT_EQ(root->GetObject(S("l>0>i>0")), items->get_Item(0));

    // A missing name ends the walk with null, whatever follows; a value that is no list ends it with the value.
    EXPECT_EQ(root->GetObject(S("l>0>missing")), nullptr);
    // After the missing name neither the 0 nor the x is looked at, so no index error is raised for
    // them.
    EXPECT_EQ(root->GetObject(S("l>0>missing>0>x")), nullptr);
    EXPECT_EQ(U8(root->GetValue(S("l>0>@n>7>q"))), "top");
    // Each typed lookup answers null for an object of another kind.
    EXPECT_EQ(root->GetValue(S("l")), nullptr);
    // The name l alone leads to a list, even though it holds one element, so reaching the node
    // needs the index as well.
    EXPECT_EQ(root->GetNode(S("l")), nullptr);
    EXPECT_EQ(root->GetNodeList(S("l>0")), nullptr);
    EXPECT_EQ(root->GetNode(S("l>0>@n")), nullptr);

    // After a list the next segment has to be a number. A word fails to parse, and so does the
    // empty segment left by a trailing separator.
    EXPECT_EQ(RaisedBy([&] { root->GetObject(S("l>zero")); }), "System.FormatException");
    EXPECT_EQ(RaisedBy([&] { root->GetObject(S("l>0>i>")); }), "System.FormatException");
    // The tree has one l, so 0 is its only index. Here 1 and -1 do parse as numbers and fail
    // later, when the list is asked for them, which is why the error differs from the two above.
    EXPECT_EQ(RaisedBy([&] { root->GetObject(S("l>1")); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { root->GetObject(S("l>-1")); }), "System.ArgumentOutOfRangeException");
}

TEST(MarkupNode, PopAnswersTheLastNodeAndFailsOnAnEmptyList)
{
    auto* list = ravlex::New<game::MarkupNodeList>();
    auto* a = ravlex::New<game::MarkupNode>();
    auto* b = ravlex::New<game::MarkupNode>();
    // Push answers the new count, and Pop then gives the nodes back in reverse order.
    EXPECT_EQ(list->Push(a), 1);
    EXPECT_EQ(list->Push(b), 2);
    EXPECT_EQ(list->Pop(), b);
    EXPECT_EQ(list->Pop(), a);
    // Two pushes and two pops have left the list empty, so this third pop has nothing to answer
    // and raises instead of returning null.
    EXPECT_EQ(RaisedBy([&] { list->Pop(); }), "System.ArgumentOutOfRangeException");
}

TEST(MarkupParser, SurvivesHugeDeepCutOffAndIllFormedTexts)
{
    // One parser reads all the texts below, so each Parse call has to start afresh, even after a
    // text that was cut off with elements still open.
    auto* parser = ravlex::New<game::MarkupParser>();

    // A megabyte of siblings: every one in the list, the text of each its own.
    std::string wide;
    const std::string sibling = "<s v='12345'>abcdefghij</s>";
    // The division rounds down and the added one takes the text past a megabyte: 1048576 / 27 is
    // 38836, so there are 38837 siblings.
    const size_t siblings = (1u << 20) / sibling.size() + 1;
    for (size_t i = 0; i < siblings; ++i)
        wide += sibling;
    game::MarkupNode* root = parser->Parse(S(wide.c_str()));
    ASSERT_NE(root->GetNodeList(S("s")), nullptr);
    EXPECT_EQ(root->GetNodeList(S("s"))->Count(), static_cast<int32_t>(siblings));
    // Reads the text of the last sibling, at index count minus one, so a list that lost or merged
    // its tail would be noticed.
    EXPECT_EQ(U8(root->GetValue(S(("s>" + std::to_string(siblings - 1) + ">#text").c_str()))), "abcdefghij");

    // A hundred thousand nested elements, and a path of ten thousand segments into them.
    constexpr int kDepth = 100000;
    // At this depth a parser that called itself for each element could run out of stack. The tree
    // is then checked only through paths, since Shape would recurse just as deep.
    std::string deep;
    for (int i = 0; i < kDepth; ++i)
        deep += "<d>";
    deep += "core";
    for (int i = 0; i < kDepth; ++i)
        deep += "</d>";
    root = parser->Parse(S(deep.c_str()));
    std::string path;
    // Only the first pair goes without a leading separator, because a path that began with one
    // would start with an empty name. The 5000 pairs make the ten thousand segments.
    for (int i = 0; i < 5000; ++i)
        path += i == 0 ? "d>0" : ">d>0";
    game::MarkupNode* inner = root->GetNode(S(path.c_str()));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(U8(inner->GetValue(S("#name"))), "d");
    // The same long path ends at a list and then gives it a word, so the index error is still
    // raised after thousands of good steps.
    EXPECT_EQ(RaisedBy([&] { root->GetObject(S((path + ">d>x").c_str())); }), "System.FormatException");
    // A path of nothing but separators is a run of empty names. The root has no such key, so the
    // walk ends at the first one with null.
    std::string missing(20000, '>');
    EXPECT_EQ(root->GetObject(S(missing.c_str())), nullptr);

    // Cut off inside a comment, a character-data section, a processing instruction and a tag: what came before
    // stays.
    for (const char* cut : {"<a>t</a><!-- open", "<a>t</a><![CDATA[open", "<a>t</a><![CDATA[", "<a>t</a><?pi",
                            "<a>t</a><b x='open", "<a>t</a><"})
        EXPECT_EQ(Shape(parser->Parse(S(cut))->GetValue(S("a>0>#text"))), "'t'") << cut;

    // Lone surrogates pass through as the units they are.
    const std::u16string units = u"<a>\xD800x\xDC00</a>";
    // The text goes in as UTF-16 and is compared as UTF-16 below, because a lone surrogate has no
    // valid UTF-8 form and a conversion could hide a change.
    ravlex::String* text = parser->Parse(ravlex::StringNewUtf16(units))->GetValue(S("a>0>#text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->View(), std::u16string_view(u"\xD800x\xDC00"));
}

} // namespace
