// ScriptMessageFile: the message file's parser and its replay through a host thread.
#include "kits/ios/ScriptMessageFile.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/TouchScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ioskit
{
namespace
{
// A file larger than this is not read.
constexpr size_t kScriptMessageMaxFileBytes = 256u * 1024 * 1024;

std::string ScriptMessageLineError(int32_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out.push_back(text[i]);
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i])
        {
        case 't':
            out.push_back('\t');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case '\\':
            out.push_back('\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

bool ParseInt32(const std::string& text, int32_t& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// The value of a line with a kind; the reason when it is refused.
std::string ParseValue(const std::string& kind, const std::string& value, ScriptMessageLine& line)
{
    if (kind == "text")
    {
        line.kind = ScriptMessageValueKind::Text;
        return Unescape(value, line.text) ? std::string() : "bad escape in \"" + value + "\" (\\t, \\n, \\\\)";
    }
    if (kind == "int")
    {
        line.kind = ScriptMessageValueKind::Int;
        return ParseInt32(value, line.intValue) ? std::string() : "bad int \"" + value + "\" (a 32-bit integer)";
    }
    if (kind == "float")
    {
        line.kind = ScriptMessageValueKind::Float;
        return ParseFloat(value, line.floatValue) ? std::string() : "bad float \"" + value + "\" (a finite number)";
    }
    return "unknown kind \"" + kind + "\" (text, int, float)";
}
}

bool ParseScriptMessageFile(const std::string& text, std::vector<ScriptMessageLine>& outLines, std::string& outError)
{
    std::vector<ScriptMessageLine> lines;
    int32_t number = 0;
    for (const std::string& line : SplitTimedFileLines(text))
    {
        ++number;
        if (line.size() > kScriptMessageMaxLineBytes)
        {
            outError = ScriptMessageLineError(number, "longer than 64 KiB");
            return false;
        }
        if (line.find_first_not_of(" \t") == std::string::npos || line.front() == '#')
            continue;
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() != 3 && fields.size() != 5)
        {
            outError = ScriptMessageLineError(
                number, "expected <when> <object> <method> [<kind> <value>] separated by tabs, found " +
                            std::to_string(fields.size()) + " fields");
            return false;
        }
        ScriptMessageLine message;
        message.line = number;
        if (!ParseTimedLineWhen(fields[0], message.byFrame, message.seconds, message.frame))
        {
            outError = ScriptMessageLineError(number, "bad time \"" + fields[0] + "\" (seconds, or f<frame> from 1)");
            return false;
        }
        message.objectPath = fields[1];
        message.methodName = fields[2];
        if (message.methodName.empty())
        {
            outError = ScriptMessageLineError(number, "no method name");
            return false;
        }
        if (fields.size() == 5)
        {
            const std::string reason = ParseValue(fields[3], fields[4], message);
            if (!reason.empty())
            {
                outError = ScriptMessageLineError(number, reason);
                return false;
            }
        }
        lines.push_back(std::move(message));
    }
    outLines = std::move(lines);
    return true;
}

bool LoadScriptMessageFile(const std::string& path, std::vector<ScriptMessageLine>& outLines, std::string& outError)
{
    std::string text;
    if (!ReadWholeFile(path, text, kScriptMessageMaxFileBytes))
    {
        outError = "cannot be read";
        return false;
    }
    return ParseScriptMessageFile(text, outLines, outError);
}

ScriptMessageReplay::ScriptMessageReplay(std::vector<ScriptMessageLine> lines, Deliver deliver)
    : m_Deliver(std::move(deliver))
{
    for (ScriptMessageLine& line : lines)
        (line.byFrame ? m_FramedLines : m_TimedLines).push_back(std::move(line));
    std::stable_sort(m_TimedLines.begin(), m_TimedLines.end(),
                     [](const ScriptMessageLine& a, const ScriptMessageLine& b) { return a.seconds < b.seconds; });
    std::stable_sort(m_FramedLines.begin(), m_FramedLines.end(),
                     [](const ScriptMessageLine& a, const ScriptMessageLine& b) { return a.frame < b.frame; });
}

std::vector<double> ScriptMessageReplay::DueSeconds() const
{
    std::vector<double> seconds;
    for (const ScriptMessageLine& line : m_TimedLines)
        seconds.push_back(line.seconds);
    seconds.erase(std::unique(seconds.begin(), seconds.end()), seconds.end());
    return seconds;
}

void ScriptMessageReplay::Advance(double sinceLaunchSeconds, uint64_t framesDone)
{
    std::vector<const ScriptMessageLine*> due;
    // A little slack, so a line on a timer's time is not put off by rounding.
    while (m_NextTimed < m_TimedLines.size() && sinceLaunchSeconds >= m_TimedLines[m_NextTimed].seconds - 1e-9)
        due.push_back(&m_TimedLines[m_NextTimed++]);
    while (m_NextFramed < m_FramedLines.size() &&
           static_cast<uint64_t>(m_FramedLines[m_NextFramed].frame) <= framesDone + 1)
        due.push_back(&m_FramedLines[m_NextFramed++]);
    if (due.empty())
        return;
    for (const ScriptMessageLine* line : due)
        m_Thread.AddOperation([this, line] { m_Deliver(*line); });
    m_Thread.WaitUntilAllOperationsAreFinished();
}
}
