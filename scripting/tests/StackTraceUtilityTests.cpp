// StackTraceUtility: exception texts through inner exceptions, the frame formatter over the runtime's frame lines,
// and the post-processing of traces with and without stripping.
#include "scripting/script/StackTraceUtility.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TavixEngine::StackTraceUtility;

// Each test starts with a running runtime and no project folder. The helpers build exceptions with
// fixed trace texts, run the static functions of StackTraceUtility and turn script results into
// std::string, so that expectations compare texts and not pointers.
class StackTraceUtilityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ravlex::StartRuntime("StackTraceUtility tests");
        // The project folder belongs to no instance, so it would carry over from test to test.
        // Clearing it here keeps the expected paths independent of test order, even when an
        // earlier test stopped halfway.
        StackTraceUtility::SetProjectFolder(nullptr);
    }

    // Writes m_stackTrace directly instead of throwing, which makes the trace text exact and
    // repeatable. The inner exception goes in at construction, so a chain has to be built from the
    // innermost outwards.
    template <class T>
    static T* ExceptionWithTrace(const char* message, const char* trace, ravlex::Exception* inner = nullptr)
    {
        T* exception = ravlex::NewException<T>(message, inner);
        exception->m_stackTrace = ravlex::StringNew(trace);
        return exception;
    }

    static std::string Postprocess(const char* trace, bool strip)
    {
        return ravlex::StringToUtf8(StackTraceUtility::PostprocessStacktrace(ravlex::StringNew(trace), strip));
    }

    // Runs the call and gives a raised script exception as "Class: message", with the class name
    // lacking its namespace. A call that returns normally gives "nothing raised", which matches no
    // expected text, so a missing exception fails the comparison. C++ exceptions of other types
    // pass through.
    template <class Call>
    static std::string RaisedText(Call call)
    {
        try
        {
            call();
        }
        catch (const ravlex::ScriptException& thrown)
        {
            return thrown.Get()->GetClass()->name + ": " + ravlex::StringToUtf8(thrown.Get()->m_message);
        }
        return "nothing raised";
    }
};

} // namespace

TEST_F(StackTraceUtilityTest, TwoInnerExceptionsGiveTheInnermostMessageAndTracesWithRethrowLines)
{
    auto* innermost = ExceptionWithTrace<ravlex::InvalidOperationException>("deep", "Game.Inner:Fail ()");
    auto* middle = ExceptionWithTrace<ravlex::ArgumentException>("middle", "Game.Middle:Wrap ()", innermost);
    auto* outer = ExceptionWithTrace<ravlex::FormatException>("outer", "Game.Outer:Run ()", middle);
    ravlex::String* message = nullptr;
    ravlex::String* trace = nullptr;
    // Both results come back through the reference parameters. The message is taken from the
    // deepest exception, while the trace runs from the deepest level outwards, with a "Rethrow as"
    // line before the trace of each enclosing level.
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    EXPECT_EQ(ravlex::StringToUtf8(message), "InvalidOperationException: deep");
    // No script method is running here, so the current stack adds nothing after the chain.
    EXPECT_EQ(ravlex::StringToUtf8(trace), "Game.Inner:Fail ()\n"
                                           "Rethrow as ArgumentException: middle\n"
                                           "Game.Middle:Wrap ()\n"
                                           "Rethrow as FormatException: outer\n"
                                           "Game.Outer:Run ()\n");
    // The one-string form is the message, a line break and then the same trace, so it must stay in
    // step with the two-part form above.
    EXPECT_EQ(ravlex::StringToUtf8(StackTraceUtility::ExceptionToText(outer)),
              "InvalidOperationException: deep\n" + ravlex::StringToUtf8(trace));
}

TEST_F(StackTraceUtilityTest, BlankMessageNamesTheClassAlone)
{
    // Covers the empty string, spaces alone, and a mix of tab and line break. In each case the
    // class name must stand without a trailing colon.
    for (const char* blank : {"", "   ", " \t\n "})
    {
        SCOPED_TRACE(std::string("\"") + blank + "\"");
        ravlex::String* message = nullptr;
        ravlex::String* trace = nullptr;
        StackTraceUtility::ExtractStringFromExceptionInternal(
            ravlex::NewException<ravlex::InvalidOperationException>(blank), message, trace);
        EXPECT_EQ(ravlex::StringToUtf8(message), "InvalidOperationException");
    }
    // A message with text is kept as it is, white space included.
    ravlex::String* message = nullptr;
    ravlex::String* trace = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(
        ravlex::NewException<ravlex::InvalidOperationException>(" jammed "), message, trace);
    // One of the two spaces after the colon is the separator, the other is the first character of
    // " jammed ".
    EXPECT_EQ(ravlex::StringToUtf8(message), "InvalidOperationException:  jammed ");
}

TEST_F(StackTraceUtilityTest, ExtractRefusesNullAndObjectsThatAreNoExceptions)
{
    ravlex::String* message = nullptr;
    ravlex::String* trace = nullptr;
    EXPECT_EQ(RaisedText([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace); }),
              "ArgumentException: ExtractStringFromExceptionInternal called with null exception");
    // A script string converts to the parameter's object type, so this call compiles and the wrong
    // type can only be refused at run time. Null has its own message above.
    EXPECT_EQ(RaisedText([&] {
                  StackTraceUtility::ExtractStringFromExceptionInternal(ravlex::StringNew("text"), message, trace);
              }),
              "ArgumentException: ExtractStringFromExceptionInternal called with an object that is not an exception");
    // The line is also passed as a plain object here: null raises a null reference error, and a
    // boxed integer raises a cast error instead of being answered with false.
    EXPECT_EQ(RaisedText([] { StackTraceUtility::IsSystemFrameLine(nullptr); }),
              "NullReferenceException: Object reference not set to an instance of an object");
    EXPECT_EQ(RaisedText([] { StackTraceUtility::IsSystemFrameLine(ravlex::BoxValue<int32_t>(3)); }),
              "InvalidCastException: Specified cast is not valid.");
    EXPECT_TRUE(StackTraceUtility::IsSystemFrameLine(ravlex::StringNew("System.String:Concat ()")));
    EXPECT_TRUE(StackTraceUtility::IsSystemFrameLine(ravlex::StringNew("TavixEngine.Debug:Log (System.Object)")));
    EXPECT_FALSE(StackTraceUtility::IsSystemFrameLine(ravlex::StringNew("Game.Enemy:Hit ()")));
}

TEST_F(StackTraceUtilityTest, FormatterNamesMethodsAndScriptFunctionsInClassMethodForm)
{
    const char* runtimeFrames = "  at TavixEngine.StackTraceUtility.ExtractStackTrace ()\n"
                                "  at game::Enemy::Aim(float, int)\n"
                                "  at Game.Enemy.Hit (System.Int32, System.String)\n"
                                "  at Free ()\n"            // no declaring class: skipped
                                "not a frame line\n"
                                "  at Game.Spawner.Update ()\n";
    // The second argument skips one leading frame, here the utility's own. In
    // "game::Enemy::Aim(float, int)" the last "::" becomes ":", the earlier one a dot, and a space
    // goes before the bracket, giving "game.Enemy:Aim (float, int)".
    EXPECT_EQ(StackTraceUtility::FormatStackFrames(runtimeFrames, 1), "game.Enemy:Aim (float, int)\n"
                                                                      "Game.Enemy:Hit (System.Int32, System.String)\n"
                                                                      "Game.Spawner:Update ()\n");
    // The text has six lines in all, so skipping six leaves nothing. Skipping past the frames must
    // give an empty text, not an error.
    EXPECT_EQ(StackTraceUtility::FormatStackFrames(runtimeFrames, 6), "");
}

TEST_F(StackTraceUtilityTest, PostprocessOfNullIsEmpty)
{
    EXPECT_EQ(ravlex::StringToUtf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
    EXPECT_EQ(ravlex::StringToUtf8(StackTraceUtility::PostprocessStacktrace(nullptr, false)), "");
}

TEST_F(StackTraceUtilityTest, PostprocessAppliesTheStripRulesOnlyWhenStripping)
{
    const char* trace = "TavixEngine.Debug:Internal_Log (System.Int32)\n"      // system, next is system: dropped
                        "TavixEngine.Debug:Log (System.Object) (at Debug.cs)\n" // system, next is script: cut
                        "  at Game.Enemy.Hit (System.Int32) [0x0001f] in /src/Enemy.cs:12\n"
                        "\n"
                        "(wrapper managed-to-native) Game.Native:Call ()\n"     // always dropped
                        "Game.Enemy:Relay () (wrapper delegate-invoke)\n"       // dropped marker
                        "[Enemy.cs line 12]\n"                                  // bracketed note
                        "TavixEditor.GameView:RenderCameras ()\n"               // stop marker
                        "System.Threading:Run ()\n";                            // last line, system
    // Only two lines survive. Debug:Log stays because a script frame follows it, but loses its
    // "(at Debug.cs)". The Hit line loses its offset, and "in /src/Enemy.cs:12" becomes "(at
    // /src/Enemy.cs:12)". The stop marker ends the output, so neither it nor the line after it
    // appears.
    EXPECT_EQ(Postprocess(trace, true), "TavixEngine.Debug:Log (System.Object)\n"
                                        "Game.Enemy:Hit (System.Int32) (at /src/Enemy.cs:12)\n");
    // Without stripping, the blank line and both wrapper lines still go and the Hit line is still
    // rewritten, so these steps don't depend on the flag. System frames, the bracketed note and
    // the stop marker's line stay.
    EXPECT_EQ(Postprocess(trace, false), "TavixEngine.Debug:Internal_Log (System.Int32)\n"
                                         "TavixEngine.Debug:Log (System.Object) (at Debug.cs)\n"
                                         "Game.Enemy:Hit (System.Int32) (at /src/Enemy.cs:12)\n"
                                         "[Enemy.cs line 12]\n"
                                         "TavixEditor.GameView:RenderCameras ()\n"
                                         "System.Threading:Run ()\n");
    // The last line is never dropped by the system-frame rule, even after another system frame.
    EXPECT_EQ(Postprocess("System.A:One ()\nSystem.B:Two ()", true), "System.B:Two ()\n");
}

TEST_F(StackTraceUtilityTest, PostprocessCutsTheProjectFolderAndTurnsBackslashes)
{
    StackTraceUtility::SetProjectFolder(ravlex::StringNew("/home/build/project/"));
    // The doubled backslash is a single one in the text. Cutting the folder, which was given with
    // its final slash, leaves "Assets\Enemy.cs:7", and turning the backslash gives
    // "Assets/Enemy.cs:7".
    EXPECT_EQ(Postprocess("  at Game.Enemy.Hit () in /home/build/project/Assets\\Enemy.cs:7", true),
              "Game.Enemy:Hit () (at Assets/Enemy.cs:7)\n");
    StackTraceUtility::SetProjectFolder(nullptr);
}
