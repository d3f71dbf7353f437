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
std::mutex s_Mutex;
// A deque keeps entries where they are, so a found entry stays valid while others are added.
std::deque<ClassEntry> s_Classes;

const ClassEntry* FindLocked(const std::string& name)
{
    for (const ClassEntry& entry : s_Classes)
    {
        if (entry.name == name && entry.make)
            return &entry;
    }
    return nullptr;
}
}

void RegisterClass(ClassEntry entry)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (ClassEntry& existing : s_Classes)
    {
        if (existing.name == entry.name)
        {
            existing = std::move(entry);
            return;
        }
    }
    s_Classes.push_back(std::move(entry));
}

void UnregisterClass(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (ClassEntry& existing : s_Classes)
    {
        if (existing.name == name)
            existing.make = nullptr;
    }
}

const ClassEntry* ClassFromString(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return FindLocked(name);
}

bool IsSubclassOfClass(const std::string& name, const std::string& baseName)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Bounded by the table's size, so a registered cycle ends.
    const ClassEntry* entry = FindLocked(name);
    for (size_t steps = 0; entry != nullptr && steps <= s_Classes.size(); ++steps)
    {
        if (entry->name == baseName)
            return true;
        entry = entry->superclassName.empty() ? nullptr : FindLocked(entry->superclassName);
    }
    return false;
}

bool ClassConformsToProtocol(const std::string& name, const std::string& protocol)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    const ClassEntry* entry = FindLocked(name);
    for (size_t steps = 0; entry != nullptr && steps <= s_Classes.size(); ++steps)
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
