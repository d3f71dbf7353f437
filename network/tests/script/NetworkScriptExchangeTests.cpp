// The script exchange of a network view: "OnSerializeNetworkView" runs with a BitStream that holds the state
// packer only during the call and the message info of the exchange, and only on an active object whose class
// has the method.
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "kits/net/BitStream.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/NetworkValues.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "kits/ravlex/ClassBuilder.h"

#include <gtest/gtest.h>

namespace network_script_test {

// Writes down what the exchange method was given, so that a test can read it back from the fields
// once the call is over.
struct StateScript : TavixEngine::MonoBehaviour {
    TavixEngine::BitStream* m_Kept = nullptr;
    int32_t m_Calls = 0;
    int32_t m_SawPacker = 0;
    double m_TimeStamp = 0.0;
    int32_t m_Sender = 0;
    uint32_t m_ViewNumber = 0;

    void OnSerializeNetworkView(TavixEngine::BitStream* stream, TavixEngine::NetworkMessageInfo info)
    {
        ++m_Calls;
        // Kept beyond the call on purpose: the test looks at the same stream afterwards to see
        // that its packer is gone.
        m_Kept = stream;
        // Has to be sampled during the call, because the pointer is null again by the time the
        // test can look.
        m_SawPacker = stream != nullptr && stream->m_Ptr != nullptr ? 1 : 0;
        m_TimeStamp = info.m_TimeStamp;
        m_Sender = info.m_Sender.index;
        m_ViewNumber = info.m_ViewID.b;
    }
};

// Has a script method, but not the one the view looks for, so it stands for a class that takes no
// part in the exchange.
struct SilentScript : TavixEngine::MonoBehaviour {
    void Update() {}
};

} // namespace network_script_test

RAVLEX_DECLARE_CLASS(network_script_test::StateScript)
RAVLEX_DECLARE_CLASS(network_script_test::SilentScript)

RAVLEX_DEFINE_CLASS(network_script_test::StateScript, "Assembly-CSharp.dll", "", "NetworkStateScript")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Kept, m_Calls, m_SawPacker, m_TimeStamp, m_Sender, m_ViewNumber);
    // The view finds the method by this registered name, so the string has to match exactly.
    b.Method("OnSerializeNetworkView", &network_script_test::StateScript::OnSerializeNetworkView);
}

RAVLEX_DEFINE_CLASS(network_script_test::SilentScript, "Assembly-CSharp.dll", "", "NetworkSilentScript")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Update", &network_script_test::SilentScript::Update);
}

namespace {

using network_script_test::StateScript;

class NetworkScriptExchangeTest : public ScriptSceneTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverNetworkClassCallbacks();
        return {ClassIDs::NetworkView, ClassIDs::NetworkManager};
    }

    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        // The manager is entered in its context slot before a test adds a view, so that network
        // code can reach it there.
        networkManager = Create<NetworkManager>(ClassIDs::NetworkManager);
        GetManagerContext().SetManager(kNetworkManagerSlot, networkManager);
    }

    // Makes a view that observes the given component. State, observed component and view ID are
    // set before the view is attached and told that it is loaded.
    NetworkView* AddView(::GameObject* gameObject, Component* observed)
    {
        auto* view = Create<NetworkView>(ClassIDs::NetworkView);
        view->SetStateSynchronization(2);
        view->SetObserved(observed);
        // The tests expect this 6 back as the view number and use it again in the received message
        // info.
        view->m_ViewID = NetworkViewID::SceneID(6);
        gameObject->AddComponentInternal(view);
        view->OnAfterLoad(0);
        return view;
    }

    NetworkManager* networkManager = nullptr;
};

TEST_F(NetworkScriptExchangeTest, ExchangeRunsWithThePackerOnlyDuringTheCall)
{
    ::GameObject* holder = MakeGameObject("Holder");
    MonoBehaviour* native = AddScript(holder, ravlex::ClassOf<StateScript>());
    // The script object behind the native component; the recorded fields live here.
    auto* script = static_cast<StateScript*>(native->GetInstance());
    NetworkView* view = AddView(holder, native);

    tavix::net::BitStream message;
    // Calls the script's method while sending. There is no received message to describe, so the
    // info carries -1 for time and sender.
    view->PackState(message, nullptr, nullptr, 128);
    EXPECT_EQ(script->m_Calls, 1);
    EXPECT_EQ(script->m_SawPacker, 1);
    EXPECT_EQ(script->m_TimeStamp, -1.0) << "sending: time stamp -1, sender -1, this view's ID";
    EXPECT_EQ(script->m_Sender, -1);
    EXPECT_EQ(script->m_ViewNumber, 6u);
    ASSERT_NE(script->m_Kept, nullptr);
    EXPECT_EQ(script->m_Kept->m_Ptr, nullptr) << "the stream reaches nothing after the call";

    // The values differ from the -1 of sending, so finding 2.5 and 3 in the script shows that the
    // received info was passed on.
    NetworkMessageInfo info;
    info.timeStamp = 2.5;
    info.sender = 3;
    info.viewID = NetworkViewID::SceneID(6);
    // Reads the same stream that was packed above, which raises the call count from 1 to 2.
    view->ReceiveState(message, info, 128);
    EXPECT_EQ(script->m_Calls, 2);
    EXPECT_EQ(script->m_TimeStamp, 2.5);
    EXPECT_EQ(script->m_Sender, 3);

    // An inactive object packs nothing.
    holder->Deactivate(kDeactivateNormal);
    view->PackState(message, nullptr, nullptr, 128);
    // The count stays at 2, so the method was not called for the inactive object.
    EXPECT_EQ(script->m_Calls, 2);
}

TEST_F(NetworkScriptExchangeTest, ClassWithoutTheMethodPacksNothing)
{
    ::GameObject* holder = MakeGameObject("Holder");
    MonoBehaviour* native = AddScript(holder, ravlex::ClassOf<network_script_test::SilentScript>());
    NetworkView* view = AddView(holder, native);
    tavix::net::BitStream message;
    // The answer is false, which tells the caller that nothing was packed.
    EXPECT_FALSE(view->PackState(message, nullptr, nullptr, 127));
}

} // namespace
