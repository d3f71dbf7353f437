// PublisherProbe: a test script component that plays the publisher SDK's requests against the address settings
// (the names of the settings, the seed user's login and the signed statistics form are its fields, filled by the
// test): with WWW and request headers it logs in through the portal, keeps the session cookie of the answer's
// header table, runs a forced session check with it and the API cookie, submits the statistics form, fetches the
// manifest, the portal's entry document and the marketing resources and uploads an analytics batch. Each answer
// is logged as "Publisher: STEP TEXT" (or "Publisher: STEP error TEXT", or its own time-out after m_GiveUpFrames
// frames); the run ends with "Publisher: done".
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

struct PublisherProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_HostSetting = nullptr;       // the setting of the service host
    ravlex::String* m_EventsSetting = nullptr;     // the setting of the analytics upload address
    ravlex::String* m_ResourcesSetting = nullptr;  // the setting of the marketing resources address
    ravlex::String* m_UserName = nullptr;
    ravlex::String* m_Password = nullptr;
    ravlex::String* m_ApiCookie = nullptr;         // the API cookie's name=value
    ravlex::String* m_GameId = nullptr;
    ravlex::String* m_UserId = nullptr;
    ravlex::String* m_Stats = nullptr;             // the statistics as JSON text
    ravlex::String* m_Signature = nullptr;         // the statistics signature the test computed
    ravlex::String* m_WriteKey = nullptr;          // the analytics write key
    ravlex::String* m_Batch = nullptr;             // the analytics batch as JSON text
    int32_t m_GiveUpFrames = 600;

    PublisherProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PublisherProbe, TavixEngine::MonoBehaviour)

    void Start();
    ravlex::IEnumerator* Play();
    ravlex::Iterator PlayBody();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PublisherProbe)
