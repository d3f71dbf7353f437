// StackTrace: the shadow stack lives in thread-local runtime memory (methods are metadata, never collected);
// a trace walks the native stack too, so script functions called directly (not through an invoke) are named.
#include "kits/ravlex/StackTrace.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ravlex {

namespace {

struct ShadowEntry {
    const Method* method; // null for a NativeCallScope
    uintptr_t address; // of the StackFrame: native frames called inside its scope have their frames below it
};

std::vector<ShadowEntry>& ShadowStack()
{
    thread_local std::vector<ShadowEntry> stack;
    return stack;
}

// Entry address of a registered method's C++ function -> the method, so a frame of a registered function
// reads as the script method even when script code called it directly.
struct MethodAddresses {
    std::mutex mutex;
    std::unordered_map<uintptr_t, const Method*> methods;
};

MethodAddresses& Addresses()
{
    static MethodAddresses* addresses = new MethodAddresses; // never destroyed: methods live for the process
    return *addresses;
}

struct NativeFrame {
    uintptr_t pc;  // inside the call instruction, so it maps to the calling function
    uintptr_t cfa; // the frame's stack pointer at its call: frames further out have larger ones
};

constexpr size_t kMaxNativeFrames = 256;

_Unwind_Reason_Code StackTraceCollect(_Unwind_Context* context, void* argument)
{
    auto* frames = static_cast<std::vector<NativeFrame>*>(argument);
    int beforeInstruction = 0;
    uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0)
        return _URC_END_OF_STACK;
    if (!beforeInstruction)
        --pc;
    frames->push_back({pc, static_cast<uintptr_t>(_Unwind_GetCFA(context))});
    return frames->size() < kMaxNativeFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// The qualified function name of a demangled symbol, without return type and parameters.
std::string StackTraceFunctionName(std::string symbol)
{
    const std::string anonymous = "(anonymous namespace)";
    for (size_t at = symbol.find(anonymous); at != std::string::npos; at = symbol.find(anonymous, at))
        symbol.replace(at, anonymous.size(), "{anonymous}");
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < symbol.size(); ++i) {
        const char c = symbol[i];
        if (c == '<' && !(i > 8 && symbol.compare(i - 8, 8, "operator") == 0))
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0 && c == ' ')
            start = i + 1;
        else if (depth == 0 && c == '(')
            return symbol.substr(start, i - start);
    }
    return symbol.substr(start);
}

// Script code lives in namespaces (game::, TavixEngine::, ...); the engine's own functions live in the global
// namespace, and the runtime's (the invoke machinery, raising, the thunks) and the C++ library's in theirs.
bool StackTraceIsScriptFunction(const std::string& name)
{
    if (name.find("::") == std::string::npos)
        return false;
    static const char* const kPrefixes[] = {"ravlex::", "std::", "__", "abi::", "testing::", "{anonymous}::"};
    for (const char* prefix : kPrefixes)
        if (name.compare(0, std::strlen(prefix), prefix) == 0)
            return false;
    return true;
}

// "game::Enemy::Enemy": the C++ constructor, which the script constructor ".ctor" runs.
bool StackTraceIsConstructor(const std::string& name)
{
    const size_t last = name.rfind("::");
    if (last == std::string::npos || last == 0)
        return false;
    const size_t previous = name.rfind("::", last - 1);
    const size_t start = previous == std::string::npos ? 0 : previous + 2;
    return name.compare(start, last - start, name, last + 2, std::string::npos) == 0;
}

// What the dynamic symbol table says of one return address. Looking it up walks the symbol table, which made a
// trace cost a millisecond and more; a script logging every fixed step asks for the same few addresses again
// and again, so they are kept (the program's code does not move while it runs).
struct NativeSymbol {
    bool found = false;
    uintptr_t start = 0;     // the function's entry address
    std::string symbol;      // demangled where it can be
    bool scriptFunction = false;
    bool constructor = false;
};

struct NativeSymbolCache {
    std::mutex mutex;
    std::unordered_map<uintptr_t, NativeSymbol> byAddress;
};

// Beyond this many addresses the cache starts again, so a long run with many distinct frames stays bounded.
constexpr size_t kMaxCachedSymbols = 8192;

NativeSymbol LookUpNativeSymbol(uintptr_t pc)
{
    NativeSymbol result;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(pc), &info) == 0 || info.dli_sname == nullptr)
        return result;
    result.found = true;
    result.start = reinterpret_cast<uintptr_t>(info.dli_saddr);
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    result.symbol = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::free(demangled);
    const std::string name = StackTraceFunctionName(result.symbol);
    result.scriptFunction = StackTraceIsScriptFunction(name);
    result.constructor = StackTraceIsConstructor(name);
    return result;
}

NativeSymbol NativeSymbolAt(uintptr_t pc)
{
    static NativeSymbolCache* cache = new NativeSymbolCache; // never destroyed: traces may come from exit code
    {
        std::lock_guard<std::mutex> lock(cache->mutex);
        auto found = cache->byAddress.find(pc);
        if (found != cache->byAddress.end())
            return found->second;
    }
    NativeSymbol symbol = LookUpNativeSymbol(pc);
    std::lock_guard<std::mutex> lock(cache->mutex);
    if (cache->byAddress.size() >= kMaxCachedSymbols)
        cache->byAddress.clear();
    cache->byAddress.emplace(pc, symbol);
    return symbol;
}

// The trace line of one native frame; empty for a frame that is no script code or has no symbol, and for the
// C++ constructor a ".ctor" frame runs (the frame is named once, by the method).
std::string StackTraceNativeLine(uintptr_t pc, const Method* segmentMethod)
{
    const NativeSymbol symbol = NativeSymbolAt(pc);
    if (!symbol.found)
        return std::string();
    {
        MethodAddresses& addresses = Addresses();
        std::lock_guard<std::mutex> lock(addresses.mutex);
        auto found = addresses.methods.find(symbol.start);
        if (found != addresses.methods.end())
            return FormatStackFrame(found->second);
    }
    if (!symbol.scriptFunction)
        return std::string();
    if (segmentMethod->name == ".ctor" && symbol.constructor)
        return std::string();
    return "  at " + symbol.symbol + "\n";
}

} // namespace

StackFrame::StackFrame(const Method* method)
{
    ShadowStack().push_back({method, reinterpret_cast<uintptr_t>(this)});
}

StackFrame::~StackFrame()
{
    ShadowStack().pop_back();
}

NativeCallScope::NativeCallScope()
{
    ShadowStack().push_back({nullptr, reinterpret_cast<uintptr_t>(this)});
}

NativeCallScope::~NativeCallScope()
{
    ShadowStack().pop_back();
}

int StackDepth()
{
    int depth = 0;
    for (const ShadowEntry& entry : ShadowStack())
        depth += entry.method != nullptr ? 1 : 0;
    return depth;
}

void RegisterMethodAddress(const Method* method)
{
    uintptr_t address = 0;
    std::memcpy(&address, method->function, sizeof(address));
    // An odd value is a virtual member-function pointer (a vtable offset), not code.
    if (address == 0 || (address & 1) != 0)
        return;
    MethodAddresses& addresses = Addresses();
    std::lock_guard<std::mutex> lock(addresses.mutex);
    addresses.methods.emplace(address, method);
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
    const std::vector<ShadowEntry>& stack = ShadowStack();
    if (StackDepth() == 0)
        return std::string();
    std::vector<NativeFrame> frames;
    frames.reserve(64);
    _Unwind_Backtrace(&StackTraceCollect, &frames);
    // Innermost first. Native frames inside the scope of the innermost open shadow frame belong to its
    // method; once a frame lies outside it, the method is named (unless its own frame already was) and the
    // walk goes on with the next shadow frame out. Frames inside a native call are the engine's and are
    // skipped; leaving one goes back to the method that made the call. Frames beyond the outermost shadow
    // frame are the caller's.
    std::string text;
    std::string segmentLast;
    size_t open = stack.size();
    for (size_t index = 0; index < frames.size(); ++index) {
        const NativeFrame& frame = frames[index];
        // The frame's own top is its caller's stack pointer. A native call's scope lies in the frame of the script
        // function that made the call: that frame reaches above the scope, the frames it called lie below it.
        const uintptr_t frameTop = index + 1 < frames.size() ? frames[index + 1].cfa : frame.cfa;
        while (open > 0 && (stack[open - 1].method != nullptr ? frame.cfa : frameTop) > stack[open - 1].address) {
            if (const Method* method = stack[open - 1].method) {
                const std::string methodLine = FormatStackFrame(method);
                if (segmentLast != methodLine)
                    text += methodLine;
                segmentLast.clear();
            }
            --open;
        }
        if (open == 0)
            break;
        if (stack[open - 1].method == nullptr)
            continue;
        const std::string line = StackTraceNativeLine(frame.pc, stack[open - 1].method);
        if (!line.empty() && line != segmentLast) {
            text += line;
            segmentLast = line;
        }
    }
    // Frames the unwinder could not reach (a cap, a frame without unwind data) are named from the shadow stack.
    for (; open > 0; --open)
        if (const Method* method = stack[open - 1].method)
            text += FormatStackFrame(method);
    return text;
}

String* CurrentStackTrace()
{
    if (StackDepth() == 0)
        return nullptr;
    return StringNew(CurrentStackTraceText().c_str());
}

} // namespace ravlex
