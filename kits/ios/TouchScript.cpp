// TouchScript: a file of timed finger reports, replayed through the touch screen.
#include "kits/ios/TouchScript.h"

#include "kits/ios/HardwareKeys.h"
#include "kits/ios/SystemKeyboard.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ioskit
{
namespace
{
// Reads a text of timed steps, writes single steps back as text, and replays them.
// ParseTouchScript turns each line into a step that is a finger report, a key press, typed text or
// a return, and either delivers the complete list or fails at the first bad line.
// TouchScriptReplay walks that list by index: every Advance call runs the steps that have become
// due, sending fingers to the touch screen and the rest to the keyboard functions. Parser and
// formatter share TouchScriptKey, so both agree on which keys can be written.
constexpr int32_t kTouchScriptMaxFinger = 127;
constexpr double kTouchScriptMaxCoordinate = 1.0e6;

// Accepts the text only if strtod uses it up to the last character, so "12x" fails, as do "inf"
// and "nan". out may be overwritten even when the result is false.
bool TouchScriptNumber(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

bool TouchScriptPhase(const std::string& text, TouchPhase& out)
{
    if (text == "began")
        out = TouchPhase::Began;
    else if (text == "moved")
        out = TouchPhase::Moved;
    else if (text == "ended")
        out = TouchPhase::Ended;
    else if (text == "cancelled")
        out = TouchPhase::Cancelled;
    else
        return false;
    return true;
}

// tab, backtab, space, backspace, or one UTF-8 character of the basic plane other than a control character.
bool TouchScriptKey(const std::string& text, uint16_t& outCharacter, int32_t& outModifiers)
{
    // Cleared first, so only backtab leaves a modifier set.
    outModifiers = 0;
    if (text == "backspace")
        outCharacter = kHardwareKeyBackspace;
    else if (text == "tab")
        outCharacter = kHardwareKeyTab;
    else if (text == "backtab")
    {
        outCharacter = kHardwareKeyBackTab;
        outModifiers = kHardwareKeyModifierReverse;
    }
    else if (text == "space")
        outCharacter = kHardwareKeySpace;
    else
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
        // Stays 0 when the bytes fit none of the three forms, and the range check below then
        // refuses it. The bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
        uint32_t code = 0;
        if (text.size() == 1 && bytes[0] > 0x20 && bytes[0] < 0x7F)
            code = bytes[0];
        else if (text.size() == 2 && (bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80)
            code = ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
        else if (text.size() == 3 && (bytes[0] & 0xF0) == 0xE0 && (bytes[1] & 0xC0) == 0x80 &&
                 (bytes[2] & 0xC0) == 0x80)
            code = ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
        // Overlong forms, control characters and surrogates are no characters.
        if (code < 0x21 || (code >= 0x7F && code < 0xA0) || (code >= 0xD800 && code <= 0xDFFF) ||
            (text.size() == 2 && code < 0x80) || (text.size() == 3 && code < 0x800))
            return false;
        // Three bytes carry at most 16 bits, so the cast loses nothing.
        outCharacter = static_cast<uint16_t>(code);
    }
    return true;
}

std::string TouchScriptLineError(int32_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// The text of a type line: what follows "type" and one blank, up to the line's end (a carriage return dropped).
std::string TouchScriptTypedText(const std::string& line)
{
    // Works on the raw line, not on the split words, so blanks inside and at the end of the text
    // survive. In "0.5 type  hi" with two blanks, the first is the separator and the text is "
    // hi". Once a search finds nothing, at is npos and the later searches return npos too.
    size_t at = line.find_first_not_of(" \t");
    at = line.find_first_of(" \t", at);                // after <when>
    at = line.find_first_not_of(" \t", at);            // "type"
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos)
        return {};
    std::string text = line.substr(at + 1);
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// False for bytes that are not whole UTF-8 characters.
bool TouchScriptIsUtf8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = bytes[i];
        // The lead byte gives the length of the character. 0 marks a byte that cannot start one,
        // such as a continuation byte.
        const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                            : (lead & 0xF8) == 0xF0 ? 4 : 0;
        // A character cut off by the end of the text is refused: E2 82 needs three bytes and has
        // two. This check also keeps the loop below inside the string.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}
}

// Blank lines are kept, so an index in the result plus one is the line number in the file.
// "a\n\nb" gives three lines; a line break at the very end adds no empty line, and empty text
// gives no lines.
std::vector<std::string> SplitTimedFileLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// Takes "f12" or "12f" as a frame, and "1.5" or "1.5s" as seconds. Only the output that matches
// outByFrame is written; the other keeps the caller's value. Just one mark is removed, so "f12f"
// leaves "12f", which is not a number.
bool ParseTimedLineWhen(const std::string& text, bool& outByFrame, double& outSeconds, int64_t& outFrame)
{
    std::string body = text;
    outByFrame = false;
    if (!body.empty() && body.front() == 'f')
    {
        body.erase(0, 1);
        outByFrame = true;
    }
    else if (!body.empty() && body.back() == 'f')
    {
        body.pop_back();
        outByFrame = true;
    }
    else if (!body.empty() && body.back() == 's')
        body.pop_back();
    double value = 0.0;
    if (!TouchScriptNumber(body, value) || value < 0.0)
        return false;
    if (outByFrame)
    {
        // Frames count from 1 and must be whole, so "f0" and "f2.5" fail. The upper limit keeps
        // the conversion to an integer exact.
        if (value != std::floor(value) || value < 1.0 || value > 1.0e9)
            return false;
        outFrame = static_cast<int64_t>(value);
    }
    else
        outSeconds = value;
    return true;
}

// The counterpart of ParseTouchScript for one step, without a line break at the end. An empty
// result means that the step has no written form, so callers must check for it before adding the
// line to a script.
std::string FormatTouchScriptStep(const TouchScriptStep& step)
{
    auto number = [](double value) {
        char text[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so 0.1 stays "0.1". That form fits well within 32 characters.
        const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
        return std::string(text, written.ptr);
    };
    std::string line = step.byFrame ? "f" + std::to_string(step.frame) : number(step.seconds);
    if (step.isKeyboardReturn)
        return line + " return";
    if (step.isKeyboardText)
    {
        // The reader takes one step per line, so a line break in the text would cut the step in
        // two.
        if (step.keyboardText.empty() || step.keyboardText.find_first_of("\r\n") != std::string::npos)
            return {};
        return line + " type " + step.keyboardText;
    }
    if (step.isKey)
    {
        std::string key;
        // The named keys are tested before the plain characters, because the reader knows them by
        // word; a literal space, for one, would vanish when the line is split.
        if (step.keyCharacter == kHardwareKeyBackspace)
            key = "backspace";
        else if (step.keyCharacter == kHardwareKeyTab)
            key = "tab";
        else if (step.keyCharacter == kHardwareKeyBackTab)
            key = "backtab";
        else if (step.keyCharacter == kHardwareKeySpace)
            key = "space";
        else if (step.keyCharacter < 0x80)
            key = std::string(1, static_cast<char>(step.keyCharacter));
        else if (step.keyCharacter < 0x800)
            key = {static_cast<char>(0xC0 | (step.keyCharacter >> 6)), static_cast<char>(0x80 | (step.keyCharacter & 0x3F))};
        else
            key = {static_cast<char>(0xE0 | (step.keyCharacter >> 12)), static_cast<char>(0x80 | ((step.keyCharacter >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (step.keyCharacter & 0x3F))};
        uint16_t character = 0;
        int32_t modifiers = 0;
        // What the reader would not take back is no line.
        if (!TouchScriptKey(key, character, modifiers) || character != step.keyCharacter)
            return {};
        return line + " key " + key;
    }
    const char* phase = nullptr;
    switch (step.finger.phase)
    {
    case TouchPhase::Began: phase = "began"; break;
    case TouchPhase::Moved: phase = "moved"; break;
    case TouchPhase::Ended: phase = "ended"; break;
    case TouchPhase::Cancelled: phase = "cancelled"; break;
    case TouchPhase::Stationary: return {};
    }
    // Still null when the phase holds a value outside the enumerators.
    if (phase == nullptr)
        return {};
    return line + " " + phase + " " + std::to_string(step.finger.fingerId) + " " + number(step.finger.location.x) + " " +
           number(step.finger.location.y);
}

// Steps are gathered in a local list and moved out only at the end, so on failure outSteps is
// unchanged and outError names the first bad line. Steps keep the order of the file; they are not
// sorted by time.
bool ParseTouchScript(const std::string& text, std::vector<TouchScriptStep>& outSteps, std::string& outError)
{
    std::vector<TouchScriptStep> steps;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so that errors and steps carry the
        // line number an editor shows.
        ++number;
        std::istringstream fields(line);
        std::vector<std::string> words;
        // Splitting at whitespace also drops the carriage return of a file with Windows line ends.
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty() || words.front().front() == '#')
            continue;
        // A key line with another number of words does not enter here and ends in one of the
        // errors for finger lines below.
        if (words.size() == 3 && words[1] == "key")
        {
            TouchScriptStep step;
            step.line = number;
            step.isKey = true;
            if (!ParseTimedLineWhen(words[0], step.byFrame, step.seconds, step.frame))
            {
                outError = TouchScriptLineError(number, "bad time \"" + words[0] + "\" (seconds, or f<frame> from 1)");
                return false;
            }
            if (!TouchScriptKey(words[2], step.keyCharacter, step.keyModifiers))
            {
                outError = TouchScriptLineError(number, "bad key \"" + words[2] + "\" (tab, backtab, space, backspace or one character)");
                return false;
            }
            steps.push_back(step);
            continue;
        }
        // No upper limit on the words, since typed text may hold blanks; return checks its own
        // count.
        if (words.size() >= 2 && (words[1] == "type" || words[1] == "return"))
        {
            TouchScriptStep step;
            step.line = number;
            if (!ParseTimedLineWhen(words[0], step.byFrame, step.seconds, step.frame))
            {
                outError = TouchScriptLineError(number, "bad time \"" + words[0] + "\" (seconds, or f<frame> from 1)");
                return false;
            }
            if (words[1] == "return")
            {
                if (words.size() != 2)
                {
                    outError = TouchScriptLineError(number, "expected <when> return");
                    return false;
                }
                step.isKeyboardReturn = true;
            }
            else
            {
                step.keyboardText = TouchScriptTypedText(line);
                if (step.keyboardText.empty() || !TouchScriptIsUtf8(step.keyboardText))
                {
                    outError = TouchScriptLineError(number, "expected <when> type <text> (UTF-8)");
                    return false;
                }
                step.isKeyboardText = true;
            }
            steps.push_back(step);
            continue;
        }
        if (words.size() != 5)
        {
            outError = TouchScriptLineError(number, "expected <when> <phase> <finger> <x> <y>");
            return false;
        }
        TouchScriptStep step;
        step.line = number;
        if (!ParseTimedLineWhen(words[0], step.byFrame, step.seconds, step.frame))
        {
            outError = TouchScriptLineError(number, "bad time \"" + words[0] + "\" (seconds, or f<frame> from 1)");
            return false;
        }
        if (!TouchScriptPhase(words[1], step.finger.phase))
        {
            outError = TouchScriptLineError(number, "unknown phase \"" + words[1] + "\" (began, moved, ended, cancelled)");
            return false;
        }
        double finger = 0.0;
        // The number is read as a double and then held to whole values from 0 to 127, which makes
        // the later cast exact.
        if (!TouchScriptNumber(words[2], finger) || finger != std::floor(finger) || finger < 0.0 ||
            finger > kTouchScriptMaxFinger)
        {
            outError = TouchScriptLineError(number, "bad finger \"" + words[2] + "\" (0-127)");
            return false;
        }
        step.finger.fingerId = static_cast<int32_t>(finger);
        // Positions may be negative or fractional, as a finger can be reported outside the window.
        if (!TouchScriptNumber(words[3], step.finger.location.x) || !TouchScriptNumber(words[4], step.finger.location.y) ||
            std::fabs(step.finger.location.x) > kTouchScriptMaxCoordinate ||
            std::fabs(step.finger.location.y) > kTouchScriptMaxCoordinate)
        {
            outError = TouchScriptLineError(number, "bad position \"" + words[3] + " " + words[4] + "\"");
            return false;
        }
        steps.push_back(step);
    }
    outSteps = std::move(steps);
    return true;
}

bool LoadTouchScript(const std::string& path, std::vector<TouchScriptStep>& outSteps, std::string& outError)
{
    // Binary mode passes the bytes on unchanged; the parser deals with carriage returns itself.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        outError = "cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail state of text, not of file, so it still loads, as a script
    // without steps.
    text << file.rdbuf();
    if (file.bad())
    {
        outError = "cannot be read";
        return false;
    }
    return ParseTouchScript(text.str(), outSteps, outError);
}

bool TouchScriptReplay::Due(const TouchScriptStep& step, double now, uint64_t framesDone) const
{
    // framesDone counts completed frames, so the frame now being made is framesDone + 1: a step at
    // f1 is due with 0 done, one at f3 with 2.
    if (step.byFrame)
        return static_cast<uint64_t>(step.frame) <= framesDone + 1;
    // A little slack, so a step on a frame's time is not put off by rounding.
    return now - m_StartSeconds >= step.seconds - 1e-9;
}

// Meant to be called again and again as time passes. A call that comes late catches up by running
// all the steps that fell due in between, in order.
void TouchScriptReplay::Advance(double now, uint64_t framesDone, TouchScreen& screen)
{
    if (!m_Started)
    {
        // The first call sets time zero, so the seconds in a script count from there and not from
        // when it was loaded.
        m_Started = true;
        m_StartSeconds = now;
    }
    // Only the next step is tested, so a step that is not yet due holds back those after it, even
    // if their times are earlier.
    while (m_Next < m_Steps.size() && Due(m_Steps[m_Next], now, framesDone))
    {
        if (m_Steps[m_Next].isKeyboardText || m_Steps[m_Next].isKeyboardReturn)
        {
            if (m_Steps[m_Next].isKeyboardText)
                SystemKeyboard::Main().Type(m_Steps[m_Next].keyboardText);
            else
                SystemKeyboard::Main().PressReturn();
            ++m_Next;
            continue;
        }
        if (m_Steps[m_Next].isKey)
        {
            PressHardwareKey(m_Steps[m_Next].keyCharacter, m_Steps[m_Next].keyModifiers);
            ++m_Next;
            continue;
        }
        // Steps at the same time for different fingers make one event.
        std::vector<FingerReport> fingers{m_Steps[m_Next].finger};
        size_t end = m_Next + 1;
        // The times are compared exactly, which works for equal text such as "0.5" on two lines.
        // Frame and seconds can both be compared because the parser leaves the unused one at its
        // default. A key, text or return step ends the group, which keeps it in its place between
        // the touches.
        while (end < m_Steps.size() && !m_Steps[end].isKey && !m_Steps[end].isKeyboardText &&
               !m_Steps[end].isKeyboardReturn && m_Steps[end].byFrame == m_Steps[m_Next].byFrame &&
               m_Steps[end].frame == m_Steps[m_Next].frame && m_Steps[end].seconds == m_Steps[m_Next].seconds)
        {
            bool sameFinger = false;
            for (const FingerReport& finger : fingers)
                sameFinger = sameFinger || finger.fingerId == m_Steps[end].finger.fingerId;
            // Two steps for one finger must be two events, or Report would merge them: "0.5 began
            // 0" followed by "0.5 ended 0" would reach the view as an end without a beginning.
            if (sameFinger)
                break;
            fingers.push_back(m_Steps[end].finger);
            ++end;
        }
        // Stamped with the current time, not the step's own, so tap counting sees when the steps
        // really ran.
        screen.Report(fingers, now);
        // end is at least m_Next + 1, so each pass uses up a step and the loop finishes.
        m_Next = end;
    }
}
}
