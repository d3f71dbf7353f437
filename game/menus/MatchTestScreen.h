// MatchTestScreen: a developer screen that asks the backend for one match after the other, a chain of 30
// requests each sent from the previous reply, keeps the records and, once the chain is complete, lists the
// opponents' first item levels for one GUI pass and in the log, to show how the matchmaking spreads them.
#pragma once

#include "game/menus/DeveloperGui.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct BackendReply;
struct UserEntryData;

struct MatchTestScreen : TavixEngine::MonoBehaviour {
    MatchTestScreen();
    RAVLEX_STAMP_CONSTRUCTOR(MatchTestScreen, TavixEngine::MonoBehaviour)

    static constexpr int32_t kChainLength = 30;
    static constexpr int32_t kFirstEntryNumber = 9;
    static constexpr int32_t kNextEntryNumber = 0;

    TavixEngine::MonoBehaviour* transport = nullptr;  // a backend transport of the scene, installed at start-up
    int32_t replyCount = 0;                           // replies since the last press
    int32_t number = 0;                               // the field's value; only shown and edited
    ravlex::List<UserEntryData*>* records = nullptr;  // the match records received

    // Installs the scene's transport unless one is installed (then that one serves), and sets the test session.
    void Init();
    void Update() {}
    void OnGUI() { Draw(DeveloperGui::Engine()); }
    // A field text that is no number raises the format error after the button, so the engine logs it.
    void Draw(DeveloperGui& gui);
    void OnMatchReply(int32_t status, BackendReply* reply);
    // The label's rectangle of the record at index.
    static TavixEngine::Rect RecordRect(int32_t index) { return DeveloperGui::At(10, 70.0f + 10.0f * index, 100, 30); }

private:
    void RequestMatch(int32_t entryNumber);
    static void MatchReplied(ravlex::Object* target, int32_t status, BackendReply* reply);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MatchTestScreen)
