// TouchScript: a file of timed finger reports, replayed through the touch screen so that a run is a
// deterministic touch replay.
//
// One step per line; blank lines and lines starting with '#' are skipped:
//     <when> <phase> <finger> <x> <y>
//     <when> key tab|backtab|space|backspace|CHAR
//     <when> type <text>
//     <when> return
// <when> is seconds after the replay starts ("0.5" or "0.5s") or a frame number ("f12" or "12f": the touch is
// in the input of the 12th frame after the start); <phase> is began, moved, ended or cancelled; <finger> a
// whole number 0-127; <x> <y> key-window points. Steps with the same <when> for different fingers are one event.
// A key line presses a hardware key (backspace types the deleting character 8); a type line types <text> (the rest
// of the line after one space, UTF-8) and a return line presses return on the on-screen keyboard, in file order with
// the other steps.
#pragma once

#include "kits/ios/Touch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ioskit
{
struct TouchScriptStep
{
    bool byFrame = false;
    double seconds = 0.0;   // when not by frame
    int64_t frame = 0;      // when by frame, from 1
    FingerReport finger;
    bool isKey = false;         // a key step: character and modifiers instead of the finger
    uint16_t keyCharacter = 0;  // UTF-16
    int32_t keyModifiers = 0;
    bool isKeyboardText = false;    // typed on the on-screen keyboard: keyboardText
    bool isKeyboardReturn = false;  // return pressed on the on-screen keyboard
    std::string keyboardText;       // UTF-8
    int32_t line = 0;
};

// The <when> of a timed line: seconds ("0.5" or "0.5s", 0 or more) or a frame from 1 ("f12" or "12f"). False for
// any other text; the outputs are then unspecified.
bool ParseTimedLineWhen(const std::string& text, bool& outByFrame, double& outSeconds, int64_t& outFrame);

// The lines of a file of timed lines, without their ends ("\n" or "\r\n"): line N of the file is element N - 1.
std::vector<std::string> SplitTimedFileLines(const std::string& text);

// The step as one line of the file (no line end), in the form ParseTouchScript reads back to the same step:
// numbers in their shortest exact text. Empty for a key the file cannot name (none but tab, backtab, space,
// backspace and printable characters) and for typed text that has a line break.
std::string FormatTouchScriptStep(const TouchScriptStep& step);

// False with "line N: <what is wrong>" in error.
bool ParseTouchScript(const std::string& text, std::vector<TouchScriptStep>& outSteps, std::string& outError);
// False with the reason (unreadable file or the parse error).
bool LoadTouchScript(const std::string& path, std::vector<TouchScriptStep>& outSteps, std::string& outError);

// Delivers the steps, in file order, once they are due; a step waits for the ones before it.
class TouchScriptReplay
{
public:
    explicit TouchScriptReplay(std::vector<TouchScriptStep> steps) : m_Steps(std::move(steps)) {}

    // framesDone: frames completed since the replay started; now: the run loop's time. The first call starts
    // the replay. Due steps go to the screen, stamped with now.
    void Advance(double now, uint64_t framesDone, TouchScreen& screen);
    bool Finished() const { return m_Next >= m_Steps.size(); }

private:
    bool Due(const TouchScriptStep& step, double now, uint64_t framesDone) const;

    std::vector<TouchScriptStep> m_Steps;
    size_t m_Next = 0;
    bool m_Started = false;
    double m_StartSeconds = 0.0;
};
}
