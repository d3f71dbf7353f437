// GLCallTracer: records every GL call made through the dispatch tables while it lives.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eagl
{

struct GLCallRecord
{
    const char* name = ""; // "glEnable"
    std::string arguments; // "3042": integers in decimal, floats as %g, pointers in hex, names quoted
};

// Wraps every entry of eagl::gl2 and eagl::gl3 on construction and puts the previous entries back on
// destruction. One tracer at a time; nest it with a GLCapabilityOverride in scopes, so each undoes
// its change in the reverse order of making it. Calls from any thread are recorded.
class GLCallTracer
{
public:
    GLCallTracer();
    ~GLCallTracer();
    GLCallTracer(const GLCallTracer&) = delete;
    GLCallTracer& operator=(const GLCallTracer&) = delete;

    size_t CallCount() const;
    size_t CallCount(std::string_view name) const;
    std::vector<GLCallRecord> Calls() const;
    std::vector<std::string> CallTexts() const; // "glEnable(3042)", in call order
    void Clear();

    void Record(const char* name, std::string arguments);

private:
    mutable std::mutex m_Lock;
    std::vector<GLCallRecord> m_Calls;
};

} // namespace eagl
