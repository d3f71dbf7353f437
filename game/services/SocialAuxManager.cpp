// SocialAuxManager: each callback's payload, raised straight through the subscriber list.
#include "game/services/SocialAuxManager.h"

#include "game/names/ServiceNames.h"
#include "game/services/SocialEventKit.h"
#include "game/services/SocialRestKit.h"

namespace game {

// Relays five text callbacks to static subscriber lists that start out null. Events 0, 1 and 3
// pass the text on unchanged, event 2 passes it decoded, and event 4 reduces it to a flag. Because
// the lists are static, they do not end with a manager object; ClearEvents empties them all.
SocialTextPayload* SocialAuxManager::s_AuxEvent0 = nullptr;
SocialTextPayload* SocialAuxManager::s_AuxEvent1 = nullptr;
SocialJsonPayload* SocialAuxManager::s_AuxEvent2 = nullptr;
SocialTextPayload* SocialAuxManager::s_AuxEvent3 = nullptr;
SocialFlagPayload* SocialAuxManager::s_AuxEvent4 = nullptr;
int32_t SocialAuxManager::s_decodeCount = 0;

void SocialAuxManager::Ensure()
{
    SocialEventKit::EnsureManager(ravlex::ClassOf<SocialAuxManager>(), names::AuxManagerTypeName);
}

void SocialAuxManager::ClearEvents()
{
    // Events 0, 1 and 3 share a payload type and can be chained; the other two need their own
    // assignments. The decode count is left as it is.
    s_AuxEvent0 = s_AuxEvent1 = s_AuxEvent3 = nullptr;
    s_AuxEvent2 = nullptr;
    s_AuxEvent4 = nullptr;
}

void SocialAuxManager::OnAuxEvent0(ravlex::String* text)
{
    if (s_AuxEvent0 != nullptr)
        s_AuxEvent0->Invoke(text);
}

void SocialAuxManager::OnAuxEvent1(ravlex::String* text)
{
    if (s_AuxEvent1 != nullptr)
        s_AuxEvent1->Invoke(text);
}

void SocialAuxManager::OnAuxEvent2(ravlex::String* text)
{
    if (s_AuxEvent2 == nullptr)
        return;
    ++s_decodeCount;
    ravlex::Object* decoded = SocialRestKit::DecodeAnswer(text);
    // When DecodeAnswer hands back the very text it was given, subscribers receive null, so they
    // do not mistake the raw string for decoded content.
    s_AuxEvent2->Invoke(decoded == text ? nullptr : decoded);
}

void SocialAuxManager::OnAuxEvent3(ravlex::String* text)
{
    if (s_AuxEvent3 != nullptr)
        s_AuxEvent3->Invoke(text);
}

void SocialAuxManager::OnAuxEvent4(ravlex::String* text)
{
    // Subscribers are called for every text: the granted marker gives true, any other text false.
    if (s_AuxEvent4 != nullptr)
        s_AuxEvent4->Invoke(ravlex::StringEquals(text, ravlex::StringNew(names::GrantedMarkerText)));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialAuxManager, "Assembly-CSharp.dll", "TavixGame", "SocialAuxManager")
{
    using T = game::SocialAuxManager;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(OnAuxEvent0, OnAuxEvent1, OnAuxEvent2, OnAuxEvent3, OnAuxEvent4, Ensure);
    b.StaticField("AuxEvent0", &T::s_AuxEvent0);
    b.StaticField("AuxEvent1", &T::s_AuxEvent1);
    b.StaticField("AuxEvent2", &T::s_AuxEvent2);
    b.StaticField("AuxEvent3", &T::s_AuxEvent3);
    b.StaticField("AuxEvent4", &T::s_AuxEvent4);
    b.StaticField("decodeCount", &T::s_decodeCount);
}
