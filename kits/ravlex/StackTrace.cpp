// StackTrace: the shadow stack lives in thread-local runtime memory (methods are metadata, never collected).
#include "kits/ravlex/StackTrace.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <vector>

namespace ravlex {

namespace {

std::vector<const Method*>& ShadowStack()
{
    thread_local std::vector<const Method*> stack;
    return stack;
}

} // namespace

StackFrame::StackFrame(const Method* method)
{
    ShadowStack().push_back(method);
}

StackFrame::~StackFrame()
{
    ShadowStack().pop_back();
}

int StackDepth()
{
    return static_cast<int>(ShadowStack().size());
}

std::string FormatStackFrame(const Method* method)
{
    std::string text = "  at ";
    if (method->declaringClass) {
        Type type = method->declaringClass->byval;
        text += TypeGetName(&type);
        text += '.';
    }
    text += method->name;
    text += " (";
    for (size_t i = 0; i < method->parameters.size(); ++i) {
        if (i > 0)
            text += ',';
        text += TypeGetName(method->parameters[i]);
    }
    text += ")\n";
    return text;
}

std::string CurrentStackTraceText()
{
    const std::vector<const Method*>& stack = ShadowStack();
    std::string text;
    for (auto frame = stack.rbegin(); frame != stack.rend(); ++frame)
        text += FormatStackFrame(*frame);
    return text;
}

String* CurrentStackTrace()
{
    if (ShadowStack().empty())
        return nullptr;
    return StringNew(CurrentStackTraceText().c_str());
}

} // namespace ravlex
