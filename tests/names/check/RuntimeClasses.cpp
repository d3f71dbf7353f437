// RuntimeClasses: classes and methods found by name in the script runtime's registry.
#include "tests/names/check/RuntimeClasses.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Runtime.h"

#include <algorithm>

namespace content_check {

const ravlex::Class* FindScriptClass(const std::string& fullName)
{
    // The list is collected afresh and searched in full on each call, so a lookup costs time in
    // proportion to the number of registered classes.
    std::vector<ravlex::Class*> classes;
    ravlex::CollectClasses(classes);
    for (const ravlex::Class* klass : classes)
        if (!klass->genericDefinition && klass->rank == 0 && klass->FullName() == fullName)
            return klass;
    return nullptr;
}

namespace {

// Instance methods a caller passing no argument or one can reach by name; constructors are not called by name.
std::vector<std::string> MethodNames(const std::string& fullName, int filter)
{
    // An unknown class gives an empty list, just as a class without callable methods does;
    // HasClass tells the two apart.
    std::vector<std::string> names;
    const ravlex::Class* klass = FindScriptClass(fullName);
    if (klass == nullptr)
        return names;
    std::vector<const ravlex::Method*> methods;
    ravlex::ClassCollectMethods(klass, methods, ravlex::MethodFilter::RejectStatic | filter);
    for (const ravlex::Method* method : methods)
        if (method->ParameterCount() <= 1 && !method->genericDefinition && method->name != ".ctor")
            names.push_back(method->name);
    // unique drops only neighbours that are equal, so the names must be sorted first. The
    // overloads Play() and Play(int) then leave a single "Play".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

RuntimeClasses::RuntimeClasses()
{
    // The queries do not look at this flag, so callers test Started() before they rely on an
    // answer.
    m_Started = ravlex::StartRuntime("Content check") != nullptr;
}

bool RuntimeClasses::HasClass(const std::string& fullName) const
{
    return FindScriptClass(fullName) != nullptr;
}

std::vector<std::string> RuntimeClasses::CallableMethods(const std::string& fullName) const
{
    // Zero adds no filter to RejectStatic, while DeclaredCallableMethods narrows the same search
    // with DeclaredOnly.
    return MethodNames(fullName, 0);
}

std::vector<std::string> RuntimeClasses::DeclaredCallableMethods(const std::string& fullName) const
{
    return MethodNames(fullName, ravlex::MethodFilter::DeclaredOnly);
}

} // namespace content_check
