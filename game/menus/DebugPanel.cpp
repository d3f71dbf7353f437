// DebugPanel: the scaled controls, their writes and the currency field.
#include "game/menus/DebugPanel.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/PrefsStore.h"
#include "scripting/script/Application.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace {

ravlex::String* PanelCaption(const char* caption, ravlex::String* value)
{
    return ravlex::StringConcat(DevText(caption), value);
}

} // namespace

bool DebugPanel::ReadCurrency(ravlex::String* text, int32_t& number)
{
    if (ravlex::StringIsNullOrEmpty(text))
    {
        number = 0;
        return true;
    }
    return ravlex::Int32TryParse(text, number);
}

void DebugPanel::Draw(DeveloperGui& gui)
{
    GameServices* services = GameServices::Instance();
    // A developer scene is started on its own, without the boot scene that brings the services up.
    services->Initialize();
    const float scale = ravlex::NullCheck(services->GetDisplayProfile())->GetContentScale();
    gui.ScaleAroundPivot({scale, scale}, {0, 0});
    auto* prefs = services->GetOrCreateManager<PrefsStore>();
    auto* catalog = services->GetOrCreateManager<ItemCatalog>();
    using Gui = DeveloperGui;

    auto show = [&gui](float x, float y, float width, const char* caption, ravlex::String* value) {
        gui.Button(Gui::At(x, y, width, 30), PanelCaption(caption, value));
    };
    // A row of eleven set buttons, left to right: the one pressed in this pass, or -1.
    auto row = [&gui](float y, const char* caption) {
        int32_t pressed = -1;
        for (int32_t n = 0; n < kButtonsPerRow; ++n)
        {
            if (gui.Button(Gui::At(43.0f * static_cast<float>(n), y, 43, 27),
                           PanelCaption(caption, ravlex::Int32ToString(n))))
                pressed = n;
        }
        return pressed;
    };

    show(220, 300, 120, names::DebugVersionACaption,
         ravlex::SingleToString(prefs->GetFloat(DevText(names::kPrefAppVersion))));
    show(350, 300, 120, names::DebugVersionBCaption,
         ravlex::SingleToString(prefs->GetFloat(DevText(names::kPrefContentVersion))));
    show(0, 0, 100, names::DebugRawLevelCaption,
         ravlex::Int32ToString(TavixEngine::PlayerPrefs::GetIntOrZero(DevText(names::DebugRawLevelKey))));
    show(120, 0, 100, names::DebugRawCounterCaption,
         ravlex::Int32ToString(TavixEngine::PlayerPrefs::GetIntOrZero(DevText(names::DebugRawCounterKey))));
    const int32_t level = row(30, names::DebugSetLevelCaption);
    if (level >= 0)
    {
        TavixEngine::PlayerPrefs::SetIntOrThrow(DevText(names::DebugRawLevelKey), level);
        catalog->SetRank(level);
    }
    show(0, 60, 100, names::DebugStatBCaption,
         ravlex::SingleToString(catalog->GetStatValue(DevText(names::kItemUpgradeA))));
    // The captions count 0 to 10; the levels set are the even ones, 0 to 20.
    const int32_t upgradeA = row(90, names::DebugSetStatBCaption);
    if (upgradeA >= 0)
        catalog->SetUpgradeALevel(2 * upgradeA);
    show(0, 120, 100, names::DebugStatCCaption,
         ravlex::SingleToString(catalog->GetStatValue(DevText(names::kItemUpgradeB))));
    const int32_t upgradeB = row(150, names::DebugSetStatCCaption);
    if (upgradeB >= 0)
        catalog->SetUpgradeBLevel(2 * upgradeB);
    if (gui.Button(Gui::At(10, 300, 110, 30), DevText(names::DebugMenuCaption)))
        TavixEngine::Application::LoadLevelByName(DevText(names::MenuSceneName));

    ravlex::String* currencyKey = DevText(names::kPrefCommonCurrency);
    const int32_t stored = prefs->GetInt(currencyKey);
    ravlex::String* typed = gui.Field(Gui::At(0, 200, 100, 20), ravlex::Int32ToString(stored), kCurrencyMaxLength);
    int32_t number = 0;
    // The store is saved on each write and the pass runs several times a frame: only a changed number is written.
    if (ReadCurrency(typed, number) && number != stored)
        prefs->SetValue(currencyKey, ravlex::BoxValue(number));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DebugPanel, "Assembly-CSharp.dll", "TavixGame", "DebugPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Update, OnGUI);
}
