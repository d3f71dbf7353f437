// BackendFaults: the fault file's lines and the per-path request counts.
#include "tools/backend/BackendFaults.h"

#include "tools/backend/BackendRecords.h"

#include <algorithm>
#include <charconv>

namespace tavix::backend {
namespace {

// Splits off the next blank-separated word of rest.
std::string_view NextWord(std::string_view& rest)
{
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

std::optional<int64_t> Number(std::string_view text, int64_t min, int64_t max)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

bool ReadRule(std::string_view line, FaultRule& rule, std::string& outError)
{
    std::string_view rest = line;
    const std::string_view path = NextWord(rest);
    if (path.empty() || path.front() != '/')
    {
        outError = "the path must begin with '/'";
        return false;
    }
    rule.path = std::string(path);
    const std::string_view which = NextWord(rest);
    if (which == "all")
        rule.which = FaultRule::Which::All;
    else if (which == "first" || which == "after")
    {
        rule.which = which == "first" ? FaultRule::Which::First : FaultRule::Which::After;
        const std::optional<int64_t> count = Number(NextWord(rest), which == "first" ? 1 : 0, 1000000000);
        if (!count)
        {
            outError = std::string("'") + std::string(which) + "' takes a count";
            return false;
        }
        rule.count = *count;
    }
    else
    {
        outError = "which requests: 'all', 'first N' or 'after N'";
        return false;
    }
    const std::string_view kind = NextWord(rest);
    if (kind == "error")
    {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.remove_suffix(1);
        if (rest.empty())
        {
            outError = "'error' takes a message";
            return false;
        }
        rule.kind = FaultKind::Error;
        rule.text = std::string(rest);
        return true;
    }
    if (kind == "data")
    {
        // The rest of the line is one JSON value, the data a success answers instead of the call's.
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.remove_suffix(1);
        if (rest.empty() || ParseOutsideJson(rest).is_discarded())
        {
            outError = "'data' takes a JSON value";
            return false;
        }
        rule.kind = FaultKind::Data;
        rule.text = std::string(rest);
        return true;
    }
    if (kind == "status" || kind == "slow")
    {
        const std::optional<int64_t> number =
            kind == "status" ? Number(NextWord(rest), 100, 599) : Number(NextWord(rest), 0, 60000);
        if (!number)
        {
            outError = kind == "status" ? "'status' takes a status from 100 to 599"
                                        : "'slow' takes milliseconds from 0 to 60000";
            return false;
        }
        rule.kind = kind == "status" ? FaultKind::Status : FaultKind::Slow;
        rule.number = *number;
    }
    else if (kind == "garbage")
        rule.kind = FaultKind::Garbage;
    else if (kind == "cut")
        rule.kind = FaultKind::Cut;
    else if (kind == "hold")
        rule.kind = FaultKind::Hold;
    else if (kind == "close")
        rule.kind = FaultKind::Close;
    else if (kind == "ended")
        rule.kind = FaultKind::Ended;
    else
    {
        outError = "the kind must be error, status, garbage, cut, hold, slow, close, ended or data";
        return false;
    }
    if (!NextWord(rest).empty())
    {
        outError = "more words than the kind takes";
        return false;
    }
    return true;
}

} // namespace

bool ReadFaults(std::string_view text, std::vector<FaultRule>& outRules, std::string& outError)
{
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view probe = line;
        const std::string_view first = NextWord(probe);
        if (first.empty() || first.front() == '#')
            continue;
        FaultRule rule;
        std::string error;
        if (line.find('\0') != std::string_view::npos || !ReadRule(line, rule, error))
        {
            outError = "line " + std::to_string(lineNumber) + ": " + (error.empty() ? "a NUL byte" : error);
            return false;
        }
        rule.source = std::string(line);
        outRules.push_back(std::move(rule));
    }
    return true;
}

const FaultRule* FaultBook::Next(const std::string& path)
{
    // Only the paths a rule names are counted, so requests for made-up paths take no memory.
    const bool named = std::any_of(m_Rules.begin(), m_Rules.end(), [&path](const FaultRule& rule) {
        return rule.path == path;
    });
    if (!named)
        return nullptr;
    const int64_t number = ++m_Counts[path];
    for (const FaultRule& rule : m_Rules)
    {
        if (rule.path != path)
            continue;
        if (rule.which == FaultRule::Which::All || (rule.which == FaultRule::Which::First && number <= rule.count) ||
            (rule.which == FaultRule::Which::After && number > rule.count))
            return &rule;
    }
    return nullptr;
}

} // namespace tavix::backend
