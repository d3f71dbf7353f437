// sp2dUITextInput: the field's text and display, its cursor, the keyboard watcher and the hardware key poller.
#include "game/sprites/sp2dUITextInput.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/UIWidgetEvents.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIManager.h"

#include "scripting/script/Application.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/StaticEvent.h"
#include "scripting/script/TouchScreenKeyboard.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

// Turns two sources of typing into one stored string. The WatchKeyboard coroutine reads the
// on-screen keyboard and PollKeys reads hardware keys; both end in SetText, which cuts the value,
// redraws the label and moves the cursor, and both tell TextChangedHandlers themselves. Select
// starts the editing, and Deselect ends it after a press elsewhere or once the keyboard closes.
// The flags selected, listening and placeholderShown keep repeated calls from subscribing or
// switching objects twice.
constexpr char16_t kTabCharacter = 9;
constexpr char16_t kEscapeCharacter = 27;
// The platform codes on which the field opens no on-screen keyboard.
constexpr int32_t kNoKeyboardPlatformA = 0;
constexpr int32_t kNoKeyboardPlatformB = 7;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The string's first character as a registry literal gives it.
char16_t FirstUnit(const char* utf8)
{
    const std::u16string units = ravlex::Utf8ToUtf16(utf8);
    return units.empty() ? char16_t(0) : units.front();
}

// At most `limit` units (none below 0), never ending inside a surrogate pair.
int32_t CutLength(std::u16string_view units, int32_t limit)
{
    // The inner clamp turns a negative limit into 0, so the result can serve as a substring
    // length.
    int32_t cut = std::min(static_cast<int32_t>(units.size()), std::max(limit, 0));
    // Two plain units and a surrogate pair make four units; a limit of 3 lands after the high
    // half, so the cut moves back to 2 and drops the pair whole.
    if (cut > 0 && cut < static_cast<int32_t>(units.size()) && IsHighSurrogate(units[cut - 1]))
        --cut;
    return cut;
}

// The units of the last character: a whole surrogate pair goes at once.
int32_t LastCharacterLength(std::u16string_view units)
{
    const size_t n = units.size();
    return n >= 2 && IsLowSurrogate(units[n - 1]) && IsHighSurrogate(units[n - 2]) ? 2 : n > 0 ? 1 : 0;
}

// Gives 0 only for an empty view, so the loop in CharacterCount advances on every step and
// ShowText drops at least one unit per round. A lone surrogate counts as one unit.
int32_t FirstCharacterLength(std::u16string_view units)
{
    return units.size() >= 2 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]) ? 2 : units.empty() ? 0 : 1;
}

// A surrogate pair counts once, so a password shows one mask for it: five units holding one pair
// give 4.
int32_t CharacterCount(std::u16string_view units)
{
    int32_t count = 0;
    for (size_t i = 0; i < units.size(); i += static_cast<size_t>(FirstCharacterLength(units.substr(i))))
        ++count;
    return count;
}

// Needs a value that is not null; an empty one stays empty, since the length of its last character
// is 0.
ravlex::String* WithoutLastCharacter(ravlex::String* value)
{
    const std::u16string_view units = value->View();
    return ravlex::StringNewUtf16(units.substr(0, units.size() - LastCharacterLength(units)));
}

TavixEngine::Transform* TransformOfObject(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform()));
}

// Half the width of what the label draws, in world units.
float LabelExtentX(sp2dTextMesh* label)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(ravlex::NullCheck(label)->get_renderer());
    return ravlex::NullCheck(renderer)->GetBounds().m_Extents.x;
}

void TextInputFocus(ravlex::Object* target) { static_cast<sp2dUITextInput*>(target)->Focus(); }
void TextInputAnyPress(ravlex::Object* target) { static_cast<sp2dUITextInput*>(target)->HandleAnyPress(); }
void TextInputPollKeys(ravlex::Object* target) { static_cast<sp2dUITextInput*>(target)->PollKeys(); }

} // namespace

sp2dUITextInput::sp2dUITextInput()
{
    maskText = ravlex::StringNew(names::PasswordMaskLiteral);
    text = ravlex::StringEmpty();
}

void sp2dUITextInput::Awake()
{
    ShowSelectionState();
    // placeholderShown starts out false, so this call takes effect and also hides the text label.
    ShowPlaceholder();
}

void sp2dUITextInput::Start()
{
    started = true;
    sp2dUIManager* manager = sp2dUIManager::Current();
    if (TavixEngine::Alive(manager))
        manager->AddAnyPressHandlers(ravlex::Action::Create(this, &TextInputAnyPress));
    anyPressSubscribed = true;
}

void sp2dUITextInput::OnEnable()
{
    sp2dUIManager* manager = sp2dUIManager::Current();
    // Before Start has run the subscription is left to Start; a later enable puts back what
    // OnDisable removed. The flag keeps the handler from being added twice.
    if (started && !anyPressSubscribed && TavixEngine::Alive(manager))
    {
        manager->AddAnyPressHandlers(ravlex::Action::Create(this, &TextInputAnyPress));
        anyPressSubscribed = true;
    }
    SubscribeClickOrPress(this, true, false, &TextInputFocus);
}

void sp2dUITextInput::OnDisable()
{
    sp2dUIManager* manager = sp2dUIManager::Current();
    if (TavixEngine::Alive(manager))
    {
        manager->RemoveAnyPressHandlers(ravlex::Action::Create(this, &TextInputAnyPress));
        // Read before listening is cleared below: only a field that is being edited has PollKeys
        // in the frame input.
        if (listening)
            manager->RemoveFrameInputHandlers(ravlex::Action::Create(this, &TextInputPollKeys));
    }
    anyPressSubscribed = false;
    SubscribeClickOrPress(this, false, false, &TextInputFocus);
    listening = false;
}

void sp2dUITextInput::SetText(ravlex::String* value)
{
    // The other methods call through text without testing it, so null is stored as the empty
    // string.
    if (value == nullptr)
        value = ravlex::StringEmpty();
    // Equal text costs no redraw. The comparison uses the value before the cut, so an overlong
    // value passes even if its cut form equals the current text.
    if (ravlex::StringEquals(value, text))
        return;
    const std::u16string_view units = value->View();
    const int32_t kept = CutLength(units, maxLength);
    text = kept < value->Length() ? ravlex::StringNewUtf16(units.substr(0, kept)) : value;
    ShowText();
    // The end of the label has just moved, and the cursor sits at that end.
    if (selected)
        PositionCursor();
}

void sp2dUITextInput::ShowText()
{
    ravlex::String* shown = text;
    if (isPassword)
    {
        // Only the label gets the masked string; text keeps the real characters.
        const char16_t mask = maskText != nullptr && maskText->Length() > 0 ? maskText->Chars()[0] : u'*';
        shown = ravlex::StringNewUtf16(std::u16string(CharacterCount(text->View()), mask));
    }
    sp2dTextMesh* label = ravlex::NullCheck(textLabel);
    // Each round draws the string, measures it and, if it is too wide, drops its first character,
    // so the end being typed stays in view. Only the drawn string shrinks, not text.
    while (true)
    {
        label->ChangeText(shown);
        label->RebuildMesh();
        // The extent is half the width: 0.6 means 1.2, too wide for a fieldWidth of 1. The length
        // test ends the loop when not even one character fits.
        if (shown->Length() == 0 || 2.0f * LabelExtentX(label) <= fieldWidth)
            break;
        const std::u16string_view units = shown->View();
        shown = ravlex::StringNewUtf16(units.substr(FirstCharacterLength(units)));
    }
    // An emptied field keeps its label while it is being edited, so the placeholder does not come
    // back under the cursor.
    if (shown->Length() > 0 || listening)
        HidePlaceholder();
    else
        ShowPlaceholder();
}

void sp2dUITextInput::ShowPlaceholder()
{
    // The flag mirrors which of the two labels is active; a repeated call changes nothing.
    if (placeholderShown)
        return;
    placeholderShown = true;
    if (TavixEngine::Alive(placeholderLabel))
    {
        placeholderLabel->ChangeText(placeholderText);
        placeholderLabel->RebuildMesh();
        SetObjectActive(AsClass<TavixEngine::GameObject>(placeholderLabel->GetGameObject()), true);
    }
    SetObjectActive(AsClass<TavixEngine::GameObject>(ravlex::NullCheck(textLabel)->GetGameObject()), false);
}

void sp2dUITextInput::HidePlaceholder()
{
    if (!placeholderShown)
        return;
    placeholderShown = false;
    if (TavixEngine::Alive(placeholderLabel))
        SetObjectActive(AsClass<TavixEngine::GameObject>(placeholderLabel->GetGameObject()), false);
    SetObjectActive(AsClass<TavixEngine::GameObject>(ravlex::NullCheck(textLabel)->GetGameObject()), true);
}

void sp2dUITextInput::ShowSelectionState()
{
    SetObjectActiveIfPresent(idleObject, !selected);
    SetObjectActiveIfPresent(activeObject, selected);
    SetObjectActive(cursorObject, selected);
}

// Left-anchored text grows to the right of the label's x, right-anchored text to its left and centred text both
// ways, so the cursor goes after the end the typing moves.
void sp2dUITextInput::PositionCursor()
{
    sp2dTextMesh* label = ravlex::NullCheck(textLabel);
    float factor = 2.0f;
    float gap = 0.002f;
    // The remainder gives the horizontal anchor: 0 left, 1 centred, 2 right. With a label extent
    // of 0.5 the cursor's offset from the label's x is 2 * 0.502 = 1.004, then 0.502, then -2 *
    // 0.512 = -1.024.
    switch (label->CurrentAnchor() % 3)
    {
    case 1:
        factor = 1.0f;
        break;
    case 2:
        factor = -2.0f;
        gap = 0.012f;
        break;
    default:
        break;
    }
    const float labelX = TransformOfObject(AsClass<TavixEngine::GameObject>(label->GetGameObject()))
                             ->GetLocalPosition().x;
    TavixEngine::Transform* cursor = TransformOfObject(cursorObject);
    // The whole position is read first so that only x changes and the cursor keeps its own y and
    // z.
    TavixEngine::Vector3 position = cursor->GetLocalPosition();
    position.x = labelX + factor * (gap + LabelExtentX(label));
    cursor->SetLocalPosition(position);
}

void sp2dUITextInput::Focus()
{
    // A press on a field already being edited must not open the keyboard or start its coroutine
    // again.
    if (!selected)
        Select();
}

void sp2dUITextInput::Select()
{
    // For an empty field this activates the text label before PositionCursor measures it below.
    if (text->Length() == 0)
        HidePlaceholder();
    selected = true;
    sp2dUIManager* manager = sp2dUIManager::Current();
    // The listening test keeps PollKeys from being added twice, which would apply each typed
    // character twice.
    if (!listening && TavixEngine::Alive(manager))
        manager->AddFrameInputHandlers(ravlex::Action::Create(this, &TextInputPollKeys));
    listening = true;
    ShowSelectionState();
    PositionCursor();
    // On these two platforms no keyboard is opened and no coroutine started, so the typing comes
    // through PollKeys alone.
    const int32_t platform = TavixEngine::Application::get_platform();
    if (platform == kNoKeyboardPlatformA || platform == kNoKeyboardPlatformB)
        return;
    TavixEngine::TouchScreenKeyboard::set_hideInput(true);
    keyboard = TavixEngine::TouchScreenKeyboard::OpenWithAlertFlag(text, 0, false, false, false, false);
    StartCoroutine_Auto(WatchKeyboard());
}

// The caller must have checked that TextChangedHandlers is not null. A handler may call SetText on
// this field, so the text from before the call is kept and compared by content afterwards.
bool sp2dUITextInput::AnnounceTextChanged()
{
    ravlex::String* before = text;
    TextChangedHandlers->Invoke(this);
    return !ravlex::StringEquals(text, before);
}

void sp2dUITextInput::TakeKeyboardText()
{
    SetText(keyboard->get_text());
    // Writing back only after a handler's change leaves the user's typing alone otherwise. The
    // keyboard is tested last because a handler may call Deselect, which clears it.
    if (TextChangedHandlers != nullptr && AnnounceTextChanged() && keyboard != nullptr)
        keyboard->set_text(text);
}

ravlex::Iterator sp2dUITextInput::WatchKeyboard()
{
    // Deselect clears keyboard, which ends this loop at its next pass; otherwise it runs until the
    // keyboard is done or no longer active.
    while (keyboard != nullptr && !keyboard->get_done() && keyboard->get_active())
    {
        TakeKeyboardText();
        if (TextChangedHandlers != nullptr && keyboard != nullptr)
        {
            ravlex::String* typed = keyboard->get_text();
            // The field already holds the cut text; this shortens the keyboard's own text by one
            // character per pass. With a limit of 30, 32 plain characters become 31, then 30.
            if (typed->Length() > std::max(maxLength, 0))
                keyboard->set_text(WithoutLastCharacter(typed));
        }
        co_yield nullptr;
    }
    // Takes what was typed between the last pass and the closing of the keyboard.
    if (keyboard != nullptr)
        TakeKeyboardText();
    // Skipped when Deselect itself ended the loop, as selected is false by then.
    if (selected)
        Deselect();
}

// Each character applies to what is pending, so a deletion takes the last character typed before it in the
// same frame, and two deletions take two.
void sp2dUITextInput::PollKeys()
{
    ravlex::String* typed = TavixEngine::Input::get_inputString();
    if (typed == nullptr || typed->Length() == 0)
        return;
    // The three literals are converted once, on the first call that has input, and kept for later
    // calls.
    static const char16_t deleteKey = FirstUnit(names::DeleteKeyLiteral);
    static const char16_t skippedA = FirstUnit(names::SkippedKeyLiteralA);
    static const char16_t skippedB = FirstUnit(names::SkippedKeyLiteralB);
    // Works on a copy, so a batch of several characters reaches SetText and the handlers once.
    std::u16string pending(text->View());
    bool applied = false;
    for (char16_t c : typed->View())
    {
        // With text "ab", typing "c" and then two deletions gives "abc", "ab", "a". On an empty
        // string the length to remove is 0, so nothing happens.
        if (c == deleteKey)
            pending.resize(pending.size() - LastCharacterLength(pending));
        else if (c == skippedA || c == skippedB || c == kTabCharacter || c == kEscapeCharacter)
            continue;
        else
            pending.push_back(c);
        applied = true;
    }
    // Input made only of skipped characters leaves the text alone and tells nobody.
    if (!applied)
        return;
    SetText(ravlex::StringNewUtf16(pending));
    if (TextChangedHandlers != nullptr)
        TextChangedHandlers->Invoke(this);
    // Without this, the next pass of WatchKeyboard would read the keyboard's older text and undo
    // the hardware typing.
    if (keyboard != nullptr)
        keyboard->set_text(text);
}

void sp2dUITextInput::HandleAnyPress()
{
    if (!selected)
        return;
    sp2dUIManager* manager = sp2dUIManager::Current();
    // A press on the field's own item keeps the editing going; a press on another item, on none,
    // or with no manager ends it.
    if (!TavixEngine::Alive(manager) || manager->PressedItem() != item)
        Deselect();
}

void sp2dUITextInput::Deselect()
{
    if (text->Length() == 0)
        ShowPlaceholder();
    selected = false;
    sp2dUIManager* manager = sp2dUIManager::Current();
    // Must come before listening is cleared, since the flag tells whether there is a handler to
    // remove.
    if (listening && TavixEngine::Alive(manager))
        manager->RemoveFrameInputHandlers(ravlex::Action::Create(this, &TextInputPollKeys));
    listening = false;
    ShowSelectionState();
    // A keyboard that is already done needs no closing. Clearing the pointer afterwards also stops
    // WatchKeyboard.
    if (keyboard != nullptr && !keyboard->get_done())
        keyboard->set_active(false);
    keyboard = nullptr;
}

void sp2dUITextInput::AddTextChangedHandlers(sp2dUITextInputHandler* handler)
{
    TavixEngine::AddStaticHandler(TextChangedHandlers, handler);
}

void sp2dUITextInput::RemoveTextChangedHandlers(sp2dUITextInputHandler* handler)
{
    TavixEngine::RemoveStaticHandler(TextChangedHandlers, handler);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUITextInput, "Assembly-CSharp.dll", "Game", "sp2dUITextInput")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(textLabel, placeholderLabel, idleObject, activeObject, cursorObject, fieldWidth, maxLength,
                  placeholderText, isPassword, maskText);
    // From here on the fields hold running state, registered without being serialized; the set-up
    // values are in the list above.
    RAVLEX_FIELD(selected, Public | NotSerialized);
    RAVLEX_FIELD(started, Public | NotSerialized);
    RAVLEX_FIELD(anyPressSubscribed, Public | NotSerialized);
    RAVLEX_FIELD(keyboard, Public | NotSerialized);
    RAVLEX_FIELD(listening, Public | NotSerialized);
    RAVLEX_FIELD(placeholderShown, Public | NotSerialized);
    RAVLEX_FIELD(TextChangedHandlers, Public | NotSerialized);
    RAVLEX_FIELD(text, Public | NotSerialized);
    RAVLEX_METHODS(GetText, SetText, GetSelected, Focus, Select, Deselect, HandleAnyPress, PollKeys);
}
