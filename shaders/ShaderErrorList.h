// ShaderErrorList: the errors and warnings one shader parse and build collect, ordered and without repeats.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct ShaderError
{
    std::string message;
    int32_t line = -1;    // -1 when no line applies
    bool warning = false; // false: an error
};

// Errors first, then by line (signed, ascending), then by message bytes.
struct ShaderErrorOrder
{
    bool operator()(const ShaderError& a, const ShaderError& b) const;
};

// Owned by whoever starts the parse and lent by reference to everything that reports into it.
class ShaderErrorList
{
public:
    using Entries = std::set<ShaderError, ShaderErrorOrder>;

    // An entry equal to one already present in message, line and kind is dropped.
    void Add(const std::string& message, int32_t line, bool warning);
    void Clear() { m_Entries.clear(); }

    bool HasErrors() const;
    bool IsEmpty() const { return m_Entries.empty(); }
    size_t GetCount() const { return m_Entries.size(); }
    const Entries& GetEntries() const { return m_Entries; }

private:
    Entries m_Entries;
};

void AddShaderError(ShaderErrorList& list, const std::string& message, int32_t line, bool warning);
