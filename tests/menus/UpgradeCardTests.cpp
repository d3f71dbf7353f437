// The upgrade card on a code-built card and pip prefab in the player loop: the price states and pip looks over the
// stored level and the rank's cap, the pip row's place and its rebuild, the compact view, the profile's levels, the
// three purchase paths and the delayed effect with its numbered sound.
#include "tests/menus/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace upgrade_card_tests {

using game::UpgradeCard;
using namespace upgrade_test;
namespace names = game::names;
using loadout_test::Padded;

// Each case stores a rank and a level, builds a card and compares it with values worked out from
// the fixture's item table, so a change to Items() must be carried into the caps listed here.
TEST_F(UpgradeCardTest, AnOwnItemShowsItsPriceStateAndPipsByItsLevelAndTheRanksCap)
{
    // The state follows from level and cap: kTop from level 20 on, kCapped below that once the
    // level reaches the cap, kBuyable otherwise. Level 20 with cap 20 is therefore kTop although
    // it has reached its cap too.
    enum State { kTop, kBuyable, kCapped };
    const struct {
        const char* item;
        int rank;
        int level;
        // The cap is the highest level whose entry asks for exactly the stored rank. Item A asks
        // for rank 0 on levels 1 to 5, rank 1 on level 6 and rank 2 on levels 7 to 20, giving 5, 6
        // and 20. Item B asks for rank 0 throughout, so rank 1 gives it 0.
        int cap;
        State state;
    } cases[] = {
        {names::kItemUpgradeA, 2, 20, 20, kTop},
        {names::kItemUpgradeA, 0, 5, 5, kCapped},
        {names::kItemUpgradeA, 1, 2, 6, kBuyable},
        {names::kItemUpgradeA, 1, 7, 6, kCapped},
        {names::kItemUpgradeB, 0, 3, 20, kBuyable},
        {names::kItemUpgradeB, 1, 0, 0, kCapped},
        // A stored level past the top, and one below the first.
        {names::kItemUpgradeB, 0, 25, 20, kTop},
        {names::kItemUpgradeA, 1, -1, 6, kBuyable},
        // No level table: the cap and the price read 0 from the placeholders.
        {names::BoostItemA, 1, 0, 0, kCapped},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.item) + " rank " + std::to_string(c.rank) + " level " + std::to_string(c.level));
        // Both values must be stored before the setup, which takes the player's rank and the
        // item's level from the preferences.
        SetPrefInt(names::kPrefRank, c.rank);
        SetPrefInt(c.item, c.level);
        // NewCard also points cardObject at the new card, so the Part and Active calls below look
        // at this case's card and not the previous one.
        UpgradeCard* card = NewCard();
        card->SetupWithoutProfile(T(c.item), true, true);
        EXPECT_EQ(card->level, c.level);
        EXPECT_EQ(card->levelCap, c.cap);
        // The price is that of the next level: from level 5 item A costs 50 * 6 = 300. Outside the
        // table there is no entry to pay for, so levels 20, 25 and -1 expect 0.
        EXPECT_FLOAT_EQ(card->price, static_cast<float>(PriceOf(c.item, c.level)));
        EXPECT_EQ(TextOf(Part(cardObject, names::CardTitleName)), LabelOf(c.item));
        EXPECT_FALSE(Active(names::HiddenChildName));
        EXPECT_EQ(Active(names::CardMaxMarkName), c.state == kTop);
        EXPECT_EQ(Active(names::CardBuyButtonName), c.state == kBuyable);
        EXPECT_EQ(Active(names::LockMarkName), c.state == kCapped);
        EXPECT_EQ(Active(names::CardPriceTextName), c.state != kTop);
        EXPECT_EQ(Active(names::CardPriceIconName), c.state != kTop);
        EXPECT_FALSE(Active(names::CardAltViewAName));
        EXPECT_FALSE(Active(names::CardAltViewBName));
        // The wording is checked in two states, since at the top the price text is hidden.
        if (c.state == kBuyable)
            EXPECT_EQ(TextOf(Part(cardObject, names::CardPriceTextName)),
                      Padded(std::to_string(PriceOf(c.item, c.level)), UpgradeCard::kPriceWidth));
        if (c.state == kCapped)
            EXPECT_EQ(TextOf(Part(cardObject, names::CardPriceTextName)), names::CardCapText);
        // The filled pips follow the level even past the cap: level 7 with cap 6 gives seven F and
        // thirteen dashes. Level -1 with cap 6 fills none and gives six O and fourteen dashes.
        EXPECT_EQ(PipLooks(card), ExpectedPips(c.level, c.cap));
    }
}

TEST_F(UpgradeCardTest, ThePipsSitInARowBelowTheCardAndASecondSetupMakesThemAgain)
{
    SetPrefInt(names::kPrefRank, 1);
    SetPrefInt(names::kItemUpgradeA, 2);
    const TavixEngine::Vector3 at{40, 70, 3};
    UpgradeCard* card = NewCard(at);
    card->SetupWithoutProfile(T(names::kItemUpgradeA), true, true);
    std::vector<TavixEngine::GameObject*> first;
    for (int32_t i = 0; i < UpgradeCard::kPipCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(card->pipOffsets->get_Item(i), 114 + 10 * i);
        TavixEngine::GameObject* pip = (*card->pips)[i];
        ASSERT_TRUE(TavixEngine::Alive(pip));
        const TavixEngine::Vector3 position = TransformOf(pip)->GetPosition();
        // The row is placed relative to the card: with the card at x 40 the first pip stands at
        // -129 and the twentieth at 61.
        EXPECT_FLOAT_EQ(position.x, at.x + 10.0f * static_cast<float>(i) - 169.0f);
        EXPECT_FLOAT_EQ(position.y, at.y - 33.0f);
        EXPECT_FLOAT_EQ(position.z, at.z);
        EXPECT_EQ(TransformOf(pip)->GetParent(), TransformOf(cardObject));
        // The objects are remembered here because the second setup overwrites the entries of
        // card->pips, and the old pips could not be reached through the card afterwards.
        first.push_back(pip);
    }
    // Counted with the twenty pips attached, so an equal count after the rebuild means that as
    // many old pips left as new ones came.
    const int32_t children = TransformOf(cardObject)->GetChildCount();

    // Bought elsewhere: the next setup shows the new level on twenty new pips, the old ones gone by the frame's end.
    SetPrefInt(names::kItemUpgradeA, 4);
    card->Refresh();
    // The frame has to pass before the checks, as the removed pips may live on, and count as
    // children, until it ends.
    RunFrame();
    for (int32_t i = 0; i < UpgradeCard::kPipCount; ++i)
    {
        EXPECT_FALSE(TavixEngine::Alive(first[static_cast<size_t>(i)]));
        EXPECT_TRUE(TavixEngine::Alive((*card->pips)[i]));
    }
    EXPECT_EQ(TransformOf(cardObject)->GetChildCount(), children);
    EXPECT_EQ(PipLooks(card), ExpectedPips(4, 6));
    EXPECT_EQ(TextOf(Part(cardObject, names::CardPriceTextName)), Padded(std::to_string(PriceOf(names::kItemUpgradeA, 4)), 5));
}

TEST_F(UpgradeCardTest, TheCompactViewShowsOnlyTheTitleTheTwoViewsTheEffectAndThePips)
{
    SetPrefInt(names::kPrefRank, 1);
    SetPrefInt(names::kItemUpgradeA, 2);
    UpgradeCard* card = NewCard();
    card->SetupWithoutProfile(T(names::kItemUpgradeA), false, true);
    EXPECT_TRUE(Active(names::CardTitleName));
    EXPECT_TRUE(Active(names::CardAltViewAName));
    EXPECT_TRUE(Active(names::CardAltViewBName));
    // This reads the effect's own flag. NewCard puts the effect below an inactive parent, so the
    // flag can be true while the effect is not yet visible.
    EXPECT_TRUE(effect->get_activeSelf());
    for (const char* hidden : {names::CardPriceTextName, names::CardBuyButtonName, names::LockMarkName,
                               names::CardMaxMarkName, names::CardPriceIconName, names::HiddenChildName})
    {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(Active(hidden));
    }
    EXPECT_EQ(PipLooks(card), ExpectedPips(2, 6));
}

TEST_F(UpgradeCardTest, AProfileCardTakesItsItemsLevelFromTheProfileAndTheCapFromItsRank)
{
    g_profile->level1 = 1;  // the profile's rank
    g_profile->level2 = 4;
    g_profile->level3 = 2;
    g_profile->level4 = 9;
    // Rank 0 would give the caps 5, 0 and 20 in the order of the cases, so the expected 6, 20 and
    // 0 can come from the profile's rank 1 alone.
    SetPrefInt(names::kPrefRank, 0);  // the player's own rank plays no part
    // Strike reads level3, defence level2 and the budget level4. The three values differ, so a
    // mix-up between the fields shows.
    const struct {
        const char* item;
        int level;
        int cap;
    } cases[] = {
        {names::kItemStrike, 2, 6},
        {names::kItemDefence, 4, 20},
        {names::kCfgBudget, 9, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        UpgradeCard* card = NewCard();
        card->Setup(T(c.item), true, false, g_profile);
        EXPECT_EQ(card->level, c.level);
        EXPECT_EQ(card->levelCap, c.cap);
        EXPECT_EQ(PipLooks(card), ExpectedPips(c.level, c.cap));
    }

    // An item the profile does not carry keeps the card's last level, with its own cap for the profile's rank.
    UpgradeCard* card = NewCard();
    card->Setup(T(names::kItemStrike), true, false, g_profile);
    card->Setup(T(names::kItemUpgradeA), true, false, g_profile);
    EXPECT_EQ(card->level, 2);
    EXPECT_EQ(card->levelCap, 6);
    // Item A costs 150 from level 2 and the strike 33, so the text proves that the card has moved
    // to the new item although the level was carried over.
    EXPECT_EQ(TextOf(Part(cardObject, names::CardPriceTextName)), Padded(std::to_string(PriceOf(names::kItemUpgradeA, 2)), 5));
}

TEST_F(UpgradeCardTest, BuyingWhileDisabledDoesNothingAndASoftPurchaseLeavesTheCardUntilItsRefresh)
{
    SetPrefInt(names::kPrefRank, 1);
    SetPrefInt(names::kItemUpgradeA, 2);
    UpgradeCard* card = NewCard();
    card->SetupWithoutProfile(T(names::kItemUpgradeA), true, true);
    const int32_t balance = PrefInt(names::kPrefCommonCurrency);

    card->SetBuyEnabled(false);
    card->Buy();
    EXPECT_EQ(PrefInt(names::kItemUpgradeA), 2);
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), balance);

    // The catalogue completes a soft purchase itself and calls back neither way.
    card->SetBuyEnabled(true);
    card->Buy();
    EXPECT_EQ(PrefInt(names::kItemUpgradeA), 3);
    EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), balance - PriceOf(names::kItemUpgradeA, 2));
    // The store already holds level 3 while the card still has 2. Whoever buys this way must call
    // Refresh to bring the card up to date.
    EXPECT_EQ(card->level, 2);
    EXPECT_EQ(PipLooks(card), ExpectedPips(2, 6));
    card->Refresh();
    EXPECT_EQ(PipLooks(card), ExpectedPips(3, 6));
    EXPECT_TRUE(g_upgraded.empty());
}

TEST_F(UpgradeCardTest, APremiumPurchaseRefreshesOnTheBackendsYesAndShowsTheKeptMessageOnItsNo)
{
    SetPrefInt(names::kPrefRank, 0);
    SetPrefInt(names::kItemUpgradeB, 3);
    SetPrefInt(names::kPrefPremiumCurrency, 100);
    UpgradeCard* card = NewCard();
    card->SetupWithoutProfile(T(names::kItemUpgradeB), true, true);

    card->Buy();
    ASSERT_NE(g_reply, nullptr);
    // The request carries the balance that would remain, 100 - 16 = 84, and not the price. The
    // fixture's balance changer records it and holds the callback in g_reply, so the test decides
    // when the backend answers.
    EXPECT_EQ(g_balances, std::vector<int32_t>{100 - PriceOf(names::kItemUpgradeB, 3)});
    EXPECT_EQ(card->level, 3) << "nothing changes before the backend answers";
    const int32_t confirmed = 100 - PriceOf(names::kItemUpgradeB, 3);
    // The level is stored and the card rebuilt inside this callback, without a Refresh from the
    // test.
    g_reply->Invoke(1, game::BackendReply::Create(T(("{\"error\":false,\"data\":" + std::to_string(confirmed) + "}").c_str())));
    EXPECT_EQ(PrefInt(names::kItemUpgradeB), 4);
    EXPECT_EQ(card->level, 4);
    EXPECT_EQ(PipLooks(card), ExpectedPips(4, 20));
    EXPECT_EQ(TextOf(Part(cardObject, names::CardPriceTextName)), Padded(std::to_string(PriceOf(names::kItemUpgradeB, 4)), 5));

    // Cleared so that the next assertion proves a new request and cannot pass on the callback
    // already answered.
    g_reply = nullptr;
    card->Buy();
    ASSERT_NE(g_reply, nullptr);
    g_reply->Invoke(0, game::BackendReply::Create(T("{\"error\":true,\"data\":\"refused\"}")));
    EXPECT_EQ(PrefInt(names::kItemUpgradeB), 4);
    EXPECT_EQ(card->level, 4);
    game::ConfirmDialog* dialog = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog->titleText), names::ErrorTitleText);
    // The player sees the default text and not the "refused" sent in the reply.
    EXPECT_EQ(TextOf(dialog->messageText), names::kPopupDefaultText);
    EXPECT_FALSE(dialog->destroyOnClose);
}

TEST_F(UpgradeCardTest, AProfilePurchaseAnnouncesTheItemPlaysTheSoundAndRebuildsAtOnce)
{
    g_profile->level1 = 1;
    g_profile->level3 = 2;
    Catalog()->premiumBalanceCache = 40;  // one level of 33, not the next of 44
    UpgradeCard* card = NewCard();
    card->Setup(T(names::kItemStrike), true, false, g_profile);
    // Sounds are compared as a difference, so plays from before the purchase do not matter.
    const int purchases = SoundCount(names::PurchaseSoundName);

    card->Buy();
    EXPECT_EQ(g_profile->level3, 3);
    // This path pays from the catalogue's cached balance and raises the level in the profile, all
    // before Buy returns: 40 - 33 leaves 7, too little for the next 44.
    EXPECT_EQ(Catalog()->premiumBalanceCache, 40 - PriceOf(names::kItemStrike, 2));
    EXPECT_EQ(g_upgraded, std::vector<std::string>{names::kItemStrike});
    EXPECT_EQ(SoundCount(names::PurchaseSoundName) - purchases, 1);
    EXPECT_EQ(card->level, 3);
    EXPECT_EQ(PipLooks(card), ExpectedPips(3, 6));

    // Short of premium: the profile and the card stay, and nothing is announced.
    card->Buy();
    EXPECT_EQ(g_profile->level3, 3);
    EXPECT_EQ(g_upgraded.size(), 1u);
    EXPECT_EQ(SoundCount(names::PurchaseSoundName) - purchases, 1);
    EXPECT_EQ(PipLooks(card), ExpectedPips(3, 6));
}

TEST_F(UpgradeCardTest, TheDelayedEffectShowsItsParentAndPlaysAndItsSoundIsNumbered)
{
    SetPrefInt(names::kPrefRank, 1);
    UpgradeCard* card = NewCard();
    card->SetupWithoutProfile(T(names::kItemUpgradeA), false, true);
    RunFrame();
    const float started = TavixEngine::Time::get_time();
    card->PlayEffectDelayed(3, 0.5f);
    // The number is handed to the sound player at the call, before the delay has run.
    EXPECT_EQ(game::AsClass<game::NumberedSoundPlayer>(effect->GetComponent(game::TypeOf<game::NumberedSoundPlayer>()))->number, 3);
    float shownAt = -1;
    // Runs until the parent appears, at most 40 frames. If it does not appear, shownAt stays -1
    // and the lower bound below fails.
    for (int frame = 0; frame < 40 && shownAt < 0; ++frame)
    {
        RunFrame();
        if (effectParent->get_activeSelf())
            shownAt = frameTimes.back() - started;
    }
    EXPECT_GE(shownAt, 0.5f - 1e-4f);
    // The effect must start in the first frame at or after the delay, so less than one frame late;
    // 1e-4 allows for float rounding.
    EXPECT_LT(shownAt, 0.5f + static_cast<float>(kDelta) + 1e-4f);
    EXPECT_TRUE(effectAnimation->get_isPlaying());

    // The clip's event: the reveal sound of the number, played at the effect's parent.
    auto* player = game::AsClass<game::NumberedSoundPlayer>(effect->GetComponent(game::TypeOf<game::NumberedSoundPlayer>()));
    player->PlayNumberedSound();
    EXPECT_EQ(SoundCount("Reveal3Sound", effectParent), 1);
}

TEST_F(UpgradeCardTest, ACardShortOfAChildFailsWithTheNullReferenceAtTheStepThatNeedsIt)
{
    SetPrefInt(names::kPrefRank, 1);
    SetPrefInt(names::kItemUpgradeA, 2);
    UpgradeCard* card = NewCard();
    // The max mark is set after the title, the price and the buy button, before the pips.
    TavixEngine::Object::DestroyImmediate(Part(cardObject, names::CardMaxMarkName), false);
    EXPECT_EQ(RaisedBy([&] { card->SetupWithoutProfile(T(names::kItemUpgradeA), true, true); }),
              "System.NullReferenceException");
    // The steps before the failure are not undone: the title and the buy button keep what the
    // setup gave them, which fixes the order of its steps.
    EXPECT_EQ(TextOf(Part(cardObject, names::CardTitleName)), LabelOf(names::kItemUpgradeA));
    EXPECT_TRUE(Active(names::CardBuyButtonName));
    EXPECT_FALSE(TavixEngine::Alive((*card->pips)[0])) << "no pip is made";
}

} // namespace upgrade_card_tests
