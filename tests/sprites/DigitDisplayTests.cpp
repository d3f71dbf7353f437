// The services' digit display on the toolkit's animated sprites: its digits collected from below its object and
// ordered right to left, each showing the frame of its digit; and the camera depth placer in front of the active
// camera.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/services/DigitDisplay.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/Transform.h"


#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::sp2dAnimatedSprite;

class DigitDisplayTest : public SpriteSceneTest
{
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        std::vector<game::sp2dSpriteRecord*> records;
        for (int32_t i = 0; i < kDigitSprites; ++i)
            records.push_back(Quad({.name = "digit", .x1 = static_cast<float>(i + 1)}));
        collection = NewCollection(records);
        // One clip of the ten digits; frame k shows the sprite SpriteOf(k), so a frame taken for its sprite fails.
        auto* clip = ravlex::New<game::sp2dClipRecord>();
        clip->clipName = Text("digits");
        clip->playMode = static_cast<int32_t>(game::ClipPlayMode::PlayOnce);
        clip->framesPerSecond = 1;
        clip->frameList = ravlex::NewArray<game::sp2dFrameRecord*>(10);
        for (int32_t k = 0; k < 10; ++k)
        {
            auto* frame = ravlex::New<game::sp2dFrameRecord>();
            frame->frameCollection = collection;
            frame->frameSpriteIndex = SpriteOf(k);
            clip->frameList->Elements()[k] = frame;
        }
        library = static_cast<game::sp2dSpriteAnimation*>(
            AddScript(MakeGameObject("digit clips"), ravlex::ClassOf<game::sp2dSpriteAnimation>())->GetInstance());
        library->clipList = ArrayOfValues<game::sp2dClipRecord*>({clip});
    }

    // An animated sprite showing the digit clip on an object of its own under the parent, at x.
    sp2dAnimatedSprite* NewDigit(::GameObject* parent, float x)
    {
        ::GameObject* object = MakeGameObject("digit", parent->FindTransform(), false);
        AddComponent(object, ClassIDs::MeshFilter);
        AddComponent(object, ClassIDs::MeshRenderer);
        auto* digit = static_cast<sp2dAnimatedSprite*>(
            AddScript(object, ravlex::ClassOf<sp2dAnimatedSprite>())->GetInstance());
        digit->sourceCollection = collection;
        digit->legacyLibrary = library;
        object->Activate();
        game::AsClass<TavixEngine::Transform>(digit->GetTransform())->SetPosition(TavixEngine::Vector3{x, 0, 0});
        return digit;
    }

    static int32_t SpriteOf(int32_t digit) { return kDigitSprites - 1 - digit; }

    static constexpr int32_t kDigitSprites = 12;
    game::sp2dSpriteCollectionData* collection = nullptr;
    game::sp2dSpriteAnimation* library = nullptr;
};

TEST_F(DigitDisplayTest, TheOnesGoToTheRightmostSpriteAndTheLowestDigitsShow)
{
    ::GameObject* parent = MakeGameObject("counter");
    // Made in no order of x, one of them a grandchild, so neither the creation nor the hierarchy orders them.
    const float xs[] = {2, 0, 4, 1, 3};
    std::vector<sp2dAnimatedSprite*> digits;
    for (size_t i = 0; i < std::size(xs); ++i)
        digits.push_back(NewDigit(i == 1 ? NativeObjectOf(digits[0]) : parent, xs[i]));
    auto* display = static_cast<game::DigitDisplay*>(
        AddScript(parent, ravlex::ClassOf<game::DigitDisplay>())->GetInstance());
    display->CollectDigits();
    ASSERT_EQ(display->digits->Count(), 5);
    display->CollectDigits();
    EXPECT_EQ(display->digits->Count(), 5) << "collected once";

    // The digit each sprite shows, from the sprite at x = 0 to the one at x = 4.
    auto shown = [&] {
        std::vector<int32_t> byX(5, -1);
        for (size_t i = 0; i < digits.size(); ++i)
            for (int32_t d = 0; d < 10; ++d)
                if (digits[i]->CurrentSpriteIndex() == SpriteOf(d))
                    byX[static_cast<size_t>(xs[i])] = d;
        return byX;
    };
    struct Case {
        int64_t value;
        std::vector<int32_t> byX;
    };
    const Case cases[] = {
        {1234, {0, 1, 2, 3, 4}},           // shorter than the sprites: a leading 0
        {90817, {9, 0, 8, 1, 7}},          // as long
        {4567890123LL, {9, 0, 1, 2, 3}},   // longer: its lowest five digits
        {0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        display->ShowNumber(c.value);
        EXPECT_EQ(shown(), c.byX) << c.value;
    }
    for (sp2dAnimatedSprite* digit : digits)
        EXPECT_FALSE(digit->get_IsAnimating());
}

} // namespace
