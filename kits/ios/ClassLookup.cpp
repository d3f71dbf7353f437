// ClassLookup: the host's table of classes by name, standing in for the platform's look-up of a class from its
// name.
#include "kits/ios/ClassLookup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace ioskit
{
namespace
{
// Made on first use, so a class can register from a static initializer of another file, as a class's load does.
struct ClassTable
{
    std::mutex mutex;
    // A deque keeps entries where they are, so a found entry stays valid while others are added.
    std::deque<ClassEntry> classes;
};

ClassTable& Table()
{
    static ClassTable table;
    return table;
}

const ClassEntry* FindLocked(const std::string& name)
{
    const std::deque<ClassEntry>& classes = Table().classes;
    for (const ClassEntry& entry : classes)
    {
        if (entry.name == name && entry.make)
            return &entry;
    }
    return nullptr;
}
}

void RegisterClass(ClassEntry entry)
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    std::deque<ClassEntry>& classes = Table().classes;
    for (ClassEntry& existing : classes)
    {
        if (existing.name == entry.name)
        {
            existing = std::move(entry);
            return;
        }
    }
    classes.push_back(std::move(entry));
}

void UnregisterClass(const std::string& name)
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    std::deque<ClassEntry>& classes = Table().classes;
    for (ClassEntry& existing : classes)
    {
        if (existing.name == name)
            existing.make = nullptr;
    }
}

const ClassEntry* ClassFromString(const std::string& name)
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    return FindLocked(name);
}

bool IsSubclassOfClass(const std::string& name, const std::string& baseName)
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    std::deque<ClassEntry>& classes = Table().classes;
    // Bounded by the table's size, so a registered cycle ends.
    const ClassEntry* entry = FindLocked(name);
    for (size_t steps = 0; entry != nullptr && steps <= classes.size(); ++steps)
    {
        if (entry->name == baseName)
            return true;
        entry = entry->superclassName.empty() ? nullptr : FindLocked(entry->superclassName);
    }
    return false;
}

bool ClassConformsToProtocol(const std::string& name, const std::string& protocol)
{
    std::lock_guard<std::mutex> lock(Table().mutex);
    std::deque<ClassEntry>& classes = Table().classes;
    const ClassEntry* entry = FindLocked(name);
    for (size_t steps = 0; entry != nullptr && steps <= classes.size(); ++steps)
    {
        if (std::find(entry->protocols.begin(), entry->protocols.end(), protocol) != entry->protocols.end())
            return true;
        entry = entry->superclassName.empty() ? nullptr : FindLocked(entry->superclassName);
    }
    return false;
}

void RaiseAssertionFailure(const char* description, const char* unit, int line)
{
    std::fprintf(stderr, "*** Assertion failure in %s:%d\n*** Terminating: %s\n", unit, line, description);
    std::fflush(stderr);
    std::abort();
}
}
