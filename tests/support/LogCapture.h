// LogCapture: takes every console line printed while it lives, so tests assert them instead of printing them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CapturedLine
{
    int32_t printType = 0;
    std::string text;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLine> Lines() const;
    std::vector<std::string> Texts() const;
    // Everything printed, concatenated.
    std::string All() const;
    // Number of lines whose text contains the fragment.
    int Count(const std::string& fragment) const;
    bool Contains(const std::string& fragment) const { return Count(fragment) > 0; }
    void Clear();

private:
    static int Hook(int32_t printType, const char* format, va_list args);

    mutable std::mutex m_Mutex;
    std::vector<CapturedLine> m_Lines;
    void* m_PreviousHook = nullptr;
    LogCapture* m_PreviousCapture = nullptr;
};
