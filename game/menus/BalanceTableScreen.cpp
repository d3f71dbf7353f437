// BalanceTableScreen: the header and the ten rows of level values and ratios.
#include "game/menus/BalanceTableScreen.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"

#include "kits/ravlex/NumberFormat.h"

namespace game {

// Lays out a grid of buttons for comparing item levels. Init fills the three durations, and each
// GUI pass then redraws the whole table through Draw, which keeps no state between passes. The
// durations serve twice, as the headings of columns 1 to 3 and as factors in RatioText, so
// changing one here changes both.
void BalanceTableScreen::Init()
{
    durations = ravlex::NewArray<float>(3);
    durations->Elements()[0] = 30.0f;
    durations->Elements()[1] = 22.0f;
    durations->Elements()[2] = 17.0f;
}

// With s = 2, a duration of 30 and u = 4, the product is 60 and the ratio 15. The multiplication
// comes first, and each step is rounded to a float.
ravlex::String* BalanceTableScreen::RatioText(float s, float duration, float u)
{
    // volatile keeps each step in single precision, as the table is specified, whatever the compiler's habits.
    volatile float product = s * duration;
    volatile float ratio = product / u;
    return ravlex::SingleToString(ratio, DevText(names::BalanceRatioFormat));
}

void BalanceTableScreen::Draw(DeveloperGui& gui)
{
    // A developer scene is started on its own, without the boot scene that brings the services up.
    GameServices::Instance()->Initialize();
    ItemCatalog* catalog = GameServices::Instance()->GetOrCreateManager<ItemCatalog>();
    // Turns a column index into a left edge through ColumnX, so column 0 starts at 5 and column 1
    // at 50. With cells 45 wide, neighbours touch without a gap.
    auto cell = [&gui](int32_t column, float y, ravlex::String* text) {
        gui.Button(DeveloperGui::At(ColumnX(column), y, kCellWidth, kCellHeight), text);
    };
    cell(0, 0, DevText(names::BalanceHeaderFirst));
    ravlex::NullCheck(durations);
    for (int32_t k = 0; k < 3; ++k)
        cell(1 + k, 0,
             ravlex::StringConcat(ravlex::SingleToString(durations->Elements()[k]), DevText(names::SecondsSuffix)));
    cell(4, 0, DevText(names::BalanceHeaderFifth));
    cell(5, 0, DevText(names::BalanceHeaderSixth));
    cell(6, 0, DevText(names::BalanceHeaderSeventh));
    cell(7, 0, DevText(names::BalanceHeaderEighth));
    for (int32_t i = 0; i < kRowCount; ++i)
    {
        // Row 0 starts at 30, right under the header of that height, and row 9 at 300.
        const float y = 30.0f * static_cast<float>(i) + 30.0f;
        // The two upgrade items are read at every second level, 0 to 18, and the player level item
        // at each level from 0 to 9.
        const float s = catalog->GetLevelValue(DevText(names::kItemUpgradeA), 2 * i);
        const float p = catalog->GetLevelValue(DevText(names::PlayerLevelItemName), i);
        const float u = catalog->GetLevelValue(DevText(names::UpgradeItemName2), 2 * i);
        cell(0, y, ravlex::SingleToString(s));
        for (int32_t k = 0; k < 3; ++k)
            cell(1 + k, y, RatioText(s, durations->Elements()[k], u));
        cell(4, y, ravlex::SingleToString(p));
        cell(5, y, ravlex::SingleToString(u));
        // The same constant in every row. The rows fill columns 0 to 6; column 7 has just its
        // heading.
        cell(6, y, ravlex::DoubleToString(kNoteValue));
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BalanceTableScreen, "Assembly-CSharp.dll", "TavixGame", "BalanceTableScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(durations);
    b.Method("Start", &game::BalanceTableScreen::Init);
    RAVLEX_METHODS(Init, Update, OnGUI, RatioText);
}
