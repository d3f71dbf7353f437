// ShaderErrorList: the errors and warnings one shader parse and build collect, ordered and without repeats.
#include "shaders/ShaderErrorList.h"

bool ShaderErrorOrder::operator()(const ShaderError& a, const ShaderError& b) const
{
    if (a.warning != b.warning)
        return !a.warning;
    if (a.line != b.line)
        return a.line < b.line;
    // std::string compares as unsigned bytes.
    return a.message < b.message;
}

void ShaderErrorList::Add(const std::string& message, int32_t line, bool warning)
{
    m_Entries.insert(ShaderError{message, line, warning});
}

bool ShaderErrorList::HasErrors() const
{
    // Errors sort first, so the first entry tells.
    return !m_Entries.empty() && !m_Entries.begin()->warning;
}

void AddShaderError(ShaderErrorList& list, const std::string& message, int32_t line, bool warning)
{
    list.Add(message, line, warning);
}
