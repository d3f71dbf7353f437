// AppDomain: the unhandled-exception event runs its handlers in order on the raising thread, survives a handler
// that raises, and RunAsThreadEntry tells an escaped exception from a normal return.
#include "kits/ravlex/AppDomain.h"

#include "kits/ravlex/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The handlers are plain functions with no target object, so what they see is gathered in these
// globals, which SetUp empties before each test.
std::vector<std::string> s_Calls;
std::vector<std::string> s_Messages;

void FirstHandler(ravlex::Object*, ravlex::Object* sender, ravlex::UnhandledExceptionEventArgs* arguments)
{
    auto* exception = static_cast<ravlex::Exception*>(arguments->get_ExceptionObject());
    s_Calls.push_back("first " + ravlex::StringToUtf8(exception->m_message) +
                      (arguments->get_IsTerminating() ? " terminating" : "") +
                      (sender == ravlex::AppDomain::get_CurrentDomain() ? " from the domain" : ""));
    // Raised only after the call is recorded, so the list shows that this handler ran, and
    // SecondHandler's entry shows that the raise did not cut the round short.
    ravlex::Raise<ravlex::InvalidOperationException>("handler failed");
}

void SecondHandler(ravlex::Object*, ravlex::Object*, ravlex::UnhandledExceptionEventArgs*)
{
    s_Calls.push_back("second");
}

class AppDomainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ravlex::StartRuntime("AppDomain tests");
        s_Calls.clear();
        s_Messages.clear();
        ravlex::SetMessageHandler([](const char* message) { s_Messages.push_back(message); });
        // The event's list is static and outlives a test, so handlers already in it are set aside
        // here and put back by TearDown; otherwise they would run during these tests too.
        saved = ravlex::AppDomain::s_unhandledException;
        ravlex::AppDomain::s_unhandledException = nullptr;
    }
    void TearDown() override
    {
        ravlex::AppDomain::s_unhandledException = saved;
        ravlex::SetMessageHandler(nullptr);
    }
    ravlex::MulticastDelegate* saved = nullptr;
};

} // namespace

TEST_F(AppDomainTest, HandlersRunInOrderAndARaisingHandlerIsReported)
{
    ravlex::AppDomain* domain = ravlex::AppDomain::get_CurrentDomain();
    // Kept in a variable because the removal further down passes this same delegate.
    auto* first = ravlex::UnhandledExceptionEventHandler::Create(nullptr, &FirstHandler);
    domain->add_UnhandledException(first);
    domain->add_UnhandledException(ravlex::UnhandledExceptionEventHandler::Create(nullptr, &SecondHandler));

    // False tells that the exception escaped. The handlers have run by the time this returns,
    // which the checks below rely on.
    EXPECT_FALSE(ravlex::RunAsThreadEntry([] { ravlex::Raise<ravlex::ArgumentException>("escaped"); }));
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first escaped terminating from the domain", "second"}));
    // The single report comes from FirstHandler and gives the class of what it raised, not its
    // text "handler failed".
    EXPECT_EQ(s_Messages, std::vector<std::string>{"An unhandled-exception handler raised InvalidOperationException"});

    // A normal return raises nothing; a removed handler is not called again.
    s_Calls.clear();
    EXPECT_TRUE(ravlex::RunAsThreadEntry([] {}));
    domain->remove_UnhandledException(first);
    ravlex::RaiseUnhandledExceptionEvent(ravlex::NewException<ravlex::ArgumentException>("again"), false);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"second"});
}

TEST_F(AppDomainTest, WithoutHandlersTheExceptionIsDroppedQuietly)
{
    // SetUp left the event without handlers, yet the answer is still false: the result depends on
    // the escape, not on who listens.
    EXPECT_FALSE(ravlex::RunAsThreadEntry([] { ravlex::Raise<ravlex::ArgumentException>("nobody listens"); }));
    EXPECT_TRUE(s_Messages.empty());
}
