// StackTrace: the per-thread shadow stack of invoked script methods and a walk of the native stack between
// them, so a trace names the script methods and the script functions they called.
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

// Marks the stack from the scope inward as the engine's for the scope's life: a trace names no frame inside it,
// neither the native function of an internal call nor the engine code it runs, only the script frames around it
// and those of script methods the engine invokes from there. Every internal-call wrapper opens one per call.
class NativeCallScope {
public:
    NativeCallScope();
    ~NativeCallScope();
    NativeCallScope(const NativeCallScope&) = delete;
    NativeCallScope& operator=(const NativeCallScope&) = delete;
};

// The script methods on the calling thread's shadow stack.
int StackDepth();
// Makes frames of the method's C++ function read as the method (AddMethod calls it).
void RegisterMethodAddress(const Method* method);
// One line per frame, innermost first, from the raising function out to the outermost invoked method:
// "  at Game.Enemy.Hit (System.Int32)\n" for a registered method, "  at game::Enemy::Aim(float)\n" for other
// script code (symbols come from the program's dynamic symbol table; inlined functions and functions that end in
// a jump to another have no frame). Frames inside a NativeCallScope are left out.
std::string CurrentStackTraceText();
String* CurrentStackTrace(); // null when no script method is on the stack
std::string FormatStackFrame(const Method* method);

} // namespace ravlex
