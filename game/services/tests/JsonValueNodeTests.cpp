// The tree's shared operations: the conversions through a leaf's text, equality and the static conversions, the
// escapes, and the compact and indented texts with their length-based separator rule.
#include "game/services/JsonValueNode.h"

#include "game/names/ServiceNames.h"
#include "game/services/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using game::JsonArrayNode;
using game::JsonObjectNode;
using game::JsonPendingNode;
using game::JsonTextNode;
using game::JsonValueNode;
using json_test::Leaf;
using json_test::RaisedBy;
using json_test::S;
using json_test::Shape;
using json_test::U8;
namespace names = game::names;

namespace {

// The whole text has to be a number once the blanks around it are ignored. No leading part is
// taken: "12abc" gives 0, not 12, and "1.5" gives 0, not 1.
TEST(JsonValueNode, GetIntReadsA32BitDecimalAndGivesZeroForAnythingElse)
{
    struct IntCase {
        const char* text;
        int32_t expected;
    };
    // 2147483647 and 2147483648 stand on either side of the upper edge: the first reads as itself,
    // the second as 0, so an overflow neither wraps to a negative number nor stops at the maximum.
    // Callers cannot tell a failed conversion from a real "0".
    const IntCase cases[] = {
        {" 42\t", 42}, {"-17", -17}, {"+8", 8}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", 0}, // overflow
        {"1.5", 0}, {"1e3", 0}, {"12abc", 0}, {"", 0}, {"0x10", 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Leaf(c.text)->GetInt(), c.expected);
    }
}

// Both methods accept far more than GetInt does, so the same leaf can read differently: "1e3" is 0
// as an integer, while "-1.5e3" is -1500 here. Text that is no number gives 0 and raises nothing.
TEST(JsonValueNode, GetFloatAndGetDoubleTakeEveryNumberStyle)
{
    struct RealCase {
        const char* text;
        double expected;
    };
    // The currency sign is written as its two UTF-8 bytes in a literal of its own. Joined to
    // "7.5", the hexadecimal escape would take the 7 as a further digit and no longer fit in a
    // char.
    const RealCase cases[] = {
        {" 2.5 ", 2.5},
        {"5-", -5},            // trailing sign
        {"(3.25)", -3.25},     // parentheses
        {"1,234.5", 1234.5},   // thousands separators
        {"1,5", 15},           // the invariant culture: the comma groups, it is no decimal mark
        {"-1.5e3", -1500},     // exponent
        {"\xC2\xA4" "7.5", 7.5}, // the invariant culture's currency sign
        {"+.5", 0.5},
        {"word", 0}, {"true", 0}, {"", 0}, {"1.2.3", 0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Exact comparison works here because the expected values, such as -3.25 and 1234.5, have
        // exact binary forms in both double and float, so the cast on the next line loses nothing.
        EXPECT_EQ(Leaf(c.text)->GetDouble(), c.expected);
        EXPECT_EQ(Leaf(c.text)->GetFloat(), static_cast<float>(c.expected));
    }
    // Precision: the single rounds where the double does not.
    EXPECT_EQ(Leaf("0.1")->GetDouble(), 0.1);
    EXPECT_EQ(Leaf("0.1")->GetFloat(), 0.1f);
    // Widening the float back to double keeps its rounding error: 0.1f is about 0.1000000015,
    // which differs from the double 0.1. This separates the two precisions, which the table above
    // cannot do.
    EXPECT_NE(static_cast<double>(Leaf("0.1")->GetFloat()), 0.1);
}

// The boolean words are tried first, ignoring case and the blanks around them. Any other text
// counts as true unless it is empty, so "0" and "no" are true.
TEST(JsonValueNode, GetBoolMatchesTheBooleanWordsElseTellsWhetherThereIsText)
{
    // The variants are made from the registry's words, so the cases follow if those words change.
    // The cast to unsigned char is needed because toupper is undefined for a negative char.
    const std::string upperTrue = [] {
        std::string word = names::TrueText;
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return word;
    }();
    std::string mixedFalse = names::FalseText;
    // One changed letter gives a mixed-case word, which a comparison against just the lower-case
    // and upper-case spellings would miss.
    mixedFalse[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixedFalse[0])));
    struct BoolCase {
        std::string text;
        bool expected;
    };
    // The pair " " and "" shows that the test for emptiness looks at the text as it stands: blanks
    // are ignored when matching a word, but they are not trimmed away before asking whether there
    // is text.
    const BoolCase cases[] = {
        {names::TrueText, true},
        {upperTrue, true},
        {" " + std::string(names::TrueText) + "\t", true},
        {names::FalseText, false},
        {"  " + mixedFalse + " ", false},
        {"0", true},  // not a boolean word, not empty
        {"no", true},
        {" ", true},  // blanks are text
        {"", false},
    };
    for (const BoolCase& c : cases) {
        // The added quotes make the blanks and the empty text visible in a failure message.
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(Leaf(c.text.c_str())->GetBool(), c.expected);
    }
}

TEST(JsonValueNode, SettersWriteTheGeneralTextOfTheirValue)
{
    // The lambdas capture nothing, so they convert to a plain function pointer and the table needs
    // no std::function.
    struct SetCase {
        const char* name;
        void (*set)(JsonValueNode*);
        const char* expected;
    };
    // Floats keep 7 significant digits and doubles 15, without trailing zeros: 3.14159265f becomes
    // 3.141593 and 1.0 / 3.0 becomes fifteen threes. This is why 0.1f prints as 0.1 although its
    // stored value is slightly larger. The exponent form starts when the number has more integer
    // digits than the precision, as in 1.234568E+08, or is as small as 0.00001; 0.0001 is still
    // written out. The exponent has a sign and at least two digits.
    const SetCase cases[] = {
        {"int", [](JsonValueNode* n) { n->SetInt(-250); }, "-250"},
        {"float 1.5", [](JsonValueNode* n) { n->SetFloat(1.5f); }, "1.5"},
        {"float 0.1", [](JsonValueNode* n) { n->SetFloat(0.1f); }, "0.1"},
        {"float 7 digits", [](JsonValueNode* n) { n->SetFloat(3.14159265f); }, "3.141593"},
        {"float large", [](JsonValueNode* n) { n->SetFloat(123456789.0f); }, "1.234568E+08"},
        {"float 1e10", [](JsonValueNode* n) { n->SetFloat(1e10f); }, "1E+10"},
        {"float 0.0001", [](JsonValueNode* n) { n->SetFloat(0.0001f); }, "0.0001"},
        {"float small", [](JsonValueNode* n) { n->SetFloat(0.00001f); }, "1E-05"},
        {"double third", [](JsonValueNode* n) { n->SetDouble(1.0 / 3.0); }, "0.333333333333333"},
        {"double 15 digits", [](JsonValueNode* n) { n->SetDouble(12345678.9); }, "12345678.9"},
        {"double large", [](JsonValueNode* n) { n->SetDouble(1e20); }, "1E+20"},
        {"double small", [](JsonValueNode* n) { n->SetDouble(-2.5e-7); }, "-2.5E-07"},
        {"bool true", [](JsonValueNode* n) { n->SetBool(true); }, names::TrueText},
        {"bool false", [](JsonValueNode* n) { n->SetBool(false); }, names::FalseText},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from "old" makes a setter that changes nothing fail the comparison.
        JsonValueNode* leaf = Leaf("old");
        c.set(leaf);
        EXPECT_EQ(U8(leaf->GetText()), c.expected);
    }
    // The constructors from values apply the same setters.
    EXPECT_EQ(U8(ravlex::New<JsonTextNode>(0.1f)->GetText()), "0.1");
    // The argument's type picks the constructor, so 7 has to arrive as an int and true as a bool;
    // a bool taken as a number would not give the boolean word.
    EXPECT_EQ(U8(ravlex::New<JsonTextNode>(7)->GetText()), "7");
    EXPECT_EQ(U8(ravlex::New<JsonTextNode>(true)->GetText()), names::TrueText);
    // On containers and the bare node the text is empty and the setters change nothing.
    JsonValueNode* nodes[] = {ravlex::New<JsonValueNode>(), ravlex::New<JsonObjectNode>(),
                              ravlex::New<JsonArrayNode>()};
    // Writing comes before reading, so the checks prove that the values were ignored. The results,
    // 0 and false, are those an empty leaf gives.
    for (JsonValueNode* node : nodes) {
        node->SetInt(5);
        node->SetText(S("x"));
        EXPECT_EQ(U8(node->GetText()), "");
        EXPECT_EQ(node->GetInt(), 0);
        EXPECT_FALSE(node->GetBool());
    }
}

TEST(JsonValueNode, EqualityIsIdentityExceptThatAPlaceholderEqualsNull)
{
    // Two separate nodes with the same text: comparing them shows that the text plays no part in
    // equality.
    JsonValueNode* leaf = Leaf("1");
    JsonValueNode* twin = Leaf("1");
    // The new object has no key "k", so the lookup yields the placeholder that the checks below
    // compare with null.
    JsonValueNode* pending = ravlex::New<JsonObjectNode>()->GetByKey(S("k"));
    EXPECT_TRUE(JsonValueNode::op_Equality(leaf, leaf));
    EXPECT_FALSE(JsonValueNode::op_Equality(leaf, twin));
    EXPECT_FALSE(JsonValueNode::op_Equality(leaf, nullptr));
    EXPECT_FALSE(JsonValueNode::op_Equality(nullptr, leaf));
    EXPECT_TRUE(JsonValueNode::op_Equality(nullptr, nullptr));
    // Both orders are checked because the placeholder may stand on either side, and each operand
    // needs the same treatment.
    EXPECT_TRUE(JsonValueNode::op_Equality(pending, nullptr));
    EXPECT_TRUE(JsonValueNode::op_Equality(nullptr, pending));
    EXPECT_TRUE(JsonValueNode::op_Inequality(leaf, twin));
    EXPECT_FALSE(leaf->Equals(twin));
    EXPECT_TRUE(leaf->Equals(leaf));
    EXPECT_FALSE(leaf->Equals(nullptr));
    // The hash belongs to the object, in step with Equals: it is stable for one node, and the twin
    // with the same text gets another. Nodes used as table keys are therefore found by identity,
    // not by content.
    EXPECT_EQ(leaf->GetHashCode(), leaf->GetHashCode());
    EXPECT_NE(leaf->GetHashCode(), twin->GetHashCode());

    // Exists tells a real node from a failed lookup, and gives false for a null pointer and a
    // placeholder alike, so callers need not distinguish the two.
    EXPECT_TRUE(JsonValueNode::Exists(leaf));
    EXPECT_FALSE(JsonValueNode::Exists(nullptr));
    EXPECT_FALSE(JsonValueNode::Exists(pending));
    EXPECT_EQ(U8(JsonValueNode::ToText(JsonValueNode::FromText(S("a b")))), "a b");
    // Without a real node the result is a null string, not an empty one, so a missing value can
    // still be told from a leaf holding "".
    EXPECT_EQ(JsonValueNode::ToText(nullptr), nullptr);
    EXPECT_EQ(JsonValueNode::ToText(pending), nullptr);
}

TEST(JsonValueNode, ALeafOfANullTextReadsAsNullAndFailsOnlyWhenWritten)
{
    // The result is a real leaf whose text is null, not a null node, so the calls below have an
    // object to work on.
    JsonValueNode* leaf = JsonValueNode::FromText(nullptr);
    EXPECT_EQ(JsonValueNode::ToText(leaf), nullptr);
    EXPECT_EQ(leaf->GetInt(), 0);
    EXPECT_EQ(leaf->GetDouble(), 0);
    EXPECT_FALSE(leaf->GetBool());
    // The form is the one RaisedBy builds: full class name, a colon and a blank, then the message.
    // Both writers have to raise this same error.
    const std::string nullReference =
        "System.NullReferenceException: Object reference not set to an instance of an object";
    EXPECT_EQ(RaisedBy([&] { leaf->ToString(); }), nullReference);
    EXPECT_EQ(RaisedBy([&] { leaf->ToIndentedString(S("")); }), nullReference);
}

TEST(JsonValueNode, TheBareNodeIsItsFixedTextAndEveryOperationIsNeutral)
{
    // The base class can be created on its own, and its defaults are what a node type gets for
    // operations it does not override.
    JsonValueNode* bare = ravlex::New<JsonValueNode>();
    EXPECT_EQ(U8(bare->ToString()), names::BaseNodeText);
    EXPECT_EQ(U8(bare->ToIndentedString(S("  "))), names::BaseNodeText);
    EXPECT_EQ(U8(bare->UnquotedBaseText()), names::BaseNodeText); // the registry's text holds no quotes
    EXPECT_EQ(bare->GetAt(0), nullptr);
    // A plain null comes back here, whereas a lookup of an absent key on an object node gives a
    // placeholder.
    EXPECT_EQ(bare->GetByKey(S("k")), nullptr);
    EXPECT_EQ(bare->RemoveKey(S("k")), nullptr);
    EXPECT_EQ(bare->RemoveAt(0), nullptr);
    JsonValueNode* leaf = Leaf("1");
    // Remove hands back its argument even though the node holds no children, so the returned node
    // is no proof that something was removed.
    EXPECT_EQ(bare->Remove(leaf), leaf);
    // Add and SetByKey accept the leaf and drop it without an error; the counts that follow show
    // that nothing was stored.
    bare->Add(leaf);
    bare->SetByKey(S("k"), leaf);
    EXPECT_EQ(bare->Count(), 0);
    // Children and GetEnumerator return usable empty objects rather than null, so code can loop
    // over a node without checking its type first.
    EXPECT_EQ(bare->Children()->Count(), 0);
    EXPECT_FALSE(bare->GetEnumerator()->MoveNext());
    EXPECT_EQ(bare->AsArray(), nullptr);
    EXPECT_EQ(bare->AsObject(), nullptr);
}

TEST(JsonValueNode, EscapeReplacesTheSevenCharactersAndCopiesTheRest)
{
    // A plain letter stands before each character to be escaped, so a wrong replacement is easy to
    // place in the output. The slash and the accented letter at the end must come through
    // unchanged.
    const std::u16string text = u"q\"b\\k\bf\fn\nr\rt\t/\u00e9";
    const std::string expected = std::string("q") + names::EscapedQuote + "b" + names::EscapedBackslash + "k" +
                                 names::EscapedBackspace + "f" + names::EscapedFormFeed + "n" +
                                 names::EscapedLineFeed + "r" + names::EscapedCarriageReturn + "t" +
                                 names::EscapedTab + "/\xC3\xA9";
    EXPECT_EQ(U8(JsonValueNode::Escape(ravlex::StringNewUtf16(text))), expected);
}

// {"k"1": "a\b", "li<tab>st": ["x<lf>y", "<bs><ff><cr>"]}: every escaped character in a key or a leaf.
JsonValueNode* TwoLevelTree()
{
    // The order of the Add calls is the order in which the elements are written, so the expected
    // texts of the next test depend on it.
    auto* list = ravlex::New<JsonArrayNode>();
    list->Add(ravlex::New<JsonTextNode>(S("x\ny")));
    // This leaf consists of nothing but escaped characters, which is what leaves it empty when the
    // compact text is parsed again.
    list->Add(ravlex::New<JsonTextNode>(S("\b\f\r")));
    auto* root = ravlex::New<JsonObjectNode>();
    root->AddWithKey(S("k\"1"), ravlex::New<JsonTextNode>(S("a\\b")));
    root->AddWithKey(S("li\tst"), list);
    return root;
}

TEST(JsonValueNode, CompactAndIndentedTextsOfATwoLevelTree)
{
    const std::string q = names::QuoteText;
    const std::string sep = names::ItemSeparator;
    const std::string key1 = std::string("k") + names::EscapedQuote + "1";
    const std::string value1 = std::string("a") + names::EscapedBackslash + "b";
    const std::string key2 = std::string("li") + names::EscapedTab + "st";
    const std::string child1 = std::string("x") + names::EscapedLineFeed + "y";
    const std::string child2 =
        std::string(names::EscapedBackspace) + names::EscapedFormFeed + names::EscapedCarriageReturn;

    // Keys quoted, leaves not; a separator before every element after the first.
    const std::string compact = names::ObjectOpen + q + key1 + names::KeyValueSeparator + value1 + sep + q + key2 +
                                names::KeyValueSeparator + names::ArrayOpen + child1 + sep + child2 +
                                names::ArrayClose + names::ObjectClose;
    JsonValueNode* tree = TwoLevelTree();
    EXPECT_EQ(U8(tree->ToString()), compact);

    // A line is a break followed by one indent step for each level: line1 starts the root's
    // members and the array's closer, line2 the array's elements.
    const std::string line1 = std::string(names::LineBreak) + names::IndentStep;
    const std::string line2 = line1 + names::IndentStep;
    // The two closers are placed differently: the array's follows line1, at the depth of its key,
    // while the object's follows a bare line break because the prefix at the top is empty.
    const std::string indented = names::ObjectOpenIndented + line1 + q + key1 + names::KeyValueSeparatorIndented + q +
                                 value1 + q + sep + line1 + q + key2 + names::KeyValueSeparatorIndented +
                                 names::ArrayOpen + line2 + q + child1 + q + sep + line2 + q + child2 + q + line1 +
                                 names::ArrayCloseIndented + names::LineBreak + names::ObjectClose;
    EXPECT_EQ(U8(tree->ToIndentedString(S(""))), indented);
    // A prefix given at the top starts every inner line and the closing one.
    const std::string leafArray = std::string(names::ArrayOpen) + names::LineBreak + ">>" + names::IndentStep + q +
                                  "v" + q + names::LineBreak + ">>" + names::ArrayCloseIndented;
    JsonValueNode* single = ravlex::New<JsonArrayNode>();
    single->Add(Leaf("v"));
    // The opening bracket gets no prefix, since the caller is expected to have placed it already.
    // On the inner lines the prefix comes before the indent step, and the closing line has the
    // prefix alone.
    EXPECT_EQ(U8(single->ToIndentedString(S(">>"))), leafArray);

    // The indented text reads back to the same tree. The compact one quotes only its keys: outside quotes the
    // parser skips a backslash with the character after it, so the leaves lose their escaped characters and the
    // leaf left empty is dropped.
    EXPECT_EQ(Shape(JsonValueNode::Parse(tree->ToIndentedString(S("")))), Shape(tree));
    // The quoted keys come back whole, with their quote and tab. In the list, x, an escaped line
    // feed and y shrink to xy, and the second element vanishes, so one item is left of two.
    EXPECT_EQ(Shape(JsonValueNode::Parse(tree->ToString())), "{k\"1='ab';li\tst=['xy']}");
}

// The compact writer puts a separator before an element when the text so far is longer than the
// opener. After an empty first element just the opener is there, so b follows it directly; then
// the text has grown and c gets its separator.
TEST(JsonValueNode, AFirstElementWithAnEmptyTextLeavesTheNextWithoutASeparator)
{
    const std::string sep = names::ItemSeparator;
    struct SeparatorCase {
        const char* name;
        JsonValueNode* first;
        std::string compact;
    };
    // The placeholder is built directly from a parent and a key, and is used again for the
    // indented case below.
    JsonValueNode* placeholder = ravlex::New<JsonPendingNode>(ravlex::New<JsonObjectNode>(), S("k"));
    const SeparatorCase cases[] = {
        {"placeholder", placeholder, std::string(names::ArrayOpen) + "b" + sep + "c" + names::ArrayClose},
        {"empty leaf", Leaf(""), std::string(names::ArrayOpen) + "b" + sep + "c" + names::ArrayClose},
        {"leaf", Leaf("a"), std::string(names::ArrayOpen) + "a" + sep + "b" + sep + "c" + names::ArrayClose},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* array = ravlex::New<JsonArrayNode>();
        array->Add(c.first);
        array->Add(Leaf("b"));
        array->Add(Leaf("c"));
        EXPECT_EQ(U8(array->ToString()), c.compact);
    }
    // Indented, the line break and the indent already make the text long enough: a placeholder's line still
    // gets its separator.
    auto* array = ravlex::New<JsonArrayNode>();
    array->Add(placeholder);
    array->Add(Leaf("b"));
    const std::string line = std::string(names::LineBreak) + names::IndentStep;
    // The placeholder contributes a line break and an indent with nothing after them; then come
    // the separator, the line of b and the closer. The two forms therefore differ in their
    // separators for the same elements.
    EXPECT_EQ(U8(array->ToIndentedString(S(""))), std::string(names::ArrayOpen) + line + sep + line +
                                                      names::QuoteText + "b" + names::QuoteText + names::LineBreak +
                                                      names::ArrayCloseIndented);
}

TEST(JsonValueNode, ACompactTextLosesTheBlanksOfItsLeavesWhenParsedAgain)
{
    auto* root = ravlex::New<JsonObjectNode>();
    // The leaf has three blanks, one before, one between and one after the words. The compact
    // round trip loses all three, the indented one keeps them.
    root->AddWithKey(S("name key"), Leaf(" two words "));
    JsonValueNode* again = JsonValueNode::Parse(root->ToString());
    // The key was quoted and keeps its blank; the leaf was not.
    EXPECT_EQ(Shape(again), "{name key='twowords'}");
    EXPECT_EQ(Shape(JsonValueNode::Parse(root->ToIndentedString(S("")))), "{name key=' two words '}");
}

} // namespace
