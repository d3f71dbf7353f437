// AccountStartup: the controller of the account scene. It plays the intro and, once the intro has stopped, decides
// once how the player enters: a stored account signs in (and merges the premium balance) when the backend is
// reachable and goes to the menu directly when it is not; without one an account is made under random names while
// the publisher's remote flag allows it and the names are free, or the player types a name in the name entry scene.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace ravlex {
struct Random;
}

namespace TavixEngine {
struct Animation;
struct GameObject;
}

namespace game {

struct AchievementReporter;
struct BackendReply;

struct AccountStartup : TavixEngine::MonoBehaviour {
    AccountStartup();
    RAVLEX_STAMP_CONSTRUCTOR(AccountStartup, TavixEngine::MonoBehaviour)

    // Random names the remote flag allows before the name entry scene takes over.
    static constexpr int32_t kRandomNameAttempts = 5;
    // A random name is the prefix followed by drawn characters up to this length.
    static constexpr int32_t kRandomNameLength = 9;

    TavixEngine::GameObject* introAnimationObject = nullptr;  // its legacy animation must stop before the decision
    ravlex::String* playerId = nullptr;                       // the stored account id, read at the decision
    ravlex::String* loginField = nullptr;                     // the sign-in's second field
    int32_t attemptsLeft = 0;                                 // random names still to try
    TavixEngine::Animation* introAnimation = nullptr;         // played at start-up
    ravlex::Random* random = nullptr;                         // seeded from the local clock's ticks
    AchievementReporter* achievements = nullptr;
    bool decided = false;

    void Start();
    void Update();
    void CreateRandomAccount();

    static void OnAccountCreated(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void OnLoggedIn(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void OnPremiumSynced(ravlex::Object* target, int32_t status, BackendReply* reply);

private:
    void Decide();
    void HandleAccountCreated(int32_t status, BackendReply* reply);
    void HandleLoggedIn(int32_t status, BackendReply* reply);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::AccountStartup)
