// MatchTestScreen: the transport's installation, the chain of match requests and the one-pass list.
#include "game/menus/MatchTestScreen.h"

#include "game/names/MenuNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/GameServices.h"
#include "scripting/script/Debug.h"

namespace game {

MatchTestScreen::MatchTestScreen() : records(ravlex::New<ravlex::List<UserEntryData*>>()) {}

void MatchTestScreen::Init()
{
    // A developer scene is started on its own: the services its replies' overlay step uses come up here.
    GameServices::Instance()->Initialize();
    if (BackendApi::GetTransport() == nullptr)
    {
        auto* own = dynamic_cast<BackendTransport*>(TavixEngine::Alive(transport) ? transport : nullptr);
        if (own != nullptr)
            BackendApi::InstallTransport(own);
        else
            TavixEngine::Debug::LogAsError(DevText(names::MatchTestNoTransportLog));
    }
    BackendApi::SetSession(DevText(names::TestPlayerIdText));
}

void MatchTestScreen::RequestMatch(int32_t entryNumber)
{
    BackendApi::FetchUserEntry(entryNumber, BackendCallback::Create(this, &MatchTestScreen::MatchReplied));
}

void MatchTestScreen::MatchReplied(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    // The screen may be gone by the time a reply arrives; its chain ends with it.
    auto* screen = static_cast<MatchTestScreen*>(target);
    if (TavixEngine::Alive(screen))
        screen->OnMatchReply(status, reply);
}

void MatchTestScreen::Draw(DeveloperGui& gui)
{
    if (gui.Button(DeveloperGui::At(10, 10, 100, 30), DevText(names::MatchTestButtonText)))
    {
        replyCount = 0;
        records->Clear();
        RequestMatch(kFirstEntryNumber);
    }
    ravlex::String* typed = gui.Field(DeveloperGui::At(110, 10, 100, 30), ravlex::Int32ToString(number), 0);
    number = ravlex::Int32Parse(typed);
    ravlex::String* count =
        ravlex::StringConcat(ravlex::Int32ToString(replyCount), DevText(names::MatchTestCountSeparator));
    gui.Label(DeveloperGui::At(10, 50, 100, 30), ravlex::StringConcat(count, ravlex::Int32ToString(kChainLength)));
    if (replyCount != kChainLength)
        return;
    // The list goes once: the frame's layout pass lays it out, its draw pass shows it, logs it and clears it (a
    // list cleared in the layout pass would never reach the screen).
    const bool drawing = gui.Drawing();
    const int32_t listed = records->Count();
    for (int32_t i = 0; i < listed; ++i)
    {
        UserEntryData* record = records->get_Item(i);
        ravlex::String* level = ravlex::Int64ToString(
            ravlex::NullCheck(ravlex::NullCheck(ravlex::NullCheck(record)->account)->profile)->level1);
        gui.Label(RecordRect(i), level);
        if (drawing)
            TavixEngine::Debug::LogInfo(level);
    }
    if (drawing)
        records->Clear();
}

void MatchTestScreen::OnMatchReply(int32_t status, BackendReply* reply)
{
    const int32_t previous = replyCount;
    replyCount = previous + 1;
    if (status != 1 || previous > kChainLength - 2)
        return;
    records->Add(ravlex::NullCheck(reply)->GetData<UserEntryData*>());
    RequestMatch(kNextEntryNumber);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MatchTestScreen, "Assembly-CSharp.dll", "TavixGame", "MatchTestScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(transport, replyCount, number, records);
    b.Method("Start", &game::MatchTestScreen::Init);
    RAVLEX_METHODS(Init, Update, OnGUI, OnMatchReply);
}
