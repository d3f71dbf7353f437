// ClassCheck: what is checked when a script class is finished. Its registered fields must cover its bytes,
// and a method named like an engine message but spelt otherwise is reported, since the engine would never
// call it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ravlex {

struct Class;

// Bytes first..last (inclusive) in the class's own offsets: from the object start for reference classes,
// from the value start for value types (as offsetof gives them).
struct ByteRange {
    int32_t first = 0;
    int32_t last = 0;
};

// The bytes of the class, from the end of its parent's fields to its size, that no registered instance
// field covers and that are no alignment padding. Classes of the core library are not checked (their
// private runtime data is scanned with the object): empty.
std::vector<ByteRange> FindUncoveredBytes(const Class* klass);

// The message name that `name` misspells: the same letters in another case, two neighbours swapped, a letter
// left out or typed twice, or for a name of ten letters and more up to two edits; empty when none.
std::string MisspeltMessageName(const std::string& name, std::span<const char* const> messageNames);

// Keeps a problem found while a class was registered. Before the runtime starts it waits for
// ReportClassProblems, which StartRuntime calls; afterwards it is reported at once.
void AddClassProblem(const std::string& message, bool stopsStart);
// Reports every kept problem and forgets it; false when one stops the start.
bool ReportClassProblems();

} // namespace ravlex
