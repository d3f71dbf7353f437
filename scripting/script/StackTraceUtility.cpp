// StackTraceUtility: traces are the runtime's frame lines ("  at Namespace.Class.Method (parameters)\n").
#include "scripting/script/StackTraceUtility.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/StackTrace.h"

#include <string>
#include <string_view>

namespace TavixEngine {

namespace {

constexpr std::string_view kStackFramePrefix = "  at ";
constexpr std::string_view kStackTraceUtilityClass = "TavixEngine.StackTraceUtility.";
// Frames of these classes are the engine's plumbing, not the script's story.
constexpr std::string_view kStackTraceInternalClasses[] = {kStackTraceUtilityClass,
                                                           "TavixEngine.UnhandledExceptionHandler."};

std::string_view StackTraceFrameText(std::string_view line)
{
    if (line.substr(0, kStackFramePrefix.size()) == kStackFramePrefix)
        line.remove_prefix(kStackFramePrefix.size());
    return line;
}

bool StackTraceIsInternalFrame(std::string_view frame)
{
    for (std::string_view internalClass : kStackTraceInternalClasses) {
        if (frame.substr(0, internalClass.size()) == internalClass)
            return true;
    }
    return false;
}

// Splits a text into lines without their line breaks; a last line without a break counts.
template <class Visit>
void StackTraceForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// "Game.Enemy.Hit (System.Int32)" becomes "Game.Enemy:Hit (System.Int32)".
std::string StackTraceFormatFrame(std::string_view frame)
{
    const size_t open = frame.find(" (");
    const size_t dot = frame.substr(0, open).rfind('.');
    std::string text(frame);
    if (dot != std::string_view::npos)
        text[dot] = ':';
    return text;
}

void StackTraceRemoveAll(std::string& text, const std::string& part)
{
    if (part.empty())
        return;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

} // namespace

ravlex::String* StackTraceUtility::s_ProjectFolder = nullptr;

ravlex::String* StackTraceUtility::ExtractStackTrace()
{
    std::string trace;
    StackTraceForEachLine(ravlex::CurrentStackTraceText(), [&trace](std::string_view line) {
        if (StackTraceFrameText(line).substr(0, kStackTraceUtilityClass.size()) == kStackTraceUtilityClass)
            return;
        trace.append(line);
        trace += '\n';
    });
    return ravlex::StringNew(trace.c_str());
}

void StackTraceUtility::ExtractStringFromExceptionInternal(ravlex::Object* exceptionObject, ravlex::String*& outMessage,
                                                           ravlex::String*& outStackTrace)
{
    auto* exception = dynamic_cast<ravlex::Exception*>(ravlex::NullCheck(exceptionObject));
    if (!exception)
        ravlex::Raise<ravlex::ArgumentException>("ExtractStringFromExceptionInternal called with an object that is no exception");
    std::string message = exception->GetClass()->name;
    const std::string text = ravlex::StringToUtf8(exception->m_message);
    if (!text.empty())
        message += ": " + text;
    outMessage = ravlex::StringNew(message.c_str());
    outStackTrace = exception->m_stackTrace ? exception->m_stackTrace : ravlex::StringEmpty();
}

ravlex::String* StackTraceUtility::PostprocessStacktrace(ravlex::String* stackTrace, bool stripEngineInternalInformation)
{
    const std::string folder = ravlex::StringToUtf8(s_ProjectFolder);
    std::string result;
    StackTraceForEachLine(ravlex::StringToUtf8(stackTrace), [&](std::string_view line) {
        if (line.empty())
            return;
        // Lines that are no frames (the engine's "[file line n]") pass unchanged.
        const bool isFrame = line.substr(0, kStackFramePrefix.size()) == kStackFramePrefix;
        const std::string_view frame = StackTraceFrameText(line);
        if (isFrame && stripEngineInternalInformation && StackTraceIsInternalFrame(frame))
            return;
        std::string text = isFrame ? StackTraceFormatFrame(frame) : std::string(line);
        StackTraceRemoveAll(text, folder);
        result += text;
        result += '\n';
    });
    return ravlex::StringNew(result.c_str());
}

void StackTraceUtility::SetProjectFolder(ravlex::String* folder)
{
    s_ProjectFolder = folder;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::StackTraceUtility, "TavixEngine.dll", "TavixEngine", "StackTraceUtility")
{
    using Utility = TavixEngine::StackTraceUtility;
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.StaticField("project_folder", &Utility::s_ProjectFolder, ravlex::FieldAttributes::Private);
    b.Method("ExtractStackTrace", &Utility::ExtractStackTrace);
    b.Method("ExtractStringFromExceptionInternal", &Utility::ExtractStringFromExceptionInternal);
    b.Method("PostprocessStacktrace", &Utility::PostprocessStacktrace);
    b.Method("SetProjectFolder", &Utility::SetProjectFolder);
}
