// SocialGuiBehaviour: the panel's text from the client's state and the box drawn with it.
#include "game/services/SocialGuiBehaviour.h"

#include "game/names/ServiceNames.h"
#include "game/services/SocialRestClient.h"

#include "scripting/script/GUI.h"

namespace game {

namespace {

ravlex::String* Line(const char* label, ravlex::String* value)
{
    return ravlex::StringConcat(ravlex::StringNew(label), value);
}

ravlex::String* TokenState(ravlex::String* token)
{
    return ravlex::StringNew(!ravlex::StringIsNullOrEmpty(token) ? names::SocialGuiHeldText
                                                                                 : names::SocialGuiNoneText);
}

} // namespace

void SocialGuiBehaviour::OnGUI()
{
    TavixEngine::GUI::BoxText(Area(), StatusText());
}

TavixEngine::Rect SocialGuiBehaviour::Area() const
{
    return TavixEngine::Rect{m_Left, m_Top, kWidth, kHeight};
}

ravlex::String* SocialGuiBehaviour::StatusText()
{
    SocialRestClient* client = SocialRestClient::Instance();
    ravlex::String* newline = ravlex::StringNew("\n");
    ravlex::String* text = Line(names::SocialGuiAddressLabel, client->baseAddress);
    text = ravlex::StringConcat(ravlex::StringConcat(text, newline),
                                Line(names::SocialGuiUserTokenLabel, TokenState(client->accessToken)));
    return ravlex::StringConcat(ravlex::StringConcat(text, newline),
                                Line(names::SocialGuiAppTokenLabel, TokenState(client->appAccessToken)));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialGuiBehaviour, "Assembly-CSharp.dll", "TavixGame", "SocialGuiBehaviour")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Left, m_Top);
    RAVLEX_METHODS(OnGUI, Area, StatusText);
}

RAVLEX_DEFINE_CLASS(game::SocialSessionGuiPanel, "Assembly-CSharp.dll", "TavixGame", "SocialSessionGuiPanel")
{
    b.Parent<game::SocialGuiBehaviour>();
}

RAVLEX_DEFINE_CLASS(game::SocialAuxGuiPanel, "Assembly-CSharp.dll", "TavixGame", "SocialAuxGuiPanel")
{
    b.Parent<game::SocialGuiBehaviour>();
}
