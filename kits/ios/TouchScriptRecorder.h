// TouchScriptRecorder: writes what the touch screen and the keyboards take in (from a host window, a touch script
// or a test) as touch-script lines in frame form, so a session played by hand replays through the touch script.
#pragma once

#include "kits/ios/Touch.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ioskit
{
class TouchScriptRecorder
{
public:
    // frameOfInput: the frame (from 1) whose input takes what arrives now, as a frame step names it.
    explicit TouchScriptRecorder(std::function<int64_t()> frameOfInput) : m_FrameOfInput(std::move(frameOfInput)) {}
    ~TouchScriptRecorder();
    TouchScriptRecorder(const TouchScriptRecorder&) = delete;
    TouchScriptRecorder& operator=(const TouchScriptRecorder&) = delete;

    // Makes (or empties) the file; false with the reason when it cannot be written.
    bool Open(const std::string& path, std::string& outError);
    // Every line is in the file once Close returns; later input is not recorded.
    void Close();

    // One line per finger, in the report's order; each line reaches the file before the call returns.
    void RecordFingers(const std::vector<FingerReport>& fingers);
    void RecordKey(uint16_t character, int32_t modifiers);
    void RecordTyped(const std::string& utf8);
    void RecordReturn();

private:
    void Write(const std::string& line);

    std::function<int64_t()> m_FrameOfInput;
    std::mutex m_Mutex;
    std::FILE* m_File = nullptr;  // owned
};

// The recorder the touch screen, the hardware keys and the on-screen keyboard report to (borrowed; null: none).
void SetTouchScriptRecorder(TouchScriptRecorder* recorder);
TouchScriptRecorder* ActiveTouchScriptRecorder();
}
