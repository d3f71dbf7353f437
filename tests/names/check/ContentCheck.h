// ContentCheck: the names registry held against a built Data folder. Every bound row is looked for where it must be
// (an object among its scene's game objects or under its prefab's root, a child path below its object, a legacy
// clip in its object's Animation, a sprite in its collection and a sprite clip in its library by the toolkit's
// stored names, a resource in the resource map, a document member in its document's text, a tag among the tags),
// the flow's scenes in the build settings in the flow's order, and every Method row among its class's methods in
// the runtime's metadata; a flow scene, bound resource or Method class that is not built is a fault. A fault
// is one line naming the constant, its text, the place and what the place holds instead.
#pragma once

#include "tests/names/check/ContentData.h"
#include "tests/names/check/ContentSources.h"

#include <string>
#include <vector>

namespace content_check {

// What the check asks the script runtime.
class ClassQuery {
public:
    virtual ~ClassQuery() = default;
    virtual bool HasClass(const std::string& fullName) const = 0;
    // The instance methods a caller passing no argument or one (a message's value, an animation event's text) can
    // call by name on the class, its base classes' included; sorted, each name once.
    virtual std::vector<std::string> CallableMethods(const std::string& fullName) const = 0;
    // The same, declared by the class itself: what a fault line lists.
    virtual std::vector<std::string> DeclaredCallableMethods(const std::string& fullName) const = 0;
};

struct CheckInputs {
    std::string dataFolder;
    std::string toolPath;     // tavix-data
    std::string tablePath;    // "" for the compiled registry
};

struct CheckReport {
    std::vector<std::string> lines;  // one per fault or bad input, empty when the content holds every row
    size_t lookedFor = 0;            // rows looked for in the content or the runtime's classes
    size_t unreached = 0;            // rows not looked for: their place is reported missing
};

// Reads the table (or the compiled registry) and the Data folder, then checks. Bad input (a table file that is no
// JSON or breaks its rules, an asset file tavix-data refuses) is reported and stops the
// check before any row is looked for.
CheckReport RunContentCheck(const CheckInputs& inputs, const ClassQuery& classes);

// The check of a table against content already read.
CheckReport CheckContent(const NamesTable& table, const ContentData& data, const ClassQuery& classes);

// Whether word stands in text as a whole word: neither side touches a letter, digit or '_'.
bool HoldsWord(const std::string& text, const std::string& word);
// "a, b, c", or "nothing" for none.
std::string JoinNames(const std::vector<std::string>& names);

} // namespace content_check
