// ConnectionRetryScreen: the retry of the connection-error overlay: the overlay closes and the account request of
// the screen below is sent again.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct ConnectionRetryScreen : TavixEngine::MonoBehaviour {
    ConnectionRetryScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ConnectionRetryScreen, TavixEngine::MonoBehaviour)

    void Start() {}
    void Update() {}
    // Over the account scene a new random name; over a name entry screen the typed name again.
    void Retry();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ConnectionRetryScreen)
