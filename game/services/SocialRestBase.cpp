// SocialRestBase: building requests, starting them on the persistent host, and that host.
#include "game/services/SocialRestBase.h"

#include "game/names/ServiceNames.h"
#include "game/services/SocialRequestRoutine.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

ravlex::String* BaseText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

TavixEngine::GameObject* s_persistentObject = nullptr;

} // namespace

ravlex::String* SocialRestBase::RequestAddress(ravlex::String* path, int32_t verb, SocialParameters* parameters)
{
    ravlex::String* address = SocialRestKit::AddressFor(baseAddress, path);
    if (verb == SocialRestKit::kVerbGet)
        address = SocialRestKit::WithQuery(address, SocialRestKit::QueryText(parameters));
    return address;
}

ravlex::IEnumerator* SocialRestBase::Send(ravlex::String* path, int32_t verb, SocialParameters* parameters,
                                          SocialCompletion* completion)
{
    ravlex::String* verbName = SocialRestKit::VerbName(verb);
    if (verbName == nullptr)
        ravlex::Raise<ravlex::ArgumentOutOfRangeException>("verb");
    ravlex::String* address = RequestAddress(path, verb, parameters);
    SocialParameters* formFields = nullptr;
    if (verb != SocialRestKit::kVerbGet)
    {
        // Only text values go out: a parameter without a value is left out.
        formFields = ravlex::New<SocialParameters>();
        if (parameters != nullptr)
            for (const auto& entry : *parameters)
                if (entry.get_Value() != nullptr)
                    formFields->Add(entry.get_Key(), entry.get_Value());
    }
    if (logRequests)
        TavixEngine::Debug::Log(ravlex::StringConcat({BaseText(names::SocialRequestLogPrefix), verbName, BaseText(" "),
                                                      SocialRestKit::MaskSecrets(address)}));
    return ravlex::New<SocialRequestRoutine>(address, formFields, decodeAnyJson, completion);
}

void SocialRestBase::Get(ravlex::String* path, SocialParameters* parameters, SocialCompletion* completion)
{
    StartOnHost(Send(path, SocialRestKit::kVerbGet, parameters, completion));
}

void SocialRestBase::Post(ravlex::String* path, SocialParameters* parameters, SocialCompletion* completion)
{
    StartOnHost(Send(path, SocialRestKit::kVerbPost, parameters, completion));
}

TavixEngine::GameObject* SocialRestBase::PersistentObject()
{
    if (!TavixEngine::Alive(s_persistentObject))
    {
        s_persistentObject = ravlex::New<TavixEngine::GameObject>();
        s_persistentObject->ConstructNamed(BaseText(names::SocialKitObjectName));
        TavixEngine::Object::DontDestroyOnLoad(s_persistentObject);
    }
    return s_persistentObject;
}

TavixEngine::MonoBehaviour* SocialRestBase::CoroutineHost()
{
    if (!TavixEngine::Alive(coroutineHost))
    {
        if (!TavixEngine::Alive(hostObject))
            hostObject = PersistentObject();
        coroutineHost = static_cast<TavixEngine::MonoBehaviour*>(
            hostObject->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<SocialCoroutineHost>())));
    }
    return coroutineHost;
}

void SocialRestBase::StartOnHost(ravlex::IEnumerator* routine)
{
    CoroutineHost()->StartCoroutine_Auto(routine);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialCoroutineHost, "Assembly-CSharp.dll", "TavixGame", "SocialCoroutineHost")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

RAVLEX_DEFINE_CLASS(game::SocialRestBase, "Assembly-CSharp.dll", "TavixGame", "SocialRestBase")
{
    RAVLEX_FIELDS(baseAddress, logRequests, decodeAnyJson, hostObject, coroutineHost);
    b.StaticField("persistentObject", &game::s_persistentObject);
}
