// Regex: regular expressions over UTF-16 code units (classes, quantifiers, groups, anchors, look-around,
// back references), with the group numbering, replacement syntax and empty-match stepping of the
// class library.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/String.h"

namespace ravlex {

enum class RegexOptions : int32_t {
    None = 0,
    IgnoreCase = 1,
    Multiline = 2,
    ExplicitCapture = 4,
    Compiled = 8,        // accepted, no effect
    Singleline = 16,
    IgnorePatternWhitespace = 32,
    RightToLeft = 64,    // not supported: NotSupportedException
    CultureInvariant = 512,
};

struct Regex;

// One group's capture; Value is the captured text, "" when the group did not take part.
struct Group : Object {
    String* text = nullptr;  // the whole input
    int32_t index = 0;
    int32_t length = 0;
    bool success = false;

    bool Success() const { return success; }
    int32_t Index() const { return index; }
    int32_t Length() const { return length; }
    String* Value() const;
};

struct GroupCollection;
struct Match;

// MatchEvaluator: answers the replacement text of each match (a null answer replaces the match by nothing).
struct DelegateKindMatchEvaluator {};
using MatchEvaluator = DelegateOf<String*(Match*), DelegateKindMatchEvaluator>;

struct Match : Group {
    Regex* regex = nullptr;
    ArrayOf<Group*>* groups = nullptr; // by group number; element 0 is this match
    int32_t nextStart = 0;             // where NextMatch searches: the end, one further after an empty match

    GroupCollection* Groups();
    Match* NextMatch();
};

struct GroupCollection : Object {
    Match* match = nullptr;

    int32_t Count() const { return match->groups ? match->groups->Length() : 0; }
    // A failed empty group for an unknown number or name.
    Group* get_Item(int32_t number);
    Group* get_Item(const String* name);
};

struct MatchCollection : Object {
    ArrayOf<ravlex::Match*>* matches = nullptr;

    int32_t Count() const { return matches->Length(); }
    ravlex::Match* get_Item(int32_t index); // ArgumentOutOfRangeException outside
};

struct Regex : Object {
    String* pattern = nullptr;
    int32_t roptions = 0;
    void* code = nullptr;                // compiled program on the collected heap
    ArrayOf<int32_t>* groupSlots = nullptr;   // engine group number of each group number
    ArrayOf<String*>* groupNames = nullptr;   // name of each group number ("0", "1", or the given name)

    Regex() = default;
    // An invalid pattern raises ArgumentException "parsing \"<pattern>\" - <reason>".
    explicit Regex(const String* pattern, RegexOptions options = RegexOptions::None);

    bool IsMatch(const String* input);
    ravlex::Match* Match(const String* input);
    ravlex::Match* Match(const String* input, int32_t startat);
    MatchCollection* Matches(const String* input);
    // Replacement texts understand $n, ${name}, $$, $&, $`, $', $+ and $_.
    String* Replace(const String* input, const String* replacement);
    String* Replace(const String* input, MatchEvaluator* evaluator);
    // The pieces between the matches; captured groups of each match go between the pieces, in group order.
    // No match gives the whole input as the one piece.
    ArrayOf<String*>* Split(const String* input);
    int32_t GroupNumberFromName(const String* name); // -1 when unknown

    static bool IsMatch(const String* input, const String* pattern);
    static ravlex::Match* Match(const String* input, const String* pattern);
    static String* Replace(const String* input, const String* pattern, const String* replacement);
    static String* Replace(const String* input, const String* pattern, MatchEvaluator* evaluator);
    static ArrayOf<String*>* Split(const String* input, const String* pattern);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::RegexOptions)
RAVLEX_DECLARE_CLASS(ravlex::Group)
RAVLEX_DECLARE_CLASS(ravlex::Match)
RAVLEX_DECLARE_CLASS(ravlex::GroupCollection)
RAVLEX_DECLARE_CLASS(ravlex::MatchCollection)
RAVLEX_DECLARE_CLASS(ravlex::Regex)
RAVLEX_DECLARE_CLASS(ravlex::MatchEvaluator)
