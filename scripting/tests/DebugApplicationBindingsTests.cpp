// The Debug and Application script API against a loaded script manager: log entries by level, context and
// exception, the script log callback, the AsyncOperation handle and the unhandled-exception handler's return off
// the main thread.
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/tests/RaisedText.h"
#include "scripting/tests/ScriptManagerFixture.h"
#include "scripting/tests/ScriptTestClasses.h"

#include "scripting/script/Application.h"
#include "scripting/script/AsyncOperation.h"
#include "scripting/script/Debug.h"
#include "scripting/script/UnhandledExceptionHandler.h"

#include "core/RequiredHook.h"
#include "core/UserAuthorization.h"
#include "persistence/AsyncOperation.h"

#include "kits/ravlex/AppDomain.h"
#include "kits/ravlex/AsyncResult.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace scripting_test;

namespace {

// One log entry as the hook saw it, with its texts copied so that it stays readable after the hook
// returns.
struct LoggedEntry
{
    std::string text;
    std::string file;
    int32_t line = 0;
    LogMode mode = 0;
    InstanceID instanceID = 0;
};
// Global because the hook is a plain function without a context argument. There is no lock, so the
// hook may be installed only while a single thread logs.
std::vector<LoggedEntry> s_Logged;

// Has the hook's signature; the two integers without a name are not recorded.
void RecordEntry(const std::string& text, int32_t, const char* file, int32_t line, LogMode mode, InstanceID instanceID,
                 int32_t)
{
    s_Logged.push_back({text, file, line, mode, instanceID});
}

// One call of the script log callback. The type starts at -1 so that an entry never filled in does
// not look like an error, which is 0.
struct CallbackEntry
{
    std::string message;
    std::string stackTrace;
    int32_t type = -1;
};
std::vector<CallbackEntry> s_CallbackEntries;

// The first parameter is the delegate's target, null for the delegates made here. Both script
// strings are converted at once, so the list keeps no reference to script objects.
void RecordCallback(ravlex::Object*, ravlex::String* message, ravlex::String* stackTrace, TavixEngine::LogType type)
{
    s_CallbackEntries.push_back(
        {ravlex::StringToUtf8(message), ravlex::StringToUtf8(stackTrace), static_cast<int32_t>(type)});
}

// An engine operation that counts its live instances.
class CountedOperation final : public AsyncOperation
{
public:
    // The constructor and the destructor keep s_Live equal to the number of existing operations,
    // which is how a test sees that a reference was released. The destructor is protected, so an
    // instance goes through Release and not through delete in a test.
    CountedOperation() { ++s_Live; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
    static inline int s_Live = 0;

protected:
    ~CountedOperation() override { --s_Live; }
};

// Loads the script manager and records each log entry. The hooks and the callback it works with
// are global to the process, so the teardown has to undo them for the tests that follow.
class DebugApplicationBindingsTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        LoadMonoManager();
        // Cleared after the manager is loaded and before the hook is installed, so that entries
        // written while loading are not counted.
        s_Logged.clear();
        s_CallbackEntries.clear();
        SetLogAfterPrintHook(&RecordEntry);
    }
    void TearDown() override
    {
        // The callback and the hooks are taken out before the base fixture shuts down, so nothing
        // logged during the shutdown reaches the recorders.
        TavixEngine::Application::InstallLogCallback(nullptr);
        SetLogAfterPrintHook(nullptr);
        SetApplicationScriptHooks({});
        ScriptManagerTest::TearDown();
    }
};

} // namespace

TEST_F(DebugApplicationBindingsTest, InternalLogLevelsWriteScriptModesAtTheBindingsFileLine)
{
    struct LevelCase
    {
        int32_t level;
        LogMode mode;
        LogType type;
    };
    // Levels 0, 1 and 2 have their own results; 5 and -1 show that a level outside this range is
    // logged as an error instead of being dropped.
    const LevelCase cases[] = {
        {0, 0x4400, LogType_Log},   {1, 0x4200, LogType_Warning}, {2, 0x4100, LogType_Error},
        {5, 0x4100, LogType_Error}, {-1, 0x4100, LogType_Error},
    };
    LogCapture capture;
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        s_Logged.clear();
        TavixEngine::Debug::Internal_Log(c.level, ravlex::StringNew("level text"), nullptr);
        // Asserted, since the lines below index the entry.
        ASSERT_EQ(s_Logged.size(), 1u);
        EXPECT_EQ(s_Logged[0].mode, c.mode);
        // The mode is mapped back to a type as well, so the bits written by the bindings and the
        // bits read by the log must agree.
        EXPECT_EQ(LogTypeForMode(s_Logged[0].mode), c.type);
        EXPECT_EQ(s_Logged[0].text, "level text\n"); // no script frame, so the trace after the message is empty
        EXPECT_EQ(s_Logged[0].line, 56);
        // The entry names the bindings source and not the script caller. Only the end of the path
        // is searched for, because the directory depends on the build.
        EXPECT_NE(s_Logged[0].file.find("DebugBindings.cpp"), std::string::npos) << s_Logged[0].file;
        EXPECT_EQ(s_Logged[0].instanceID, 0);
    }
    // A null message is the empty text.
    s_Logged.clear();
    TavixEngine::Debug::Internal_Log(0, nullptr, nullptr);
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].text, "\n");
}

TEST_F(DebugApplicationBindingsTest, ContextNamesItsObjectEvenOnceDestroyed)
{
    ScriptingObjectPtr shooter = nullptr;
    Object* behaviour = MakeBehaviour(ScriptingClassFromAssembly("", "Game", "Shooter"), &shooter);
    // Read before the deletion, because the native object cannot be asked afterwards.
    const InstanceID instanceID = behaviour->GetInstanceID();
    auto* context = static_cast<TavixEngine::Object*>(shooter);
    LogCapture capture;
    TavixEngine::Debug::LogAsWarningWithContext(ravlex::StringNew("alive"), context);
    DeleteObjectNow(behaviour);
    // Confirms that the native object is really gone; otherwise the second entry would only repeat
    // the first case.
    ASSERT_EQ(FindLoadedObjectLocked(instanceID), nullptr);
    TavixEngine::Debug::LogAsErrorWithContext(ravlex::StringNew("destroyed"), context);
    ASSERT_EQ(s_Logged.size(), 2u);
    EXPECT_EQ(s_Logged[0].instanceID, instanceID);
    // The script object still knows its instance ID, so the entry can name the object although
    // nothing is loaded under that ID.
    EXPECT_EQ(s_Logged[1].instanceID, instanceID);
    EXPECT_EQ(s_Logged[1].mode, 0x4100u);
}

TEST_F(DebugApplicationBindingsTest, NullMessagesLogThePlaceholderOrRaiseBeforeLogging)
{
    LogCapture capture;
    // These two replace a null message by the text "Null", while the three variants below raise on
    // it.
    TavixEngine::Debug::LogInfo(nullptr);
    TavixEngine::Debug::LogAsError(nullptr);
    ASSERT_EQ(s_Logged.size(), 2u);
    EXPECT_EQ(s_Logged[0].text, "Null\n");
    EXPECT_EQ(s_Logged[1].text, "Null\n");
    s_Logged.clear();
    const std::string nullReference = "System.NullReferenceException: Object reference not set to an instance of an object";
    EXPECT_EQ(RaisedText([] { TavixEngine::Debug::LogAsWarning(nullptr); }), nullReference);
    EXPECT_EQ(RaisedText([] { TavixEngine::Debug::LogAsWarningWithContext(nullptr, nullptr); }), nullReference);
    EXPECT_EQ(RaisedText([] { TavixEngine::Debug::LogAsErrorWithContext(nullptr, nullptr); }), nullReference);
    // Raising has to come before logging: a call that fails must leave no entry behind.
    EXPECT_TRUE(s_Logged.empty());
    // Other objects log their string conversion.
    TavixEngine::Debug::LogInfo(ravlex::BoxValue<int32_t>(42));
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_EQ(s_Logged[0].text, "42\n");
}

TEST_F(DebugApplicationBindingsTest, LogExceptionWritesOneExceptionEntryWithContext)
{
    ScriptingObjectPtr shooter = nullptr;
    Object* behaviour = MakeBehaviour(ScriptingClassFromAssembly("", "Game", "Shooter"), &shooter);
    auto* exception = ravlex::NewException<ravlex::InvalidOperationException>("jammed");
    LogCapture capture;
    TavixEngine::Debug::LogExceptionWithContext(exception, static_cast<TavixEngine::Object*>(shooter));
    TavixEngine::Debug::LogExceptionNoContext(exception);
    ASSERT_EQ(s_Logged.size(), 2u);
    // With and without a context, the mode and the text are the same; only the instance ID
    // differs.
    for (const LoggedEntry& entry : s_Logged)
    {
        EXPECT_EQ(entry.mode, 0x20104u);
        EXPECT_EQ(LogTypeForMode(entry.mode), LogType_Exception);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and a stack trace may follow. The class name stands here without its namespace.
        EXPECT_EQ(entry.text.rfind("InvalidOperationException: jammed\n", 0), 0u) << entry.text;
    }
    EXPECT_EQ(s_Logged[0].instanceID, behaviour->GetInstanceID());
    EXPECT_EQ(s_Logged[1].instanceID, 0);
}

TEST_F(DebugApplicationBindingsTest, LogCallbackReceivesMainThreadEntriesUntilNullIsInstalled)
{
    TavixEngine::Application::InstallLogCallback(TavixEngine::LogCallback::Create(nullptr, &RecordCallback));
    LogCapture capture;
    TavixEngine::Debug::LogAsWarning(ravlex::StringNew("scripted"));
    ErrorString("engine error");
    TavixEngine::Debug::LogExceptionNoContext(ravlex::NewException<ravlex::ArgumentException>("bad"));
    // Entries of other threads do not reach script code.
    std::thread worker([] { ErrorString("from a worker"); });
    // Joined before the count, so a forwarded worker entry would already be in the list and make
    // it four.
    worker.join();
    ASSERT_EQ(s_CallbackEntries.size(), 3u);
    EXPECT_EQ(s_CallbackEntries[0].message, "scripted");
    EXPECT_EQ(s_CallbackEntries[0].type, LogType_Warning);
    EXPECT_EQ(s_CallbackEntries[1].message, "engine error");
    // An engine entry has no script frames, and the callback gets an empty text for the trace.
    EXPECT_EQ(s_CallbackEntries[1].stackTrace, "");
    EXPECT_EQ(s_CallbackEntries[1].type, LogType_Error);
    EXPECT_EQ(s_CallbackEntries[2].message, "ArgumentException: bad");
    EXPECT_EQ(s_CallbackEntries[2].type, LogType_Exception);

    // A combined delegate calls its members in the order they were added.
    TavixEngine::LogCallback* first = TavixEngine::LogCallback::Create(nullptr, &RecordCallback);
    // Leaves a marker instead of the message, so the list shows which delegate was called and in
    // which place.
    TavixEngine::LogCallback* second =
        TavixEngine::LogCallback::Create(nullptr, [](ravlex::Object*, ravlex::String*, ravlex::String*, TavixEngine::LogType) {
            s_CallbackEntries.push_back({"second", "", -2});
        });
    // DelegateCombine returns the general delegate type, hence the cast back.
    TavixEngine::Application::InstallLogCallback(
        static_cast<TavixEngine::LogCallback*>(ravlex::DelegateCombine(first, second)));
    s_CallbackEntries.clear();
    LogString("both");
    ASSERT_EQ(s_CallbackEntries.size(), 2u);
    EXPECT_EQ(s_CallbackEntries[0].message, "both");
    EXPECT_EQ(s_CallbackEntries[1].message, "second");

    // Null turns the engine's forwarder off, not only the script side.
    TavixEngine::Application::InstallLogCallback(nullptr);
    s_CallbackEntries.clear();
    // Sets the handler directly, past InstallLogCallback. The script side could now deliver again,
    // so an empty list can only mean that the engine no longer forwards.
    TavixEngine::Application::s_LogCallbackHandler = TavixEngine::LogCallback::Create(nullptr, &RecordCallback);
    LogString("after removal");
    EXPECT_TRUE(s_CallbackEntries.empty());
    // Reset by hand, as it was set by hand.
    TavixEngine::Application::s_LogCallbackHandler = nullptr;
}

TEST_F(DebugApplicationBindingsTest, LogCallbackOverANativeFunctionAndCalledAsynchronously)
{
    // The native form: the function gets UTF-8 copies of both texts and the type as an integer.
    static std::vector<std::string> nativeCalls;
    nativeCalls.clear();
    TavixEngine::Application::InstallLogCallback(
        TavixEngine::LogCallback::WrapNative([](const char* message, const char* stackTrace, int32_t type) {
            nativeCalls.push_back(std::string(message) + "|" + stackTrace + "|" + std::to_string(type));
        }));
    LogCapture capture;
    // The accented letter takes two bytes in UTF-8, so the text has to pass through the script
    // string and back without loss.
    TavixEngine::Debug::LogAsWarning(ravlex::StringNew("caf\xC3\xA9 warning"));
    ErrorString("engine error");
    TavixEngine::Application::InstallLogCallback(nullptr);
    ASSERT_EQ(nativeCalls.size(), 2u);
    // The stack trace in the middle is not fixed by this test. The message is therefore cut at the
    // first bar and the type at the last one.
    EXPECT_EQ(nativeCalls[0].substr(0, nativeCalls[0].find('|')), "caf\xC3\xA9 warning");
    EXPECT_EQ(nativeCalls[0].substr(nativeCalls[0].rfind('|')), "|2");
    // Here the trace is empty, so the two bars touch; an error arrives as 0, the warning above as
    // 2.
    EXPECT_EQ(nativeCalls[1], "engine error||0");

    // BeginInvoke packs the log type boxed as LogType; EndInvoke waits for the call on its own thread.
    s_CallbackEntries.clear();
    TavixEngine::LogCallback* callback = TavixEngine::LogCallback::Create(nullptr, &RecordCallback);
    // The first three arguments are the callback's own; the last two are the completion callback
    // and its state, both unused here.
    ravlex::IAsyncResult* operation = callback->BeginInvoke(ravlex::StringNew("later"), ravlex::StringNew("trace"),
                                                            TavixEngine::LogType::Assert, nullptr, nullptr);
    auto* asyncResult = dynamic_cast<ravlex::AsyncResult*>(operation);
    ASSERT_NE(asyncResult, nullptr);
    // Returns only when the call has finished on its thread, so the unguarded list can be read
    // below.
    callback->EndInvoke(operation);
    ASSERT_EQ(s_CallbackEntries.size(), 1u);
    EXPECT_EQ(s_CallbackEntries[0].message, "later");
    EXPECT_EQ(s_CallbackEntries[0].stackTrace, "trace");
    EXPECT_EQ(s_CallbackEntries[0].type, 1);
    // Looks the method up by name and five parameters, the three of the callback plus two, and
    // then checks that the log type is declared as LogType and not as a bare integer.
    const ravlex::Method* beginInvoke =
        ravlex::ClassFindMethod(ravlex::ClassOf<TavixEngine::LogCallback>(), "BeginInvoke", 5, 0);
    ASSERT_NE(beginInvoke, nullptr);
    EXPECT_EQ(beginInvoke->parameters[2]->klass, ravlex::ClassOf<TavixEngine::LogType>());
    EXPECT_EQ(beginInvoke->parameters[3]->klass, ravlex::ClassOf<ravlex::AsyncCallback>());
    EXPECT_EQ(ravlex::ClassOf<ravlex::AsyncCallback>()->FullName(), "System.AsyncCallback");
    EXPECT_NE(ravlex::ClassFindMethod(ravlex::ClassOf<TavixEngine::LogCallback>(), "EndInvoke", 1, 0), nullptr);
    // The thread of the call may still be finishing after EndInvoke returns. The wait polls every
    // millisecond, up to 20000 times, and ends early once no call is running.
    for (int i = 0; i < 20000 && ravlex::DelegateAsyncCallsRunning() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ravlex::DelegateAsyncCallsRunning(), 0);
}

TEST_F(DebugApplicationBindingsTest, ApplicationAnswersWithoutThePlayerAndReportsUnsetHooks)
{
    EXPECT_FALSE(TavixEngine::Application::get_isEditor());
    EXPECT_EQ(ravlex::StringToUtf8(TavixEngine::Application::get_tavixVersion()), "1.0.0f1");
    // Reporting is switched on only around the two calls that are meant to find their hook unset.
    SetRequiredHookReporting(true);
    LogCapture capture;
    // Without the hook the call gives null and get_platform gives 0: a missing hook is reported in
    // the log and does not raise.
    EXPECT_EQ(TavixEngine::Application::LoadLevelAsync(ravlex::StringNew("Arena"), -1, false, true), nullptr);
    EXPECT_EQ(TavixEngine::Application::get_platform(), 0);
    SetRequiredHookReporting(false);
    EXPECT_EQ(capture.Count("Required engine hook 'loadLevel' is not set"), 1);
    EXPECT_EQ(capture.Count("Required engine hook 'getRuntimePlatform' is not set"), 1);
}

TEST_F(DebugApplicationBindingsTest, LoadLevelAsyncWrapsTheOperationAndItsFinalizerReleasesIt)
{
    // Static so that the hook below can stay without a capture; cleared because it outlives a
    // single run of the test.
    static std::vector<std::string> s_Loads;
    s_Loads.clear();
    ApplicationScriptHooks hooks;
    // Writes its arguments down as one line and returns a new operation, or null for the name
    // "Missing".
    hooks.loadLevel = [](const std::string& name, int32_t index, bool additive, bool completeNextFrame) -> AsyncOperation* {
        s_Loads.push_back(name + " " + std::to_string(index) + (additive ? " additive" : " single") +
                          (completeNextFrame ? " next frame" : " background"));
        return name == "Missing" ? nullptr : new CountedOperation();
    };
    SetApplicationScriptHooks(hooks);
    // A null operation must come back as null, not as a script object around nothing.
    EXPECT_EQ(TavixEngine::Application::LoadLevelAsync(ravlex::StringNew("Missing"), -1, false, false), nullptr);
    // The returned operation is ignored on purpose; its release is checked at the end of the test.
    TavixEngine::Application::LoadLevelAdditiveByName(ravlex::StringNew("Arena"));
    TavixEngine::AsyncOperation* operation =
        TavixEngine::Application::LoadLevelAsync(nullptr, 2, false, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetClass(), ravlex::ClassOf<TavixEngine::AsyncOperation>());
    // A null name reaches the hook as the empty text, hence the space at the start of the last
    // entry. Loading additively by name passes index -1 and asks for the next frame.
    EXPECT_EQ(s_Loads, (std::vector<std::string>{"Missing -1 single background", "Arena -1 additive next frame",
                                                  " 2 single background"}));
    auto* engineOperation = static_cast<CountedOperation*>(operation->m_Ptr);
    // The script object took over the one reference the new operation came with, so nobody else
    // holds it.
    EXPECT_EQ(engineOperation->GetReferenceCount(), 1);
    // Two operations are alive, from "Arena" and from index 2; "Missing" created none.
    EXPECT_EQ(CountedOperation::s_Live, 2);
    // The finalizer gives the reference back; the handle keeps its value.
    engineOperation->Retain();
    operation->Finalize();
    EXPECT_EQ(engineOperation->GetReferenceCount(), 1);
    EXPECT_EQ(operation->m_Ptr, engineOperation);
    // The handle still holds the old value, and the collector below may finalize this script
    // object too. Without the null a second release would be taken from an operation already gone.
    operation->m_Ptr = nullptr;
    // Gives back the extra reference, the last one, which destroys the operation.
    engineOperation->Release();
    // The dropped operation of LoadLevelAdditiveByName goes with its script object, through the collector and
    // the finalizers the player runs every frame.
    for (int pass = 0; pass < 5 && CountedOperation::s_Live > 0; ++pass)
    {
        // The collection only finds the dropped script objects; the release happens in the
        // finalizers run after it. The loop ends as soon as no operation is alive.
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
    }
    EXPECT_EQ(CountedOperation::s_Live, 0);
}

TEST_F(DebugApplicationBindingsTest, InternalDestroyOnANullHandleRaisesGetRef)
{
    // Created without an operation, so the handle is null.
    auto* operation = ravlex::New<TavixEngine::AsyncOperation>();
    EXPECT_EQ(RaisedText([operation] { operation->InternalDestroy(); }), "System.NullReferenceException: GetRef");
}

TEST_F(DebugApplicationBindingsTest, UserAuthorizationReplyGrantsOnlyWhenTrueAndClearsTheRequest)
{
    UserAuthorizationState& state = GetUserAuthorizationState();
    // The state is global and held by reference, so a copy is kept and written back at the end.
    // Only non-fatal checks stand in between, so a failed one does not skip the restore.
    const UserAuthorizationState saved = state;
    state.grantedMask = 0;
    state.requestedMode = 4;
    EXPECT_EQ(TavixEngine::Application::GetUserAuthorizationRequestMode_Internal(), 4);
    TavixEngine::Application::ReplyToUserAuthorizationRequest(false, true);
    // A refusal adds nothing to the mask but still ends the request, so the mode reads 0
    // afterwards.
    EXPECT_EQ(state.grantedMask, 0);
    EXPECT_EQ(TavixEngine::Application::GetUserAuthorizationRequestMode_Internal(), 0);
    state.requestedMode = 2;
    TavixEngine::Application::ReplyToUserAuthorization(true);
    // The grant takes over the requested mode: a mask of 0 and a request of 2 give 2.
    EXPECT_EQ(state.grantedMask, 2);
    EXPECT_EQ(state.requestedMode, 0);
    state = saved;
}

TEST_F(DebugApplicationBindingsTest, UnhandledExceptionOffTheMainThreadIsLoggedAndTheHandlerReturns)
{
    static int s_Stops = 0;
    s_Stops = 0;
    ApplicationScriptHooks hooks;
    hooks.stopOnUnhandledScriptException = [] { ++s_Stops; };
    SetApplicationScriptHooks(hooks);
    LogCapture capture;
    // Both flags start as the opposite of what is expected, so a worker that never ran could not
    // pass the checks.
    bool entryReturned = false;
    bool entryCompleted = true;
    std::thread worker([&] {
        // The thread must be attached to the script runtime before it runs script code, and it is
        // detached only after the entry has returned.
        ravlex::Thread* thread = ravlex::ThreadAttach(ravlex::GetDomain());
        // Catches the exception at the bottom of the thread, reports it and returns false instead
        // of letting it end the process.
        entryCompleted = ravlex::RunAsThreadEntry([] {
            ravlex::Raise<ravlex::ArgumentException>(
                "outer", ravlex::NewException<ravlex::InvalidOperationException>("inner"));
        });
        ravlex::ThreadDetach(thread);
        entryReturned = true;
    });
    worker.join();
    EXPECT_TRUE(entryReturned);
    EXPECT_FALSE(entryCompleted);
    // Off the main thread the report is only logged; the stop hook is not called.
    EXPECT_EQ(s_Stops, 0);
    EXPECT_EQ(capture.Count("Unhandled Exception: System.ArgumentException: outer"), 1);
    // The inner exception is reported in an entry text of its own, with the full class name.
    EXPECT_EQ(capture.Count("Inner Exception: System.InvalidOperationException: inner"), 1);

    // On the main thread the same report ends in the stop hook (here one that returns).
    capture.Clear();
    EXPECT_FALSE(ravlex::RunAsThreadEntry([] { ravlex::Raise<ravlex::InvalidOperationException>("main"); }));
    EXPECT_EQ(s_Stops, 1);
    EXPECT_EQ(capture.Count("Unhandled Exception: System.InvalidOperationException: main"), 1);

    // An event whose object is no exception logs nothing but still reaches the engine.
    capture.Clear();
    ravlex::RaiseUnhandledExceptionEvent(ravlex::StringNew("not an exception"), true);
    // The count goes from 1 to 2: the stop does not depend on having something to report.
    EXPECT_EQ(s_Stops, 2);
    EXPECT_EQ(capture.Count("Unhandled Exception"), 0);
}

TEST_F(DebugApplicationBindingsTest, LogCallbackChangesWhileOtherThreadsLog)
{
    // RecordEntry appends to a vector without a lock, and the workers would call it together. The
    // callback's list can stay in use, as only main-thread entries are delivered to it.
    SetLogAfterPrintHook(nullptr); // the record of this fixture is for one thread
    LogCapture capture;
    std::atomic<bool> running{true};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back([&running] {
            while (running.load())
                WarningString("worker entry");
        });
    // Each round installs a new callback, logs one entry and removes the callback again, while the
    // workers keep logging through the same path.
    for (int round = 0; round < 50; ++round)
    {
        TavixEngine::Application::InstallLogCallback(TavixEngine::LogCallback::Create(nullptr, &RecordCallback));
        LogString("main entry");
        TavixEngine::Application::InstallLogCallback(nullptr);
    }
    // Has to come before the joins, since the workers loop until they see it.
    running.store(false);
    for (std::thread& worker : workers)
        worker.join();
    // Only the main thread's entries reached script code, one a round.
    EXPECT_EQ(s_CallbackEntries.size(), 50u);
    for (const CallbackEntry& entry : s_CallbackEntries)
        EXPECT_EQ(entry.message, "main entry");
}
