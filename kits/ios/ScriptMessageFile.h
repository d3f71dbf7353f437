// ScriptMessageFile: a file of timed messages for scene objects' scripts, handed one by one, when they fall due, to
// a host thread of its own, which appends them to the engine's message queue.
//
// One message per line, fields separated by tabs; blank lines and lines starting with '#' are skipped:
//     <when> TAB <object path> TAB <method> [TAB <kind> TAB <value>]
// <when> is seconds on the host clock since launch ("0.5" or "0.5s") or a frame ("f12" or "12f": the message is
// delivered in the 12th frame); <kind> is text, int (32-bit) or float, and a text value takes the escapes \t, \n
// and \\. Without a kind the message carries a text argument given as a null pointer. A line holds at most
// 64 KiB.
#pragma once

#include "kits/ios/OperationQueue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ioskit
{
enum class ScriptMessageValueKind : int32_t
{
    None = 0,   // a text argument given as a null pointer
    Text = 1,
    Int = 2,
    Float = 3,
};

struct ScriptMessageLine
{
    bool byFrame = false;
    double seconds = 0.0;   // when not by frame
    int64_t frame = 0;      // when by frame, from 1
    std::string objectPath;
    std::string methodName;
    ScriptMessageValueKind kind = ScriptMessageValueKind::None;
    std::string text;       // unescaped
    int32_t intValue = 0;
    float floatValue = 0.0f;
    int32_t line = 0;
};

constexpr size_t kScriptMessageMaxLineBytes = 64 * 1024;

// False with "line N: <what is wrong>" in error.
bool ParseScriptMessageFile(const std::string& text, std::vector<ScriptMessageLine>& outLines, std::string& outError);
// False with the reason (unreadable file or the parse error).
bool LoadScriptMessageFile(const std::string& path, std::vector<ScriptMessageLine>& outLines, std::string& outError);

// Hands the lines to its thread once they are due, in time order whatever their order in the file: lines by
// seconds in the order of their seconds, lines by frame in the order of their frames, each kind on its own clock
// (lines of one time keep their file order). A line's due moment never waits for another's. In one Advance the
// lines by seconds go first, then those by frame. The caller of Advance waits until the thread has handed on
// every line that fell due.
class ScriptMessageReplay
{
public:
    // Runs on the replay's thread, once per line.
    using Deliver = std::function<void(const ScriptMessageLine& line)>;

    ScriptMessageReplay(std::vector<ScriptMessageLine> lines, Deliver deliver);
    ScriptMessageReplay(const ScriptMessageReplay&) = delete;
    ScriptMessageReplay& operator=(const ScriptMessageReplay&) = delete;

    // The distinct times, in seconds since launch, at which lines fall due (for timers at those moments).
    std::vector<double> DueSeconds() const;
    // sinceLaunchSeconds: the host clock since launch; framesDone: frames completed, so a line "fN" is due from
    // the moment frame N - 1 is done (called before frame N runs, it goes into frame N). Hands on what is due.
    void Advance(double sinceLaunchSeconds, uint64_t framesDone);
    bool Finished() const { return m_NextTimed >= m_TimedLines.size() && m_NextFramed >= m_FramedLines.size(); }

private:
    std::vector<ScriptMessageLine> m_TimedLines;   // by seconds, in time order
    std::vector<ScriptMessageLine> m_FramedLines;  // by frame, in frame order
    Deliver m_Deliver;
    size_t m_NextTimed = 0;
    size_t m_NextFramed = 0;
    OperationQueue m_Thread;
};
}
