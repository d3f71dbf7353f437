// PrizePickPopup: the prize overlay of the reward results: three closed boxes, one opened by the player to show the
// prize the screen set, then the overlay closed and the screen resumed. Clip events call its methods by name.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct Animation;
struct GameObject;
}

namespace game {

struct sp2dTextMesh;

struct PrizePickPopup : TavixEngine::MonoBehaviour {
    PrizePickPopup();
    RAVLEX_STAMP_CONSTRUCTOR(PrizePickPopup, TavixEngine::MonoBehaviour)

    int32_t prizeKind = 0;  // 0 premium, 1 coins, 2 consumables
    ravlex::String* prizeText = nullptr;
    TavixEngine::Animation* popupAnimation = nullptr;
    TavixEngine::GameObject* closedLook = nullptr;  // of the picked box, as every part below
    TavixEngine::GameObject* prizeLook = nullptr;
    TavixEngine::Animation* boxAnimation = nullptr;
    TavixEngine::GameObject* openedLook = nullptr;
    sp2dTextMesh* prizeTextMesh = nullptr;
    bool revealed = false;  // Reveal ran: a prize kind without a look closes once the box's clip stops

    void Start();
    // The finish: the first frame after the reveal in which the box's clip has stopped.
    void Update();
    void SetPrize(int32_t kind, ravlex::String* text);
    void SetPrizeAmount(int32_t kind, int32_t amount);
    void EnableButtons();
    void PickBox1();
    void PickBox2();
    void PickBox3();
    void BindBox(ravlex::String* box);
    void Reveal();
    void RecordOpened();
    void PlayEffect1();
    void PlayEffect2();
    void SetButtonsEnabled(bool flag);

private:
    void Pick(const char* clip, const char* box);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PrizePickPopup)
