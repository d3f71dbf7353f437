// GLCallTracer: records every GL call made through the dispatch tables while it lives.
#include "kits/eagl/GLCallTracer.h"

#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <type_traits>

namespace eagl
{
namespace
{

// Swaps the function pointers in gl2 and gl3 for generated wrappers, each of which formats its
// arguments, hands them to the active tracer and then forwards to a saved copy of the table. The
// wrappers are plain functions with no object of their own, so they find the tracer and the saved
// tables through globals. Saving must come before installing, and the destructor copies the saved
// tables back. The list of records sits behind the tracer's mutex, and readers get copies.
GLCallTracer* gActiveTracer = nullptr;

// The entries a traced call forwards to: the tables as they were when the tracer was made.
template <typename Table>
Table gTracerForward;

// Named arrays rather than literals, because a template argument may point to an object with
// static storage but not to a string literal.
#define EAGL_TRACED_NAME(name) constexpr char kTracedName_##name[] = "gl" #name;
EAGL_GLES2_ENTRIES(EAGL_TRACED_NAME)
EAGL_GLES3_ENTRIES(EAGL_TRACED_NAME)
#undef EAGL_TRACED_NAME

template <typename T>
void AppendTracedArgument(std::string& text, T value)
{
    if (!text.empty())
        text += ", ";
    char buffer[64];
    // Only const GLchar* is read as text; an output buffer (GLchar*) or an array of strings, as in
    // glShaderSource, goes to the pointer branch and shows its address.
    if constexpr (std::is_same_v<T, const GLchar*>)
    {
        if (value == nullptr)
        {
            text += "null";
        }
        else
        {
            text += '"';
            text += value;
            text += '"';
        }
        return;
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(value));
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    }
    else if constexpr (std::is_signed_v<T>)
    {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    }
    else
    {
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    }
    text += buffer;
}

template <typename Function>
struct TracedEntry;

template <typename Result, typename... Arguments>
struct TracedEntry<Result (*)(Arguments...)>
{
    // Member and Name are template arguments so that each entry gets its own function: glEnable
    // and glDisable share one signature and could not otherwise tell which entry to forward to.
    template <typename Table, auto Member, const char* Name>
    static Result Call(Arguments... arguments)
    {
        std::string text;
        (AppendTracedArgument(text, arguments), ...);
        // Null once the tracer is gone; a caller still holding a wrapper's pointer then goes
        // straight to the saved entry.
        if (gActiveTracer != nullptr)
            gActiveTracer->Record(Name, std::move(text));
        return (gTracerForward<Table>.*Member)(arguments...);
    }
};

void InstallTracedEntries()
{
#define EAGL_TRACE_GLES2(name)                                                                                         \
    gl2.name = &TracedEntry<decltype(gl2.name)>::Call<GLES2Functions, &GLES2Functions::name, kTracedName_##name>;
#define EAGL_TRACE_GLES3(name)                                                                                         \
    gl3.name = &TracedEntry<decltype(gl3.name)>::Call<GLES3Functions, &GLES3Functions::name, kTracedName_##name>;
    EAGL_GLES2_ENTRIES(EAGL_TRACE_GLES2)
    EAGL_GLES3_ENTRIES(EAGL_TRACE_GLES3)
#undef EAGL_TRACE_GLES2
#undef EAGL_TRACE_GLES3
}

} // namespace

GLCallTracer::GLCallTracer()
{
    assert(gActiveTracer == nullptr && "one GLCallTracer at a time");
    gTracerForward<GLES2Functions> = gl2;
    gTracerForward<GLES3Functions> = gl3;
    gActiveTracer = this;
    // Comes last, since tables saved after this would hold the wrappers, and each would forward to
    // itself without end.
    InstallTracedEntries();
}

GLCallTracer::~GLCallTracer()
{
    gl2 = gTracerForward<GLES2Functions>;
    gl3 = gTracerForward<GLES3Functions>;
    gActiveTracer = nullptr;
}

size_t GLCallTracer::CallCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Calls.size();
}

// Compares by content with the full name, prefix included: "glEnable" can match, "Enable" gives 0.
size_t GLCallTracer::CallCount(std::string_view name) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t count = 0;
    for (const GLCallRecord& call : m_Calls)
        count += call.name == name ? 1 : 0;
    return count;
}

std::vector<GLCallRecord> GLCallTracer::Calls() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Calls;
}

std::vector<std::string> GLCallTracer::CallTexts() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<std::string> texts;
    texts.reserve(m_Calls.size());
    for (const GLCallRecord& call : m_Calls)
        texts.push_back(std::string(call.name) + "(" + call.arguments + ")");
    return texts;
}

void GLCallTracer::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Calls.clear();
}

void GLCallTracer::Record(const char* name, std::string arguments)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Calls.push_back(GLCallRecord{name, std::move(arguments)});
}

} // namespace eagl
