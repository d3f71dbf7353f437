// ShopItemButton: the period's end comes from the signed-in profile at each Setup; the tick compares it with the
// UTC clock and never changes the end itself.
#include "game/menus/ShopItemButton.h"

#include "game/menus/LobbyScreen.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/EventHub.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"

#include "kits/ravlex/List.h"
#include "kits/ravlex/NumberFormat.h"

#include <cmath>

namespace game {

namespace pp = panel_parts;

namespace {

// Ties an item's name to its icon sprite and to the offset its button gets from the camera anchor.
struct IconRow {
    const char* item;
    const char* sprite;
    float x;
    float y;
};

// The three buttons stand in a row at y 35, 80 apart around x 0. An item needs a row here to get
// an icon and a place of its own.
const IconRow kIcons[] = {{names::ShopItemName1, names::ShopItemSprite1, -80, 35},
                          {names::ShopItemName2, names::ShopItemSprite2, 0, 35},
                          {names::ShopItemName3, names::ShopItemSprite3, 80, 35}};

// Expects a whole number, which FormatDuration ensures with floor; a fraction would show up in the
// text. A 7 gets one padding character in front, while 12 is already wide enough.
ravlex::String* Part(float value)
{
    return TextFormatUtil::PadLeft(ravlex::SingleToString(value, nullptr), 2);
}

} // namespace

// The camera and the timer text are looked up by name at run time. The tick is started last
// because UpdateTimer writes to timerText.
void ShopItemButton::Init()
{
    auto* own = static_cast<TavixEngine::GameObject*>(GetGameObject());
    TavixEngine::GameObject* cameraObject = TavixEngine::GameObject::Find(pp::Text(names::UiCameraName));
    pp::ComponentOf<sp2dCameraAnchor>(own)->toolkitCamera = pp::ComponentOf<sp2dCamera>(cameraObject);
    timerText = AsClass<TavixEngine::Transform>(GetTransform())->Find(pp::Text(names::TimerTextChild));
    InvokeRepeating(pp::Text(names::TimerTickMethodName), 0.0f, 1.0f);
}

// The three arguments are kept on the button so that Refresh can run the same setup again and pick
// up a changed period end from the profile.
void ShopItemButton::Setup(ravlex::String* name, bool isHighlighted, bool extra)
{
    itemName = name;
    highlighted = isHighlighted;
    extraFlag = extra;
    pp::ShowChild(this, names::HighlightChild, highlighted);
    pp::Services()->GetOrCreateManager<OnlineManager>();
    // Without a signed-in account or profile the end stays as it was and the icon is still set, so a lobby opened
    // before the account is stored shows its buttons.
    PlayerProfileData* profile = OnlineManager::GetAccountProfile();
    ravlex::List<NameEntryData*>* entries = profile != nullptr ? profile->timedItems : nullptr;
    if (entries != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            NameEntryData* entry = entries->get_Item(i);
            // The loop does not stop at a match, so with two entries of the same name the later
            // one sets the end. With no match endTime keeps its former value.
            if (entry != nullptr && ravlex::StringEquals(entry->name, itemName))
                endTime = static_cast<double>(entry->expiry);
        }
    // Remains the sprite name when no row matches; the anchor's offset is then left alone too.
    ravlex::String* sprite = pp::Text("");
    for (const IconRow& row : kIcons)
        if (ravlex::StringEquals(itemName, pp::Text(row.item)))
        {
            pp::ComponentOf<sp2dCameraAnchor>(static_cast<TavixEngine::GameObject*>(GetGameObject()))->offset = {row.x, row.y};
            sprite = pp::Text(row.sprite);
            break;
        }
    pp::ShowChildSprite(this, names::ShopIconSpriteChild, sprite);
}

void ShopItemButton::OnTap()
{
    Select();
    pp::PlayClick();
}

// The flag is set before the event goes out with the item's name, and the highlight is shown after
// it. A button that is not selectable raises no event and keeps its look.
void ShopItemButton::Select()
{
    if (!selectable)
        return;
    highlighted = true;
    EventHub::Raise(pp::Text(names::ShopItemSelectEvent), itemName);
    pp::ShowChild(this, names::HighlightChild, true);
}

// Raises no event and ignores selectable, so a highlight can be cleared at any time.
void ShopItemButton::Deselect()
{
    highlighted = false;
    pp::ShowChild(this, names::HighlightChild, false);
}

void ShopItemButton::StopTimer()
{
    // Must use the same method name as InvokeRepeating in Init. Once stopped, remaining keeps its
    // last value, and CanRebuy goes on answering from it.
    CancelInvoke(pp::Text(names::TimerTickMethodName));
}

// With the threshold at 3600, 5000 seconds left shows only the long mark. Exactly 3600 is not
// above the threshold, so the short and ending marks show together. From 0 down only the ending
// mark is left.
void ShopItemButton::UpdateTimer()
{
    remaining = endTime - NowSeconds();
    const bool longLeft = remaining > static_cast<double>(threshold);
    const bool running = remaining > 0;
    pp::ShowChild(this, names::LongTimeMarkChild, longLeft);
    pp::ShowChild(this, names::ShortTimeMarkChild, !longLeft && running);
    pp::ShowChild(this, names::EndingMarkChild, !longLeft);
    // Reached on each tick from the end on, for as long as the timer runs. The lobby component
    // sits on the same named object that gives Init its camera.
    if (!running)
        pp::ComponentOf<LobbyScreen>(TavixEngine::GameObject::Find(pp::Text(names::UiCameraName)))->RemoveNameEntry(itemName);
    // At exactly 0 the text is still written, so it can end on zero; a negative value never
    // reaches FormatDuration and the last text stays.
    if (remaining >= 0)
        pp::SetMeshText(static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(timerText)->GetGameObject()),
                        FormatDuration(remaining));
}

double ShopItemButton::NowSeconds()
{
    return MenuScreen::SecondsSince1970();
}

// For 3725.8 the total is 3725, giving 1 hour, a rest of 125, then 2 minutes and 5 seconds. Hours
// are not turned into days, so 90000 seconds gives 25 hours. A float holds whole numbers exactly
// up to 16777216, about 194 days; beyond that the seconds may be off.
ravlex::String* ShopItemButton::FormatDuration(double seconds)
{
    const float total = std::floor(static_cast<float>(seconds));
    const float hours = std::floor(total / 3600.0f);
    const float rest = total - hours * 3600.0f;
    const float minutes = std::floor(rest / 60.0f);
    const float secs = rest - minutes * 60.0f;
    ravlex::String* separator = pp::Text(names::TimeSeparatorText);
    return ravlex::StringConcat(ravlex::StringConcat(ravlex::StringConcat(Part(hours), separator),
                                                     ravlex::StringConcat(Part(minutes), separator)),
                                Part(secs));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ShopItemButton, "Assembly-CSharp.dll", "TavixGame", "ShopItemButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(itemName, highlighted, extraFlag, remaining, endTime, threshold, selectable, timerText);
    RAVLEX_METHODS(Init, Awake, Setup, Refresh, OnTap, Select, Deselect, GetItemName, CanRebuy, SetSelectable,
                   StopTimer, UpdateTimer, NowSeconds, FormatDuration);
}
