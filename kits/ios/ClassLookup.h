// ClassLookup: the host's table of classes by name, standing in for the platform's look-up of a class from its
// name: each entry names its superclass and the protocols it conforms to, and makes instances.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ioskit
{
struct ClassEntry
{
    std::string name;
    std::string superclassName;          // empty for a root class
    std::vector<std::string> protocols;  // conformed to by this class itself (superclasses add theirs)
    // A new instance as a pointer to the root class of its family, owned by the caller; or the class object for
    // classes used only through class methods. What it points to is the registering code's business.
    std::function<void*()> make;
};

// Adds or replaces the entry of that name. Any thread.
void RegisterClass(ClassEntry entry);
void UnregisterClass(const std::string& name);
// Null when no class of that name is registered.
const ClassEntry* ClassFromString(const std::string& name);
// The class itself or one below it; false for an unknown name.
bool IsSubclassOfClass(const std::string& name, const std::string& baseName);
bool ClassConformsToProtocol(const std::string& name, const std::string& protocol);

// The platform's assertion failure: prints "*** Assertion failure in <unit>:<line>" and the description on the
// error stream, then aborts the process.
[[noreturn]] void RaiseAssertionFailure(const char* description, const char* unit, int line);
}
