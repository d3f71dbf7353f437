// LogCapture: takes every console line printed while it lives, so tests assert them instead of printing them.
#include "tests/support/LogCapture.h"

#include "core/FormatString.h"
#include "core/Log.h"

namespace
{
// Console prints go through one static hook into the newest living capture, which stores them as
// formatted text for tests to query. Captures nest: each remembers the hook and capture before it
// and puts both back when destroyed, so they must end in reverse order of creation.
LogCapture* s_ActiveCapture = nullptr;
}

LogCapture::LogCapture()
{
    m_PreviousHook = reinterpret_cast<void*>(GetConsolePrintHook());
    m_PreviousCapture = s_ActiveCapture;
    s_ActiveCapture = this;
    SetConsolePrintHook(&LogCapture::Hook);
}

LogCapture::~LogCapture()
{
    s_ActiveCapture = m_PreviousCapture;
    SetConsolePrintHook(reinterpret_cast<ConsolePrintHook>(m_PreviousHook));
}

int LogCapture::Hook(int32_t printType, const char* format, va_list args)
{
    LogCapture* capture = s_ActiveCapture;
    if (capture == nullptr)
        return 1;
    // Formatted at once because args is valid only during this call, and before locking so the
    // mutex covers just the append.
    CapturedLine line{printType, VFormatString(format, args)};
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    capture->m_Lines.push_back(std::move(line));
    return 0;
}

std::vector<CapturedLine> LogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Lines;
}

std::vector<std::string> LogCapture::Texts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> texts;
    for (const CapturedLine& line : m_Lines)
        texts.push_back(line.text);
    return texts;
}

std::string LogCapture::All() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string all;
    // No separator is added: "a" then "b" gives "ab".
    for (const CapturedLine& line : m_Lines)
        all += line.text;
    return all;
}

int LogCapture::Count(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    // Counts lines, not occurrences: "x" in "xx" adds one, and an empty fragment matches every
    // line.
    for (const CapturedLine& line : m_Lines)
        if (line.text.find(fragment) != std::string::npos)
            ++count;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.clear();
}
