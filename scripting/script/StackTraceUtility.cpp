// StackTraceUtility: the runtime's frame lines are "  at Namespace.Class.Method (parameter types)" for script
// methods and "  at namespace::Class::Function(parameters)" for other script functions; both become
// "Namespace.Class:Method (parameter types)".
#include "scripting/script/StackTraceUtility.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/StackTrace.h"

#include <vector>

namespace TavixEngine {

namespace {

// The fixed texts of the trace formats.
constexpr std::string_view kLineBreak = "\n";
constexpr std::string_view kNamespaceSeparator = ".";
constexpr std::string_view kClassMethodSeparator = ":";
constexpr std::string_view kArgumentListOpener = " (";
constexpr std::string_view kArgumentSeparator = ", ";
constexpr std::string_view kArgumentListCloser = ")";
constexpr std::string_view kLocationPrefix = " (at ";
constexpr std::string_view kTypeMessageSeparator = ": ";
constexpr std::string_view kRethrowPrefix = "Rethrow as ";
// Frames of the engine's own classes and of the class libraries.
constexpr std::string_view kSystemFramePrefixes[] = {"TavixEngine.", "TavixEditor.", "System.",
                                                     "Mono.",        "ravlex.",      "std."};
// Tested only at the start of a trimmed line, and applied whether or not stripping is asked for.
constexpr std::string_view kAlwaysDroppedMarker = "(wrapper managed-to-native)";
// Everything from an editor's game-view render outwards is the editor's own machinery.
constexpr std::string_view kStopMarker = "TavixEditor.GameView:RenderCameras";
constexpr std::string_view kSystemFrameCutMarker = " (at";
// Unlike the marker above, these drop a line wherever they occur in it, also without stripping.
constexpr std::string_view kDroppedMarkers[] = {"(wrapper delegate-invoke)", "(wrapper runtime-invoke)",
                                                "(wrapper native-to-managed)"};
constexpr std::string_view kBracketOpener = "[";
constexpr std::string_view kBracketCloser = "]";
constexpr std::string_view kFramePrefix = "at ";
constexpr std::string_view kOffsetMarker = " [0x";
constexpr std::string_view kRemovedText = "<filename unknown>";
constexpr std::string_view kLocationMarker = " in ";
constexpr std::string_view kRuntimeFramePrefix = "  at ";
constexpr const char* kNullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
constexpr const char* kNotAnExceptionMessage = "ExtractStringFromExceptionInternal called with an object that is not an exception";

// The result is a view into the argument's characters, so it must not outlive them. Text of
// nothing but white space gives an empty view.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

// The views point into the given text, which must outlive them. A text with n line breaks gives n
// + 1 lines, so "a\n" yields "a" and an empty line, and an empty text yields one empty line.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty search text is found at every position. With an empty replacement the search would
    // never move on, so the loop would not end.
    if (from.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// One runtime frame line split into the parts the formatter needs; false for a line that names no method.
struct FrameParts {
    std::string nameSpace;
    std::string className;
    std::string methodName;
    std::vector<std::string> parameterTypes;
};

// For "  at Game.Player.Jump (System.Int32, System.Single)" the parts are namespace "Game", class
// "Player", method "Jump" and two parameter types. On false the parts may be partly filled, so the
// caller must not use them.
bool SplitRuntimeFrame(std::string_view line, FrameParts& outParts)
{
    if (!line.starts_with(kRuntimeFramePrefix))
        return false;
    line.remove_prefix(kRuntimeFramePrefix.size());
    // The first opening and the last closing parenthesis bound the parameter list, so parentheses
    // inside a parameter type stay part of it. A line whose text starts with a parenthesis has no
    // name before it and fails at the dot test below.
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;
    std::string qualified(Trim(line.substr(0, open)));
    // A C++ script function: its scopes read as the namespace and class of a method.
    ReplaceAll(qualified, "::", ".");
    // The last dot splits off the method and the next one to the left splits off the class.
    // "game::Player::Jump" has become "game.Player.Jump" by now, while "Player.Jump" leaves the
    // namespace empty.
    const size_t methodDot = qualified.rfind('.');
    if (methodDot == std::string::npos || methodDot == 0)
        return false; // no declaring class
    outParts.methodName = qualified.substr(methodDot + 1);
    const std::string classPath = qualified.substr(0, methodDot);
    const size_t classDot = classPath.rfind('.');
    outParts.className = classDot == std::string::npos ? classPath : classPath.substr(classDot + 1);
    outParts.nameSpace = classDot == std::string::npos ? std::string() : classPath.substr(0, classDot);
    outParts.parameterTypes.clear();
    const std::string_view parameters = Trim(line.substr(open + 1, close - open - 1));
    size_t start = 0;
    // An empty list gives no types at all, not one empty type. The bound includes the size itself,
    // so a trailing comma yields a last empty entry. A comma inside template arguments splits as
    // well, but the formatter joins the pieces with ", " again.
    while (!parameters.empty() && start <= parameters.size()) {
        const size_t comma = parameters.find(',', start);
        outParts.parameterTypes.emplace_back(Trim(parameters.substr(start, comma == std::string_view::npos
                                                                              ? std::string_view::npos
                                                                              : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return !outParts.methodName.empty() && !outParts.className.empty();
}

// The prefixes end in a dot, so "System.IO" matches and "Systems.IO" does not. The test looks at
// the very start of the text, so a line that still opens with "at " does not match.
bool IsSystemFrameText(std::string_view text)
{
    for (std::string_view prefix : kSystemFramePrefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

// Gives "ClassName: message", or the class name alone when the message is empty or only white
// space. Trimming serves the test only; the message itself is added unchanged.
std::string ExceptionLine(ravlex::Exception* exception)
{
    std::string line = exception->GetClass()->name;
    const std::string message = ravlex::StringToUtf8(exception->m_message);
    if (!Trim(message).empty()) {
        line += kTypeMessageSeparator;
        line += message;
    }
    return line;
}

} // namespace

// Shared by all callers. PostprocessStacktrace reads it on each call, so a change affects only
// traces processed afterwards.
ravlex::String* StackTraceUtility::s_ProjectFolder = nullptr;

void StackTraceUtility::SetProjectFolder(ravlex::String* folder)
{
    s_ProjectFolder = folder;
}

std::string StackTraceUtility::FormatStackFrames(std::string_view runtimeFrames, int skipFrames)
{
    std::string text;
    text.reserve(255);
    int frameIndex = 0;
    for (std::string_view line : SplitLines(runtimeFrames)) {
        if (!line.starts_with(kRuntimeFramePrefix))
            continue;
        // Counted before the line is parsed, so a frame line that names no method still uses up
        // one of the skipped frames. Lines without the frame prefix do not count.
        if (frameIndex++ < skipFrames)
            continue;
        FrameParts parts;
        if (!SplitRuntimeFrame(line, parts))
            continue;
        // A class without a namespace must not start with a stray dot: "Player:Jump ()" and
        // "Game.Player:Jump ()" are the two shapes.
        if (!parts.nameSpace.empty()) {
            text += parts.nameSpace;
            text += kNamespaceSeparator;
        }
        text += parts.className;
        text += kClassMethodSeparator;
        text += parts.methodName;
        text += kArgumentListOpener;
        for (size_t i = 0; i < parts.parameterTypes.size(); ++i) {
            if (i > 0)
                text += kArgumentSeparator;
            text += parts.parameterTypes[i];
        }
        text += kArgumentListCloser;
        // The runtime keeps no file names or line numbers, so no frame gets a location.
        text += kLineBreak;
    }
    return text;
}

ravlex::String* StackTraceUtility::ExtractStackTrace()
{
    // Skips the first frame line of the current trace. The temporary text lives until the whole
    // expression ends, so the views made from it stay valid while formatting.
    return ravlex::StringNew(FormatStackFrames(ravlex::CurrentStackTraceText(), 1).c_str());
}

bool StackTraceUtility::IsSystemFrameLine(ravlex::Object* line)
{
    ravlex::NullCheck(line);
    auto* text = dynamic_cast<ravlex::String*>(line);
    if (!text)
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    return IsSystemFrameText(ravlex::StringToUtf8(text));
}

ravlex::String* StackTraceUtility::ExceptionToText(ravlex::Object* exception)
{
    ravlex::String* message = nullptr;
    ravlex::String* stackTrace = nullptr;
    // Raises an ArgumentException for null or for an object that is no exception, so the lines
    // below run only with both strings set.
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    const std::string text =
        ravlex::StringToUtf8(message) + std::string(kLineBreak) + ravlex::StringToUtf8(stackTrace);
    return ravlex::StringNew(text.c_str());
}

void StackTraceUtility::ExtractStringFromExceptionInternal(ravlex::Object* exceptionObject,
                                                           ravlex::String*& outMessage, ravlex::String*& outStackTrace)
{
    // Tested before the cast, since the cast gives null for a null object too and the two cases
    // carry different messages.
    if (!exceptionObject)
        ravlex::Raise<ravlex::ArgumentException>(kNullExceptionMessage);
    auto* exception = dynamic_cast<ravlex::Exception*>(exceptionObject);
    if (!exception)
        ravlex::Raise<ravlex::ArgumentException>(kNotAnExceptionMessage);

    const std::string ownTrace = ravlex::StringToUtf8(exception->m_stackTrace);
    std::string buffer;
    // Only a size hint to save reallocations; the text may grow past it.
    buffer.reserve(exception->m_stackTrace ? 2 * ownTrace.size() : 512);
    std::string message;
    std::string trace;
    // Walks from the outer exception to the innermost one, putting each inner trace in front of
    // what is already there. For A wrapping B the result is B's trace, then "Rethrow as A: ...",
    // then A's trace, so the text reads in the order of the throws.
    for (ravlex::Exception* current = exception; current; current = current->m_innerException) {
        const std::string currentTrace = ravlex::StringToUtf8(current->m_stackTrace);
        trace = trace.empty() ? currentTrace : currentTrace + std::string(kLineBreak) + trace;
        const std::string line = ExceptionLine(current);
        // Overwritten on each round, so the message reported is that of the innermost exception.
        // The outer ones survive only in their rethrow lines.
        message = line;
        if (current->m_innerException)
            trace = std::string(kRethrowPrefix) + line + std::string(kLineBreak) + trace;
    }
    buffer += trace;
    buffer += kLineBreak;
    // After the exceptions' own traces come the frames of the present call stack, again without
    // the first frame line.
    buffer += FormatStackFrames(ravlex::CurrentStackTraceText(), 1);
    outMessage = ravlex::StringNew(message.c_str());
    outStackTrace = ravlex::StringNew(buffer.c_str());
}

ravlex::String* StackTraceUtility::PostprocessStacktrace(ravlex::String* stackTrace, bool strip)
{
    if (!stackTrace)
        return ravlex::StringEmpty();
    // Held in a local because the split lines are views into it.
    const std::string source = ravlex::StringToUtf8(stackTrace);
    const std::string folder = ravlex::StringToUtf8(s_ProjectFolder);
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(source))
        lines.emplace_back(Trim(line));
    std::string result;
    result.reserve(source.size());
    // Goes by index because stripping has to look at the following line. The edits are made on a
    // copy.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.empty() || line[0] == '\n' || line.starts_with(kAlwaysDroppedMarker))
            continue;
        if (strip) {
            // Ends the whole loop, so this line and all lines after it are left out.
            if (line.starts_with(kStopMarker))
                break;
            // Of a run of system frames only the last is kept, the one next to the caller's code,
            // and it loses its location: "TavixEngine.Debug:Log (Object) (at X.cs:3)" becomes
            // "TavixEngine.Debug:Log (Object)". The last line of the text has no successor and
            // skips this step.
            if (i + 1 < lines.size() && IsSystemFrameText(line)) {
                if (IsSystemFrameText(lines[i + 1]))
                    continue;
                const size_t cut = line.find(kSystemFrameCutMarker);
                if (cut != std::string::npos)
                    line.erase(cut);
            }
        }
        bool dropped = false;
        for (std::string_view marker : kDroppedMarkers)
            dropped = dropped || line.find(marker) != std::string::npos;
        if (dropped)
            continue;
        // With stripping, a line that is bracketed from its first to its last character is
        // dropped. One that merely ends in a bracket stays.
        if (strip && line.starts_with(kBracketOpener) && line.size() >= kBracketCloser.size() &&
            line.compare(line.size() - kBracketCloser.size(), kBracketCloser.size(), kBracketCloser) == 0)
            continue;
        if (line.starts_with(kFramePrefix)) {
            line.erase(0, kFramePrefix.size());
            // The runtime's own frame lines read like the formatter's: the method follows the class-method separator.
            const size_t open = line.find(kArgumentListOpener);
            // The last dot before the argument list precedes the method, so "Game.Player.Jump
            // (System.Int32)" becomes "Game.Player:Jump (System.Int32)". Dots in the parameter
            // types are out of reach. Lines with "::" keep their form.
            const size_t dot = line.substr(0, open).rfind('.');
            if (open != std::string::npos && dot != std::string::npos && line.find("::") == std::string::npos)
                line.replace(dot, 1, kClassMethodSeparator);
        }
        // Removes the code offset with its leading space and closing bracket: "A.B:C () [0x00012]
        // in X.cs:7" becomes "A.B:C () in X.cs:7". Without a closing bracket the line stays as it
        // is.
        const size_t offset = line.find(kOffsetMarker);
        if (offset != std::string::npos) {
            const size_t closer = line.find(kBracketCloser, offset);
            if (closer != std::string::npos && closer > offset)
                line.erase(offset, closer - offset + kBracketCloser.size());
        }
        ReplaceAll(line, kRemovedText, "");
        // Runs before backslashes are turned into slashes, so the folder has to be spelled with
        // the same separators as the paths in the trace.
        ReplaceAll(line, folder, "");
        ReplaceAll(line, "\\", "/");
        // The last " in " is taken, so an earlier one stays untouched. "A.B:C () in X.cs:7"
        // becomes "A.B:C () (at X.cs:7)", with the parenthesis closed at the end of the line.
        const size_t location = line.rfind(kLocationMarker);
        if (location != std::string::npos) {
            line.replace(location, kLocationMarker.size(), kLocationPrefix);
            line += kArgumentListCloser;
        }
        result += line;
        result += kLineBreak;
    }
    return ravlex::StringNew(result.c_str());
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::StackTraceUtility, "TavixEngine.dll", "TavixEngine", "StackTraceUtility")
{
    using Utility = TavixEngine::StackTraceUtility;
    b.Flags(ravlex::TypeAttributes::Sealed);
    // Registered under a name that differs from the C++ member's, so a lookup by name has to use
    // "project_folder".
    b.StaticField("project_folder", &Utility::s_ProjectFolder, ravlex::FieldAttributes::Private);
    b.Method("SetProjectFolder", &Utility::SetProjectFolder);
    b.Method("ExtractStackTrace", &Utility::ExtractStackTrace);
    b.Method("IsSystemFrameLine", &Utility::IsSystemFrameLine);
    b.Method("ExceptionToText", &Utility::ExceptionToText);
    b.Method("ExtractStringFromExceptionInternal", &Utility::ExtractStringFromExceptionInternal);
    b.Method("PostprocessStacktrace", &Utility::PostprocessStacktrace);
}
