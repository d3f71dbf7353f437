// ComboTestScreen: the kind map, the combinations, both scores and the rows of buttons.
#include "game/menus/ComboTestScreen.h"

#include "game/names/MenuNames.h"

#include "kits/ravlex/Delegate.h"

namespace game {

namespace {

// Scores fixed combinations of three item kinds in two ways and draws the results as rows of
// buttons. The constructor makes empty containers, Init fills the kind map and the combinations,
// and Draw then works everything out anew in each pass: it scores one copy of a row's kinds, maps
// a second copy through the kind map and scores that by other rules. Kinds are compared by text.
bool KindIs(ravlex::String* kind, const char* text) { return ravlex::StringEquals(kind, ravlex::StringNew(text)); }

// Raises on a null list, so a score that counts through here first may call Count() on the same
// list afterwards without its own check.
int32_t KindCount(ComboTestScreen::Kinds* kinds, bool (*predicate)(ravlex::String*))
{
    auto* match =
        ravlex::Predicate<ravlex::String*>::Bind([predicate](ravlex::String* kind) { return predicate(kind); });
    return ravlex::NullCheck(kinds)->FindAll(match)->Count();
}

ComboTestScreen::Kinds* KindsCopy(ravlex::ArrayOf<ravlex::String*>* combination)
{
    auto* kinds = ravlex::New<ComboTestScreen::Kinds>();
    for (int32_t i = 0; i < ravlex::NullCheck(combination)->Length(); ++i)
        kinds->Add(combination->Elements()[i]);
    return kinds;
}

} // namespace

ComboTestScreen::ComboTestScreen()
    : combinations(ravlex::New<ravlex::List<ravlex::ArrayOf<ravlex::String*>*>>()), kindMap(ravlex::New<KindMap>())
{
}

void ComboTestScreen::Init()
{
    // Every kind a letter row can yield (F, B, C1, D and neutral) needs a key here, since MapKinds
    // raises for a kind without one.
    kindMap->Add(DevText(names::NeutralItemText), DevText(names::NeutralItemText));
    kindMap->Add(DevText(names::IconKindB), DevText(names::IconKindA));
    kindMap->Add(DevText(names::IconKindC1), DevText(names::IconKindC2));
    kindMap->Add(DevText(names::IconKindD), DevText(names::IconKindB));
    kindMap->Add(DevText(names::IconKindF), DevText(names::IconKindE));
    // One letter a kind: F top, B and C plain, D, N neutral.
    static const char* const kRows[kCombinationCount] = {"FFF", "FFB", "FFD", "FBB", "FBC", "FBD", "FDN",
                                                         "BBB", "BBC", "BBD", "BCC", "BCD", "BDN", "CCC",
                                                         "CCD", "CDN", "DNN", "FCD", "FFC", "FCC"};
    // The array has kCombinationCount slots: removing a text without lowering the count would
    // leave a null row for row[j] to read through.
    for (const char* row : kRows)
    {
        auto* combination = ravlex::NewArray<ravlex::String*>(3);
        for (int32_t j = 0; j < 3; ++j)
        {
            // Any letter other than F, B, C and D becomes the neutral kind, so a mistyped letter
            // raises no error.
            const char letter = row[j];
            combination->Elements()[j] = DevText(letter == 'F'   ? names::IconKindF
                                              : letter == 'B' ? names::IconKindB
                                              : letter == 'C' ? names::IconKindC1
                                              : letter == 'D' ? names::IconKindD
                                                              : names::NeutralItemText);
        }
        combinations->Add(combination);
    }
}

bool ComboTestScreen::IsPlainKind(ravlex::String* kind)
{
    return KindIs(kind, names::IconKindB) || KindIs(kind, names::IconKindC1);
}

bool ComboTestScreen::IsTopKind(ravlex::String* kind) { return KindIs(kind, names::IconKindF); }

// Kind B scores here as what kind D maps to; an original B has become kind A by then and earns
// nothing.
bool ComboTestScreen::IsMappedScoringKind(ravlex::String* kind)
{
    return KindIs(kind, names::IconKindB) || KindIs(kind, names::NeutralItemText) || KindIs(kind, names::IconKindC2);
}

// With the default weights FFB has one plain and two top kinds: 1 * 1 + 3 * 2 = 7. FFF gives 9
// plus the bonus, 10. An empty list gets the bonus too, as 0 equals 0.
int32_t ComboTestScreen::ScoreRaw(Kinds* kinds)
{
    const int32_t plain = KindCount(kinds, &IsPlainKind);
    const int32_t top = KindCount(kinds, &IsTopKind);
    int32_t score = plainWeight * plain + topWeight * top;
    if (top == kinds->Count())
        score += allTopBonus;
    return score;
}

ComboTestScreen::Kinds* ComboTestScreen::MapKinds(Kinds* kinds)
{
    auto* mapped = ravlex::New<Kinds>();
    for (int32_t i = 0; i < ravlex::NullCheck(kinds)->Count(); ++i)
        mapped->Add(kindMap->get_Item(kinds->get_Item(i)));
    return mapped;
}

// With the default weights DNN maps to B and two neutrals: 2 * 3 = 6, plus 1 because all score,
// plus 4 for kind B, 11 in all.
int32_t ComboTestScreen::ScoreMapped(Kinds* mappedKinds)
{
    const int32_t scoring = KindCount(mappedKinds, &IsMappedScoringKind);
    int32_t score = mappedWeight * scoring;
    if (scoring == mappedKinds->Count())
        score += allMappedBonus;
    // Given once, however many of the mapped kinds are kind B.
    if (mappedKinds->Contains(DevText(names::IconKindB)))
        score += kindBBonus;
    return score;
}

ravlex::String* ComboTestScreen::SummaryCaption(int32_t raw, int32_t second)
{
    const int32_t diff = raw - second;
    ravlex::String* text = ravlex::StringConcat(DevText(names::ComboLabelFirst), ravlex::Int32ToString(raw));
    text = ravlex::StringConcat(text, DevText(names::ComboLabelSecond));
    text = ravlex::StringConcat(text, ravlex::Int32ToString(second));
    text = ravlex::StringConcat(text, DevText(names::ComboLabelDiff));
    text = ravlex::StringConcat(text, ravlex::Int32ToString(diff));
    // A tie has a difference of 0 and so takes the below verdict; the above verdict starts at 1.
    return ravlex::StringConcat(text, DevText(diff < 1 ? names::ComboVerdictBelow : names::ComboVerdictAbove));
}

void ComboTestScreen::Draw(DeveloperGui& gui)
{
    for (int32_t i = 0; i < combinations->Count(); ++i)
    {
        const float y = 30.0f * static_cast<float>(i) + 10.0f;
        Kinds* kinds = KindsCopy(combinations->get_Item(i));
        const int32_t raw = ScoreRaw(kinds);
        Kinds* mapped = MapKinds(KindsCopy(combinations->get_Item(i)));
        const int32_t second = ScoreMapped(mapped);
        for (int32_t j = 0; j < kinds->Count(); ++j)
        {
            ravlex::String* caption = ravlex::StringConcat(kinds->get_Item(j), DevText(names::SeparatorText));
            gui.Button(DeveloperGui::At(130.0f * static_cast<float>(j) + 1.0f, y, 130, 30),
                       ravlex::StringConcat(caption, mapped->get_Item(j)));
        }
        // With three kinds the summary starts at x 391 and is 300 wide, so the last button follows
        // at 691.
        const float n = static_cast<float>(kinds->Count());
        gui.Button(DeveloperGui::At(130.0f * n + 1.0f, y, 300, 30), SummaryCaption(raw, second));
        gui.Button(DeveloperGui::At(130.0f * n + 301.0f, y, 100, 30),
                   ravlex::StringConcat(DevText(names::ComboSecondPrefix), ravlex::Int32ToString(second)));
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ComboTestScreen, "Assembly-CSharp.dll", "TavixGame", "ComboTestScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(plainWeight, topWeight, allTopBonus, mappedWeight, allMappedBonus, kindBBonus, combinations,
                  kindMap);
    // The struct has no Start of its own: Init is registered under that name as well, so the
    // engine's start message fills the tables.
    b.Method("Start", &game::ComboTestScreen::Init);
    RAVLEX_METHODS(Init, Update, OnGUI, ScoreRaw, MapKinds, ScoreMapped, IsPlainKind, IsTopKind,
                   IsMappedScoringKind);
}
