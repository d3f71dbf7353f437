// Regex: System.Text.RegularExpressions over the 16-bit PCRE2 library.
#include "kits/ravlex/Regex.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <algorithm>
#include <vector>

// Compiles patterns with PCRE2, searches strings with them and builds the match, replace and split
// results on top. The constructor turns the pattern into a PCRE2 program and works out the group
// numbering. RegexRun then performs a single search and packs the offsets into a Match, and the
// other operations reach the engine through it. A Match keeps its Regex, its input and the
// position for the next search, which lets NextMatch, Matches, Replace and Split walk the text
// without other state. The code unit width must be defined before pcre2.h is included, because it
// selects the 16-bit functions behind the unsuffixed names.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace ravlex {

namespace {

// The engine's memory lives on the collected heap: a compiled program goes when its Regex goes.
void* RegexAllocate(PCRE2_SIZE size, void*)
{
    return AllocateAtomic(size);
}

// Does nothing, because the collector reclaims the blocks. This is also why the match data and
// compile contexts created below have no matching free call.
void RegexFree(void*, void*) {}

// Created on first use and then shared by all Regex objects, so compiling and matching draw on the
// same allocator.
pcre2_general_context* RegexContext()
{
    static pcre2_general_context* context = pcre2_general_context_create(&RegexAllocate, &RegexFree, nullptr);
    return context;
}

PCRE2_SPTR RegexUnits(const String* text)
{
    return reinterpret_cast<PCRE2_SPTR>(text->Chars());
}

// Shared null check for string arguments. It must run before RegexUnits or Length() dereferences
// the string.
void RegexRequire(const void* value)
{
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
}

// Runs one search from start; null when nothing matches.
Match* RegexRun(Regex* regex, const String* input, int32_t start)
{
    // The caller must keep start between 0 and the input's length. The whole input is passed along
    // with the offset, so lookbehinds and anchors still see the text before start: "^" without
    // Multiline does not match at a start of 3.
    pcre2_code* code = static_cast<pcre2_code*>(regex->code);
    // Fresh match data for this search means no offsets carry over from an earlier one. Sizing it
    // from the pattern leaves room for all its groups, so the "too few pairs" result of 0 does not
    // arise.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, RegexContext());
    const int result = pcre2_match(code, RegexUnits(input), static_cast<PCRE2_SIZE>(input->Length()),
                                   static_cast<PCRE2_SIZE>(start), 0, data, nullptr);
    if (result == PCRE2_ERROR_NOMATCH)
        return nullptr;
    // Other negative codes mean the engine gave up, for example at its backtracking limit. Raising
    // keeps that apart from an ordinary "no match".
    if (result < 0)
        Raise<InvalidOperationException>("The regular expression match could not complete.");
    // The vector holds start and end offsets in pairs, counted in 16-bit units, so they index the
    // String directly. The pair for slot n sits at 2n and 2n + 1.
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    const uint32_t pairs = pcre2_get_ovector_count(data);
    Match* match = New<Match>();
    match->regex = regex;
    match->text = const_cast<String*>(input);
    match->groups = NewArray<Group*>(regex->groupSlots->Length());
    for (int32_t number = 0; number < regex->groupSlots->Length(); ++number) {
        // Translates our group number to PCRE2's own slot, since the constructor renumbers named
        // groups. Reading the vector by group number would return the wrong capture once named and
        // unnamed groups are mixed.
        const uint32_t slot = static_cast<uint32_t>(regex->groupSlots->Elements()[number]);
        // The match is its own group 0, so filling that entry also sets the match's index and
        // length, which nextStart needs below.
        Group* group = number == 0 ? match : New<Group>();
        group->text = const_cast<String*>(input);
        // A group that took no part in the match has an unset offset. It still gets a Group
        // object, left without success, so the array has no null entries.
        if (slot < pairs && vector[2 * slot] != PCRE2_UNSET) {
            group->success = true;
            group->index = static_cast<int32_t>(vector[2 * slot]);
            group->length = static_cast<int32_t>(vector[2 * slot + 1] - vector[2 * slot]);
        }
        match->groups->Elements()[number] = group;
    }
    // An empty match moves one unit further, or the next search would find it again forever. A
    // match of length 2 at index 3 gives 5, an empty one at 3 gives 4. The result can be one past
    // the input's length, so callers compare before searching again.
    match->nextStart = match->index + match->length + (match->length == 0 ? 1 : 0);
    return match;
}

// The group number a "$" reference names: the longest run of digits that is a group number.
bool RegexScanNumber(std::u16string_view text, size_t& at, int32_t groupCount, int32_t& outNumber)
{
    // With 13 groups, "123" reads 1, then 12, then stops at 123: the answer is group 12 and the
    // "3" stays literal text. With 3 groups, "12" means group 1 followed by "2". The loop ends
    // once value reaches groupCount, so a long run of digits cannot overflow.
    int64_t value = 0;
    size_t best = 0;
    for (size_t i = at; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < groupCount; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value < groupCount) {
            best = i + 1;
            outNumber = static_cast<int32_t>(value);
        }
    }
    // No prefix of the digits was a group number. Both at and outNumber are left untouched, and
    // the caller writes the "$" literally.
    if (best == 0)
        return false;
    at = best;
    return true;
}

// A group that did not take part in the match adds nothing. The number must already be in range,
// as it is not checked here.
void RegexAppendGroup(std::u16string& out, const Match* match, int32_t number)
{
    const Group* group = match->groups->Elements()[number];
    if (group->success)
        out += group->text->View().substr(static_cast<size_t>(group->index), static_cast<size_t>(group->length));
}

// Appends the replacement with its "$" references filled in from the match. A "$" that starts no
// valid reference is written as is and i is not moved, so the characters after it are copied by
// the next passes. Each recognised form moves i to its last character, and the loop's own
// increment steps past it.
void RegexExpand(std::u16string& out, const Match* match, std::u16string_view replacement)
{
    Regex* regex = match->regex;
    const int32_t groupCount = match->groups->Length();
    const std::u16string_view input = match->text->View();
    for (size_t i = 0; i < replacement.size(); ++i) {
        // A "$" at the very end has nothing after it to inspect, so it counts as plain text.
        if (replacement[i] != u'$' || i + 1 >= replacement.size()) {
            out += replacement[i];
            continue;
        }
        const char16_t next = replacement[i + 1];
        size_t at = i + 1;
        int32_t number = -1;
        if (next == u'$') {
            out += u'$';
            ++i;
        } else if (next == u'&') {
            RegexAppendGroup(out, match, 0);
            ++i;
        } else if (next == u'`') {
            out += input.substr(0, static_cast<size_t>(match->index));
            ++i;
        } else if (next == u'\'') {
            out += input.substr(static_cast<size_t>(match->index + match->length));
            ++i;
        } else if (next == u'_') {
            out += input;
            ++i;
        } else if (next == u'+') {
            // Takes the group with the highest number, whether or not it matched. Without this
            // test a pattern with no groups would insert the whole match.
            if (groupCount > 1)
                RegexAppendGroup(out, match, groupCount - 1);
            ++i;
        } else if (next == u'{') {
            const size_t close = replacement.find(u'}', i + 2);
            if (close == std::u16string_view::npos) {
                out += u'$';
                continue;
            }
            // For "${ab}" at i = 0, close is 4 and the name is the 2 units from position 2.
            const std::u16string_view name = replacement.substr(i + 2, close - i - 2);
            // Unnamed groups are stored under their decimal number, so "${1}" finds an unnamed
            // group 1 through the same lookup.
            number = regex->GroupNumberFromName(StringNewUtf16(name));
            if (number < 0) {
                out += u'$'; // an unknown name stays as written
                continue;
            }
            RegexAppendGroup(out, match, number);
            i = close;
        } else if (RegexScanNumber(replacement, at, groupCount, number)) {
            RegexAppendGroup(out, match, number);
            // RegexScanNumber left at just past the last digit used, so one is taken off for the
            // loop's increment.
            i = at - 1;
        } else {
            out += u'$';
        }
    }
}

} // namespace

// A group that did not match gives an empty string rather than null, so callers that must tell it
// from an empty capture have to check success.
String* Group::Value() const
{
    if (!success || !text)
        return StringEmpty();
    return StringSubstring(text, index, length);
}

// Builds a new collection on each call. It only refers back to this match, so no groups are
// copied.
GroupCollection* Match::Groups()
{
    GroupCollection* collection = New<GroupCollection>();
    collection->match = this;
    return collection;
}

// Never returns null: the end of the matches is a Match without success, and calling NextMatch on
// that gives another one.
Match* Match::NextMatch()
{
    // A nextStart equal to the length is still searched, since an empty match can sit at the end.
    // After an empty match at the end of a 3-unit input, nextStart is 4 and the walk stops.
    if (!regex || !success || nextStart > text->Length())
        return New<Match>(); // the failed match
    Match* next = RegexRun(regex, text, nextStart);
    return next ? next : New<Match>();
}

// An unknown number yields a failed group instead of an exception. The null test covers failed
// matches, which are created without a groups array.
Group* GroupCollection::get_Item(int32_t number)
{
    if (match->groups && number >= 0 && number < match->groups->Length())
        return match->groups->Elements()[number];
    return New<Group>();
}

// A failed match has no Regex to look the name up in, so it answers first, even for a null name.
// An unknown name becomes -1, which the numeric overload turns into a failed group.
Group* GroupCollection::get_Item(const String* name)
{
    if (!match->regex)
        return New<Group>();
    return get_Item(match->regex->GroupNumberFromName(name));
}

// Unlike a group lookup, a bad index here raises.
Match* MatchCollection::get_Item(int32_t index)
{
    if (index < 0 || index >= matches->Length())
        Raise<ArgumentOutOfRangeException>("Specified argument was out of the range of valid values.");
    return matches->Elements()[index];
}

// Compiles the pattern, raising ArgumentException with PCRE2's reason if it is malformed, then
// builds the two tables that map group numbers to slots and names. The fields are assigned only
// after compilation succeeds.
Regex::Regex(const String* patternText, RegexOptions options)
{
    RegexRequire(patternText);
    const int32_t bits = static_cast<int32_t>(options);
    if (bits & static_cast<int32_t>(RegexOptions::RightToLeft))
        Raise<NotSupportedException>("Right-to-left matching is not supported.");
    // \xhh and \uhhhh take exactly two and four hex digits, as script patterns write them.
    uint32_t flags = PCRE2_UCP | PCRE2_DUPNAMES | PCRE2_ALT_BSUX;
    // Options not tested here, such as Compiled and CultureInvariant, do not affect compilation
    // but are still kept in roptions.
    if (bits & static_cast<int32_t>(RegexOptions::IgnoreCase))
        flags |= PCRE2_CASELESS;
    if (bits & static_cast<int32_t>(RegexOptions::Multiline))
        flags |= PCRE2_MULTILINE;
    if (bits & static_cast<int32_t>(RegexOptions::ExplicitCapture))
        flags |= PCRE2_NO_AUTO_CAPTURE;
    if (bits & static_cast<int32_t>(RegexOptions::Singleline))
        flags |= PCRE2_DOTALL;
    if (bits & static_cast<int32_t>(RegexOptions::IgnorePatternWhitespace))
        flags |= PCRE2_EXTENDED;
    pcre2_compile_context* context = pcre2_compile_context_create(RegexContext());
    // Must precede pcre2_compile, which reads the context. It makes "\n" the only line end for
    // ".", "^" and "$", whatever default the library was built with.
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* compiled = pcre2_compile(RegexUnits(patternText), static_cast<PCRE2_SIZE>(patternText->Length()), flags,
                                         &error, &errorOffset, context);
    if (!compiled) {
        PCRE2_UCHAR reason[256];
        // The length is negative if no text could be fetched. Clamping it to 0 leaves the reason
        // empty instead of converting to a huge size.
        const int length = pcre2_get_error_message(error, reason, sizeof(reason) / sizeof(reason[0]));
        const std::u16string message = u"parsing \"" + std::u16string(patternText->View()) + u"\" - " +
                                       std::u16string(reinterpret_cast<const char16_t*>(reason), static_cast<size_t>(std::max(length, 0))) + u".";
        Exception* exception = New<ArgumentException>();
        exception->m_message = StringNewUtf16(message);
        Raise(exception);
    }
    pattern = const_cast<String*>(patternText);
    roptions = bits;
    code = compiled;
    // Group numbers: unnamed groups first, in order, then the named ones in order of appearance.
    uint32_t captureCount = 0, nameCount = 0, entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &captureCount);
    pcre2_pattern_info(compiled, PCRE2_INFO_NAMECOUNT, &nameCount);
    pcre2_pattern_info(compiled, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(compiled, PCRE2_INFO_NAMETABLE, &table);
    // Indexed by PCRE2 slot, with one extra entry for slot 0, the whole match. An empty name marks
    // an unnamed group.
    std::vector<std::u16string> slotNames(captureCount + 1);
    for (uint32_t k = 0; k < nameCount; ++k) {
        // In the 16-bit library a table entry is the slot number in one unit, followed by the
        // zero-terminated name. Entries are entrySize units apart.
        const PCRE2_SPTR entry = table + k * entrySize;
        if (slotNames[entry[0]].empty())
            slotNames[entry[0]] = reinterpret_cast<const char16_t*>(entry + 1);
    }
    // For "(?<y>a)(b)" PCRE2 gives y slot 1 and b slot 2. The order becomes 0, 2, 1, so group 1 is
    // b and group 2 is y, with groupNames "0", "1", "y". Slot 0 stays first because RegexRun
    // treats number 0 as the match itself.
    std::vector<uint32_t> order{0};
    for (uint32_t slot = 1; slot <= captureCount; ++slot)
        if (slotNames[slot].empty())
            order.push_back(slot);
    for (uint32_t slot = 1; slot <= captureCount; ++slot)
        if (!slotNames[slot].empty())
            order.push_back(slot);
    groupSlots = NewArray<int32_t>(static_cast<int32_t>(order.size()));
    groupNames = NewArray<String*>(static_cast<int32_t>(order.size()));
    for (size_t number = 0; number < order.size(); ++number) {
        groupSlots->Elements()[number] = static_cast<int32_t>(order[number]);
        groupNames->Elements()[number] = slotNames[order[number]].empty() ? Int32ToString(static_cast<int32_t>(number))
                                                                          : StringNewUtf16(slotNames[order[number]]);
    }
}

// Runs a full search and builds the Match as well, so a caller that needs the result afterwards
// can call Match alone.
bool Regex::IsMatch(const String* input)
{
    RegexRequire(input);
    return RegexRun(this, input, 0) != nullptr;
}

Match* Regex::Match(const String* input)
{
    return Match(input, 0);
}

// A start equal to the input's length is allowed, as an empty match is possible there. When
// nothing matches, the result is a Match without success, not null.
Match* Regex::Match(const String* input, int32_t startat)
{
    RegexRequire(input);
    if (startat < 0 || startat > input->Length())
        Raise<ArgumentOutOfRangeException>("Start index cannot be less than 0 or greater than input length.");
    ravlex::Match* match = RegexRun(this, input, startat);
    return match ? match : New<ravlex::Match>();
}

// Finds all matches up front. For "x*" on "abc" the empty matches fall at 0, 1, 2 and 3; the last
// sets nextStart to 4, past the length, and the loop ends.
MatchCollection* Regex::Matches(const String* input)
{
    RegexRequire(input);
    // Gathered in a script array, which the collector sees, doubling as it fills.
    ArrayOf<ravlex::Match*>* found = NewArray<ravlex::Match*>(8);
    int32_t count = 0;
    for (ravlex::Match* match = RegexRun(this, input, 0); match;
         match = match->nextStart <= input->Length() ? RegexRun(this, input, match->nextStart) : nullptr) {
        if (count == found->Length()) {
            ArrayOf<ravlex::Match*>* grown = NewArray<ravlex::Match*>(count * 2);
            std::copy(found->Elements(), found->Elements() + count, grown->Elements());
            found = grown;
        }
        found->Elements()[count++] = match;
    }
    MatchCollection* collection = New<MatchCollection>();
    // Trimmed to the exact count, because the array's length serves as the number of matches in
    // get_Item, Replace and Split.
    collection->matches = NewArray<ravlex::Match*>(count);
    std::copy(found->Elements(), found->Elements() + count, collection->matches->Elements());
    return collection;
}

// Copies the text between matches and expands the replacement for each one. With "\d+" and "<$&>",
// "a1b22" becomes "a", "<1>", "b", "<22>". Match offsets refer to the unchanged input, so the
// growing output does not disturb them.
String* Regex::Replace(const String* input, const String* replacement)
{
    RegexRequire(input);
    RegexRequire(replacement);
    const MatchCollection* matches = Matches(input);
    std::u16string out;
    // End of the last match in the input. A unit stepped over after an empty match lies beyond it,
    // so it is copied with the next gap and not lost.
    int32_t copied = 0;
    for (int32_t i = 0; i < matches->matches->Length(); ++i) {
        const ravlex::Match* match = matches->matches->Elements()[i];
        out += input->View().substr(static_cast<size_t>(copied), static_cast<size_t>(match->index - copied));
        RegexExpand(out, match, replacement->View());
        copied = match->index + match->length;
    }
    out += input->View().substr(static_cast<size_t>(copied));
    return StringNewUtf16(out);
}

String* Regex::Replace(const String* input, MatchEvaluator* evaluator)
{
    RegexRequire(input);
    if (!evaluator)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: evaluator");
    // All matches are collected before the evaluator is first called.
    const MatchCollection* matches = Matches(input);
    std::u16string out;
    int32_t copied = 0;
    for (int32_t i = 0; i < matches->matches->Length(); ++i) {
        ravlex::Match* match = matches->matches->Elements()[i];
        out += input->View().substr(static_cast<size_t>(copied), static_cast<size_t>(match->index - copied));
        // A null answer from the evaluator removes the match from the output.
        if (const String* replacement = evaluator->Invoke(match))
            out += replacement->View();
        copied = match->index + match->length;
    }
    out += input->View().substr(static_cast<size_t>(copied));
    return StringNewUtf16(out);
}

// Returns the text between matches, with successful captures placed in between: "a,b" split by
// "(,)" gives "a", ",", "b". A match at either end of the input leaves an empty piece there, and
// an input without matches comes back as a single piece.
ArrayOf<String*>* Regex::Split(const String* input)
{
    RegexRequire(input);
    const MatchCollection* matches = Matches(input);
    const std::u16string_view text = input->View();
    // The pieces go into a script list, which the collector sees, and then into the answer.
    List<String*>* pieces = New<List<String*>>();
    int32_t copied = 0;
    for (int32_t i = 0; i < matches->matches->Length(); ++i) {
        const ravlex::Match* match = matches->matches->Elements()[i];
        pieces->Add(StringNewUtf16(text.substr(static_cast<size_t>(copied), static_cast<size_t>(match->index - copied))));
        // Starts at 1, as group 0 is the separator itself and is dropped.
        for (int32_t number = 1; number < match->groups->Length(); ++number) {
            const Group* group = match->groups->Elements()[number];
            if (group->success)
                pieces->Add(group->Value());
        }
        copied = match->index + match->length;
    }
    pieces->Add(StringNewUtf16(text.substr(static_cast<size_t>(copied))));
    return pieces->ToArray();
}

// Names may repeat in a pattern; the lowest group number with that name wins. Returns -1 for an
// unknown name.
int32_t Regex::GroupNumberFromName(const String* name)
{
    RegexRequire(name);
    for (int32_t number = 0; number < groupNames->Length(); ++number)
        if (StringEquals(groupNames->Elements()[number], name))
            return number;
    return -1;
}

// The static forms compile the pattern anew on each call, so code that repeats a pattern should
// keep a Regex. A null pattern is reported before a null input, since the constructor runs first.
bool Regex::IsMatch(const String* input, const String* patternText)
{
    return New<Regex>(patternText)->IsMatch(input);
}

Match* Regex::Match(const String* input, const String* patternText)
{
    return New<Regex>(patternText)->Match(input);
}

String* Regex::Replace(const String* input, const String* patternText, const String* replacement)
{
    return New<Regex>(patternText)->Replace(input, replacement);
}

String* Regex::Replace(const String* input, const String* patternText, MatchEvaluator* evaluator)
{
    return New<Regex>(patternText)->Replace(input, evaluator);
}

ArrayOf<String*>* Regex::Split(const String* input, const String* patternText)
{
    return New<Regex>(patternText)->Split(input);
}

} // namespace ravlex

namespace {
constexpr const char* kRegexAssembly = "System.dll";
}

RAVLEX_DEFINE_CLASS(ravlex::MatchEvaluator, kRegexAssembly, "System.Text.RegularExpressions", "MatchEvaluator")
{
    ravlex::MatchEvaluator::Describe(b);
}

RAVLEX_DEFINE_CLASS(ravlex::RegexOptions, kRegexAssembly, "System.Text.RegularExpressions", "RegexOptions")
{
    using ravlex::RegexOptions;
    b.Value("None", RegexOptions::None);
    b.Value("IgnoreCase", RegexOptions::IgnoreCase);
    b.Value("Multiline", RegexOptions::Multiline);
    b.Value("ExplicitCapture", RegexOptions::ExplicitCapture);
    b.Value("Compiled", RegexOptions::Compiled);
    b.Value("Singleline", RegexOptions::Singleline);
    b.Value("IgnorePatternWhitespace", RegexOptions::IgnorePatternWhitespace);
    b.Value("RightToLeft", RegexOptions::RightToLeft);
    b.Value("CultureInvariant", RegexOptions::CultureInvariant);
}
// The accessors are registered under "get_" names, which is how reflection recognises a property;
// the C++ methods go without the prefix.
RAVLEX_DEFINE_CLASS(ravlex::Group, kRegexAssembly, "System.Text.RegularExpressions", "Group")
{
    using ravlex::Group;
    b.Field("text", &Group::text, ravlex::FieldAttributes::Private);
    b.Field("index", &Group::index, ravlex::FieldAttributes::Private);
    b.Field("length", &Group::length, ravlex::FieldAttributes::Private);
    b.Field("success", &Group::success, ravlex::FieldAttributes::Private);
    b.Method("get_Success", &Group::Success);
    b.Method("get_Index", &Group::Index);
    b.Method("get_Length", &Group::Length);
    b.Method("get_Value", &Group::Value);
}
RAVLEX_DEFINE_CLASS(ravlex::Match, kRegexAssembly, "System.Text.RegularExpressions", "Match")
{
    using ravlex::Match;
    // Match must be registered as a Group, since group 0 in its groups array is the match object.
    b.Parent<ravlex::Group>();
    b.Field("regex", &Match::regex, ravlex::FieldAttributes::Private);
    b.Field("groups", &Match::groups, ravlex::FieldAttributes::Private);
    b.Field("nextStart", &Match::nextStart, ravlex::FieldAttributes::Private);
    b.Method("get_Groups", &Match::Groups);
    b.Method("NextMatch", &Match::NextMatch);
}
RAVLEX_DEFINE_CLASS(ravlex::GroupCollection, kRegexAssembly, "System.Text.RegularExpressions", "GroupCollection")
{
    using ravlex::GroupCollection;
    b.Field("match", &GroupCollection::match, ravlex::FieldAttributes::Private);
    b.Method("get_Count", &GroupCollection::Count);
    // The cast picks one of the two get_Item overloads; a bare member pointer would be ambiguous.
    b.Method("get_Item", static_cast<ravlex::Group* (GroupCollection::*)(int32_t)>(&GroupCollection::get_Item));
    b.Method("get_Item", static_cast<ravlex::Group* (GroupCollection::*)(const ravlex::String*)>(&GroupCollection::get_Item));
}
RAVLEX_DEFINE_CLASS(ravlex::MatchCollection, kRegexAssembly, "System.Text.RegularExpressions", "MatchCollection")
{
    using ravlex::MatchCollection;
    b.Field("matches", &MatchCollection::matches, ravlex::FieldAttributes::Private);
    b.Method("get_Count", &MatchCollection::Count);
    b.Method("get_Item", &MatchCollection::get_Item);
}
RAVLEX_DEFINE_CLASS(ravlex::Regex, kRegexAssembly, "System.Text.RegularExpressions", "Regex")
{
    using ravlex::Regex;
    using ravlex::String;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("pattern", &Regex::pattern, ravlex::FieldAttributes::Family);
    b.Field("roptions", &Regex::roptions, ravlex::FieldAttributes::Family);
    b.Field("code", &Regex::code, ravlex::FieldAttributes::Private);
    b.Field("groupSlots", &Regex::groupSlots, ravlex::FieldAttributes::Private);
    b.Field("groupNames", &Regex::groupNames, ravlex::FieldAttributes::Private);
    // Instance and static overloads share a name, so the cast's type selects one: "Regex::*" for
    // an instance method, a plain "*" for the static ones further down. A new overload needs its
    // own line here.
    b.Method("IsMatch", static_cast<bool (Regex::*)(const String*)>(&Regex::IsMatch));
    b.Method("Match", static_cast<ravlex::Match* (Regex::*)(const String*)>(&Regex::Match));
    b.Method("Match", static_cast<ravlex::Match* (Regex::*)(const String*, int32_t)>(&Regex::Match));
    b.Method("Matches", &Regex::Matches);
    b.Method("Replace", static_cast<String* (Regex::*)(const String*, const String*)>(&Regex::Replace));
    b.Method("Replace", static_cast<String* (Regex::*)(const String*, ravlex::MatchEvaluator*)>(&Regex::Replace));
    b.Method("Split", static_cast<ravlex::ArrayOf<String*>* (Regex::*)(const String*)>(&Regex::Split));
    b.Method("GroupNumberFromName", &Regex::GroupNumberFromName);
    b.Method("IsMatch", static_cast<bool (*)(const String*, const String*)>(&Regex::IsMatch));
    b.Method("Match", static_cast<ravlex::Match* (*)(const String*, const String*)>(&Regex::Match));
    b.Method("Replace", static_cast<String* (*)(const String*, const String*, const String*)>(&Regex::Replace));
    b.Method("Replace", static_cast<String* (*)(const String*, const String*, ravlex::MatchEvaluator*)>(&Regex::Replace));
    b.Method("Split", static_cast<ravlex::ArrayOf<String*>* (*)(const String*, const String*)>(&Regex::Split));
}
