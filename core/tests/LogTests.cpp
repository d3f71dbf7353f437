// Tests of the reporting function, its console forms, mode classification and hooks.
#include "core/Log.h"
#include "core/ThreadID.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ModeCase
{
    LogMode mode;
    LogType expectedType;
    int32_t expectedPrintType;
};

const ModeCase kModeCases[] = {
    {0x1, LogType_Error, kConsoleError},       {0x2, LogType_Assert, kConsoleAssert},
    {0x4, LogType_Log, kConsoleLog},           {0x11, LogType_Error, kConsoleError},
    {0x4400, LogType_Log, kConsoleLog},        {0x4200, LogType_Warning, kConsoleWarning},
    {0x4100, LogType_Error, kConsoleError},    {0x20104, LogType_Exception, kConsoleLog},
    {0x804, LogType_Error, kConsoleLog},       {0x1000, LogType_Warning, kConsoleError},
    {0x80, LogType_Warning, kConsoleWarning},  {0x100000, LogType_Error, kConsoleError},
    {0x4000, LogType_Log, kConsoleError},      {0x8011, LogType_Error, kConsoleError},
};

TEST(Log, ModeMapsToLogTypeAndConsolePrinter)
{
    for (const ModeCase& c : kModeCases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(LogTypeForMode(c.mode), c.expectedType);
        LogCapture capture;
        PrintLogEntry("m", nullptr, nullptr, 0, "f.cpp", 1, c.mode, 0, 0);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].printType, c.expectedPrintType);
    }
}

struct FormCase
{
    const char* name;
    const char* message;
    const char* trace;  // null: no traces given
    int32_t errorNumber;
    const char* expected;
};

const FormCase kFormCases[] = {
    {"one line", "Boom", nullptr, 0, "Boom (Filename: a.cpp Line: 12)\n"},
    {"one line with error", "Boom", nullptr, 7, "Boom (Error: 7 Filename: a.cpp Line: 12)\n"},
    {"message with break", "Boom\nmore", nullptr, 0, "Boom\nmore \n(Filename: a.cpp Line: 12)\n\n"},
    {"empty trace still breaks", "Boom", "", 0, "Boom\n \n(Filename: a.cpp Line: 12)\n\n"},
    {"trace with error", "Boom", "at X()", -3, "Boom\nat X() \n(Error: -3 Filename: a.cpp Line: 12)\n\n"},
};

TEST(Log, PrintLogEntryChoosesTheConsoleForm)
{
    for (const FormCase& c : kFormCases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        PrintLogEntry(c.message, c.trace, c.trace, c.errorNumber, "a.cpp", 12, kLogModeError, 0, 0);
        EXPECT_EQ(capture.All(), c.expected);
    }
}

TEST(Log, WriteLogEntryAlwaysUsesTheLineBreakForm)
{
    LogCapture capture;
    WriteLogEntry("Could not do it", 0, "Thing.cpp", 40, kLogModeError, 0, 0);
    WriteLogEntry("Could not do it", 5, "Thing.cpp", 41, kLogModeError, 0, 0);
    ASSERT_EQ(capture.Texts().size(), 2u);
    EXPECT_EQ(capture.Texts()[0], "Could not do it\n \n(Filename: Thing.cpp Line: 40)\n\n");
    EXPECT_EQ(capture.Texts()[1], "Could not do it\n \n(Error: 5 Filename: Thing.cpp Line: 41)\n\n");
}

void PreprocessAddsTrace(const std::string& message, std::string& postprocessed, std::string& raw, int32_t,
                         std::string& file, int32_t& line, LogMode, InstanceID)
{
    postprocessed = "post:" + message;
    raw = "raw:" + message;
    file = "Script.cs";
    line = 99;
}

std::vector<std::string> g_AfterPrintTexts;
void AfterPrint(const std::string& text, int32_t, const char* file, int32_t line, LogMode, InstanceID, int32_t id)
{
    g_AfterPrintTexts.push_back(text + "|" + file + "|" + std::to_string(line) + "|" + std::to_string(id));
}

TEST(Log, PreprocessHookReplacesFileLineAndTraces)
{
    SetLogPreprocessCallback(&PreprocessAddsTrace);
    SetLogAfterPrintHook(&AfterPrint);
    g_AfterPrintTexts.clear();
    {
        LogCapture capture;
        WriteLogEntry("hi", 0, "Engine.cpp", 3, kLogModeError, 17, 23);
        EXPECT_EQ(capture.All(), "hi\nraw:hi \n(Filename: Script.cs Line: 99)\n\n");
    }
    SetLogPreprocessCallback(nullptr);
    SetLogAfterPrintHook(nullptr);
    ASSERT_EQ(g_AfterPrintTexts.size(), 1u);
    EXPECT_EQ(g_AfterPrintTexts[0], "hi\npost:hi|Script.cs|99|23");
}

std::vector<std::string> g_SinkTexts;
void RecordingSink(LogType type, const char* format, va_list args)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_SinkTexts.push_back(std::to_string(type) + ":" + buffer);
}

TEST(Log, SinksGetTheErrorNumberFormOnlyWhenOneIsGiven)
{
    g_SinkTexts.clear();
    LogCapture capture;
    NotifyLogSinks(LogType_Log, "%s", "nobody listens");  // no sink registered: nothing happens
    RegisterLogSink(&RecordingSink);
    RegisterLogSink(&RecordingSink);
    PrintLogEntry("a", nullptr, nullptr, 0, "f", 1, kLogModeScriptWarning, 0, 0);
    PrintLogEntry("b", nullptr, nullptr, 9, "f", 1, kLogModeError, 0, 0);
    ReleaseLogSinks();
    PrintLogEntry("c", nullptr, nullptr, 0, "f", 1, kLogModeError, 0, 0);
    const std::vector<std::string> expected = {"2:a\n\n", "2:a\n\n", "0:b (Error: 9)\n\n", "0:b (Error: 9)\n\n"};
    EXPECT_EQ(g_SinkTexts, expected);
}

int g_ReentryCount = 0;
void ReenteringCallback(const std::string&, const std::string&, LogType)
{
    ++g_ReentryCount;
    WriteLogEntry("from inside the logger", 0, "f", 1, kLogModeError, 0, 0);
}

TEST(Log, EntryFromInsideTheLoggerIsDropped)
{
    g_ReentryCount = 0;
    SetLogMessageCallback(&ReenteringCallback, false);
    LogCapture capture;
    WriteLogEntry("outer", 0, "f", 1, kLogModeError, 0, 0);
    SetLogMessageCallback(nullptr, false);
    EXPECT_EQ(g_ReentryCount, 1);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Count("from inside"), 0);
}

std::vector<std::string> g_CallbackMessages;
void RecordingCallback(const std::string& message, const std::string& trace, LogType type)
{
    g_CallbackMessages.push_back(message + "|" + trace + "|" + std::to_string(type));
}

TEST(Log, MessageCallbackSkipsWorkerThreadsUnlessThreaded)
{
    g_CallbackMessages.clear();
    RecordMainThread();
    LogCapture capture;
    SetLogMessageCallback(&RecordingCallback, false);
    std::thread([] { WriteLogEntry("worker", 0, "f", 1, kLogModeLog, 0, 0); }).join();
    WriteLogEntry("main", 0, "f", 1, kLogModeScriptWarning, 0, 0);
    SetLogMessageCallback(&RecordingCallback, true);
    std::thread([] { WriteLogEntry("threaded", 0, "f", 1, kLogModeLog, 0, 0); }).join();
    SetLogMessageCallback(nullptr, false);
    const std::vector<std::string> expected = {"main||2", "threaded||3"};
    EXPECT_EQ(g_CallbackMessages, expected);
    EXPECT_EQ(capture.Count("worker"), 1);  // skipped by the callback, still printed
}

int g_HookAnswer = 0;
std::string g_HookSeen;
int AnsweringHook(int32_t, const char* format, va_list args)
{
    char buffer[128];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_HookSeen = buffer;
    return g_HookAnswer;
}

TEST(Log, ConsoleHookReturningZeroSuppressesTheStream)
{
    ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(&AnsweringHook);
    testing::internal::CaptureStdout();
    g_HookAnswer = 0;
    ConsolePrintf("first %d\n", 1);
    g_HookAnswer = 1;
    ConsolePrintf("second %d\n", 2);
    const std::string out = testing::internal::GetCapturedStdout();
    SetConsolePrintHook(previous);
    EXPECT_EQ(out, "second 2\n");
    EXPECT_EQ(g_HookSeen, "second 2\n");
}

TEST(Log, ConsolePrintLinesSplitsOnBreaksAndCap)
{
    {
        LogCapture capture;
        ConsolePrintLines("\n\nab\r\n\ncd", -1);
        const std::vector<std::string> expected = {"ab\n", "cd\n"};
        EXPECT_EQ(capture.Texts(), expected);
    }
    {
        LogCapture capture;
        const std::string longLine(3000, 'x');
        ConsolePrintLines(longLine.c_str(), 1023);
        const std::vector<std::string> texts = capture.Texts();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0].size(), 1024u);
        EXPECT_EQ(texts[1].size(), 1024u);
        EXPECT_EQ(texts[2].size(), 955u);
        for (const CapturedLine& line : capture.Lines())
            EXPECT_EQ(line.printType, kConsolePlain);
    }
    {
        LogCapture capture;
        ConsolePrintLines("\r\n\n", -1);
        EXPECT_TRUE(capture.Texts().empty());
    }
}
}
