// UserAuthorizationDialog: the refusal on a screen too small for the window, the dialog's own skin, and the window
// with the notice, the request's text and the three answers.
#include "scripting/script/UserAuthorizationDialog.h"

#include "scripting/script/Application.h"
#include "scripting/script/Color.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIAutoLayout.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/Object.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Resources.h"
#include "scripting/script/ScriptableObject.h"
#include "scripting/script/Texture.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

namespace {
constexpr const char16_t* kNoticeIconName = u"WarningSign.psd";
constexpr const char16_t* kBoxImage = u"GameSkin/box.png";
constexpr const char16_t* kButtonImage = u"GameSkin/button.png";
constexpr const char16_t* kButtonHoverImage = u"GameSkin/button hover.png";
constexpr const char16_t* kButtonActiveImage = u"GameSkin/button active.png";
constexpr const char16_t* kWindowImage = u"GameSkin/window.png";
constexpr const char16_t* kRowStyleName = u"box";
constexpr const char16_t* kTooSmallError =
    u"The screen is too small to show the access request; the request is refused.";
constexpr const char16_t* kDenyText = u"Deny";
constexpr const char16_t* kAlwaysAllowText = u"Always allow";
constexpr const char16_t* kAllowText = u"Allow";

constexpr Color kTextGrey{0.9f, 0.9f, 0.9f, 1};
constexpr Color kWhite{1, 1, 1, 1};

ravlex::String* Text(const char16_t* text)
{
    return ravlex::StringNewUtf16(std::u16string_view(text));
}

ravlex::Object* Texture2DType()
{
    return ravlex::ClassGetSystemType(ravlex::ClassOf<Texture2D>());
}

// The built-in texture of that name; null when there is none. Another class fails the cast.
Texture2D* BuiltinTexture(const char16_t* name)
{
    TavixEngine::Object* found = Resources::GetBuiltinResource(Texture2DType(), Text(name));
    return static_cast<Texture2D*>(ravlex::CastClass(found, ravlex::ClassOf<Texture2D>()));
}

void SetOffset(RectOffset* offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}

void SetState(GUIStyleState* state, Texture2D* background, Color textColor)
{
    state->set_background(background);
    state->set_textColor(textColor);
}

// The skin's style in that slot; a new style of that name when a fresh skin has none there yet.
GUIStyle* SkinStyle(GUISkin* skin, int32_t slot, const char16_t* name)
{
    GUIStyle* style = skin->GetSlot(slot);
    if (style == nullptr)
    {
        style = ravlex::New<GUIStyle>();
        style->set_name(Text(name));
        skin->SetSlot(slot, style);
    }
    return style;
}

constexpr int32_t kBoxSlot = 1;
constexpr int32_t kButtonSlot = 2;
constexpr int32_t kLabelSlot = 4;
constexpr int32_t kWindowSlot = 7;

void CallDrawRequestWindow(ravlex::Object* self, int32_t windowID)
{
    static_cast<UserAuthorizationDialog*>(self)->DrawRequestWindow(windowID);
}
} // namespace

Rect UserAuthorizationDialog::CenteredRect(int32_t screenWidth, int32_t screenHeight)
{
    return Rect{static_cast<float>(screenWidth / 2 - 192), static_cast<float>(screenHeight / 2 - 77), kWidth,
                kHeight};
}

const char16_t* UserAuthorizationDialog::TitleText()
{
    return u"Access request";
}

const char16_t* UserAuthorizationDialog::RequestText(int32_t mode)
{
    switch (mode)
    {
    case 1:
        return u"The game asks to use the camera.";
    case 2:
        return u"The game asks to use the microphone.";
    case 3:
        return u"The game asks to use the camera and the microphone.";
    default:
        return nullptr;
    }
}

void UserAuthorizationDialog::Start()
{
    TavixEngine::Object* icon = Resources::GetBuiltinResource(Texture2DType(), Text(kNoticeIconName));
    noticeIcon = Alive(icon) && icon->runtimeClass == ravlex::ClassOf<Texture2D>() ? static_cast<Texture2D*>(icon)
                                                                                   : nullptr;
    const int32_t width = Screen::get_width();
    const int32_t height = Screen::get_height();
    if (width <= kRefusedWidth || height <= kRefusedHeight)
    {
        Debug::LogAsError(Text(kTooSmallError));
        Application::ReplyToUserAuthorizationRequest(false, false);
    }
    dialogRect = CenteredRect(width, height);
}

GUISkin* UserAuthorizationDialog::MakeDialogSkin()
{
    auto* skin = static_cast<GUISkin*>(
        ScriptableObject::CreateInstanceFromType(ravlex::ClassGetSystemType(ravlex::ClassOf<GUISkin>())));
    ravlex::NullCheck(skin);

    GUIStyle* box = SkinStyle(skin, kBoxSlot, u"box");
    SetState(box->get_normal(), BuiltinTexture(kBoxImage), kTextGrey);
    SetOffset(box->get_padding(), 6, 6, 4, 4);
    SetOffset(box->get_border(), 6, 6, 6, 6);
    SetOffset(box->get_margin(), 4, 4, 4, 4);

    GUIStyle* button = SkinStyle(skin, kButtonSlot, u"button");
    SetState(button->get_normal(), BuiltinTexture(kButtonImage), kTextGrey);
    SetState(button->get_hover(), BuiltinTexture(kButtonHoverImage), kWhite);
    SetState(button->get_active(), BuiltinTexture(kButtonActiveImage), kTextGrey);
    SetOffset(button->get_border(), 6, 6, 6, 6);
    SetOffset(button->get_padding(), 8, 8, 4, 4);
    SetOffset(button->get_margin(), 4, 4, 4, 4);

    GUIStyle* label = SkinStyle(skin, kLabelSlot, u"label");
    label->get_normal()->set_textColor(kTextGrey);
    SetOffset(label->get_padding(), 6, 6, 4, 4);
    SetOffset(label->get_margin(), 4, 4, 4, 4);
    label->set_alignment(0);

    GUIStyle* window = SkinStyle(skin, kWindowSlot, u"window");
    SetState(window->get_normal(), BuiltinTexture(kWindowImage), kWhite);
    SetOffset(window->get_border(), 8, 8, 18, 8);
    SetOffset(window->get_padding(), 8, 8, 20, 5);
    window->set_alignment(1);
    window->set_contentOffset(Vector2{0, -18});
    return skin;
}

void UserAuthorizationDialog::OnGUI()
{
    GUISkin* saved = GUI::GetSkin();
    GUI::SetSkin(MakeDialogSkin());
    dialogRect = GUI::WindowText(0, dialogRect, WindowFunction::Create(this, &CallDrawRequestWindow),
                                 Text(TitleText()));
    GUI::SetSkin(saved);
}

void UserAuthorizationDialog::DrawRequestWindow(int32_t)
{
    const int32_t mode = Application::GetUserAuthorizationRequestMode_Internal();
    GUIAutoLayout::StretchSpace();
    GUI::SetBackgroundColor(Color{0.9f, 0.9f, 0.9f, 0.7f});
    GUIAutoLayout::BeginRowStyled(GUISkin::StyleFromName(Text(kRowStyleName)), nullptr);
    GUIAutoLayout::StretchSpace();
    GUIAutoLayout::BeginColumn(nullptr);
    GUIAutoLayout::StretchSpace();
    GUIAutoLayout::LabelImage(noticeIcon, nullptr);
    GUIAutoLayout::StretchSpace();
    GUIAutoLayout::EndColumn();
    GUIAutoLayout::StretchSpace();
    GUIAutoLayout::BeginColumn(nullptr);
    GUIAutoLayout::StretchSpace();

    const char16_t* request = RequestText(mode);
    if (request == nullptr)
    {
        // Nothing to ask: the column and the row opened above are closed, so the window's later events keep a
        // balanced layout.
        GUIAutoLayout::EndColumn();
        GUIAutoLayout::EndRow();
        return;
    }
    GUIAutoLayout::LabelText(Text(request), nullptr);
    GUIAutoLayout::StretchSpace();
    GUIAutoLayout::EndColumn();
    GUIAutoLayout::StretchSpace();
    GUIAutoLayout::EndRow();
    GUIAutoLayout::StretchSpace();

    GUI::SetBackgroundColor(kWhite);
    GUIAutoLayout::BeginRow(nullptr);
    if (GUIAutoLayout::ButtonText(Text(kDenyText), nullptr))
        Application::ReplyToUserAuthorizationRequest(false, false);
    GUIAutoLayout::StretchSpace();
    if (GUIAutoLayout::ButtonText(Text(kAlwaysAllowText), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUIAutoLayout::FixedSpace(5);
    if (GUIAutoLayout::ButtonText(Text(kAllowText), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, false);
    GUIAutoLayout::EndRow();
    GUIAutoLayout::StretchSpace();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::UserAuthorizationDialog, "TavixEngine.dll", "TavixEngine", "UserAuthorizationDialog")
{
    using TavixEngine::UserAuthorizationDialog;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(dialogRect, noticeIcon);
    RAVLEX_METHODS(Start, OnGUI, DrawRequestWindow);
}
