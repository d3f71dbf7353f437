// The menus' widgets on the engine's game objects: the countdown's texts and the siblings it hides, the bar row's
// fixed layout, the reward icon's looks, and the identifier check with its draws counted.
#include "tests/services/FrameFixture.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/menus/CountdownLabel.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/TestBehaviours.h"
#include "game/names/MenuNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Renderer.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::CountdownLabel;
namespace names = game::names;

// Calls the countdown label, the bar row, the reward icon and the identifier check directly, with
// no frames run, and reads the outcome back from text meshes, renderer flags and transforms. The
// shared fixture supplies a font and text objects. NewCountdown appends its siblings to a vector
// that SiblingsShown later reads in the same order, so a test that builds a second label has to
// clear the vector first. RewardIconTest adds a builder for an icon with five looks. The
// identifier check swaps a static draw function, which it must put back for later tests.
class MenuWidgetsTest : public TextMeshScene<FrameServicesTest>
{
protected:
    void SetUp() override
    {
        TextMeshScene<FrameServicesTest>::SetUp();
        // Made anew for each test after the base set-up; TextObject hands this one font to every
        // mesh, so no text object can be built before this line.
        font = NewFont();
    }

    // Returns the game object rather than the mesh, because the tests parent, show and read
    // through objects; TextOf finds the mesh again from its holder. A null parent skips the
    // reparenting.
    TavixEngine::GameObject* TextObject(const char* name, TavixEngine::GameObject* parent)
    {
        game::sp2dTextMesh* mesh = NewText(font, "", {}, name);
        auto* holder = static_cast<TavixEngine::GameObject*>(mesh->GetGameObject());
        if (parent != nullptr)
            TransformOf(holder)->SetParent(TransformOf(parent), true);
        return holder;
    }
    // Reads the text held in the mesh's settings, not what is drawn. The holder must carry an
    // sp2dTextMesh, as the cast's result is used without a check.
    static std::string TextOf(TavixEngine::GameObject* holder)
    {
        auto* mesh = game::AsClass<game::sp2dTextMesh>(holder->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        return ravlex::StringToUtf8(mesh->settings->text);
    }
    static TavixEngine::Renderer* RendererOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<TavixEngine::Renderer>(object->get_renderer());
    }

    // The label under a parent with the four named siblings, each with a renderer, and one unnamed sibling that
    // stays on.
    CountdownLabel* NewCountdown()
    {
        // Each label gets a parent of its own, so labels built earlier in the same test do not
        // share siblings with it.
        TavixEngine::GameObject* parent = ScriptObject("row");
        for (const char* name :
             {names::ExpiryHiddenA, names::ExpiryHiddenB, names::ExpiryHiddenC, names::ExpiryHiddenD, "Other"})
            siblings.push_back(TextObject(name, parent));
        TavixEngine::GameObject* label = TextObject("countdown", parent);
        return AddScriptOf<CountdownLabel>(label);
    }
    // Reads the renderers' enabled flags, not the objects' active state. The order is that of
    // creation: the four named siblings at 0 to 3, then "Other" at 4.
    std::vector<bool> SiblingsShown()
    {
        std::vector<bool> shown;
        for (TavixEngine::GameObject* sibling : siblings)
            shown.push_back(RendererOf(sibling)->get_enabled());
        return shown;
    }
    static std::string LabelText(CountdownLabel* label)
    {
        return TextOf(static_cast<TavixEngine::GameObject*>(label->GetGameObject()));
    }

    game::sp2dFontData* font = nullptr;
    std::vector<TavixEngine::GameObject*> siblings;
};

// Two string literals cannot be added with +, so the parts become std::string first and are joined
// in order.
std::string Cat(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& p : parts)
        text += p;
    return text;
}

// Each row ticks once, and the tick takes 1 off before it writes: 211.5 becomes 210.5, which is 3
// minutes (180) and 30.5 seconds. At most the two largest units are written, so the 60 s left of
// 90060 do not appear. The siblings go at 0 and below, not at 59.5.
TEST_F(MenuWidgetsTest, TheCountdownWritesTwoUnitsAndHidesTheSiblingsOnceOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<bool> shown = {true, true, true, true, true};
    // Only "Other" stays on, which shows that the label picks siblings by name and does not hide
    // its whole row.
    const std::vector<bool> hidden = {false, false, false, false, true};
    struct Case {
        const char* name;
        float before;  // NaN: after ResetTime
        // This flag alone chooses ResetTime, and the row's "before" is then not read. The NaN row
        // goes through SetRemaining like the other numbers.
        bool reset;
        std::string text;
        std::vector<bool> siblings;
    };
    const Case cases[] = {
        // 9998 s: 2 h (7200), 46 min (2760), 38 s left over.
        {"after the reset", 0, true, Cat({"2", names::HoursSuffix, "46", names::MinutesAfterHoursSuffix}), shown},
        // 90060 s: 1 day (86400) and 1 h (3600) and 60 s.
        {"a day and an hour", 90061, false, Cat({"1", names::DaysSuffix, "1", names::HoursAfterDaysSuffix}), shown},
        {"three minutes and a half", 211.5f, false, Cat({"3", names::MinutesSuffix, "30.5", names::SecondsSuffix}),
         shown},
        {"fractions kept", 60.5f, false, Cat({"59.5", names::SecondsSuffix}), shown},
        {"the tick that reaches 0", 1, false, Cat({"0", names::SecondsSuffix}), hidden},
        {"below 0", 0, false, Cat({"-1", names::SecondsSuffix}), hidden},
        {"further below", -1, false, Cat({"-2", names::SecondsSuffix}), hidden},
        {"not a number", nan, false, Cat({"NaN", names::SecondsSuffix}), hidden},
        // Every remainder of infinity is not a number; the days are infinite.
        {"plus infinity", inf, false, Cat({"Infinity", names::DaysSuffix, "NaN", names::HoursAfterDaysSuffix}),
         shown},
        {"minus infinity", -inf, false, Cat({"NaN", names::SecondsSuffix}), hidden},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // NewCountdown appends; without the clear, the second row would compare ten flags with the
        // five expected.
        siblings.clear();
        CountdownLabel* label = NewCountdown();
        if (c.reset)
            label->ResetTime();
        else
            label->SetRemaining(c.before);
        label->Tick();
        EXPECT_EQ(LabelText(label), c.text);
        EXPECT_EQ(SiblingsShown(), c.siblings);
    }
}

TEST_F(MenuWidgetsTest, EveryTickPastZeroHidesTheSiblingsAgain)
{
    CountdownLabel* label = NewCountdown();
    // Ticks run 2 to 1 (shown), 1 to 0 (hidden), then 0 to -1. The third sibling is switched on by
    // hand before the last tick, so it can only be off at the end if hiding is repeated on each
    // tick and not done just once on reaching 0.
    label->SetRemaining(2);
    label->Tick();
    EXPECT_EQ(SiblingsShown(), (std::vector<bool>{true, true, true, true, true}));
    label->Tick();
    RendererOf(siblings[2])->set_enabled(true);
    label->Tick();
    EXPECT_EQ(LabelText(label), Cat({"-1", names::SecondsSuffix}));
    EXPECT_EQ(SiblingsShown(), (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(MenuWidgetsTest, PadLeftPrependsThePadOncePerMissingCharacter)
{
    // The expectations are built from the pad text itself, so they count pads and not resulting
    // characters. "7" to 3 lacks two characters and gets two pads; "1234" is already longer than 3
    // and is neither padded nor cut; the empty text to 1 becomes a single pad.
    const std::string pad = names::kPadText;
    EXPECT_EQ(ravlex::StringToUtf8(CountdownLabel::PadLeft(ravlex::StringNew("7"), 3)), pad + pad + "7");
    EXPECT_EQ(ravlex::StringToUtf8(CountdownLabel::PadLeft(ravlex::StringNew("1234"), 3)), "1234");
    EXPECT_EQ(ravlex::StringToUtf8(CountdownLabel::PadLeft(ravlex::StringNew(""), 1)), pad);
}

TEST_F(MenuWidgetsTest, TheBarRowLaysOutItsFixedSizeAndXWhateverItWas)
{
    game::sp2dSpriteRecord* panel = Quad({.name = "panel", .x0 = 0, .y0 = 0, .x1 = 8, .y1 = 4});
    game::sp2dSpriteCollectionData* collection = NewCollection({panel});
    TavixEngine::GameObject* rowObject = ScriptObject("row");
    // Kept inactive until the collection and sprite index are set, so the sliced sprite wakes with
    // a sprite to show.
    TavixEngine::GameObject* barObject = ScriptObject("bar", rowObject, false);
    AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshFilter);
    AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshRenderer);
    auto* sliced = AddScriptOf<game::sp2dSlicedSprite>(barObject);
    sliced->sourceCollection = collection;
    sliced->spriteIndex = 0;
    barObject->SetActive(true);
    auto* row = AddScriptOf<game::LabelledBarRow>(rowObject);
    row->bar = barObject;
    row->labelText = TextObject("label", rowObject);
    row->numberText = TextObject("number", rowObject);

    struct Case {
        const char* label;
        int32_t value;
        TavixEngine::Vector2 barBefore;
        TavixEngine::Vector3 numberBefore;
        std::string number;
    };
    // The bar starts smaller than 185 x 40, then right in width but one too high, then wider and
    // lower, so neither growing nor shrinking alone would pass. The number's y and z differ
    // between rows because Setup must leave them as they were and move only x to 180.
    const Case cases[] = {
        {"ab", 12, {10, 20}, {-3, 7, 2}, "12"},
        {"ba", -305, {185, 41}, {180, -1, -4}, "-305"},
        {nullptr, 0, {400, 3}, {0, 0, 0}, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        sliced->ChangeSize(c.barBefore);
        TransformOf(row->numberText)->SetPosition(c.numberBefore);
        row->Setup(c.label != nullptr ? ravlex::StringNew(c.label) : nullptr, c.value);
        EXPECT_EQ(sliced->panelSize.x, 185);
        EXPECT_EQ(sliced->panelSize.y, 40);
        // A null label counts as empty text: the suffix is still written, alone.
        EXPECT_EQ(TextOf(row->labelText), std::string(c.label != nullptr ? c.label : "") + names::BarLabelSuffix);
        EXPECT_EQ(TextOf(row->numberText), c.number);
        const TavixEngine::Vector3 p = TransformOf(row->numberText)->GetPosition();
        EXPECT_EQ(p.x, 180);
        EXPECT_EQ(p.y, c.numberBefore.y);
        EXPECT_EQ(p.z, c.numberBefore.z);
    }
}

// The icon's tests: NewIcon wakes an icon with all five looks set, and Active sums up which looks
// are on as one string of digits.
class RewardIconTest : public MenuWidgetsTest
{
protected:
    // The icon on an inactive object, its looks in field order named by kind, and the pop child with an animation;
    // woken by activation.
    game::RewardIcon* NewIcon()
    {
        TavixEngine::GameObject* object = ScriptObject("icon", nullptr, false);
        auto* icon = AddScriptOf<game::RewardIcon>(object);
        // Each child is named for the kind its field serves, so the test can check LookOf by name.
        // The fields do not run in kind order: choosing by field position would give "kind3" for
        // kind 0.
        icon->kind3Look = ScriptObject("kind3", object);
        icon->kind0Look = ScriptObject("kind0", object);
        icon->kind2Look = ScriptObject("kind2", object);
        icon->kind1Look = ScriptObject("kind1", object);
        icon->kind4Look = ScriptObject("kind4", object);
        TavixEngine::GameObject* pop = ScriptObject(names::RewardIconAnimChildName, object);
        AddComponent(static_cast<::GameObject*>(pop->m_CachedPtr), ClassIDs::Animation);
        object->SetActive(true);
        return icon;
    }
    // The digits always come in ascending kind order, whatever the order of the Show calls: 3 and
    // then 1 reads "13".
    static std::string Active(game::RewardIcon* icon)
    {
        std::string shown;
        for (int32_t kind = 0; kind < 5; ++kind)
            if (icon->LookOf(kind)->get_activeSelf())
                shown += std::to_string(kind);
        return shown;
    }
};

TEST_F(RewardIconTest, AwakeHidesEveryLookAndShowTurnsOnTheKindsLook)
{
    game::RewardIcon* icon = NewIcon();
    EXPECT_EQ(Active(icon), "");
    const std::vector<std::string> looks = {"kind0", "kind1", "kind2", "kind3", "kind4"};
    for (int32_t kind = 0; kind < 5; ++kind)
        EXPECT_EQ(NameOf(icon->LookOf(kind)), looks[kind]) << kind;
    icon->Show(3);
    EXPECT_EQ(Active(icon), "3");
    icon->Show(1);
    EXPECT_EQ(Active(icon), "13") << "the earlier look stays";
    // 5 and -1 lie just outside the kinds 0 to 4 on either side.
    icon->Show(5);
    icon->Show(-1);
    EXPECT_EQ(Active(icon), "13") << "another kind turns on no look";
}

TEST_F(MenuWidgetsTest, TheIdentifierCheckLogsOncePerRepeat)
{
    // A static member function converts to the plain function pointer that s_drawId holds. The
    // counter n outlives the test, but a run of six draws leaves it at a multiple of 6, so the
    // next run starts at "a" again.
    struct Repeating {
        static ravlex::String* Draw()
        {
            static int32_t n = 0;
            // a, b, a, c, a, b: three repeats.
            const char* ids[] = {"a", "b", "a", "c", "a", "b"};
            return ravlex::StringNew(ids[n++ % 6]);
        }
    };
    // The draw function is static and shared by every check in the process, so it is restored at
    // the end. Use only EXPECT checks in between: an ASSERT would return early and leave the
    // repeating draw in place for later tests.
    const game::IdUniquenessTest::DrawId saved = game::IdUniquenessTest::s_drawId;
    TavixEngine::GameObject* object = ScriptObject("ids", nullptr, false);
    auto* check = AddScriptOf<game::IdUniquenessTest>(object);
    EXPECT_EQ(check->drawCount, 100000);
    {
        // Each run has a capture in its own block, so the first run's lines cannot count towards
        // the second's three.
        LogCapture log;
        check->Run();
        EXPECT_EQ(log.Count(names::DuplicateIdLog), 0);
        EXPECT_EQ(check->seen->Count(), 100000);
    }
    game::IdUniquenessTest::s_drawId = &Repeating::Draw;
    auto* repeating = AddScriptOf<game::IdUniquenessTest>(ScriptObject("repeats", nullptr, false));
    repeating->drawCount = 6;
    {
        LogCapture log;
        repeating->Run();
        EXPECT_EQ(log.Count(names::DuplicateIdLog), 3);
    }
    game::IdUniquenessTest::s_drawId = saved;
}

} // namespace
