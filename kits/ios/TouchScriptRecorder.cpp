// TouchScriptRecorder: input turned into touch-script lines as it arrives.
#include "kits/ios/TouchScriptRecorder.h"

#include "kits/ios/TouchScript.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace ioskit
{
namespace
{
std::atomic<TouchScriptRecorder*> s_ActiveRecorder{nullptr};
}

TouchScriptRecorder::~TouchScriptRecorder()
{
    // compare_exchange_strong clears the registration only if it still names this recorder, so one
    // registered since then stays active. It needs a local copy because a failed exchange
    // overwrites its first argument.
    TouchScriptRecorder* self = this;
    s_ActiveRecorder.compare_exchange_strong(self, nullptr);
    Close();
}

bool TouchScriptRecorder::Open(const std::string& path, std::string& outError)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_File != nullptr)
        std::fclose(m_File);
    // After a failed open m_File is null, so Write drops its lines until a later Open succeeds.
    m_File = std::fopen(path.c_str(), "wb");
    if (m_File == nullptr)
    {
        outError = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void TouchScriptRecorder::Close()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_File != nullptr)
        std::fclose(m_File);
    // The null makes a second Close, such as the destructor's after an explicit one, do nothing.
    m_File = nullptr;
}

void TouchScriptRecorder::RecordFingers(const std::vector<FingerReport>& fingers)
{
    TouchScriptStep step;
    step.byFrame = true;
    // Read once for the whole report: the fingers then share one <when>, which is what makes them
    // a single event on replay.
    step.frame = m_FrameOfInput();
    for (const FingerReport& finger : fingers)
    {
        step.finger = finger;
        Write(FormatTouchScriptStep(step));
    }
}

void TouchScriptRecorder::RecordKey(uint16_t character, int32_t modifiers)
{
    TouchScriptStep step;
    step.byFrame = true;
    step.frame = m_FrameOfInput();
    step.isKey = true;
    step.keyCharacter = character;
    step.keyModifiers = modifiers;
    Write(FormatTouchScriptStep(step));
}

void TouchScriptRecorder::RecordTyped(const std::string& utf8)
{
    TouchScriptStep step;
    step.byFrame = true;
    step.frame = m_FrameOfInput();
    step.isKeyboardText = true;
    step.keyboardText = utf8;
    Write(FormatTouchScriptStep(step));
}

void TouchScriptRecorder::RecordReturn()
{
    TouchScriptStep step;
    step.byFrame = true;
    step.frame = m_FrameOfInput();
    step.isKeyboardReturn = true;
    Write(FormatTouchScriptStep(step));
}

// A step the file has no line for (an empty text, a key it cannot name) is left out.
void TouchScriptRecorder::Write(const std::string& line)
{
    // Held over both the text and its newline, so lines recorded on different threads cannot mix
    // within a line.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_File == nullptr || line.empty())
        return;
    std::fputs(line.c_str(), m_File);
    std::fputc('\n', m_File);
    // Flushing hands the line to the system at once, so it outlives a process that ends without
    // Close.
    std::fflush(m_File);
}

void SetTouchScriptRecorder(TouchScriptRecorder* recorder)
{
    s_ActiveRecorder.store(recorder);
}

TouchScriptRecorder* ActiveTouchScriptRecorder()
{
    return s_ActiveRecorder.load();
}
}
