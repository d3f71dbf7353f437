// StackTrace: the per-thread shadow stack of invoked script methods, so a trace names the methods.
#pragma once

#include <string>

namespace ravlex {

struct Method;
struct String;

// Pushes a method on the calling thread's shadow stack for the scope's life. The invoke boundary opens
// one per call; script code may open its own around calls it wants named.
class StackFrame {
public:
    explicit StackFrame(const Method* method);
    ~StackFrame();
    StackFrame(const StackFrame&) = delete;
    StackFrame& operator=(const StackFrame&) = delete;
};

int StackDepth();
// One line per frame, innermost first: "  at Game.Enemy.Hit (System.Int32)\n".
std::string CurrentStackTraceText();
String* CurrentStackTrace(); // null when no script method is on the stack
std::string FormatStackFrame(const Method* method);

} // namespace ravlex
