// SocialSessionManager: each callback's payload and its event.
#include "game/services/SocialSessionManager.h"

#include "game/names/ServiceNames.h"
#include "game/services/SocialEventKit.h"
#include "game/services/SocialRestClient.h"
#include "game/services/SocialRestKit.h"

namespace game {

SocialNoPayload* SocialSessionManager::s_SessionEvent0 = nullptr;
SocialNoPayload* SocialSessionManager::s_SessionEvent1 = nullptr;
SocialErrorPayload* SocialSessionManager::s_SessionEvent2 = nullptr;
SocialTextPayload* SocialSessionManager::s_SessionEvent3 = nullptr;
SocialErrorPayload* SocialSessionManager::s_SessionEvent4 = nullptr;
SocialJsonPayload* SocialSessionManager::s_SessionEvent5 = nullptr;
SocialErrorPayload* SocialSessionManager::s_SessionEvent6 = nullptr;
SocialFlagPayload* SocialSessionManager::s_SessionEvent7 = nullptr;
SocialNoPayload* SocialSessionManager::s_SessionEvent8 = nullptr;
SocialErrorPayload* SocialSessionManager::s_SessionEvent9 = nullptr;
SocialObjectPayload* SocialSessionManager::s_SessionEvent10 = nullptr;
SocialErrorPayload* SocialSessionManager::s_SessionEvent11 = nullptr;

namespace {

template <class D, class... A>
void RaiseSession(D* subscribers, A... arguments)
{
    SocialEventKit::RaiseSkippingDestroyed(subscribers, [&](D* single) { single->Invoke(arguments...); });
}

void RaiseError(SocialErrorPayload* subscribers, ravlex::String* text)
{
    RaiseSession(subscribers, SocialErrorRecord::FromText(text));
}

} // namespace

void SocialSessionManager::Ensure()
{
    SocialEventKit::EnsureManager(ravlex::ClassOf<SocialSessionManager>(), names::SessionManagerTypeName);
}

void SocialSessionManager::ClearEvents()
{
    s_SessionEvent0 = s_SessionEvent1 = s_SessionEvent8 = nullptr;
    s_SessionEvent2 = s_SessionEvent4 = s_SessionEvent6 = s_SessionEvent9 = s_SessionEvent11 = nullptr;
    s_SessionEvent3 = nullptr;
    s_SessionEvent5 = nullptr;
    s_SessionEvent7 = nullptr;
    s_SessionEvent10 = nullptr;
}

void SocialSessionManager::OnTokenReceived(ravlex::String* text)
{
    RaiseSession(s_SessionEvent1);
    SocialRestClient::Instance()->accessToken = text;
    RaiseSession(s_SessionEvent0);
}

void SocialSessionManager::OnEvent2(ravlex::String* text)
{
    RaiseError(s_SessionEvent2, text);
}

void SocialSessionManager::OnEvent3(ravlex::String* text)
{
    RaiseSession(s_SessionEvent3, text);
}

void SocialSessionManager::OnEvent4(ravlex::String* text)
{
    RaiseError(s_SessionEvent4, text);
}

void SocialSessionManager::OnEvent5(ravlex::String* text)
{
    if (s_SessionEvent5 == nullptr)
        return;
    ravlex::Object* decoded = SocialRestKit::DecodeAnswer(text);
    RaiseSession(s_SessionEvent5, decoded == text ? nullptr : decoded);
}

void SocialSessionManager::OnEvent6(ravlex::String* text)
{
    RaiseError(s_SessionEvent6, text);
}

void SocialSessionManager::OnEvent7(ravlex::String* text)
{
    RaiseSession(s_SessionEvent7, ravlex::StringEquals(text, ravlex::StringNew(names::GrantedMarkerText)));
}

void SocialSessionManager::OnEvent8(ravlex::String*)
{
    RaiseSession(s_SessionEvent8);
}

void SocialSessionManager::OnEvent9(ravlex::String* text)
{
    RaiseError(s_SessionEvent9, text);
}

void SocialSessionManager::OnEvent10(ravlex::String* text)
{
    RaiseSession(s_SessionEvent10, AsJsonObject(SocialRestKit::DecodeAnswer(text)));
}

void SocialSessionManager::OnEvent11(ravlex::String* text)
{
    RaiseError(s_SessionEvent11, text);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialSessionManager, "Assembly-CSharp.dll", "TavixGame", "SocialSessionManager")
{
    using T = game::SocialSessionManager;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(OnTokenReceived, OnEvent2, OnEvent3, OnEvent4, OnEvent5, OnEvent6, OnEvent7, OnEvent8, OnEvent9,
                   OnEvent10, OnEvent11, Ensure);
    b.StaticField("SessionEvent0", &T::s_SessionEvent0);
    b.StaticField("SessionEvent1", &T::s_SessionEvent1);
    b.StaticField("SessionEvent2", &T::s_SessionEvent2);
    b.StaticField("SessionEvent3", &T::s_SessionEvent3);
    b.StaticField("SessionEvent4", &T::s_SessionEvent4);
    b.StaticField("SessionEvent5", &T::s_SessionEvent5);
    b.StaticField("SessionEvent6", &T::s_SessionEvent6);
    b.StaticField("SessionEvent7", &T::s_SessionEvent7);
    b.StaticField("SessionEvent8", &T::s_SessionEvent8);
    b.StaticField("SessionEvent9", &T::s_SessionEvent9);
    b.StaticField("SessionEvent10", &T::s_SessionEvent10);
    b.StaticField("SessionEvent11", &T::s_SessionEvent11);
}
