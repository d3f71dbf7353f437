// SocialBatchItem: the request table and the form body of one batch entry.
#include "game/services/SocialBatchItem.h"

#include "game/names/ServiceNames.h"

#include "scripting/script/WWW.h"

namespace game {

SocialBatchItem::SocialBatchItem(ravlex::String* path, ravlex::String* method)
    : parameters(ravlex::New<SocialParameters>()), request(ravlex::New<JsonObject>())
{
    request->set_Item(ravlex::StringNew(names::MethodKey), ravlex::StringToUpperInvariant(method));
    request->set_Item(ravlex::StringNew(names::RelativeUrlKey), path);
}

void SocialBatchItem::AddParameter(ravlex::String* key, ravlex::String* value)
{
    parameters->set_Item(key, value);
}

JsonObject* SocialBatchItem::ToTable()
{
    if (parameters->Count() == 0)
        return request;
    ravlex::String* format = ravlex::StringNew(names::BodyPairFormat);
    std::u16string body;
    for (const auto& entry : *parameters)
    {
        // The body is a form: a key or value holding the pair format's own characters must not end its pair.
        ravlex::String* key = TavixEngine::WWW::EscapeUrlText(entry.get_Key());
        ravlex::String* value = TavixEngine::WWW::EscapeUrlText(
            entry.get_Value() == nullptr ? ravlex::StringEmpty() : entry.get_Value());
        body += ravlex::StringFormat(format, {key, value})->View();
    }
    body.pop_back();
    request->set_Item(ravlex::StringNew(names::BodyKey), ravlex::StringNewUtf16(body));
    return request;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialBatchItem, "Assembly-CSharp.dll", "TavixGame", "SocialBatchItem")
{
    RAVLEX_FIELDS(parameters, request);
    RAVLEX_METHODS(AddParameter, ToTable);
}
