// The four developer screens, each pass drawn into a recorder in place of the engine's GUI: the combination rows'
// scores and buttons, the balance table's cells from the catalogue, the debug panel's scaled controls and writes,
// and the match chain over a recording transport, with the screen's own transport kept by the online manager.
#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/BalanceTableScreen.h"
#include "game/menus/ComboTestScreen.h"
#include "game/menus/DebugPanel.h"
#include "game/menus/DeveloperGui.h"
#include "game/menus/MatchTestScreen.h"
#include "game/services/BackendWebTransport.h"
#include "game/services/DisplayProfile.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "scripting/PlayerPrefsBindings.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace developer_screens_test {

using account_flow_test::g_loads;
using account_flow_test::g_sent;
namespace names = game::names;

// What a pass drew, in order, and what the test lets the user do in it.
struct RecordingGui final : game::DeveloperGui {
    // One control as the screen passed it. The rectangle is kept in the caller's units, before the
    // scale of ScaleAroundPivot.
    struct Drawn {
        std::string kind;  // "button", "label" or "field"
        float x, y, width, height;
        std::string text;
    };
    // The order of this list matters: tests reach a control by its index, such as i * 5 + j for a
    // row of five.
    std::vector<Drawn> drawn;
    std::vector<std::string> clicks;  // captions whose buttons report a press in the next pass
    bool typing = false;
    std::string typed;  // the field's text after the pass when typing
    float scale = 0;
    int32_t lastMaxLength = -1;

    // Records the button first, then looks for its caption among the waiting clicks. A match is
    // removed, so one entry presses one button once; if two buttons share a caption, the one drawn
    // first takes it. A caption still waiting after the pass means that no such button was drawn.
    bool Button(TavixEngine::Rect r, ravlex::String* text) override
    {
        const std::string caption = ravlex::StringToUtf8(text);
        drawn.push_back({"button", r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight(), caption});
        for (auto it = clicks.begin(); it != clicks.end(); ++it)
        {
            if (*it == caption)
            {
                // The erase makes the iterator invalid, so the method returns at once instead of
                // going on with the loop.
                clicks.erase(it);
                return true;
            }
        }
        return false;
    }
    void Label(TavixEngine::Rect r, ravlex::String* text) override
    {
        drawn.push_back({"label", r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight(), ravlex::StringToUtf8(text)});
    }
    ravlex::String* Field(TavixEngine::Rect r, ravlex::String* text, int32_t maxLength) override
    {
        drawn.push_back({"field", r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight(), ravlex::StringToUtf8(text)});
        // Kept so that a test can check the limit the screen asked for, apart from the cut made
        // below.
        lastMaxLength = maxLength;
        if (!typing)
            return text;
        // Cleared on use: the typed text goes to the first field drawn after Type, and later
        // fields or passes get their own text back.
        typing = false;
        // The engine's field keeps at most maxLength characters.
        std::string kept = maxLength > 0 && typed.size() > static_cast<size_t>(maxLength) ? typed.substr(0, maxLength)
                                                                                            : typed;
        return ravlex::StringNew(kept.c_str());
    }
    void ScaleAroundPivot(TavixEngine::Vector2 s, TavixEngine::Vector2 pivot) override
    {
        // The checks sit in the recorder, so each pass that scales is held to an even scale about
        // the top left corner, whichever test draws it.
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(pivot.x, 0.0f);
        EXPECT_EQ(pivot.y, 0.0f);
        scale = s.x;
    }
    bool drawing = true;  // the pass that reaches the screen; false for a layout pass
    bool Drawing() override { return drawing; }
    void Type(const std::string& text)
    {
        typing = true;
        typed = text;
    }
    // Returns copies in drawing order, so the result stays valid when more is drawn into the
    // recorder.
    std::vector<Drawn> Of(const std::string& kind) const
    {
        std::vector<Drawn> found;
        for (const Drawn& d : drawn)
            if (d.kind == kind)
                found.push_back(d);
        return found;
    }
    // Returns the first control with this text, of whatever kind, or null. The pointer leads into
    // drawn, so it is good only until the next control is recorded.
    const Drawn* Find(const std::string& text) const
    {
        for (const Drawn& d : drawn)
            if (d.text == text)
                return &d;
        return nullptr;
    }
};

std::string S(const char* a, const std::string& b = "") { return std::string(a) + b; }

class DeveloperScreensTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        RecordedManager();
        // Cleared after the manager is made, so requests sent during the set-up cannot shift the
        // indexes the tests use.
        g_sent.clear();
    }
    template <class T>
    T* Screen()
    {
        // Only adds the script. The tests call Init themselves, which lets one of them draw a
        // screen that has not started up.
        return AddScriptOf<T>(ScriptObject("DeveloperScreen"));
    }
};

// ---------------------------------------------------------------------------------------------------------------
// The combination test

// The kinds' letters: F top, B and C plain (C maps to C2), D maps to B, N neutral.
int RawOf(const std::string& kinds)
{
    // D and N add to neither sum, so they are worth nothing in the raw score.
    int plain = 0;
    int top = 0;
    for (char k : kinds)
    {
        plain += k == 'B' || k == 'C';
        top += k == 'F';
    }
    // The weights are written out here and not read from the screen, so a changed default fails
    // the test. FBC gives 1 x 2 + 3 x 1 = 5; FFF gives 3 x 3 plus the bonus of 1 for all tops, 10.
    return 1 * plain + 3 * top + (top == static_cast<int>(kinds.size()) ? 1 : 0);
}
int MappedOf(const std::string& kinds)
{
    // F -> E, B -> A, C -> C2, D -> B, N -> N; B, N and C2 score.
    int scoring = 0;
    // A flag and not a count: the bonus of 4 is given once, however many D the row has.
    bool hasB = false;
    for (char k : kinds)
    {
        scoring += k == 'C' || k == 'D' || k == 'N';
        hasB = hasB || k == 'D';
    }
    // FDN maps to E, B, N: two score, so 2 x 2 + 4 = 8. DNN maps to B, N, N: 2 x 3, plus 1 because
    // all score, plus 4 for the B, makes 11.
    return 2 * scoring + (scoring == static_cast<int>(kinds.size()) ? 1 : 0) + (hasB ? 4 : 0);
}
const char* KindText(char k)
{
    // Every letter but F, B, C and D ends at the neutral text, so a mistyped letter in a row would
    // pass for N.
    return k == 'F' ? names::IconKindF : k == 'B' ? names::IconKindB : k == 'C' ? names::IconKindC1
                                     : k == 'D' ? names::IconKindD : names::NeutralItemText;
}
const char* MappedText(char k)
{
    // Must agree with the mapping that MappedOf scores by: a change to one table needs the same
    // change in the other.
    return k == 'F' ? names::IconKindE : k == 'B' ? names::IconKindA : k == 'C' ? names::IconKindC2
                                     : k == 'D' ? names::IconKindB : names::NeutralItemText;
}
std::string Summary(int raw, int second)
{
    // The difference is a whole number, so "less than 1" puts a tie on the lower side: 4 against 4
    // reads as below, 5 against 4 as above.
    const int diff = raw - second;
    // S turns the first label into a std::string, without which the + would have no string to
    // append to.
    return S(names::ComboLabelFirst) + std::to_string(raw) + names::ComboLabelSecond + std::to_string(second) +
           names::ComboLabelDiff + std::to_string(diff) +
           (diff < 1 ? names::ComboVerdictBelow : names::ComboVerdictAbove);
}

TEST_F(DeveloperScreensTest, ComboRowsScoreBothWaysWithTheirButtonsAtTheirRectangles)
{
    auto* screen = Screen<game::ComboTestScreen>();
    // These six defaults are checked before anything is scored, since RawOf and MappedOf have the
    // same numbers written into them.
    EXPECT_EQ(screen->plainWeight, 1);
    EXPECT_EQ(screen->topWeight, 3);
    EXPECT_EQ(screen->allTopBonus, 1);
    EXPECT_EQ(screen->mappedWeight, 2);
    EXPECT_EQ(screen->allMappedBonus, 1);
    EXPECT_EQ(screen->kindBBonus, 4);
    screen->Init();
    ASSERT_EQ(screen->combinations->Count(), 20);
    ASSERT_EQ(screen->kindMap->Count(), 5);

    // The rows in the order in which the screen must list them: the index gives the row's height
    // on the screen, and the letters give its three buttons from left to right.
    const char* const rows[20] = {"FFF", "FFB", "FFD", "FBB", "FBC", "FBD", "FDN", "BBB", "BBC", "BBD",
                                  "BCC", "BCD", "BDN", "CCC", "CCD", "CDN", "DNN", "FCD", "FFC", "FCC"};
    RecordingGui gui;
    screen->Draw(gui);
    // Five controls a row: three kind buttons, the summary and the mapped score. The index sums
    // below rely on this, so the test stops here if the count is off.
    ASSERT_EQ(gui.drawn.size(), 20u * 5u);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(rows[i]);
        const std::string kinds = rows[i];
        // Rows are 30 apart and start at 10, so the last one stands at 580.
        const float y = 30.0f * i + 10.0f;
        for (int j = 0; j < 3; ++j)
        {
            const RecordingGui::Drawn& b = gui.drawn[i * 5 + j];
            EXPECT_EQ(b.kind, "button");
            // The three buttons start at 1, 131 and 261. The summary follows at 391, which is 3 x
            // 130 + 1, and the last cell at 691, after the summary's 300.
            EXPECT_EQ(b.x, 130.0f * j + 1.0f);
            EXPECT_EQ(b.y, y);
            EXPECT_EQ(b.width, 130.0f);
            EXPECT_EQ(b.height, 30.0f);
            EXPECT_EQ(b.text, S(KindText(kinds[j])) + names::SeparatorText + MappedText(kinds[j]));
        }
        const RecordingGui::Drawn& summary = gui.drawn[i * 5 + 3];
        EXPECT_EQ(summary.x, 391.0f);
        EXPECT_EQ(summary.y, y);
        EXPECT_EQ(summary.width, 300.0f);
        EXPECT_EQ(summary.text, Summary(RawOf(kinds), MappedOf(kinds)));
        const RecordingGui::Drawn& second = gui.drawn[i * 5 + 4];
        EXPECT_EQ(second.x, 691.0f);
        EXPECT_EQ(second.width, 100.0f);
        EXPECT_EQ(second.text, S(names::ComboSecondPrefix) + std::to_string(MappedOf(kinds)));
    }
}

TEST_F(DeveloperScreensTest, ComboWorkedRowsAndTheVerdictsEdge)
{
    auto* screen = Screen<game::ComboTestScreen>();
    screen->Init();
    struct Row {
        int index;
        int raw, mapped, diff;
        const char* verdict;
    };
    // The index is the row's place in the list of the test above. The numbers are worked out by
    // hand, so they also check RawOf and MappedOf and not only the screen.
    const Row rows[] = {
        {6, 3, 8, -5, names::ComboVerdictBelow},   // F D N: mapped E B N
        {4, 5, 2, 3, names::ComboVerdictAbove},    // F B C: mapped E A C2
        {0, 10, 0, 10, names::ComboVerdictAbove},  // F F F: mapped E E E
        {16, 0, 11, -11, names::ComboVerdictBelow},// D N N: mapped B N N
        {7, 3, 0, 3, names::ComboVerdictAbove},    // B B B: mapped A A A
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.index);
        auto* kinds = ravlex::New<game::ComboTestScreen::Kinds>();
        // The combination's three elements are copied into a fresh list, the type that the scoring
        // methods take.
        auto* combination = screen->combinations->get_Item(r.index);
        for (int j = 0; j < 3; ++j)
            kinds->Add(combination->Elements()[j]);
        const int raw = screen->ScoreRaw(kinds);
        // ScoreMapped works on texts that are already mapped, so MapKinds must come first. In row
        // 4 the C scores nothing once C1 has become C2 without a B or a second scorer?
        const int mapped = screen->ScoreMapped(screen->MapKinds(kinds));
        EXPECT_EQ(raw, r.raw);
        EXPECT_EQ(mapped, r.mapped);
        EXPECT_EQ(raw - mapped, r.diff);
        EXPECT_EQ(ravlex::StringToUtf8(game::ComboTestScreen::SummaryCaption(raw, mapped)),
                  Summary(r.raw, r.mapped));
        // Summary builds its verdict from the difference; this ties it to the verdict written in
        // the table, so the expectation itself is checked as well.
        EXPECT_NE(Summary(r.raw, r.mapped).find(r.verdict), std::string::npos);
    }
    // The verdict turns between a difference of 0 and 1.
    EXPECT_EQ(ravlex::StringToUtf8(game::ComboTestScreen::SummaryCaption(5, 4)),
              S(names::ComboLabelFirst) + "5" + names::ComboLabelSecond + "4" + names::ComboLabelDiff + "1" +
                  names::ComboVerdictAbove);
    EXPECT_EQ(ravlex::StringToUtf8(game::ComboTestScreen::SummaryCaption(4, 4)),
              S(names::ComboLabelFirst) + "4" + names::ComboLabelSecond + "4" + names::ComboLabelDiff + "0" +
                  names::ComboVerdictBelow);
    // A weight changed on the screen changes its scores: three tops under a top weight of 5 and a bonus of 2.
    screen->topWeight = 5;
    screen->allTopBonus = 2;
    auto* tops = ravlex::New<game::ComboTestScreen::Kinds>();
    for (int j = 0; j < 3; ++j)
        tops->Add(T(names::IconKindF));
    // Three tops at 5 each make 15, and the changed bonus brings them to 17. With the defaults the
    // same list gives 10.
    EXPECT_EQ(screen->ScoreRaw(tops), 17);
    // A kind outside the map raises key-not-found.
    auto* unknown = ravlex::New<game::ComboTestScreen::Kinds>();
    // E occurs only as a result of the mapping, never as one of its five keys.
    unknown->Add(T(names::IconKindE));
    EXPECT_THROW(screen->MapKinds(unknown), ravlex::ScriptException);
    // The predicates compare texts by value, not by identity.
    EXPECT_TRUE(game::ComboTestScreen::IsPlainKind(T(names::IconKindC1)));
    EXPECT_FALSE(game::ComboTestScreen::IsPlainKind(T(names::IconKindC2)));
    EXPECT_TRUE(game::ComboTestScreen::IsMappedScoringKind(T(names::IconKindC2)));
    EXPECT_FALSE(game::ComboTestScreen::IsMappedScoringKind(T(names::IconKindA)));
    EXPECT_TRUE(game::ComboTestScreen::IsTopKind(T(names::IconKindF)));
    EXPECT_FALSE(game::ComboTestScreen::IsTopKind(T(names::IconKindE)));
}

// ---------------------------------------------------------------------------------------------------------------
// The balance table

// Level values of the three items; a level past a table reads 0.
const float kStatValues[] = {1.0f, 1.5f, 2.5f, 4.0f, 6.5f, 9.0f, 12.0f, 15.5f, 21.0f};
const float kLevelValues[] = {3.0f, 5.0f, 7.0f, 9.0f, 11.0f};
const float kUpgradeValues[] = {0.0f, 0.5f, 1.25f, 2.0f, 4.0f, 8.0f, 10.0f};

// Only the upper end is checked, so the level must not be negative. The table test asks for levels
// 0 to 18.
float ValueAt(const float* values, int count, int level) { return level < count ? values[level] : 0.0f; }

std::string LevelsOf(const float* values, int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
    {
        // The short number format leaves out trailing zeros, so 3 and 1.5 give
        // [{"value":3},{"value":1.5}].
        char number[32];
        std::snprintf(number, sizeof number, "%g", values[i]);
        text += std::string(i > 0 ? "," : "") + "{\"value\":" + number + "}";
    }
    return text + "]";
}

std::string ItemsDocument()
{
    // Builds one entry of the document, keyed by the item's name. The screens look their values up
    // under these same names, so the three items below must keep them.
    auto item = [](const char* name, const float* values, int count) {
        return std::string("\"") + name + "\":{\"currency\":\"coins\",\"levelled\":\"true\",\"levels\":" +
               LevelsOf(values, count) + "}";
    };
    return "{" + item(names::kItemUpgradeA, kStatValues, 9) + "," + item(names::PlayerLevelItemName, kLevelValues, 5) +
           "," + item(names::UpgradeItemName2, kUpgradeValues, 7) + "}";
}

// The runtime's shortest texts of the values this table holds.
std::string Shortest(float value)
{
    // The C library spells these values in its own way, so the runtime's words are written out
    // before the number format is reached.
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (std::isnan(value))
        return "NaN";
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
std::string Fixed2(float value)
{
    if (std::isinf(value) || std::isnan(value))
        return Shortest(value);
    // The runtime's fixed format rounds the float's seven significant digits half away from zero.
    char digits[32];
    // Going through seven digits drops the noise of the binary float, so that a tie in the decimal
    // text is treated as a tie.
    std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(value));
    const long double decimal = std::strtold(digits, nullptr);
    // Row 2 of the table has 6.5 x 17 / 4 = 27.625. That is 2762.5 hundredths; adding a half and
    // taking the floor gives 2763, so 27.63, where plain printf may round the tie to the even
    // 27.62. The tiny extra term keeps a tie from slipping just under the edge.
    const long double hundredths = std::floor(std::fabs(decimal) * 100.0L + 0.5L + 1e-9L);
    char text[32];
    // The sign is written separately, because the rounding above worked on the absolute value.
    std::snprintf(text, sizeof text, "%s%.2Lf", decimal < 0 ? "-" : "", hundredths / 100.0L);
    return text;
}

TEST_F(DeveloperScreensTest, BalanceTableHasAHeaderAndTenRowsOfLevelValuesAndRatios)
{
    // The catalogue is filled before the screen starts up and draws, so each value in the table
    // comes from the three known lists.
    game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>()->ReloadItemsFrom(
        T(ItemsDocument().c_str()));
    auto* screen = Screen<game::BalanceTableScreen>();
    screen->Init();
    RecordingGui gui;
    screen->Draw(gui);
    // Eight header cells and ten rows of seven, 78 in all. The eighth header column has no cells
    // beneath it.
    ASSERT_EQ(gui.drawn.size(), 8u + 10u * 7u);
    const std::string header[8] = {names::BalanceHeaderFirst,       S("30", names::SecondsSuffix),
                                   S("22", names::SecondsSuffix),   S("17", names::SecondsSuffix),
                                   names::BalanceHeaderFifth,       names::BalanceHeaderSixth,
                                   names::BalanceHeaderSeventh,     names::BalanceHeaderEighth};
    for (int c = 0; c < 8; ++c)
    {
        SCOPED_TRACE(c);
        const RecordingGui::Drawn& cell = gui.drawn[c];
        EXPECT_EQ(cell.kind, "button");
        EXPECT_EQ(cell.x, 5.0f + 45.0f * c);
        EXPECT_EQ(cell.y, 0.0f);
        EXPECT_EQ(cell.width, 45.0f);
        EXPECT_EQ(cell.height, 30.0f);
        EXPECT_EQ(cell.text, header[c]);
    }
    // The same three numbers as in the header's second to fourth captions: each ratio column is
    // worked out for the duration at its head.
    const float durations[3] = {30.0f, 22.0f, 17.0f};
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i));
        // The stat and the upgrade move two levels per row, the player level one. Row 4 reads stat
        // level 8 (21), player level 4 (11) and upgrade level 8, which is past the seven entries
        // and so 0.
        const float s = ValueAt(kStatValues, 9, 2 * i);
        const float p = ValueAt(kLevelValues, 5, i);
        const float u = ValueAt(kUpgradeValues, 7, 2 * i);
        // Cells 1 to 3 are filled in below. The last cell reads 4.8 in each row, whatever the
        // levels are.
        std::string expected[7] = {Shortest(s), "", "", "", Shortest(p), Shortest(u), "4.8"};
        for (int k = 0; k < 3; ++k)
        {
            // The volatile floats force the product to be rounded to single precision before the
            // division. With more precision carried over, a ratio near a rounding edge could show
            // another last digit.
            volatile float product = s * durations[k];
            volatile float ratio = product / u;
            expected[1 + k] = Fixed2(ratio);
        }
        for (int c = 0; c < 7; ++c)
        {
            // The 8 skips the header; after it each row takes seven places.
            const RecordingGui::Drawn& cell = gui.drawn[8 + i * 7 + c];
            EXPECT_EQ(cell.x, 5.0f + 45.0f * c);
            EXPECT_EQ(cell.y, 30.0f * i + 30.0f);
            EXPECT_EQ(cell.text, expected[c]) << "column " << c;
        }
    }
    // Row 0: s 1 over u 0 is the float's infinity; row 1: 2.5 x 30 / 1.25 = 60; row 5 reads past both the
    // stat's and the upgrade's tables: 0 / 0.
    EXPECT_EQ(gui.drawn[8 + 1].text, "Infinity");
    EXPECT_EQ(gui.drawn[8 + 7 + 1].text, "60.00");
    EXPECT_EQ(gui.drawn[8 + 5 * 7 + 1].text, "NaN");
}

TEST_F(DeveloperScreensTest, BalanceTablePassBeforeStartUpStopsAfterTheFirstHeaderCell)
{
    auto* screen = Screen<game::BalanceTableScreen>();
    // Init is not called in this test. The recorder is declared outside the throwing call, so the
    // cells drawn before the exception can still be counted.
    RecordingGui gui;
    EXPECT_THROW(screen->Draw(gui), ravlex::ScriptException);
    ASSERT_EQ(gui.drawn.size(), 1u);
    EXPECT_EQ(gui.drawn[0].text, names::BalanceHeaderFirst);
}

// ---------------------------------------------------------------------------------------------------------------
// The debug panel

// Every setString of the preferences, counted: the preference store saves its document with one.
inline int g_textWrites = 0;

class DebugPanelTest : public DeveloperScreensTest
{
protected:
    void SetUp() override
    {
        DeveloperScreensTest::SetUp();
        // Eleven ranks, so every set-level button's rank is stored.
        Prefs()->rankTable = game::JsonValueNode::Parse(T("[{},{},{},{},{},{},{},{},{},{},{},{}]"));
        // The starting currency that the field shows in the control test. It is stored before the
        // counting store goes in, so it does not count as a write.
        Prefs()->SetValue(T(names::kPrefCommonCurrency), ravlex::BoxValue<int32_t>(50));
        game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>()->ReloadItemsFrom(
            T(ItemsDocument().c_str()));
        // A copy of the text store in which only setString is exchanged. The replacement still
        // writes into the shared map, so what the panel saves can be read back in the usual way.
        ScriptPreferenceStore counting = services_test::TextPreferences();
        counting.setString = [](const std::string& key, const std::string& value) {
            ++g_textWrites;
            services_test::g_prefs[key] = value;
            return true;
        };
        SetScriptPreferenceStore(counting);
        // Set to zero as the last step on the store, so that the tests count only what the panel
        // writes.
        g_textWrites = 0;
        panel = Screen<game::DebugPanel>();
    }
    void TearDown() override
    {
        // The plain store goes back before the base tears down; otherwise the base's writes, and
        // those of later tests, would run through the counter.
        SetScriptPreferenceStore(services_test::TextPreferences());
        DeveloperScreensTest::TearDown();
    }
    void SetScale(float scale) { game::GameServices::Instance()->GetDisplayProfile()->contentScale = scale; }
    int32_t Int(const char* key) { return Prefs()->GetInt(T(key)); }

    game::DebugPanel* panel = nullptr;
};

TEST_F(DebugPanelTest, TheControlsAreDrawnInTheirOrderAtTheirRectanglesUnderTheContentScale)
{
    // The same expected rectangles serve both scales: the panel has to leave its numbers alone and
    // hand the scale to the GUI.
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        SetScale(scale);
        RecordingGui gui;
        panel->Draw(gui);
        // The rectangles are in GUI units; the pivot scale makes them s times larger from the top left.
        EXPECT_EQ(gui.scale, scale);
        // Forty buttons and one field: four at the top, three rows of eleven with a value button
        // before the second and the third, the menu button, and the currency field last.
        ASSERT_EQ(gui.drawn.size(), 4u + 11u + 1u + 11u + 1u + 11u + 1u + 1u);
        struct Expect {
            float x, y, w, h;
            std::string text;
        };
        std::vector<Expect> expected = {
            {220, 300, 120, 30, S(names::DebugVersionACaption, "2")},
            {350, 300, 120, 30, S(names::DebugVersionBCaption, "1.5")},
            {0, 0, 100, 30, S(names::DebugRawLevelCaption, "0")},
            {120, 0, 100, 30, S(names::DebugRawCounterCaption, "0")},
        };
        // Eleven buttons of width 43, side by side from 0 to 430, with captions counting from 0 to
        // 10.
        for (int n = 0; n < 11; ++n)
            expected.push_back({43.0f * n, 30, 43, 27, S(names::DebugSetLevelCaption, std::to_string(n))});
        // The first upgrade stands at level 3 in the defaults: its value is the table's fourth.
        expected.push_back({0, 60, 100, 30, S(names::DebugStatBCaption, "4")});
        for (int n = 0; n < 11; ++n)
            expected.push_back({43.0f * n, 90, 43, 27, S(names::DebugSetStatBCaption, std::to_string(n))});
        expected.push_back({0, 120, 100, 30, S(names::DebugStatCCaption, "0")});
        for (int n = 0; n < 11; ++n)
            expected.push_back({43.0f * n, 150, 43, 27, S(names::DebugSetStatCCaption, std::to_string(n))});
        expected.push_back({10, 300, 110, 30, names::DebugMenuCaption});
        // Covers the forty buttons. The field is not in the list and is checked on its own below,
        // as the last control drawn.
        for (size_t k = 0; k < expected.size(); ++k)
        {
            SCOPED_TRACE(expected[k].text);
            EXPECT_EQ(gui.drawn[k].kind, "button");
            EXPECT_EQ(gui.drawn[k].x, expected[k].x);
            EXPECT_EQ(gui.drawn[k].y, expected[k].y);
            EXPECT_EQ(gui.drawn[k].width, expected[k].w);
            EXPECT_EQ(gui.drawn[k].height, expected[k].h);
            EXPECT_EQ(gui.drawn[k].text, expected[k].text);
        }
        const RecordingGui::Drawn& field = gui.drawn.back();
        EXPECT_EQ(field.kind, "field");
        EXPECT_EQ(field.x, 0.0f);
        EXPECT_EQ(field.y, 200.0f);
        EXPECT_EQ(field.width, 100.0f);
        EXPECT_EQ(field.height, 20.0f);
        EXPECT_EQ(field.text, "50");
        // Nine digits reach 999999999 at most, which fits a 32-bit integer; ten digits might not.
        EXPECT_EQ(gui.lastMaxLength, 9);
    }
}

TEST_F(DebugPanelTest, TheButtonsWriteTheRankTheRawLevelAndTheDoubledUpgradeLevels)
{
    struct Press {
        std::string caption;
        const char* key;
        int32_t stored;
    };
    // Ranks are stored as the caption says, upgrade levels at twice the caption: 3 is stored as 6,
    // 10 as 20. The order matters, because the pass after the loop expects the last rank pressed,
    // 7, and the last level of the second upgrade, 0.
    const Press presses[] = {
        {S(names::DebugSetLevelCaption, "4"), names::kPrefRank, 4},
        {S(names::DebugSetLevelCaption, "7"), names::kPrefRank, 7},
        {S(names::DebugSetStatBCaption, "3"), names::kItemUpgradeA, 6},
        {S(names::DebugSetStatBCaption, "10"), names::kItemUpgradeA, 20},
        {S(names::DebugSetStatCCaption, "1"), names::kItemUpgradeB, 2},
        {S(names::DebugSetStatCCaption, "0"), names::kItemUpgradeB, 0},
    };
    for (const Press& press : presses)
    {
        SCOPED_TRACE(press.caption);
        // Read anew for each press, since the earlier presses have already changed these values.
        const int32_t rankBefore = Int(names::kPrefRank);
        const int32_t upgradeABefore = Int(names::kItemUpgradeA);
        const int32_t upgradeBBefore = Int(names::kItemUpgradeB);
        RecordingGui gui;
        gui.clicks.push_back(press.caption);
        panel->Draw(gui);
        // The click is gone, so a button with this caption was drawn and took the press.
        EXPECT_TRUE(gui.clicks.empty());
        EXPECT_EQ(Int(press.key), press.stored);
        // Only the pressed row's preference changes.
        const std::string key = press.key;
        if (key != names::kPrefRank)
            EXPECT_EQ(Int(names::kPrefRank), rankBefore);
        if (key != names::kItemUpgradeA)
            EXPECT_EQ(Int(names::kItemUpgradeA), upgradeABefore);
        if (key != names::kItemUpgradeB)
            EXPECT_EQ(Int(names::kItemUpgradeB), upgradeBBefore);
        // A rank button writes twice: the rank into the preferences, checked above, and the raw
        // level under its own key in the engine's store, read here directly.
        if (key == names::kPrefRank)
            EXPECT_EQ(TavixEngine::PlayerPrefs::GetIntOrZero(T(names::DebugRawLevelKey)), press.stored);
    }
    // The next pass shows what was set: the raw level and the second upgrade's value at level 0.
    RecordingGui gui;
    panel->Draw(gui);
    EXPECT_NE(gui.Find(S(names::DebugRawLevelCaption, "7")), nullptr);
    EXPECT_NE(gui.Find(S(names::DebugStatCCaption, "0")), nullptr);
    // None of the presses so far may have loaded a scene, so the one load below belongs to the
    // menu button alone.
    EXPECT_TRUE(g_loads.empty());
    gui.clicks.push_back(names::DebugMenuCaption);
    panel->Draw(gui);
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
}

TEST_F(DebugPanelTest, TheCurrencyFieldStoresAChangedNumberOnlyAndOnlyOnce)
{
    struct Edit {
        const char* typed;
        int32_t stored;
        int writes;
    };
    // The rows build on each other, each starting from the number the one before left. The "0"
    // writes nothing because the cleared field has already stored 0, and "12ab" has to leave the
    // 123456789 of the row above it.
    const Edit edits[] = {
        {"1234", 1234, 1},
        {"", 0, 1},              // cleared
        {"0", 0, 0},             // the same number: nothing written
        {"1234567890", 123456789, 1},  // a tenth digit is not kept
        {"12ab", 123456789, 0},  // no number: nothing stored
        {"77", 77, 1},
    };
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.typed);
        // Zeroed for each row, so the expected writes are those of this edit alone.
        g_textWrites = 0;
        RecordingGui gui;
        gui.Type(edit.typed);
        panel->Draw(gui);
        EXPECT_EQ(Int(names::kPrefCommonCurrency), edit.stored);
        EXPECT_EQ(g_textWrites, edit.writes);
    }
    // Sixty untouched frames, each with two passes, write nothing and show the number.
    g_textWrites = 0;
    // The 77 is what the last edit stored. A field that saved its number on each pass would make
    // 120 writes here.
    for (int frame = 0; frame < 60; ++frame)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            RecordingGui gui;
            panel->Draw(gui);
            EXPECT_EQ(gui.drawn.back().text, "77");
        }
    }
    EXPECT_EQ(g_textWrites, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The match test

std::string EntryReply(int number, int level1)
{
    // A whole successful reply in which two values vary: the entry's number and the level1 of the
    // account's profile, which is the number the screen lists. The other fields are there to give
    // the record its full shape.
    return "{\"error\":false,\"data\":{\"number\":" + std::to_string(number) +
           ",\"id\":\"m\",\"text_b\":null,\"text_c\":null,\"account\":{\"session\":null,\"text_a\":\"opp\","
           "\"number_a\":0,\"number_b\":0,\"balance\":0,\"profile\":{\"level1\":" +
           std::to_string(level1) +
           ",\"level2\":0,\"level3\":0,\"level4\":0,\"value5\":0,\"value6\":0,\"value7\":0,\"value8\":0,"
           "\"entries\":[],\"timed_items\":[]},\"text_c\":null}}}";
}
// A level per reply that no order or offset reproduces by chance.
int LevelOfReply(int index) { return (index * 7 + 3) % 23 + 100 * (index % 3); }

std::string EntryLine(int number)
{
    // One request as the recording transport writes it: the path, then the session and the entry
    // number, with single spaces between them. The session is the one that the screen's Init sets.
    return S(names::kPathFetchUserEntry) + " " + names::kFieldSession + "=" + names::TestPlayerIdText + " " +
           names::kFieldEntryNumber + "=" + std::to_string(number);
}

class MatchTestScreenTest : public DeveloperScreensTest
{
protected:
    void SetUp() override
    {
        DeveloperScreensTest::SetUp();
        screen = Screen<game::MatchTestScreen>();
        // Init runs with the recording transport already in place, so the screen takes that one
        // and the requests end up in g_sent.
        screen->Init();
    }
    // One pass, its button pressed when asked; what it drew.
    RecordingGui Pass(bool press = false)
    {
        // Each pass gets a new recorder, so the labels a test counts are those of this pass alone.
        RecordingGui gui;
        if (press)
            gui.clicks.push_back(names::MatchTestButtonText);
        screen->Draw(gui);
        return gui;
    }
    std::string CountLabel(int count)
    {
        // The 30 is the length of a whole chain, the number of requests that the count runs up to.
        return std::to_string(count) + names::MatchTestCountSeparator + "30";
    }
    game::MatchTestScreen* screen = nullptr;
};

TEST_F(MatchTestScreenTest, AFullChainSendsThirtyRequestsAndListsTheLevelsForOnePass)
{
    EXPECT_EQ(ravlex::StringToUtf8(game::BackendApi::GetSession()), names::TestPlayerIdText);
    EXPECT_EQ(game::BackendApi::GetTransport(), static_cast<game::BackendTransport*>(recorder))
        << "an installed transport serves";
    RecordingGui first = Pass(true);
    ASSERT_EQ(first.Of("label").size(), 1u);
    // The pass with the press already shows a count of 0: the request is on its way, and only a
    // reply raises the count.
    EXPECT_EQ(first.Of("label")[0].text, CountLabel(0));
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_EQ(g_sent.size(), static_cast<size_t>(i + 1)) << "each request is sent from the previous reply";
        // The first request carries the number from the field, 9 at the start. Those sent from a
        // reply carry 0.
        EXPECT_EQ(g_sent[i], EntryLine(i == 0 ? 9 : 0));
        if (i < 29)
        {
            RecordingGui during = Pass();
            EXPECT_EQ(during.Of("label").size(), 1u);
            EXPECT_EQ(during.Of("label")[0].text, CountLabel(i));
        }
        // The capture is made anew for each reply, so any message from one of the first 29 is
        // pinned to its index.
        LogCapture log;
        Reply(i, 1, EntryReply(i, LevelOfReply(i)));
        if (i < 29)
            EXPECT_TRUE(log.Texts().empty());
    }
    EXPECT_EQ(g_sent.size(), 30u) << "the thirtieth reply sends nothing";
    EXPECT_EQ(screen->replyCount, 30);
    // Thirty replies are counted but only 29 kept: the last one ends the chain and adds no record.
    EXPECT_EQ(screen->records->Count(), 29);

    // The frame's layout pass lays the list out and keeps it; its draw pass shows it, logs it and clears it.
    {
        LogCapture layoutLog;
        RecordingGui layout;
        layout.drawing = false;
        screen->Draw(layout);
        EXPECT_EQ(layout.Of("label").size(), 30u);
        EXPECT_EQ(screen->records->Count(), 29);
        // The first level is 3, so a 3 anywhere in this log would mean that the layout pass had
        // written the list.
        EXPECT_FALSE(layoutLog.Contains(std::to_string(LevelOfReply(0)))) << layoutLog.All();
    }
    LogCapture log;
    RecordingGui listed = Pass();
    const std::vector<RecordingGui::Drawn> labels = listed.Of("label");
    // One count label and 29 levels.
    ASSERT_EQ(labels.size(), 30u);
    EXPECT_EQ(labels[0].text, CountLabel(30));
    EXPECT_EQ(labels[0].y, 50.0f);
    std::vector<std::string> levels;
    for (int i = 0; i < 29; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[1 + i].x, 10.0f);
        // The lines are 10 apart, though each label is 30 high. The last one stands at 70 + 10 x
        // 28 = 350, as checked after the loop.
        EXPECT_EQ(labels[1 + i].y, 70.0f + 10.0f * i);
        EXPECT_EQ(labels[1 + i].width, 100.0f);
        EXPECT_EQ(labels[1 + i].height, 30.0f);
        EXPECT_EQ(labels[1 + i].text, std::to_string(LevelOfReply(i)));
        levels.push_back(std::to_string(LevelOfReply(i)));
    }
    EXPECT_EQ(labels.back().y, 350.0f);
    std::vector<std::string> logged;
    // A line counts as a logged level when the number is followed by the line's end or a line
    // break. Without that check the level 1 of reply 3 would also match the 110 of reply 1. The
    // break allows one level per line.
    for (const std::string& line : log.Texts())
        for (const std::string& level : levels)
            if (line.rfind(level, 0) == 0 && (line.size() == level.size() || line[level.size()] == '\n'))
            {
                logged.push_back(level);
                break;
            }
    // The whole lists are compared, so each level must have been logged once and in the order of
    // the replies.
    EXPECT_EQ(logged, levels) << log.All();
    EXPECT_EQ(Pass().Of("label").size(), 1u) << "the list is drawn once";
}

TEST_F(MatchTestScreenTest, AFailedReplyEndsTheChainWithItsCountAndNoList)
{
    Pass(true);
    for (int i = 0; i < 4; ++i)
        Reply(i, 1, EntryReply(i, LevelOfReply(i)));
    // One request from the press and one from each of the four good replies.
    ASSERT_EQ(g_sent.size(), 5u);
    Reply(4, 2, "{\"error\":true,\"data\":\"500: Internal Server Error\"}");
    EXPECT_EQ(g_sent.size(), 5u) << "nothing after the failure";
    // The failed reply still counts, so the count is 5, but it leaves no record: 4 are kept.
    EXPECT_EQ(screen->replyCount, 5);
    EXPECT_EQ(screen->records->Count(), 4);
    RecordingGui after = Pass();
    ASSERT_EQ(after.Of("label").size(), 1u);
    EXPECT_EQ(after.Of("label")[0].text, CountLabel(5));
}

TEST_F(MatchTestScreenTest, ASecondPressStartsASecondChainCountingIntoTheSameCount)
{
    Pass(true);
    Reply(0, 1, EntryReply(0, 1));
    Reply(1, 1, EntryReply(1, 2));
    // The press and two replies have sent three requests. The third is still open when the button
    // is pressed again.
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(screen->replyCount, 2);
    Pass(true);
    // The second press sets the count and the records back but does not call off the open request,
    // whose reply is delivered further down.
    EXPECT_EQ(screen->replyCount, 0);
    EXPECT_EQ(screen->records->Count(), 0);
    ASSERT_EQ(g_sent.size(), 4u);
    // The new chain starts again with the field's number, not with the 0 of a follow-up.
    EXPECT_EQ(g_sent[3], EntryLine(9));
    // The first chain's third reply and the second's first both count.
    Reply(2, 1, EntryReply(2, 3));
    Reply(3, 1, EntryReply(3, 4));
    EXPECT_EQ(screen->replyCount, 2);
    EXPECT_EQ(screen->records->Count(), 2);
    // Each of the two replies has sent a follow-up of its own, so both chains are running side by
    // side.
    ASSERT_EQ(g_sent.size(), 6u);
    EXPECT_EQ(g_sent[4], EntryLine(0));
    EXPECT_EQ(g_sent[5], EntryLine(0));
}

TEST_F(MatchTestScreenTest, ANonNumberInTheFieldKeepsTheNumberAndRaisesTheFormatError)
{
    RecordingGui gui;
    gui.Type("42");
    screen->Draw(gui);
    // The number is taken over in the same pass in which it is typed, without a press of the
    // button.
    EXPECT_EQ(screen->number, 42);
    RecordingGui bad;
    bad.Type("4x");
    EXPECT_THROW(screen->Draw(bad), ravlex::ScriptException);
    // The exception leaves the pass before the number is replaced, so 42 stands.
    EXPECT_EQ(screen->number, 42);
    EXPECT_TRUE(bad.Of("label").empty()) << "the pass stops at the field";
    RecordingGui next = Pass();
    // The field is filled from the stored number, so the rejected text is gone in the next pass.
    EXPECT_EQ(next.Of("field")[0].text, "42");
}

TEST_F(MatchTestScreenTest, ADeadScreenHearsNoReply)
{
    Pass(true);
    ASSERT_EQ(g_sent.size(), 1u);
    // Destroyed at once while its request is still open, so the reply below arrives for a screen
    // that is no longer there.
    TavixEngine::Object::DestroyImmediateSceneOnly(static_cast<TavixEngine::GameObject*>(screen->GetGameObject()));
    Reply(0, 1, EntryReply(0, 1));
    EXPECT_EQ(g_sent.size(), 1u);
}

// Without an installed transport the screen's own one is installed; the online manager the first reply's overlay
// step makes keeps it.
class MatchTestOwnTransportTest : public OnlineTest
{
};

TEST_F(MatchTestOwnTransportTest, TheScreensTransportIsInstalledAndTheManagerMadeLaterKeepsIt)
{
    services_test::g_prefs[names::kBackendBaseUrl] = "http://127.0.0.1:9/api/";
    TavixEngine::GameObject* holder = ScriptObject("MatchTest");
    auto* own = AddScriptOf<game::BackendWebTransport>(holder);
    auto* screen = AddScriptOf<game::MatchTestScreen>(holder);
    // The reference must be set before Init, which is where the screen installs its transport.
    screen->transport = own;
    screen->Init();
    EXPECT_EQ(game::BackendApi::GetTransport(), static_cast<game::BackendTransport*>(own));
    // Open from the press to the end, so a second attempt to install a transport would show in it
    // at any point.
    LogCapture log;
    RecordingGui gui;
    gui.clicks.push_back(names::MatchTestButtonText);
    screen->Draw(gui);
    ASSERT_EQ(gConnections.size(), 1u);
    // The test answers the open connection itself; frames then have to run before the screen sees
    // the reply and the next request goes out.
    Answer(*gConnections[0], EntryReply(0, 5));
    RunFrames(3);  // the report makes the manager, whose start runs in the next frame
    ASSERT_EQ(gConnections.size(), 2u) << "the chain goes on";
    EXPECT_EQ(game::BackendApi::GetTransport(), static_cast<game::BackendTransport*>(own));
    auto* manager = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>();
    EXPECT_TRUE(TavixEngine::Alive(manager->popup)) << "the manager's start ran whole";
    // Looks for a transport component on the manager's own object. Finding none shows that the
    // manager uses the installed one and did not bring its own.
    EXPECT_EQ(static_cast<TavixEngine::GameObject*>(manager->GetGameObject())
                  ->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<game::BackendWebTransport>())),
              nullptr)
        << "the manager adds no transport";
    EXPECT_FALSE(log.Contains(names::kMsgTransportAlreadySet)) << log.All();
    Answer(*gConnections[1], EntryReply(1, 6));
    RunFrames(2);
    // One connection from the press and one from each of the two replies.
    EXPECT_EQ(gConnections.size(), 3u);
    EXPECT_EQ(screen->replyCount, 2);
}

TEST_F(MatchTestOwnTransportTest, AnEmptyTransportReferenceUsesTheInstalledOneOrLogsTheError)
{
    TavixEngine::GameObject* holder = ScriptObject("MatchTest");
    // The transport reference is left empty here, and at first no other transport is installed
    // either.
    auto* screen = AddScriptOf<game::MatchTestScreen>(holder);
    {
        LogCapture log;
        screen->Init();
        EXPECT_TRUE(log.Contains(names::MatchTestNoTransportLog)) << log.All();
        // After the error the slot is still empty: the screen does not make a transport of its own
        // accord.
        EXPECT_EQ(game::BackendApi::GetTransport(), nullptr);
    }
    // This one sits on another object and is installed by the test, so the screen can reach it
    // only through BackendApi.
    auto* installed = AddScriptOf<game::BackendWebTransport>(ScriptObject("Installed"));
    game::BackendApi::InstallTransport(installed);
    // A new capture, because the first one holds the error of the earlier Init.
    LogCapture log;
    screen->Init();
    EXPECT_FALSE(log.Contains(names::MatchTestNoTransportLog));
    EXPECT_EQ(game::BackendApi::GetTransport(), static_cast<game::BackendTransport*>(installed));
    // The session is set even though this Init had no transport of its own to install.
    EXPECT_EQ(ravlex::StringToUtf8(game::BackendApi::GetSession()), names::TestPlayerIdText);
}

} // namespace developer_screens_test
