// Tests of regular expressions: matching, groups, options, replacement and empty matches.
#include "kits/ravlex/Regex.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

// Compares by content: EXPECT_EQ on two String pointers would compare addresses, while this text
// also prints readably when a check fails.
std::string Utf8(const String* string)
{
    return StringToUtf8(string);
}

} // namespace

TEST(Regex, IsMatchOverTheCommonSubset)
{
    struct MatchCase {
        const char* pattern;
        const char* input;
        int32_t options;
        bool expected;
    };
    // Options are raw bit values cast to RegexOptions in the loop, so 0 is a plain match and each
    // other row sets one bit. Text outside ASCII is spelled as UTF-8 bytes.
    const MatchCase cases[] = {
        {"^[a-zA-Z0-9_]+$", "Player_01", 0, true},
        {"^[a-zA-Z0-9_]+$", "Player 01", 0, false},
        {"^\\d{3}-\\d{4}$", "555-1234", 0, true},
        {"colou?r", "The color", 0, true},
        {"^abc$", "abc\n", 0, true},            // $ also matches before a final line break
        {"^abc\\z", "abc\n", 0, false},
        {"^b", "a\nb", 0, false},
        {"^b", "a\nb", 2, true},                // Multiline
        {"a.c", "a\nc", 0, false},
        {"a.c", "a\nc", 16, true},              // Singleline
        {"HELLO", "hello", 1, true},            // IgnoreCase
        {"\\u00e9T\\u00c9", "\xC3\x89t\xC3\xA9", 1, true},
        {"\\w+", "\xC3\xA9t\xC3\xA9", 0, true}, // word characters are Unicode letters
        {"^\\w$", "_", 0, true},
        {"^.$", "\xF0\x9F\x98\x80", 0, false},  // one character outside the basic plane is two units
        {"^..$", "\xF0\x9F\x98\x80", 0, true},
        {"(a)\\1", "aa", 0, true},
        {"(?<q>['\"]).*\\k<q>", "say 'hi'", 0, true},
        {"foo(?=bar)", "foobaz", 0, false},
        {"(?<!x)y", "xy zy", 0, true},
        {"a b # comment", "ab", 32, true},      // IgnorePatternWhitespace
        {"\\bcat\\b", "concat", 0, false},
        {"x{2,3}", "axxb", 0, true},
        {"[^\\s]+", "   ", 0, false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The inner EXPECT_EQ checks the answer and the outer one checks that nothing was raised.
        // A row whose pattern fails to parse therefore reports its exception text, and the
        // remaining rows still run.
        EXPECT_EQ(RaisedBy([&] {
            EXPECT_EQ(New<Regex>(StringNew(c.pattern), static_cast<RegexOptions>(c.options))->IsMatch(StringNew(c.input)), c.expected);
        }), "nothing");
    }
    // The static form takes the input first and the pattern second; swapped, "abc" would be sought
    // in "b" and not found.
    EXPECT_TRUE(Regex::IsMatch(StringNew("abc"), StringNew("b")));
    // No match is run here or in the next check: the constructor itself parses the pattern and
    // refuses the option.
    EXPECT_EQ(RaisedBy([] { New<Regex>(StringNew("(a")); }),
              "ArgumentException: parsing \"(a\" - missing closing parenthesis.");
    EXPECT_EQ(RaisedBy([] { New<Regex>(StringNew("a"), RegexOptions::RightToLeft); }),
              "NotSupportedException: Right-to-left matching is not supported.");
    EXPECT_EQ(RaisedBy([] { Regex::IsMatch(nullptr, StringNew("a")); }), "ArgumentNullException: Value cannot be null.");
}

TEST(Regex, MatchGroupsAreNumberedUnnamedFirst)
{
    // From left to right the groups are key, digits and x. Numbering takes the unnamed ones first,
    // so (\d+) is 1, (x)? is 2 and key is 3.
    Regex* regex = New<Regex>(StringNew("(?<key>\\w+)=(\\d+)(x)?"));
    Match* match = regex->Match(StringNew("  speed=42;"));
    ASSERT_TRUE(match->Success());
    EXPECT_EQ(match->Index(), 2);
    EXPECT_EQ(Utf8(match->Value()), "speed=42");
    GroupCollection* groups = match->Groups();
    // Three groups of the pattern plus group 0, the whole match.
    EXPECT_EQ(groups->Count(), 4);
    EXPECT_EQ(Utf8(groups->get_Item(1)->Value()), "42");      // the unnamed group comes first
    EXPECT_FALSE(groups->get_Item(2)->Success());               // (x)? took no part
    EXPECT_EQ(Utf8(groups->get_Item(2)->Value()), "");
    EXPECT_EQ(Utf8(groups->get_Item(3)->Value()), "speed");     // then the named one
    EXPECT_EQ(Utf8(groups->get_Item(StringNew("key"))->Value()), "speed");
    // An unknown name or number answers a group without success instead of raising, so a caller
    // can chain Success or Value on it directly.
    EXPECT_FALSE(groups->get_Item(StringNew("nothing"))->Success());
    EXPECT_FALSE(groups->get_Item(9)->Success());
    EXPECT_EQ(regex->GroupNumberFromName(StringNew("key")), 3);
    // A number written as text is accepted as a name and answers the same number.
    EXPECT_EQ(regex->GroupNumberFromName(StringNew("1")), 1);

    // A failed match is still an object, with an empty value and a NextMatch that fails as well.
    // That is what lets the loop below end on Success alone, without a null check.
    Match* failed = regex->Match(StringNew("no pairs"));
    EXPECT_FALSE(failed->Success());
    EXPECT_EQ(Utf8(failed->Value()), "");
    EXPECT_FALSE(failed->NextMatch()->Success());

    Match* word = New<Regex>(StringNew("\\d+"))->Match(StringNew("1 22 333"));
    std::string found;
    // Each step resumes after the previous match; the trace records value and start, so "22" at
    // index 2 gives "22@2".
    for (; word->Success(); word = word->NextMatch())
        found += Utf8(word->Value()) + "@" + std::to_string(word->Index()) + " ";
    EXPECT_EQ(found, "1@0 22@2 333@5 ");
    // The scan starts at index 2, right on the digit 2, yet finds nothing, and the failed match
    // reads as "".
    EXPECT_EQ(Utf8(New<Regex>(StringNew("^\\d"))->Match(StringNew("1 2"), 2)->Value()), ""); // ^ stays at the start
    // \G anchors at the start position that was passed in, so the same call succeeds where ^ did
    // not.
    EXPECT_EQ(Utf8(New<Regex>(StringNew("\\G\\d"))->Match(StringNew("1 2"), 2)->Value()), "2");
}

TEST(Regex, MatchesAndReplaceStepOverEmptyMatches)
{
    struct ReplaceCase {
        const char* pattern;
        const char* input;
        const char* replacement;
        const char* expected;
    };
    // An empty match is replaced and the character after it is copied. In "baaa", a* matches empty
    // at 0, "aaa" at 1 and empty again at 4, which gives "-", "b", "-", "-". With x* over "abc"
    // the four empty matches lie at 0, 1, 2 and 3.
    const ReplaceCase cases[] = {
        {"x*", "abc", "-", "-a-b-c-"},
        {"a*", "baaa", "-", "-b--"},
        {"(\\w+)@(\\w+)", "me@home", "$2 at $1", "home at me"},
        {"(?<user>\\w+)@(\\w+)", "me@home", "${user}/$1", "me/home"},
        {"(expires=[A-Za-z]{3})!([^,]+)", "a=1; expires=Thu!01 Jan", "$1,$2", "a=1; expires=Thu,01 Jan"},
        {"b", "abc", "[$`|$&|$'|$$|$_]", "a[a|b|c|$|abc]c"},
        {"(a)", "a", "$12", "a2"},                 // the longest prefix naming a group
        {"(a)", "a", "$9|${zz}|$", "$9|${zz}|$"},  // unknown references stay as written
        {"(a)(b)?", "a", "[$2$+]", "[]"},
        {"\\s+", " a  b ", " ", " a b "},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Utf8(Regex::Replace(StringNew(c.input), StringNew(c.pattern), StringNew(c.replacement))), c.expected);
    }
    // The expected text holds four matches: empty before a, "12" at 1, empty at 3 where the digits
    // end, and empty at 4, the end of the input.
    MatchCollection* matches = New<Regex>(StringNew("\\d*"))->Matches(StringNew("a12b"));
    std::string found;
    for (int32_t i = 0; i < matches->Count(); ++i)
        found += "[" + Utf8(matches->get_Item(i)->Value()) + "]" + std::to_string(matches->get_Item(i)->Index());
    EXPECT_EQ(found, "[]0[12]1[]3[]4");
    // Valid indexes are 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(RaisedBy([&] { matches->get_Item(4); }),
              "ArgumentOutOfRangeException: Specified argument was out of the range of valid values.");
    // Many matches in one collection survive collections while it grows.
    std::string many(5000, 'a');
    EXPECT_EQ(New<Regex>(StringNew("a"))->Matches(StringNew(many.c_str()))->Count(), 5000);
}

TEST(Regex, SplitKeepsCapturedGroupsBetweenThePieces)
{
    struct SplitCase {
        const char* pattern;
        const char* input;
        const char* expected; // the pieces joined by '|'
    };
    // Every match ends one piece, and the text after the last match is the final piece. For \d*
    // over "a1b" the matches are empty at 0, "1" at 1, empty at 2 and empty at 3, so the pieces
    // are "", "a", "", "b" and "".
    const SplitCase cases[] = {
        {",", "a,b,,c", "a|b||c"},
        {"\\s*;\\s*", "one ; two;three ", "one|two|three "},
        {"x", "abc", "abc"},                  // no match: the whole input
        {",", "", ""},                        // an empty input is one empty piece
        {",", ",a,", "|a|"},                  // matches at the ends leave empty pieces
        {"(-)", "1-2-3", "1|-|2|-|3"},        // a captured group goes between the pieces
        {"(-)|(\\+)", "1-2+3", "1|-|2|+|3"},  // only the groups that took part
        {"(?<sign>[-+])", "4+5", "4|+|5"},
        {"", "abc", "|a|b|c|"},               // empty matches split between every character
        {"\\d*", "a1b", "|a||b|"},
    };
    for (const SplitCase& c : cases) {
        // The pattern alone would not tell the rows apart, since "," occurs in several of them.
        SCOPED_TRACE(std::string(c.pattern) + " over " + c.input);
        ArrayOf<String*>* pieces = Regex::Split(StringNew(c.input), StringNew(c.pattern));
        std::string joined;
        for (int32_t i = 0; i < pieces->Length(); ++i)
            joined += (i > 0 ? "|" : "") + Utf8(pieces->Elements()[i]);
        EXPECT_EQ(joined, c.expected);
    }
    // Pieces survive collections while the list that gathers them grows.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "ab,";
    // The input ends with a comma, so 3000 separators leave 3000 pieces of "ab" and one empty
    // piece at the end.
    EXPECT_EQ(New<Regex>(StringNew(","))->Split(StringNew(many.c_str()))->Length(), 3001);
    EXPECT_EQ(RaisedBy([] { Regex::Split(nullptr, StringNew(",")); }), "ArgumentNullException: Value cannot be null.");
}

TEST(Regex, ReplaceWithAnEvaluatorAsksItForEachMatch)
{
    // Doubles each number and counts the calls; a null answer removes the match.
    struct Calls {
        int32_t count = 0;
    };
    // Static, because the evaluator lambda captures nothing and can reach the counter only through
    // static storage.
    static Calls calls;
    // A static outlives the test body, so a repeated run in the same process must start again from
    // zero.
    calls.count = 0;
    MatchEvaluator* doubler = MatchEvaluator::Bind([](Match* match) -> String* {
        ++calls.count;
        // The pattern \d+ hands over digits only, so the parse gets a plain number: "22" becomes
        // 44.
        return Int32ToString(2 * static_cast<int32_t>(Int64Parse(match->Value())));
    });
    EXPECT_EQ(Utf8(Regex::Replace(StringNew("a1 b22 c"), StringNew("\\d+"), doubler)), "a2 b44 c");
    EXPECT_EQ(calls.count, 2);
    EXPECT_EQ(Utf8(Regex::Replace(StringNew("none"), StringNew("\\d+"), doubler)), "none");
    // Still 2: without a match the evaluator is not called, and the input text comes back
    // unchanged.
    EXPECT_EQ(calls.count, 2);

    // The evaluator sees the groups of its match; its text is taken as written ("$1" is no reference).
    MatchEvaluator* swap = MatchEvaluator::Bind([](Match* match) -> String* {
        // For "ab" this joins "b", "=$1=" and "a". Were the answer expanded like a replacement
        // string, "$1" would turn into "a".
        return StringConcat({match->Groups()->get_Item(2)->Value(), StringNew("=$1="), match->Groups()->get_Item(1)->Value()});
    });
    EXPECT_EQ(Utf8(New<Regex>(StringNew("(\\w)(\\w)"))->Replace(StringNew("ab cd"), swap)), "b=$1=a d=$1=c");
    MatchEvaluator* drop = MatchEvaluator::Bind([](Match*) -> String* { return nullptr; });
    EXPECT_EQ(Utf8(Regex::Replace(StringNew("a-b-c"), StringNew("-"), drop)), "abc");
    // Empty matches are offered too, between every character.
    MatchEvaluator* mark = MatchEvaluator::Bind([](Match*) -> String* { return StringNew("."); });
    // Over "ab", x* matches empty at 0, 1 and 2, hence three dots around two characters.
    EXPECT_EQ(Utf8(Regex::Replace(StringNew("ab"), StringNew("x*"), mark)), ".a.b.");

    // The delegate's runtime class carries its full System name and has MulticastDelegate as its
    // direct parent.
    EXPECT_EQ(ClassOf<MatchEvaluator>()->FullName(), "System.Text.RegularExpressions.MatchEvaluator");
    EXPECT_EQ(ClassOf<MatchEvaluator>()->parent, ClassOf<MulticastDelegate>());
    // The cast selects the evaluator overload; a bare nullptr would fit the String replacement as
    // well.
    EXPECT_EQ(RaisedBy([] { Regex::Replace(StringNew("a"), StringNew("a"), static_cast<MatchEvaluator*>(nullptr)); }),
              "ArgumentNullException: Value cannot be null.\nParameter name: evaluator");
}
